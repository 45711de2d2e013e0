#pragma once

// Helpers of the store tests: a private container and keyring, side effects that count their
// calls, and a network manager that records what the store sent and what came back.

#include "api/apiclient.h"
#include "api/appgroup.h"
#include "model/jsoncodec.h"
#include "model/me.h"
#include "model/syncpage.h"
#include "platform/pushregistrar.h"
#include "platform/reminderscheduling.h"
#include "platform/widgetreloader.h"
#include "store/store.h"
#include "testlib/memorykeychain.h"
#include "testlib/serverprocess.h"

#include <QBuffer>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <functional>
#include <memory>

namespace StoreTesting {

using namespace Qt::StringLiterals;

/// User "u-1" (Ada, Paris) in the given role.
inline Me userWithRole(const QString& role, const std::optional<QString>& ownerId = std::nullopt)
{
    Me me;
    me.id = u"u-1"_s;
    me.email = u"ada@example.com"_s;
    me.name = u"Ada"_s;
    me.role = role;
    me.ownerId = ownerId;
    me.timezone = u"Europe/Paris"_s;
    return me;
}

/// Task "t-1" of the owner "u-1", "Budget review", open, with the given fields merged in.
inline TaskItem budgetTask(const QByteArray& overrides = "{}")
{
    Json json = Json::parse(R"({"id": "t-1", "ownerId": "u-1", "title": "Budget review", "notes": "",
        "status": "open", "bucket": "inbox", "important": false, "source": "manual", "sortKey": "m",
        "createdAt": "2025-03-01T08:00:00.000Z", "updatedAt": "2025-03-01T08:00:00.000Z"})");
    json.merge_patch(JsonCodec::parse(overrides));
    return TaskItem::fromJson(json);
}

/// Comments from [{"id", "taskId" (default "t-1"), "authorId", "body", "createdAt"}].
inline QHash<QString, Comment> commentsFrom(const QByteArray& list)
{
    QHash<QString, Comment> comments;
    for (Json json : JsonCodec::parse(list)) {
        if (!json.contains("taskId"))
            json["taskId"] = "t-1";
        const Comment comment = Comment::fromJson(json);
        comments.insert(comment.id, comment);
    }
    return comments;
}

/// A member with the e-mail "<id>@example.com".
inline Member memberNamed(const QString& id, const QString& name, const QString& role = u"assistant"_s)
{
    Member member;
    member.id = id;
    member.email = id + u"@example.com"_s;
    member.name = name;
    member.role = role;
    return member;
}

// Every key of `expected` holds the task's value; null means the field is absent.
inline void verifyFields(const TaskItem& task, const QByteArray& expected)
{
    const Json actual = task.toJson();
    const Json wanted = JsonCodec::parse(expected);
    for (const auto& [key, value] : wanted.items()) {
        const Json found = actual.contains(key) ? actual.at(key) : Json();
        if (found != value) {
            QFAIL(qPrintable(u"%1: expected %2, got %3"_s.arg(QString::fromStdString(key),
                QString::fromStdString(value.dump()), QString::fromStdString(found.dump()))));
        }
    }
}

/// A fresh shared container and keyring for one test; the store reaches both through AppGroup.
struct Container
{
    QTemporaryDir dir;
    std::shared_ptr<MemoryKeychain> keychain = std::make_shared<MemoryKeychain>();

    Container()
    {
        AppGroup::setContainerOverride(dir.path());
        AppGroup::setKeychainOverride(keychain);
    }
    ~Container()
    {
        AppGroup::setContainerOverride(std::nullopt);
        AppGroup::setKeychainOverride(nullptr);
    }
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    QString snapshotPath() const { return dir.filePath(u"store.json"_s); }
    QString outboxPath() const { return dir.filePath(u"Outbox"_s); }
    std::optional<QString> token() const
    {
        return keychain->entries.contains(u"token"_s) ? std::optional(keychain->entries.value(u"token"_s))
                                                      : std::nullopt;
    }
    void setToken(const QString& token) { keychain->entries.insert(u"token"_s, token); }
};

/// Reminder rescheduling that records each run.
class CountingReminders : public ReminderScheduling
{
public:
    struct Run
    {
        qsizetype tasks = 0;
        std::optional<QString> userId;
    };
    QList<Run> runs;
    int permissionRequests = 0;

    QCoro::Task<> rescheduleTaskReminders(TaskList tasks, std::optional<QString> userId) override
    {
        runs.append({tasks.size(), userId});
        co_return;
    }
    QCoro::Task<> requestNotificationPermissionIfNeeded() override
    {
        ++permissionRequests;
        co_return;
    }
};

class CountingWidgets : public WidgetReloader
{
public:
    int reloads = 0;
    void reloadAllTimelines() override { ++reloads; }
};

class CountingPush : public PushRegistrar
{
public:
    int registrations = 0;
    QCoro::Task<> registerForPushIfAuthorized() override
    {
        ++registrations;
        co_return;
    }
};

/// The side effects of one store, with waits short enough for tests.
struct Effects
{
    std::shared_ptr<CountingReminders> reminders = std::make_shared<CountingReminders>();
    std::shared_ptr<CountingWidgets> widgets = std::make_shared<CountingWidgets>();
    std::shared_ptr<CountingPush> push = std::make_shared<CountingPush>();

