#include "notificationcenter.h"

#include "api/appgroup.h"
#include "model/environment.h"
#include "model/isodates.h"
#include "model/jsoncodec.h"
#include "notificationresponder.h"
#include "platform/privatefiles.h"

#include <QCoroDBus>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString notificationsPath = u"/org/freedesktop/Notifications"_s;
const QString notificationsInterface = u"org.freedesktop.Notifications"_s;

// The timer never waits longer than this, so a clock change or a wake from sleep is noticed soon.
constexpr qint64 longestWaitMs = 60 * 1000;
// Answers to notifications of earlier runs are still accepted; this bounds what is kept for them.
constexpr qsizetype keptShownNotifications = 200;

// Notification services may render markup in the summary and the body, and titles come from other
// users.
QString escapeMarkup(const QString& text)
{
    return text.toHtmlEscaped();
}

Json userInfoToJson(const QVariantMap& info)
{
    Json object = Json::object();
    for (auto it = info.begin(); it != info.end(); ++it) {
        const std::string key = JsonCodec::fromQString(it.key());
        switch (it.value().typeId()) {
        case QMetaType::QString:
            object[key] = JsonCodec::fromQString(it.value().toString());
            break;
        case QMetaType::Bool:
            object[key] = it.value().toBool();
            break;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            object[key] = it.value().toLongLong();
            break;
        case QMetaType::Double:
            object[key] = it.value().toDouble();
            break;
        default:
            break;
        }
    }
    return object;
}

QVariantMap userInfoFromJson(const Json& json)
{
    QVariantMap info;
    if (!json.is_object())
        return info;
    for (auto it = json.begin(); it != json.end(); ++it) {
        const QString key = JsonCodec::toQString(it.key());
        if (it->is_string())
            info.insert(key, JsonCodec::toQString(it->get<std::string>()));
        else if (it->is_boolean())
            info.insert(key, it->get<bool>());
        else if (it->is_number_integer())
            info.insert(key, it->get<qint64>());
        else if (it->is_number_float())
            info.insert(key, it->get<double>());
    }
    return info;
}

QString text(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? JsonCodec::toQString(it->get<std::string>()) : QString();
}

int integer(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_number_integer() ? it->get<int>() : 0;
}

Json requestToJson(const NotificationCenter::Request& request)
{
    const auto& content = request.content;
    return Json{
        {"identifier", JsonCodec::fromQString(request.identifier)},
        {"title", JsonCodec::fromQString(content.title)},
        {"body", JsonCodec::fromQString(content.body)},
        {"sound", JsonCodec::fromQString(content.sound)},
        {"categoryIdentifier", JsonCodec::fromQString(content.categoryIdentifier)},
        {"threadIdentifier", JsonCodec::fromQString(content.threadIdentifier)},
        {"userInfo", userInfoToJson(content.userInfo)},
        {"year", request.trigger.date.year()},
        {"month", request.trigger.date.month()},
        {"day", request.trigger.date.day()},
        {"hour", request.trigger.hour},
        {"minute", request.trigger.minute},
    };
}

std::optional<NotificationCenter::Request> requestFromJson(const Json& json)
{
    if (!json.is_object())
        return std::nullopt;
    NotificationCenter::Request request;
    request.identifier = text(json, "identifier");
    request.content.title = text(json, "title");
    request.content.body = text(json, "body");
    request.content.sound = text(json, "sound");
    request.content.categoryIdentifier = text(json, "categoryIdentifier");
    request.content.threadIdentifier = text(json, "threadIdentifier");
    if (const auto info = json.find("userInfo"); info != json.end())
        request.content.userInfo = userInfoFromJson(*info);
    request.trigger.date = QDate(integer(json, "year"), integer(json, "month"), integer(json, "day"));
    request.trigger.hour = integer(json, "hour");
    request.trigger.minute = integer(json, "minute");
    if (request.identifier.isEmpty() || !request.trigger.fireDate())
        return std::nullopt;
    return request;
}

} // namespace

