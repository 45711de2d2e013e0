/*
 * Moves notification requests from a pending list to a due list and hands them to the desktop's
 * notification service over D-Bus. One timer drives this: arm() sets it for the next fire or retry
 * time, and deliverDueRequests() collects what has come due and starts show() for it. A show()
 * that succeeds ends in markDelivered(); one that fails goes through backOff() and leaves its
 * request due. Signals from the service are matched by id with the shown notifications and reach
 * the responder through respond(). The constructor restores the state with load(), save() writes
 * it after changes, and arm() does nothing until start() has run.
 */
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
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>
#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

const QString notificationsPath = DesktopNotification::objectPath.toString();
const QString notificationsInterface = DesktopNotification::interfaceName.toString();

// The timer never waits longer than this, so a clock change or a wake from sleep is noticed soon.
constexpr qint64 longestWaitMs = 60 * 1000;
// Answers to notifications of earlier runs are still accepted; this bounds what is kept for them.
constexpr qsizetype keptShownNotifications = 200;

// A service that announces "body-markup" reads the body as markup; the summary is always plain
// text. Titles and notes come from other users, so markup in them is shown as typed.
QString bodyFor(const QString& body, const QStringList& capabilities)
{
    return capabilities.contains(u"body-markup"_s) ? body.toHtmlEscaped() : body;
}

// The fire time as a number, which together with the identifier tells one delivery from another. A
// trigger without an instant gives the lowest qint64, a value no real reminder time reaches.
qint64 fireSeconds(const NotificationCenter::Request& request)
{
    const auto fire = request.trigger.fireDate();
    return fire ? fire->toSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

// Keeps strings, booleans, integers and doubles. All integer types are written as signed 64-bit
// numbers, so an int 5 comes back from userInfoFromJson() as a qint64 5.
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
        // A value of another type, such as a list, is left out together with its key, and the rest
        // of the map is still written.
        default:
            break;
        }
    }
    return object;
}

// The counterpart of userInfoToJson(). Anything but an object gives an empty map, and nulls,
// arrays and nested objects are skipped one by one.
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

// A missing key and a value of the wrong type both read as an empty string, so a damaged field
// never throws. Callers that need the field check for emptiness.
QString text(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? JsonCodec::toQString(it->get<std::string>()) : QString();
}

// Zero stands for a missing or non-integer value. For the month or day this makes an invalid date,
// which requestFromJson() then rejects; for the hour it means midnight.
int integer(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_number_integer() ? it->get<int>() : 0;
}

// Stores the wall-clock fields and not an instant: a reminder for 9:00 still means 9:00 after the
// user's time zone has changed. `repeats` is not written, because add() refuses repeating triggers
// and the default on reading is false.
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
        {"second", request.trigger.second},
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
    request.trigger.second = integer(json, "second");
    // An entry without an identifier could not be replaced or removed later, and one without a
    // fire time could never be shown, so neither is restored.
    if (request.identifier.isEmpty() || !request.trigger.fireDate())
        return std::nullopt;
    return request;
}

} // namespace

// Works the instant out anew on each call from the time zone of that moment, so the result may
// differ between two calls. Fields out of range, such as hour 24 or second 60, give no instant and
// are not carried over into the next day or minute.
std::optional<QDateTime> NotificationCenter::CalendarTrigger::fireDate() const
{
    if (!date.isValid() || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    return WallTime::toInstant(date, QTime(hour, minute, second), Environment::timeZone());
}

NotificationCenter::NotificationCenter(QString storePath, QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_path(storePath.isEmpty() ? AppGroup::containerURL() + u"/Notifications.json"_s : std::move(storePath))
    , m_bus(std::move(bus))
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &NotificationCenter::deliverDueRequests);
    // The kept state is in memory as soon as the object exists, so requests added before start()
    // join the restored ones. The timer stays off until then.
    load();
}

NotificationCenter::~NotificationCenter() = default;