    /// The sync after an enqueue is kept far away unless a test asks for it.
    StoreOptions options(std::chrono::milliseconds pushDelay = std::chrono::hours(1),
        std::chrono::milliseconds persistDelay = std::chrono::milliseconds(30),
        std::chrono::milliseconds sideEffectsDelay = std::chrono::milliseconds(40)) const
    {
        StoreOptions result;
        result.pushDelay = pushDelay;
        result.persistDelay = persistDelay;
        result.sideEffectsDelay = sideEffectsDelay;
        result.reminders = reminders;
        result.widgets = widgets;
        result.push = push;
        return result;
    }
};

/// Records every request made through it: what went out, and the status that came back (0 when
/// no HTTP answer came). `refuse` sends a request to a closed port instead, as if the server
/// were gone.
class RecordingNetwork : public QNetworkAccessManager
{
public:
    struct Exchange
    {
        QByteArray method;
        /// Path and query, without the leading "/".
        QString path;
        QByteArray body;
        int status = 0;
        bool finished = false;
        /// The reply body as it came.
        QByteArray reply;

        Json json() const { return JsonCodec::parse(body); }
        /// The mutations of a push.
        QList<Mutation> mutations() const { return JsonCodec::required<QList<Mutation>>(json(), "mutations"); }
    };

    QList<Exchange> exchanges;
    std::function<bool(const Exchange&)> refuse;

    RecordingNetwork() { APIClient::setNetworkAccessManager(this); }
    ~RecordingNetwork() override { APIClient::setNetworkAccessManager(nullptr); }

    QList<Exchange> matching(const QByteArray& method, const QString& pathPrefix) const
    {
        QList<Exchange> result;
        for (const Exchange& exchange : exchanges) {
            if (exchange.method == method && exchange.path.startsWith(pathPrefix))
                result.append(exchange);
        }
        return result;
    }
    QList<Exchange> pushes() const { return matching("POST", u"api/sync"_s); }
    QList<Exchange> pulls() const { return matching("GET", u"api/sync"_s); }
    /// Every mutation pushed, in the order sent, whatever the answers were.
    QList<Mutation> pushedMutations() const
    {
        QList<Mutation> all;
        for (const Exchange& push : pushes())
            all += push.mutations();
        return all;
    }

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* outgoing) override
    {
        Exchange exchange;
        switch (op) {
        case GetOperation:
            exchange.method = "GET";
            break;
        case PostOperation:
            exchange.method = "POST";
            break;
        case PutOperation:
            exchange.method = "PUT";
            break;
        case DeleteOperation:
            exchange.method = "DELETE";
            break;
        case HeadOperation:
            exchange.method = "HEAD";
            break;
        default:
            exchange.method = request.attribute(QNetworkRequest::CustomVerbAttribute).toByteArray();
        }
        const QUrl url = request.url();
        exchange.path = url.path(QUrl::FullyEncoded).mid(1);
        if (url.hasQuery())
            exchange.path += u'?' + url.query(QUrl::FullyEncoded);
        if (outgoing)
            exchange.body = outgoing->peek(outgoing->size());

        QNetworkRequest sent = request;
        if (refuse && refuse(exchange)) {
            QUrl dead = url;
            dead.setPort(1);
            sent.setUrl(dead);
        }
        const qsizetype index = exchanges.size();
        exchanges.append(exchange);
        QNetworkReply* reply = QNetworkAccessManager::createRequest(op, sent, outgoing);
        // Connected before the caller waits on the reply, so the record is complete when it resumes.
        connect(reply, &QNetworkReply::finished, this, [this, reply, index] {
            exchanges[index].status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // An aborted reply (timed out, cut) is closed and has nothing to read.
            if (reply->isOpen())
                exchanges[index].reply = reply->peek(reply->bytesAvailable());
            exchanges[index].finished = true;
        });
        return reply;
    }
};

inline Json toJson(const QJsonObject& object)
{
    return JsonCodec::parse(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

/// A signed-in account of a test server.
struct Account
{
    QString token;
    Me me;
};

inline Account signIn(ServerProcess& server, const QString& email)
{
    QJsonObject me;
    const QString token = server.signIn(email, &me);
    if (token.isEmpty())
        return {};
    return {token, Me::fromJson(toJson(me))};
}

/// Everything the server shows the account, read with its own requests (all pages).
inline SyncPage serverView(const ServerProcess& server, const QString& token)
{
    SyncPage all;
    all.notifications = QList<AppNotification>();
    qint64 cursor = 0;
    for (int guard = 0; guard < 10000; ++guard) {
        const auto reply = server.request("GET", u"api/sync?since=%1"_s.arg(cursor), QByteArray(), token);
        if (reply.status != 200)
            qFatal("the server's view could not be read: %d", reply.status);
        const SyncPage page = JsonCodec::decodeDocument<SyncPage>(reply.body);
        all.tasks += page.tasks;
        all.comments += page.comments;
        *all.notifications += page.notifications.value_or(QList<AppNotification>());
        all.users = page.users;
        all.cursor = page.cursor;
        if (!page.hasMore)
            break;
        cursor = page.cursor;
    }
    return all;
}

/// The server's live tasks of the account, by id.
inline QHash<QString, TaskItem> serverTasks(const ServerProcess& server, const QString& token)
{
    QHash<QString, TaskItem> tasks;
    for (const TaskItem& task : serverView(server, token).tasks) {
        if (!task.deletedAt)
            tasks.insert(task.id, task);
    }
    return tasks;
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline Json fixture(const QString& name)
{
    return JsonCodec::parse(readFile(QStringLiteral(VELNOR_TEST_DATA_DIR "/") + name));
}

} // namespace StoreTesting