std::optional<QDateTime> NotificationCenter::CalendarTrigger::fireDate() const
{
    if (!date.isValid() || hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return std::nullopt;
    return WallTime::toInstant(date, QTime(hour, minute), Environment::timeZone());
}

NotificationCenter::NotificationCenter(QString storePath, QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_path(storePath.isEmpty() ? AppGroup::containerURL() + u"/Notifications.json"_s : std::move(storePath))
    , m_bus(std::move(bus))
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &NotificationCenter::deliverDueRequests);
    load();
}

NotificationCenter::~NotificationCenter() = default;

void NotificationCenter::start()
{
    if (m_started)
        return;
    m_started = true;
    m_watcher = new QDBusServiceWatcher(serviceName.toString(), m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
        [this](const QString&, const QString&, const QString& newOwner) { m_owner = newOwner; });
    if (m_bus.interface()) {
        const QDBusReply<QString> owner = m_bus.interface()->serviceOwner(serviceName.toString());
        if (owner.isValid())
            m_owner = owner.value();
    }
    // Anyone on the bus can send these signals: the sender is checked against the service's owner.
    m_bus.connect(QString(), notificationsPath, notificationsInterface, u"ActionInvoked"_s, this,
        SLOT(onActionInvoked(uint, QString, QDBusMessage)));
    m_bus.connect(QString(), notificationsPath, notificationsInterface, u"NotificationClosed"_s, this,
        SLOT(onNotificationClosed(uint, uint, QDBusMessage)));
    deliverDueRequests();
}

void NotificationCenter::setResponder(std::shared_ptr<NotificationResponder> responder)
{
    m_responder = std::move(responder);
}

QCoro::Task<NotificationCenter::AuthorizationStatus> NotificationCenter::authorizationStatus()
{
    if (!m_asked)
        co_return AuthorizationStatus::NotDetermined;
    QDBusConnectionInterface* bus = m_bus.interface();
    if (!bus)
        co_return AuthorizationStatus::Denied;
    const QString name = serviceName.toString();
    QDBusPendingCall owned = bus->asyncCall(u"NameHasOwner"_s, name);
    const QDBusMessage ownedReply = co_await owned;
    if (ownedReply.type() == QDBusMessage::ReplyMessage && ownedReply.arguments().value(0).toBool())
        co_return AuthorizationStatus::Authorized;
    QDBusPendingCall activatable = bus->asyncCall(u"ListActivatableNames"_s);
    const QDBusMessage activatableReply = co_await activatable;
    if (activatableReply.type() == QDBusMessage::ReplyMessage
        && activatableReply.arguments().value(0).toStringList().contains(name))
        co_return AuthorizationStatus::Authorized;
    co_return AuthorizationStatus::Denied;
}

QCoro::Task<bool> NotificationCenter::requestAuthorization(int options)
{
    Q_UNUSED(options);
    if (!m_asked) {
        m_asked = true;
        save();
    }
    auto reading = authorizationStatus();
    const AuthorizationStatus status = co_await std::move(reading);
    co_return status == AuthorizationStatus::Authorized;
}

void NotificationCenter::setNotificationCategories(const QList<Category>& categories)
{
    m_categories = categories;
}

QCoro::Task<QList<NotificationCenter::Request>> NotificationCenter::pendingNotificationRequests()
{
    // A copy: QCoro moves from a non-const lvalue given to co_return.
    QList<Request> pending = m_pending;
    co_return pending;
}

void NotificationCenter::removePendingNotificationRequests(const QStringList& identifiers)
{
    if (identifiers.isEmpty())
        return;
    const QSet<QString> removed(identifiers.begin(), identifiers.end());
    const auto count = m_pending.removeIf([&](const Request& request) { return removed.contains(request.identifier); });
    if (count > 0) {
        save();
        arm();
    }
}