void NotificationCenter::start()
{
    // A second call would connect the bus signals again and handle each answer twice.
    if (m_started)
        return;
    m_started = true;
    // The watcher is set up before the current owner is asked for, so that a change between the
    // two steps is not missed.
    m_watcher = new QDBusServiceWatcher(serviceName.toString(), m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
        [this](const QString&, const QString&, const QString& newOwner) { serviceOwnerChanged(newOwner); });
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
    // Sent before ActionInvoked by services that let the clicked app take the focus.
    m_bus.connect(QString(), notificationsPath, notificationsInterface, u"ActivationToken"_s, this,
        SLOT(onActivationToken(uint, QString, QDBusMessage)));
    // Comes last, when the owner is known and the answer signals are connected. It also picks up
    // restored requests whose time passed while the app was not running, and arms the timer.
    deliverDueRequests();
}

// Set this before start(): respond() forgets a notification before it looks for the responder, so
// an answer that arrives without one is not delivered later.
void NotificationCenter::setResponder(std::shared_ptr<NotificationResponder> responder)
{
    m_responder = std::move(responder);
}

// Asks the bus first whether the service is running, then whether it could be started on demand. A
// bus error counts as a no for that question, so two failed calls end in Denied.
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
    // The flag must be set before the status is read: authorizationStatus() answers NotDetermined
    // while it is false, and this method would then return false even with a service running.
    if (!m_asked) {
        m_asked = true;
        save();
    }
    auto reading = authorizationStatus();
    const AuthorizationStatus status = co_await std::move(reading);
    co_return status == AuthorizationStatus::Authorized;
}

// Categories are not written to the file, and show() looks them up when it builds a notification.
// Those needed by restored requests must therefore be set again in each run before start(), or
// their notifications appear without buttons.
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

// Touches only requests whose time has not come. One that is already due stays in m_due and is
// still shown. Unknown identifiers are ignored, and nothing is written when no request matched.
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

