// test-labels: integration
//
// Replays random sequences of edits, server faults and restarts against a real velnor-server and
// checks after every step that nothing is lost: the replies the store took as acknowledgements
// cover each queued mutation once and in order (a lost or unreadable answer may make the server
// see a mutation twice, never lose one), the queue holds exactly what was not acknowledged, and
// at the end the store holds what the server holds and every capture of the outbox made one task.
//
// Besides syncs, faults and restarts, the steps meet: 2xx answers whose body is a web page (push
// and capture), answers lost after the server applied the request, a 401 in the middle of a run
// with captures and a queue waiting (the same user signs in again), a capture the server makes
// under another id while the task is edited, the keyring locked and opened again, and (some
// seeds) a SIGKILL of a process holding the store in the middle of a burst of edits.
//
// VELNOR_FUZZ_SEEDS (default 200) sets how many seeds run, VELNOR_FUZZ_FIRST_SEED (default 1) the
// first one; a soak run sets a large count. A failing seed replays alone with both set. Without
// VELNOR_FUZZ_SEEDS the run stops starting new seeds after 50 seconds, so a slow machine keeps the
// test run short; the seeds left out are reported as skipped.
#include "model/environment.h"
#include "model/isodates.h"
#include "storeholder.h"
#include "storetesting.h"
#include "testlib/coro.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTest>
#include <QUuid>
#include <algorithm>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace StoreTesting;
using namespace StoreHolding;