QCoro::Task<bool> NotificationCenter::add(Request request)
{
    if (request.identifier.isEmpty() || request.trigger.repeats || !request.trigger.fireDate())
        co_return false;
    const auto same = std::find_if(
        m_pending.begin(), m_pending.end(), [&](const Request& r) { return r.identifier == request.identifier; });
    if (same != m_pending.end()) {
        *same = std::move(request);
    } else {
        if (m_pending.size() >= maxPendingRequests)
            co_return false;
        m_pending.append(std::move(request));
    }
    save();
    arm();
    co_return true;
}

void NotificationCenter::deliverDueRequests()
{
    const QDateTime now = Environment::now();
    QList<Request> due;
    m_pending.removeIf([&](const Request& request) {
        const auto fire = request.trigger.fireDate();
        if (fire && *fire > now)
            return false;
        if (fire)
            due.append(request);
        return true;
    });
    if (!due.isEmpty())
        save();
    std::stable_sort(due.begin(), due.end(),
        [](const Request& a, const Request& b) { return *a.trigger.fireDate() < *b.trigger.fireDate(); });
    for (const Request& request : std::as_const(due)) {
        auto showing = show(request);
        QCoro::connect(std::move(showing), this, [] {});
    }
    arm();
}

QCoro::Task<> NotificationCenter::show(Request request)
{
    QStringList actions;
    QString category = request.content.categoryIdentifier;
    for (const Category& c : std::as_const(m_categories)) {
        if (c.identifier != category)
            continue;
        for (const Action& action : c.actions)
            actions << action.identifier << action.title;
    }
    // A click on the notification itself.
    actions << NotificationResponse::defaultActionIdentifier.toString() << QString();

    QVariantMap hints;
    hints.insert(u"desktop-entry"_s, u"velnor"_s);
    hints.insert(u"urgency"_s, QVariant::fromValue<uchar>(1));
    if (!request.content.sound.isEmpty())
        hints.insert(u"sound-name"_s, request.content.sound);
    if (!request.content.threadIdentifier.isEmpty())
        hints.insert(u"x-velnor-thread"_s, request.content.threadIdentifier);

    QDBusMessage call = QDBusMessage::createMethodCall(
        serviceName.toString(), notificationsPath, notificationsInterface, u"Notify"_s);
    call << u"Velnor"_s << uint(0) << u"velnor"_s << escapeMarkup(request.content.title)
         << escapeMarkup(request.content.body) << actions << hints << int(-1);
    QPointer<NotificationCenter> self(this);
    QDBusPendingCall pending = m_bus.asyncCall(call);
    const QDBusMessage reply = co_await pending;
    if (!self)
        co_return;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        // No notification service right now: keep the request and try again on the next check,
        // unless a newer one has taken its identifier meanwhile.
        const bool replaced = std::any_of(
            m_pending.cbegin(), m_pending.cend(), [&](const Request& r) { return r.identifier == request.identifier; });
        if (!replaced && m_pending.size() < maxPendingRequests) {
            m_pending.append(request);
            save();
            arm();
        }
        co_return;
    }
    const uint id = reply.arguments().constFirst().toUInt();
    if (m_owner.isEmpty())
        m_owner = reply.service();
    m_shown.insert(id, Shown{request.identifier, category, request.content.userInfo, reply.service()});
    while (m_shown.size() > keptShownNotifications)
        m_shown.erase(m_shown.begin());
    save();
    Q_EMIT delivered(request.identifier);
}

bool NotificationCenter::fromCurrentService(const QDBusMessage& message, const Shown& shown) const
{
    return !message.service().isEmpty() && message.service() == m_owner && message.service() == shown.owner;
}

void NotificationCenter::onActionInvoked(uint id, const QString& actionKey, const QDBusMessage& message)
{
    const auto it = m_shown.constFind(id);
    if (it == m_shown.cend() || !fromCurrentService(message, *it))
        return;
    respond(id, actionKey);
}