// The request may lie in the past: it still joins the pending ones, and arm() then sets a wait of
// zero, so it is shown on the next turn of the event loop once start() has run.
QCoro::Task<bool> NotificationCenter::add(Request request)
{
    if (request.identifier.isEmpty() || request.trigger.repeats || !request.trigger.fireDate())
        co_return false;
    const auto same = std::find_if(
        m_pending.begin(), m_pending.end(), [&](const Request& r) { return r.identifier == request.identifier; });
    // The same identifier with the same fire second is already shown or on its way, so accepting
    // it again would show it twice. A different time for that identifier is a new request and goes
    // on below.
    if (wasDelivered(request) || findDue(request)) {
        // A schedule computed just before the reminder's time may offer it again.
        if (same != m_pending.end()) {
            // The offered request replaces whatever was pending under its identifier, even when it
            // is itself dropped, so an entry for another time must go.
            m_pending.erase(same);
            save();
            arm();
        }
        co_return true;
    }
    if (same != m_pending.end()) {
        *same = std::move(request);
    } else {
        // The limit applies only to new identifiers. With 64 requests waiting, a 65th identifier
        // is refused, while a new time for one of the 64 is still accepted.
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
    // Their time has come: they leave the pending requests and wait for the service only.
    QList<Request> due;
    const auto moved = m_pending.removeIf([&](const Request& request) {
        const auto fire = request.trigger.fireDate();
        if (fire && *fire > now)
            return false;
        // A request whose trigger gives no instant any more leaves the pending list too, but is
        // not passed on to be shown.
        if (fire)
            due.append(request);
        return true;
    });
    // The earliest reminder goes out first, and equal times keep the order they had in the pending
    // list. Each request here had a fire date when it was collected, which the dereferences rely
    // on.
    std::stable_sort(due.begin(), due.end(),
        [](const Request& a, const Request& b) { return *a.trigger.fireDate() < *b.trigger.fireDate(); });
    for (Request& request : due)
        m_due.append(Due{std::move(request)});
    while (m_due.size() > keptShownNotifications)
        m_due.removeFirst();
    // Written before anything is shown: if the app ends while the service is still being asked,
    // the requests are found under "due" at the next start.
    if (moved > 0)
        save();

    // Requests that came due during a retry wait are held back with the others. arm() sets the
    // timer again, since it may have fired early because of its one-minute limit.
    if (m_retryAt && now < *m_retryAt) {
        arm();
        return;
    }
    // Only the time of the wait is cleared. The delay itself stays, so that another failure
    // doubles it and does not begin at one second again.
    m_retryAt.reset();
    // The requests are copied out before the first show(), because a QCoro task starts running
    // when it is called and a finished delivery removes entries from m_due, which must not happen
    // inside the loop over it. `showing` is set here so that a further timer tick does not ask for
    // the same request twice.
    QList<Request> asked;
    for (Due& entry : m_due) {
        if (!entry.showing) {
            entry.showing = true;
            asked.append(entry.request);
        }
    }
    for (const Request& request : std::as_const(asked)) {
        auto showing = show(request);
        QCoro::connect(std::move(showing), this, [] {});
    }
    arm();
}

// Takes the request by value: it has to outlive the waits below, during which the entry in m_due
// may move or disappear.
QCoro::Task<> NotificationCenter::show(Request request)
{
    // The object may be destroyed while a reply is awaited. After each wait the pointer is checked
    // before a member is touched.
    QPointer<NotificationCenter> self(this);
    auto asking = serverCapabilities();
    const QStringList capabilities = co_await std::move(asking);
    if (!self)
        co_return;

    DesktopNotification notification;
    notification.summary = request.content.title;
    notification.body = bodyFor(request.content.body, capabilities);
    const QString category = request.content.categoryIdentifier;
    for (const Category& c : std::as_const(m_categories)) {
        if (c.identifier != category)
            continue;
        // The service expects a flat list of identifier and label in turn, so two actions make
        // four strings. A request whose category is not set gets only the default pair added
        // below.
        for (const Action& action : c.actions)
            notification.actions << action.identifier << action.title;
    }
    // A click on the notification itself.
    notification.actions << NotificationResponse::defaultActionIdentifier.toString() << QString();
    notification.urgency = DesktopNotification::Urgency::Normal;
    notification.soundName = request.content.sound;
    notification.thread = request.content.threadIdentifier;

    const QDBusMessage call = notification.notifyCall();
    QDBusPendingCall pending = m_bus.asyncCall(call);
    const QDBusMessage reply = co_await pending;
    if (!self)
        co_return;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        // No notification service right now: the request waits, and the file stays as it is.
        if (Due* entry = findDue(request))
            entry->showing = false;
        // backOff() must come before arm(), which reads the retry time it sets. The other way
        // round the timer would be set to fire at once.
        backOff();
        arm();
        co_return;
    }
    // One success ends the series of failures: the next one waits one second again.
    m_retryDelay = std::chrono::milliseconds(0);
    const uint id = reply.arguments().constFirst().toUInt();
    // When no service was running at start(), the call itself may have started one. Its reply then
    // supplies the owner, without which fromCurrentService() would reject the answers.
    if (m_owner.isEmpty())
        m_owner = reply.service();
    // The id has a meaning only for the service that gave it, so the bus name of the replier is
    // stored beside it. The user info is kept here because the request leaves m_due in
    // markDelivered().
    m_shown.insert(id, Shown{request.identifier, category, request.content.userInfo, reply.service()});
    while (m_shown.size() > keptShownNotifications)
        m_shown.erase(m_shown.begin());
    markDelivered(request);
}

// Nothing is recorded in m_shown, so clicks on this notification and its closing are ignored by
// the signal handlers. A failure is only reported to the caller and not tried again.
QCoro::Task<bool> NotificationCenter::showNow(QString title, QString body)
{
    QPointer<NotificationCenter> self(this);
    auto asking = serverCapabilities();
    const QStringList capabilities = co_await std::move(asking);
    if (!self)
        co_return false;
    DesktopNotification notification;
    notification.summary = title;
    notification.body = bodyFor(body, capabilities);
    notification.urgency = DesktopNotification::Urgency::Normal;
    const QDBusMessage call = notification.notifyCall();
    QDBusPendingCall pending = m_bus.asyncCall(call);
    const QDBusMessage reply = co_await pending;
    co_return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty();
}