namespace {

const QDateTime pinnedNow(QDate(2025, 3, 14), QTime(9, 30, 15), Qt::UTC);

int environmentNumber(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

// Whether a push's answer reads as an acknowledgement: the only answers the store counts.
bool acknowledges(const RecordingNetwork::Exchange& push)
{
    if (push.status < 200 || push.status > 299)
        return false;
    try {
        JsonCodec::required<QList<QString>>(JsonCodec::parse(push.reply), "saved");
        return true;
    } catch (const DecodeError&) {
        return false;
    }
}

template <typename Map> QStringList sortedKeys(const Map& map)
{
    QStringList keys = map.keys();
    std::sort(keys.begin(), keys.end());
    return keys;
}

// One seed: a store signed in as the owner of a fresh account with one assistant, and everything
// needed to replay and check its steps.
class Scenario
{
public:
    Scenario(quint32 seed, ServerProcess& shared)
        : m_seed(seed)
        , m_random(seed)
    {
        // Some seeds take the server down and bring it back with its data: they get their own.
        m_ownsServer = seed % 8 == 3;
        m_timeoutSeed = seed % 10 == 0;
        m_killSeed = seed % 10 == 5;
        if (m_ownsServer) {
            m_server = std::make_unique<ServerProcess>();
            m_serverData = m_serverDir.filePath(u"server.json"_s);
            if (!m_server->launch({u"--data"_s, m_serverData}))
                qFatal("velnor-server did not start: %s", qPrintable(m_server->errorText()));
        }
        m_serverInUse = m_ownsServer ? m_server.get() : &shared;
        AppGroup::setServerURL(m_serverInUse->baseUrl());

        m_owner = signIn(*m_serverInUse, u"fuzz%1-owner@example.com"_s.arg(seed));
        const auto invited = m_serverInUse->request("POST", u"api/team"_s,
            Json{{"name", "Quill"}, {"email", u"fuzz%1-assistant@example.com"_s.arg(seed).toStdString()}},
            m_owner.token);
        if (invited.status != 200)
            qFatal("invitation failed: %d", invited.status);
        m_assistant = signIn(*m_serverInUse, u"fuzz%1-assistant@example.com"_s.arg(seed));
        if (m_owner.token.isEmpty() || m_assistant.token.isEmpty())
            qFatal("sign-in failed");

        m_store = std::make_unique<Store>(m_effects.options());
        Coro::waitFor(m_store->didSignIn(m_owner.token, m_owner.me));
    }

    ~Scenario() { m_store.reset(); }

    /// Replays `steps` random steps, checking after each; false at the first broken rule.
    bool run(int steps)
    {
        for (int step = 0; step < steps; ++step) {
            m_step = u"step %1"_s.arg(step);
            const int roll = int(m_random.bounded(100));
            if (m_killSeed && step == steps / 2)
                killDuringBurst();
            else if (roll < 38)
                edit();
            else if (roll < 47)
                sync();
            else if (roll < 54)
                syncWhileEditing();
            else if (roll < 63)
                faultySync();
            else if (roll < 69)
                peer();
            else if (roll < 75)
                restart();
            else if (roll < 78)
                serverDown();
            else if (roll < 81)
                burst();
            else if (roll < 86)
                outboxCapture();
            else if (roll < 90)
                captureUnderAnotherId();
            else if (roll < 93)
                sessionExpires();
            else if (roll < 97)
                keyringLocked();
            else
                lostReply();
            if (!check())
                return false;
        }
        if (m_timeoutSeed) {
            m_step = u"time-out"_s;
            timeoutSync();
            if (!check())
                return false;
        }
        return converge();
    }

    QString failure() const { return u"seed %1, %2: %3"_s.arg(m_seed).arg(m_step, m_failure); }

private:
    // Edits

    QStringList liveTasks() const
    {
        QStringList ids;
        for (const QString& id : m_created) {
            if (m_store->tasks().contains(id))
                ids.append(id);
        }
        return ids;
    }

    QString pick(const QStringList& ids)
    {
        return ids.isEmpty() ? QString() : ids.at(int(m_random.bounded(ids.size())));
    }

    void remember(const QList<Mutation>& before)
    {
        // An edit runs without suspending, so the queue only grew at its end.
        const QList<Mutation>& after = m_store->queue();
        m_expected += after.mid(before.size());
    }

    void edit()
    {
        const QList<Mutation> before = m_store->queue();
        const QString id = pick(liveTasks());
        const int kind = int(m_random.bounded(11));
        if (kind <= 1 || id.isEmpty()) {
            JSONObject patch;
            const int shape = int(m_random.bounded(4));
            if (shape == 0) {
                patch.insert(u"dueDate"_s, u"2025-03-14"_s);
                patch.insert(u"repeat"_s, RepeatRule::rule(RepeatRule::Preset::Daily).jsonValue());
            } else if (shape == 1) {
                patch.insert(u"remindAt"_s, u"2025-03-14T16:00:00.000Z"_s);
                patch.insert(u"repeat"_s, RepeatRule::rule(RepeatRule::Preset::Weekly).jsonValue());
            } else if (shape == 2) {
                patch.insert(u"area"_s, u"work"_s);
            }
            m_created.append(m_store->addTask(u"Task %1"_s.arg(++m_titles), patch));
        } else if (kind == 2) {
            m_store->update(id, {{u"title"_s, u"Title %1"_s.arg(++m_titles)}});
        } else if (kind == 3) {
            m_store->setArea(id, m_random.bounded(2) ? std::optional(Area::Perso) : std::nullopt);
        } else if (kind == 4) {
            m_store->setDueDate(id, pinnedNow.addDays(m_random.bounded(10)));
        } else if (kind == 5) {
            QStringList repeating;
            for (const QString& candidate : liveTasks()) {
                if (m_store->tasks().value(candidate).repeat)
                    repeating.append(candidate);
            }
            const QString chosen = repeating.isEmpty() ? id : pick(repeating);
            m_store->toggleDone(chosen);
        } else if (kind == 6) {
            m_store->toggleDone(id);
        } else if (kind == 7) {
            m_store->deleteTask(id);
        } else if (kind == 8) {
            // How the discussion adds a comment: stored at once, queued for the server.
            Comment comment;
            comment.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
            comment.taskId = id;
            comment.authorId = m_owner.me.id;
            comment.body = u"Note %1"_s.arg(++m_titles);
            comment.createdAt = formatISOFractional(Environment::now());
            auto comments = m_store->comments();
            comments.insert(comment.id, comment);
            m_store->setComments(comments);
            m_store->enqueue(Mutation{
                u"comment"_s, comment.id, u"upsert"_s, {{u"taskId"_s, comment.taskId}, {u"body"_s, comment.body}}});
        } else if (kind == 9) {
            QStringList unread;
            for (const QString& candidate : sortedKeys(m_store->notifications())) {
                if (!m_store->notifications().value(candidate).readAt)
                    unread.append(candidate);
            }
            if (!unread.isEmpty())
                m_store->markNotificationsRead(unread.mid(0, 1 + int(m_random.bounded(unread.size()))));
        } else {
            const bool assign = m_random.bounded(3) != 0;
            m_store->update(id, {{u"assigneeId"_s, assign ? JSONValue(m_assistant.me.id) : JSONValue()}});
        }
        remember(before);
    }

    void burst()
    {
        for (int i = 0; i < 3; ++i)
            edit();
    }

    // The assistant works on the server meanwhile: comments (which notify the owner) and progress.
    void peer()
    {
        QStringList theirs;
        for (const QString& id : liveTasks()) {
            if (m_store->tasks().value(id).assigneeId == m_assistant.me.id)
                theirs.append(id);
        }
        const QString id = pick(theirs);
        if (id.isEmpty())
            return;
        Mutation change;
        if (m_random.bounded(2)) {
            change = Mutation{u"comment"_s, QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(), u"upsert"_s,
                {{u"taskId"_s, id}, {u"body"_s, u"Working on it"_s}}};
        } else {
            change = Mutation{u"task"_s, id, u"upsert"_s, {{u"delegationStatus"_s, u"in_progress"_s}}};
        }
        m_serverInUse->request(
            "POST", u"api/sync"_s, Json{{"mutations", Json::array({change.toJson()})}}, m_assistant.token);
    }

    // Syncs and faults

    void sync() { Coro::waitFor(m_store->sync()); }

    void syncWhileEditing()
    {
        auto running = m_store->sync();
        const int edits = 1 + int(m_random.bounded(3));
        for (int i = 0; i < edits; ++i)
            edit();
        Coro::waitFor(std::move(running));
    }

    void faultySync()
    {
        static const QList<QJsonObject> faults{
            {{u"path"_s, u"api/sync"_s}, {u"method"_s, u"POST"_s}, {u"status"_s, 500}},
            {{u"path"_s, u"api/sync"_s}, {u"method"_s, u"GET"_s}, {u"status"_s, 500}},
            {{u"path"_s, u"api/sync"_s}, {u"method"_s, u"GET"_s}, {u"status"_s, 502}, {u"count"_s, 2}},
            {{u"path"_s, u"api/sync"_s}, {u"method"_s, u"GET"_s}, {u"body"_s, u"{\"tasks\": 1}"_s}},
            {{u"path"_s, u"api/sync"_s}, {u"method"_s, u"GET"_s}, {u"body"_s, u"not json"_s}},
            // Applied, and answered with a page the store cannot read.
            {{u"path"_s, u"api/sync"_s}, {u"method"_s, u"POST"_s}, {u"body"_s, u"<html>busy</html>"_s}},
            // A captive portal: the server never saw it.
            {{u"path"_s, u"api/sync"_s}, {u"method"_s, u"POST"_s}, {u"status"_s, 200},
                {u"body"_s, u"<html>Sign in to the network</html>"_s}},
            {{u"path"_s, u"api/me"_s}, {u"status"_s, 500}},
        };
        m_serverInUse->injectFault(faults.at(int(m_random.bounded(faults.size()))));
        if (m_random.bounded(2))
            syncWhileEditing();
        else
            sync();
        // A fault that found no request must not hit a later step.
        m_serverInUse->clearFaults();
    }

    void timeoutSync()
    {
        const QString method = m_random.bounded(2) ? u"POST"_s : u"GET"_s;
        edit();
        APIClient::setTransferTimeout(400ms);
        m_serverInUse->injectFault(
            {{u"path"_s, u"api/sync"_s}, {u"method"_s, method}, {u"status"_s, 503}, {u"delayMs"_s, 800}});
        sync();
        APIClient::setTransferTimeout(20s);
        m_serverInUse->clearFaults();
    }

    // The server applies the push, but its answer comes after the client stopped waiting.
    void lostReply()
    {
        edit();
        APIClient::setTransferTimeout(400ms);
        m_serverInUse->injectFault({{u"path"_s, u"api/sync"_s}, {u"method"_s, u"POST"_s}, {u"delayMs"_s, 900}});
        sync();
        APIClient::setTransferTimeout(20s);
        // The server applies it meanwhile; later requests must not overtake it.
        QTest::qWait(800);
        m_serverInUse->clearFaults();
    }

    // The shortcut leaves a capture in the outbox, for the owner or for nobody; its post may meet
    // a broken answer.
    void outboxCapture()
    {
        AppGroup::PendingCapture capture;
        capture.text = u"Shortcut %1"_s.arg(++m_titles);
        capture.source = u"shortcut"_s;
        if (m_random.bounded(2))
            capture.userId = m_owner.me.id;
        AppGroup::enqueue(capture);
        m_captured.append(*capture.text);
        static const QList<QJsonObject> faults{
            // Made, and answered with a page the drain cannot read.
            {{u"path"_s, u"api/capture"_s}, {u"body"_s, u"<html>ok</html>"_s}},
            // A captive portal.
            {{u"path"_s, u"api/capture"_s}, {u"status"_s, 200}, {u"body"_s, u"<html>portal</html>"_s}},
            // A wrong path, for now.
            {{u"path"_s, u"api/capture"_s}, {u"status"_s, 404}},
            {{u"path"_s, u"api/capture"_s}, {u"status"_s, 503}},
            {},
        };
        const QJsonObject& fault = faults.at(int(m_random.bounded(faults.size())));
        if (!fault.isEmpty())
            m_serverInUse->injectFault(fault);
        sync();
        m_serverInUse->clearFaults();
    }

    // The server makes the captured task under an id of its own while the task is being edited;
    // a view that still holds the first id edits it afterwards.
    void captureUnderAnotherId()
    {
        m_serverInUse->injectFault(
            {{u"path"_s, u"api/capture"_s}, {u"dropKeys"_s, QJsonArray{u"id"_s}}, {u"delayMs"_s, 100}});
        const QStringList before = m_store->tasks().keys();
        auto capturing = m_store->captureTask(u"Captured %1"_s.arg(++m_titles), u"web"_s, std::nullopt, std::nullopt,
            std::nullopt, std::nullopt, std::nullopt);
        QString localId;
        for (const QString& id : m_store->tasks().keys()) {
            if (!before.contains(id))
                localId = id;
        }
        const int edits = int(m_random.bounded(3));
        for (int i = 0; i < edits; ++i) {
            const QList<Mutation> queued = m_store->queue();
            if (m_random.bounded(2))
                m_store->update(localId, {{u"title"_s, u"Captured %1"_s.arg(++m_titles)}});
            else
                m_store->setArea(localId, Area::Work);
            remember(queued);
        }
        const CaptureOutcome outcome = Coro::waitFor(std::move(capturing));
        m_serverInUse->clearFaults();
        // What the store re-addressed and what it queued (the offline upsert of a failed capture).
        const qsizetype acknowledgedCount = acknowledged().size();
        if (outcome.id != outcome.localId) {
            for (qsizetype i = acknowledgedCount; i < m_expected.size(); ++i) {
                Mutation& mutation = m_expected[i];
                if (mutation.entity == u"task"_s && mutation.id == outcome.localId)
                    mutation.id = outcome.id;
            }
        }
        m_expected += m_store->queue().mid(m_expected.size() - acknowledgedCount);
        m_created.append(outcome.id);

        const QList<Mutation> queued = m_store->queue();
        m_store->update(outcome.localId, {{u"notes"_s, u"Edited under its first id"_s}});
        remember(queued);
    }

    // The server stops taking the token in the middle of a run while edits and a capture wait;
    // the same user signs in again (sometimes after a restart) and gets them back.
    void sessionExpires()
    {
        const QList<Mutation> queued = m_store->queue();
        m_created.append(m_store->addTask(u"Task %1"_s.arg(++m_titles)));
        remember(queued);
        AppGroup::PendingCapture capture;
        capture.text = u"Shortcut %1"_s.arg(++m_titles);
        capture.source = u"shortcut"_s;
        capture.userId = m_owner.me.id;
        AppGroup::enqueue(capture);
        m_captured.append(*capture.text);
        const bool onPull = m_random.bounded(2);
        m_serverInUse->injectFault(
            {{u"path"_s, u"api/sync"_s}, {u"method"_s, onPull ? u"GET"_s : u"POST"_s}, {u"status"_s, 401}});
        sync();
        m_serverInUse->clearFaults();
        if (m_store->phase() != Store::Phase::SignedOut) {
            m_stepFailure = u"a refused session did not sign out"_s;
            return;
        }
        if (m_random.bounded(2))
            restart();
        const Account again = signIn(*m_serverInUse, m_owner.me.email);
        m_owner.token = again.token;
        if (!Coro::waitFor(m_store->didSignIn(again.token, again.me)))
            m_stepFailure = u"the sign-in did not complete"_s;
    }

    // The keyring locks (the desktop session was locked) and opens again some steps later.
    void keyringLocked()
    {
        m_container.keychain->readFailure = Keychain::Status::Locked;
        m_container.keychain->writeFailure = Keychain::Status::Locked;
        edit();
        sync();
        if (m_random.bounded(2))
            restart();
        edit();
        sync();
        m_container.keychain->readFailure.reset();
        m_container.keychain->writeFailure.reset();
        if (m_random.bounded(2))
            sync();
    }

    // The application, in a process of its own, is killed in the middle of a burst of edits made
    // offline; it starts again from what it saved.
    void killDuringBurst()
    {
        m_store.reset();
        const QList<Mutation> before = SnapshotFile::load(m_container.dir.path()).value_or(StoreSnapshot()).queue;
        StoreHolder holder(m_container.dir.path(), u"burst"_s);
        const int wanted = 25 + int(m_random.bounded(20));
        if (!holder.waitForStarted() || !QTest::qWaitFor([&] { return holder.edits.size() >= wanted; }, 20000)) {
            m_stepFailure = u"the process holding the store did not start its burst"_s;
            return;
        }
        const auto [announced, due] = holder.kill(2000);
        // The child pointed the shared settings at a server that does not answer.
        AppGroup::setServerURL(m_serverInUse->baseUrl());

        const QList<Mutation> saved = SnapshotFile::load(m_container.dir.path()).value_or(StoreSnapshot()).queue;
        const QList<Mutation> added = saved.mid(before.size());
        QStringList addedIds;
        for (const Mutation& mutation : added)
            addedIds.append(mutation.id);
        if (saved.mid(0, before.size()) != before || addedIds != announced.mid(0, added.size()) || added.size() < due) {
            m_stepFailure
                = u"after the kill the snapshot holds %1 of the burst's %2 edits, %3 of them due"_s.arg(added.size())
                      .arg(announced.size())
                      .arg(due);
            return;
        }
        m_expected += added;
        m_created += addedIds;
        m_store = std::make_unique<Store>(m_effects.options());
        Coro::waitFor(m_store->start());
    }

    void serverDown()
    {
        if (!m_ownsServer) {
            // Unreachable as far as the store can tell.
            AppGroup::setServerURL(QUrl(u"http://127.0.0.1:1/"_s));
            edit();
            sync();
            AppGroup::setServerURL(m_serverInUse->baseUrl());
            return;
        }
        m_server->stop();
        edit();
        sync();
        if (m_random.bounded(2))
            restart();
        if (!m_server->launch({u"--data"_s, m_serverData}))
            qFatal("velnor-server did not come back: %s", qPrintable(m_server->errorText()));
        AppGroup::setServerURL(m_server->baseUrl());
    }

    // The application quits between two syncs and starts again from its snapshot.
    void restart()
    {
        m_store.reset();
        m_store = std::make_unique<Store>(m_effects.options());
        Coro::waitFor(m_store->start());
    }

    // Checks

    QList<Mutation> acknowledged() const
    {
        QList<Mutation> all;
        for (const auto& push : m_network.pushes()) {
            if (acknowledges(push))
                all += push.mutations();
        }
        return all;
    }

    bool fail(const QString& what)
    {
        m_failure = what;
        return false;
    }

    bool check()
    {
        if (!m_stepFailure.isEmpty())
            return fail(m_stepFailure);
        if (m_store->isSyncing())
            return fail(u"a sync is still running"_s);
        if (m_store->phase() != Store::Phase::Ready || !m_store->me() || m_store->me()->id != m_owner.me.id)
            return fail(u"the owner is no longer signed in"_s);
        const QList<Mutation> sent = acknowledged();
        if (sent.size() > m_expected.size() || sent != m_expected.mid(0, sent.size()))
            return fail(
                u"the store took %1 mutations as acknowledged, not the first %1 of the %2 queued, once each and in order"_s
                    .arg(sent.size())
                    .arg(m_expected.size()));
        if (m_store->queue() != m_expected.mid(sent.size()))
            return fail(u"the queue holds %1 mutations; %2 are not acknowledged"_s.arg(m_store->queue().size())
                            .arg(m_expected.size() - sent.size()));
        return true;
    }

    bool converge()
    {
        m_step = u"convergence"_s;
        m_serverInUse->clearFaults();
        AppGroup::setServerURL(m_serverInUse->baseUrl());
        sync();
        if (!m_store->queue().isEmpty() || !m_store->online())
            return fail(u"a clean sync left %1 mutations queued"_s.arg(m_store->queue().size()));
        if (!check())
            return false;

        const SyncPage view = serverView(*m_serverInUse, m_owner.token);
        QHash<QString, TaskItem> tasks;
        for (const TaskItem& task : view.tasks) {
            if (!task.deletedAt)
                tasks.insert(task.id, task);
        }
        QHash<QString, Comment> comments;
        for (const Comment& comment : view.comments) {
            if (!comment.deletedAt)
                comments.insert(comment.id, comment);
        }
        QHash<QString, AppNotification> notifications;
        for (const AppNotification& notification : view.notifications.value_or(QList<AppNotification>()))
            notifications.insert(notification.id, notification);
        QHash<QString, Member> members;
        for (const Member& member : view.users)
            members.insert(member.id, member);

        if (m_store->tasks() != tasks)
            return fail(u"the tasks differ from the server's (%1 here, %2 there)"_s.arg(m_store->tasks().size())
                            .arg(tasks.size()));
        if (m_store->comments() != comments)
            return fail(u"the comments differ from the server's"_s);
        if (m_store->notifications() != notifications)
            return fail(u"the notifications differ from the server's"_s);
        if (m_store->members() != members)
            return fail(u"the members differ from the server's"_s);

        // Every capture left in the outbox made exactly one task, whatever its answers were.
        const QDir outbox(m_container.outboxPath());
        if (!outbox.entryList({u"*.json"_s}, QDir::Files | QDir::Hidden).isEmpty() || outbox.exists(u"Rejected"_s))
            return fail(u"captures are left in the outbox"_s);
        for (const QString& text : std::as_const(m_captured)) {
            const auto made = std::count_if(
                tasks.cbegin(), tasks.cend(), [&text](const TaskItem& task) { return task.title == text; });
            if (made != 1)
                return fail(u"the capture “%1” made %2 tasks"_s.arg(text).arg(made));
        }
        return true;
    }

    quint32 m_seed;
    QRandomGenerator m_random;
    QString m_step;
    QString m_failure;
    bool m_ownsServer = false;
    bool m_timeoutSeed = false;
    bool m_killSeed = false;
    QTemporaryDir m_serverDir;
    QString m_serverData;
    std::unique_ptr<ServerProcess> m_server;
    ServerProcess* m_serverInUse = nullptr;
    Container m_container;
    Effects m_effects;
    RecordingNetwork m_network;
    Account m_owner;
    Account m_assistant;
    std::unique_ptr<Store> m_store;
    QStringList m_created;
    QList<Mutation> m_expected;
    // The texts of the captures left in the outbox.
    QStringList m_captured;
    QString m_stepFailure;
    int m_titles = 0;
};

} // namespace

class StoreFuzzTest : public QObject
{
    Q_OBJECT

    Environment::Pin m_pin{pinnedNow, QTimeZone("Europe/Paris")};
    ServerProcess m_server;
    QElapsedTimer m_running;

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY2(m_server.launch(), qPrintable(m_server.errorText()));
        m_running.start();
    }

    void nothingIsLost_data()
    {
        QTest::addColumn<quint32>("seed");
        const int first = environmentNumber("VELNOR_FUZZ_FIRST_SEED", 1);
        const int count = environmentNumber("VELNOR_FUZZ_SEEDS", 200);
        for (int seed = first; seed < first + count; ++seed)
            QTest::addRow("seed %d", seed) << quint32(seed);
    }

    void nothingIsLost()
    {
        QFETCH(quint32, seed);
        if (!qEnvironmentVariableIsSet("VELNOR_FUZZ_SEEDS") && m_running.elapsed() > 50000)
            QSKIP("the time budget of the test run is spent; set VELNOR_FUZZ_SEEDS to run every seed");
        Scenario scenario(seed, m_server);
        QVERIFY2(scenario.run(30), qPrintable(scenario.failure()));
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (const auto child = runChild(argc, argv))
        return *child;
    StoreFuzzTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "storefuzztest.moc"