void NotificationCenter::onNotificationClosed(uint id, uint reason, const QDBusMessage& message)
{
    const auto it = m_shown.constFind(id);
    if (it == m_shown.cend() || !fromCurrentService(message, *it))
        return;
    // Reason 2: dismissed by the user. Expiry and closing by a call are no answer.
    constexpr uint dismissedByUser = 2;
    const bool reportDismissal = reason == dismissedByUser
        && std::any_of(m_categories.cbegin(), m_categories.cend(),
            [&](const Category& c) { return c.identifier == it->categoryIdentifier && c.customDismissAction; });
    if (reportDismissal) {
        respond(id, NotificationResponse::dismissActionIdentifier.toString());
    } else {
        m_shown.remove(id);
        save();
    }
}

void NotificationCenter::respond(uint id, const QString& actionIdentifier)
{
    // One answer per notification: the close that services send after an action is not a dismissal.
    const Shown shown = m_shown.take(id);
    save();
    if (!m_responder)
        return;
    NotificationResponse response;
    response.actionIdentifier = actionIdentifier;
    response.requestIdentifier = shown.identifier;
    response.categoryIdentifier = shown.categoryIdentifier;
    response.userInfo = shown.userInfo;
    m_responder->didReceive(response);
}

void NotificationCenter::arm()
{
    if (!m_started)
        return;
    std::optional<QDateTime> earliest;
    for (const Request& request : std::as_const(m_pending)) {
        const auto fire = request.trigger.fireDate();
        if (fire && (!earliest || *fire < *earliest))
            earliest = fire;
    }
    if (!earliest) {
        m_timer->stop();
        return;
    }
    const qint64 wait = std::clamp<qint64>(Environment::now().msecsTo(*earliest), 0, longestWaitMs);
    m_timer->start(int(wait));
}

void NotificationCenter::load()
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    Json json;
    try {
        json = JsonCodec::parse(file.readAll());
    } catch (const DecodeError&) {
        return;
    }
    if (!json.is_object())
        return;
    if (const auto asked = json.find("asked"); asked != json.end() && asked->is_boolean())
        m_asked = asked->get<bool>();
    if (const auto pending = json.find("pending"); pending != json.end() && pending->is_array()) {
        for (const Json& entry : *pending) {
            if (auto request = requestFromJson(entry); request && m_pending.size() < maxPendingRequests)
                m_pending.append(std::move(*request));
        }
    }
    if (const auto shown = json.find("shown"); shown != json.end() && shown->is_array()) {
        for (const Json& entry : *shown) {
            if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_number_unsigned())
                continue;
            Shown s{text(entry, "identifier"), text(entry, "categoryIdentifier"), {}, text(entry, "owner")};
            if (const auto info = entry.find("userInfo"); info != entry.end())
                s.userInfo = userInfoFromJson(*info);
            m_shown.insert(entry["id"].get<uint>(), s);
        }
    }
}

void NotificationCenter::save() const
{
    Json pending = Json::array();
    for (const Request& request : m_pending)
        pending.push_back(requestToJson(request));
    Json shown = Json::array();
    for (auto it = m_shown.cbegin(); it != m_shown.cend(); ++it) {
        shown.push_back(Json{
            {"id", it.key()},
            {"identifier", JsonCodec::fromQString(it->identifier)},
            {"categoryIdentifier", JsonCodec::fromQString(it->categoryIdentifier)},
            {"userInfo", userInfoToJson(it->userInfo)},
            {"owner", JsonCodec::fromQString(it->owner)},
        });
    }
    const Json json{{"asked", m_asked}, {"pending", pending}, {"shown", shown}};
    PrivateFiles::makeFolder(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || !PrivateFiles::restrict(file))
        return;
    file.write(JsonCodec::serialize(json));
    file.commit();
}