void NotificationCenter::markDelivered(const Request& request)
{
    const qint64 fire = fireSeconds(request);
    // Identifier and time must both match: a due entry with the same identifier but another time
    // is a separate reminder and stays.
    m_due.removeIf(
        [&](const Due& d) { return d.request.identifier == request.identifier && fireSeconds(d.request) == fire; });
    m_delivered.insert(request.identifier, fire);
    while (m_delivered.size() > keptShownNotifications) {
        // Iterators of a QHash compare by value here, so the entry with the earliest fire time is
        // the one dropped.
        const auto oldest = std::min_element(m_delivered.begin(), m_delivered.end());
        m_delivered.erase(oldest);
    }
    // One write moves the request from "due" to "delivered" and also stores the entry that show()
    // added to m_shown.
    save();
    arm();
    Q_EMIT delivered(request.identifier);
}

// Returns a pointer into m_due, or null when there is no match. It is valid only until the list
// changes, so it must not be kept across a wait.
NotificationCenter::Due* NotificationCenter::findDue(const Request& request)
{
    const qint64 fire = fireSeconds(request);
    const auto it = std::find_if(m_due.begin(), m_due.end(),
        [&](const Due& d) { return d.request.identifier == request.identifier && fireSeconds(d.request) == fire; });
    return it == m_due.end() ? nullptr : &*it;
}

// Only the last delivered time per identifier is known. After a delivery at 9:00, the same
// identifier at 9:00 counts as delivered, while at 10:00 it does not.
bool NotificationCenter::wasDelivered(const Request& request) const
{
    const auto it = m_delivered.constFind(request.identifier);
    return it != m_delivered.cend() && *it == fireSeconds(request);
}

// Answers from the cache while the service stays the same. A failed question gives an empty list
// that is not cached, so the next notification asks again.
QCoro::Task<QStringList> NotificationCenter::serverCapabilities()
{
    if (m_capabilities)
        co_return *m_capabilities;
    QPointer<NotificationCenter> self(this);
    // Remembered before the wait, because the service may be replaced while the reply is on its
    // way, and the old one's abilities must not be stored for the new one.
    const QString owner = m_owner;
    QDBusPendingCall pending = m_bus.asyncCall(DesktopNotification::serviceCall(u"GetCapabilities"_s));
    const QDBusMessage reply = co_await pending;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        co_return QStringList();
    QStringList capabilities = reply.arguments().constFirst().toStringList();
    // Kept for the service that answered; a new one is asked again.
    if (self && self->m_owner == owner)
        self->m_capabilities = capabilities;
    co_return capabilities;
}

// Also called with an empty name when the service goes away. Answers are then rejected, and the
// due requests wait for the next attempt or the next owner.
void NotificationCenter::serviceOwnerChanged(const QString& owner)
{
    m_owner = owner;
    m_capabilities.reset();
    if (owner.isEmpty())
        return;
    // A service has come: what waited for one is shown now.
    m_retryAt.reset();
    m_retryDelay = std::chrono::milliseconds(0);
    // Queued, so that the delivery runs from the event loop after this signal has been handled.
    QMetaObject::invokeMethod(this, &NotificationCenter::deliverDueRequests, Qt::QueuedConnection);
}

void NotificationCenter::backOff()
{
    const QDateTime now = Environment::now();
    // The failures of one attempt count once.
    if (m_retryAt && *m_retryAt > now)
        return;
    // The waits grow as 1, 2, 4 and so on up to 256 seconds. Doubling again would give 512, so the
    // limit of 300 seconds applies from there on.
    m_retryDelay = m_retryDelay.count() == 0 ? firstRetryDelay : std::min(m_retryDelay * 2, longestRetryDelay);
    m_retryAt = now.addMSecs(m_retryDelay.count());
}

// The sender must be the service that runs now and also the one that showed the notification. If
// :1.20 showed id 7 and :1.45 has since taken over, a signal for id 7 is refused from both: the
// first is no longer the owner, and the second never showed it.
bool NotificationCenter::fromCurrentService(const QDBusMessage& message, const Shown& shown) const
{
    return !message.service().isEmpty() && message.service() == m_owner && message.service() == shown.owner;
}

void NotificationCenter::onActionInvoked(uint id, const QString& actionKey, const QDBusMessage& message)
{
    const auto it = m_shown.constFind(id);
    // The service announces answers for the notifications of other applications too. Their ids are
    // normally not in m_shown and are ignored here.
    if (it == m_shown.cend() || !fromCurrentService(message, *it))
        return;
    // Taken before respond(), which removes the token along with the entry. It is empty when the
    // service sent none.
    const QString token = m_activationTokens.take(id);
    respond(id, actionKey);
    // A click on the notification itself opens what it tells of; its buttons (Done, the snoozes)
    // act without bringing the window up.
    if (actionKey == NotificationResponse::defaultActionIdentifier)
        Q_EMIT activationRequested(token);
}

void NotificationCenter::onActivationToken(uint id, const QString& token, const QDBusMessage& message)
{
    const auto it = m_shown.constFind(id);
    if (it == m_shown.cend() || !fromCurrentService(message, *it))
        return;
    m_activationTokens.insert(id, token);
}

void NotificationCenter::onNotificationClosed(uint id, uint reason, const QDBusMessage& message)
{
    const auto it = m_shown.constFind(id);
    if (it == m_shown.cend() || !fromCurrentService(message, *it))
        return;
    // Reason 2: dismissed by the user. Expiry and closing by a call are no answer.
    constexpr uint dismissedByUser = 2;
    // Decided before respond() is called, because that removes the entry `it` points to. A
    // dismissal is reported only if the category is set and asks for it.
    const bool reportDismissal = reason == dismissedByUser
        && std::any_of(m_categories.cbegin(), m_categories.cend(),
            [&](const Category& c) { return c.identifier == it->categoryIdentifier && c.customDismissAction; });
    if (reportDismissal) {
        respond(id, NotificationResponse::dismissActionIdentifier.toString());
    } else {
        // Closed without an answer to report: the entry is forgotten, and a later signal for this
        // id is ignored.
        m_shown.remove(id);
        m_activationTokens.remove(id);
        save();
    }
}

void NotificationCenter::respond(uint id, const QString& actionIdentifier)
{
    // One answer per notification: the close that services send after an action is not a dismissal.
    const Shown shown = m_shown.take(id);
    m_activationTokens.remove(id);
    // The entry is gone from the file before the responder runs, so the same answer is not
    // accepted again after a restart.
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

// Sets the timer for the earlier of two times, the next pending fire time and the next retry. It
// must be called after each change to m_pending, m_due or m_retryAt, as it works from their
// current contents.
void NotificationCenter::arm()
{
    if (!m_started)
        return;
    std::optional<QDateTime> next;
    for (const Request& request : std::as_const(m_pending)) {
        const auto fire = request.trigger.fireDate();
        if (fire && (!next || *fire < *next))
            next = fire;
    }
    const QDateTime now = Environment::now();
    // Requests the service is being asked about need no timer, because show() calls arm() itself
    // or through markDelivered() when the reply comes.
    const bool waiting = std::any_of(m_due.cbegin(), m_due.cend(), [](const Due& d) { return !d.showing; });
    if (waiting) {
        const QDateTime retry = m_retryAt.value_or(now);
        if (!next || retry < *next)
            next = retry;
    }
    if (!next) {
        m_timer->stop();
        return;
    }
    // A reminder five minutes away gives a wait of 60000 ms; the tick then finds nothing due and
    // arms again. A time already past gives 0 and not a negative interval.
    const qint64 wait = std::clamp<qint64>(now.msecsTo(*next), 0, longestWaitMs);
    m_timer->start(int(wait));
}

// A file that is missing, unreadable or not valid JSON leaves the state empty. Within a valid file
// each section and entry is checked on its own, so one bad entry does not cost the others.
void NotificationCenter::load()
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    Json json;
    try {
        json = JsonCodec::parse(bytes);
    } catch (const DecodeError&) {
        return;
    }
    // The text as read is what save() compares with, so a state that has not changed since loading
    // is not written again.
    m_saved = bytes;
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
    if (const auto due = json.find("due"); due != json.end() && due->is_array()) {
        for (const Json& entry : *due) {
            // Restored entries start with `showing` false, since a question asked in an earlier
            // run can no longer be answered here. They are put to the service again.
            if (auto request = requestFromJson(entry); request && m_due.size() < keptShownNotifications)
                m_due.append(Due{std::move(*request)});
        }
    }
    if (const auto shown = json.find("shown"); shown != json.end() && shown->is_array()) {
        for (const Json& entry : *shown) {
            if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_number_unsigned())
                continue;
            // The stored owner decides whether answers still count: they do if the same service
            // kept running while the app was restarted.
            Shown s{text(entry, "identifier"), text(entry, "categoryIdentifier"), {}, text(entry, "owner")};
            if (const auto info = entry.find("userInfo"); info != entry.end())
                s.userInfo = userInfoFromJson(*info);
            m_shown.insert(entry["id"].get<uint>(), s);
        }
    }
    if (const auto delivered = json.find("delivered"); delivered != json.end() && delivered->is_array()) {
        for (const Json& entry : *delivered) {
            const auto fire = entry.is_object() ? entry.find("fire") : entry.end();
            if (fire != entry.end() && fire->is_number_integer())
                m_delivered.insert(text(entry, "identifier"), fire->get<qint64>());
        }
    }
}

// Writes the whole state at once. Categories, activation tokens and the retry wait are not part of
// it and start afresh with each run.
void NotificationCenter::save()
{
    Json pending = Json::array();
    for (const Request& request : std::as_const(m_pending))
        pending.push_back(requestToJson(request));
    Json due = Json::array();
    for (const Due& entry : std::as_const(m_due))
        due.push_back(requestToJson(entry.request));
    // In key order, so that the same state always writes the same text.
    QList<uint> shownIds = m_shown.keys();
    std::sort(shownIds.begin(), shownIds.end());
    Json shown = Json::array();
    for (const uint id : std::as_const(shownIds)) {
        const Shown& entry = *m_shown.constFind(id);
        shown.push_back(Json{
            {"id", id},
            {"identifier", JsonCodec::fromQString(entry.identifier)},
            {"categoryIdentifier", JsonCodec::fromQString(entry.categoryIdentifier)},
            {"userInfo", userInfoToJson(entry.userInfo)},
            {"owner", JsonCodec::fromQString(entry.owner)},
        });
    }
    QStringList deliveredIds = m_delivered.keys();
    deliveredIds.sort();
    Json delivered = Json::array();
    for (const QString& identifier : std::as_const(deliveredIds))
        delivered.push_back(
            Json{{"identifier", JsonCodec::fromQString(identifier)}, {"fire", m_delivered[identifier]}});
    const Json json{{"asked", m_asked}, {"pending", pending}, {"due", due}, {"shown", shown}, {"delivered", delivered}};
    const QByteArray bytes = JsonCodec::serialize(json);
    // Many callers save without knowing whether anything changed. Equal text ends here without
    // touching the disk, which is why the ids above are sorted: the order of a QHash may differ
    // between runs.
    if (bytes == m_saved)
        return;
    PrivateFiles::makeFolder(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    // Access is restricted before the contents are written. Returning here leaves the previous
    // file as it was, because QSaveFile replaces it only on commit().
    if (!file.open(QIODevice::WriteOnly) || !PrivateFiles::restrict(file))
        return;
    file.write(bytes);
    // Updated only after a successful commit, so that after a failure the next save() tries again
    // even if the state is the same.
    if (file.commit())
        m_saved = bytes;
}
