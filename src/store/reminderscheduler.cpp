/*
 * Compares the reminders a task list calls for with the requests already pending, removes those
 * that no longer match and adds what is missing. A fingerprint stored in each request tells the
 * next run whether it can stay. Each run also remembers its candidates, user and day, so that the
 * object can repeat it alone: when the day changes, or when the scheduled batch has been delivered
 * and more were left over. The runs are coroutines, so the scheduler and the centre are checked
 * again after waits before they are used.
 */
#include "reminderscheduler.h"

#include "model/environment.h"
#include "model/isodates.h"
#include "model/layouttext.h"

#include <QSet>
#include <QTimer>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The day timer also wakes at least this often, so a clock change is noticed.
constexpr qint64 longestWaitMs = 60 * 1000;

// The assignee, when there is one, takes the reminder in place of the owner: a task handed to
// somebody else no longer reminds its owner.
const QString& responsibleUser(const TaskItem& task)
{
    return task.assigneeId ? *task.assigneeId : task.ownerId.text();
}

} // namespace

ReminderScheduler::ReminderScheduler(NotificationCenter* center, QObject* parent)
    : QObject(parent)
    , m_center(center)
    , m_dayTimer(new QTimer(this))
{
    // One shot, because the wait differs each time: the handler works out the next one after every
    // check.
    m_dayTimer->setSingleShot(true);
    connect(m_dayTimer, &QTimer::timeout, this, [this] {
        checkDayChange();
        armDayTimer();
    });
    if (center)
        connect(center, &NotificationCenter::delivered, this, &ReminderScheduler::onDelivered);
}

ReminderScheduler::~ReminderScheduler() = default;

QCoro::Task<> ReminderScheduler::rescheduleTaskReminders(TaskList tasks, std::optional<QString> userId)
{
    // Either object may be destroyed while the coroutine is suspended. Members are touched only
    // behind a check of `self`, and the centre is reached through its own guarded pointer.
    QPointer<ReminderScheduler> self(this);
    QPointer<NotificationCenter> center = m_center;
    if (!center)
        co_return;

    auto reading = center->authorizationStatus();
    const NotificationCenter::AuthorizationStatus status = co_await std::move(reading);
    if (!center)
        co_return;
    auto listing = center->pendingNotificationRequests();
    const QList<NotificationCenter::Request> pending = co_await std::move(listing);
    QList<NotificationCenter::Request> owned;
    for (const auto& request : pending) {
        if (request.identifier.startsWith(identifierPrefix))
            owned.append(request);
    }

    const bool allowed = status == NotificationCenter::AuthorizationStatus::Authorized
        || status == NotificationCenter::AuthorizationStatus::Provisional;
    // Without permission or a user, our pending requests are all withdrawn and the candidates
    // forgotten. A later rerun then has nothing to schedule until a caller passes tasks again.
    if (!allowed || !userId) {
        QStringList identifiers;
        for (const auto& request : std::as_const(owned))
            identifiers.append(request.identifier);
        center->removePendingNotificationRequests(identifiers);
        if (self) {
            m_candidates.clear();
            m_userId = userId;
            m_truncated = false;
            m_hasRun = true;
            m_runDay = dayKey(Environment::now());
            armDayTimer();
            Q_EMIT rescheduled();
        }
        co_return;
    }

    // Read after the waits above, so a reminder that came due during them is not scheduled. The
    // same instant gives the run's day below.
    const QDateTime now = Environment::now();
    QList<FirePair> kept;
    for (const TaskItem& task : std::as_const(tasks)) {
        if (task.status != TaskStatus::Open || responsibleUser(task) != *userId)
            continue;
        const auto fire = parseISODate(task.remindAt);
        if (fire && *fire > now)
            kept.append({task, *fire});
    }
    sortByFireDate(kept);

    WantedMap wanted;
    // Only the soonest are scheduled. With 75 kept, 60 go out now and 15 wait among the candidates
    // until onDelivered finds the batch used up.
    for (qsizetype i = 0; i < std::min(kept.size(), maxReminders); ++i) {
        const auto& [task, fire] = kept.at(i);
        const QString body = reminderBody(task);
        wanted.insert(identifierPrefix + task.id, Wanted{task, fire, fingerprint(fire, task.title, body)});
    }

    QHash<QString, QString> pendingMap;
    for (const auto& request : std::as_const(owned)) {
        const PendingEntry entry = pendingFingerprint(request);
        // Should two requests share an identifier, the first one listed decides the fingerprint.
        if (!pendingMap.contains(entry.first))
            pendingMap.insert(entry.first, entry.second);
    }

    QStringList stale;
    // A changed reminder counts as stale too: its old request is removed here and the new one is
    // added in the last loop.
    for (auto it = pendingMap.cbegin(); it != pendingMap.cend(); ++it) {
        if (isStalePendingReminder({it.key(), it.value()}, wanted))
            stale.append(it.key());
    }
    if (!stale.isEmpty())
        center->removePendingNotificationRequests(stale);

    // Recorded before the additions are awaited, so a delivery or day change in the meantime
    // already works from this run. The candidates are all the kept tasks, including those beyond
    // the limit.
    if (self) {
        m_candidates.clear();
        for (const auto& pair : std::as_const(kept))
            m_candidates.append(pair.first);
        m_userId = userId;
        m_truncated = kept.size() > maxReminders;
        m_hasRun = true;
        m_runDay = dayKey(now);
        armDayTimer();
    }

    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        const auto same = pendingMap.constFind(it.key());
        if (same != pendingMap.cend() && *same == it->fingerprint)
            continue;
        if (!center)
            co_return;
        auto adding = center->add(makeRequest(it.key(), *it));
        co_await std::move(adding);
    }
    if (self)
        Q_EMIT rescheduled();
}

QCoro::Task<> ReminderScheduler::requestNotificationPermissionIfNeeded()
{
    QPointer<NotificationCenter> center = m_center;
    if (!center)
        co_return;
    auto reading = center->authorizationStatus();
    const auto status = co_await std::move(reading);
    // Asks only while the user has not decided yet; an earlier yes or no is left as it stands.
    if (status != NotificationCenter::AuthorizationStatus::NotDetermined || !center)
        co_return;
    auto asking = center->requestAuthorization(
        NotificationCenter::Badge | NotificationCenter::Sound | NotificationCenter::Alert);
    co_await std::move(asking);
}

void ReminderScheduler::registerReminderCategories()
{
    if (!m_center)
        return;
    NotificationCenter::Category category;
    category.identifier = categoryIdentifier.toString();
    category.actions = {
        {u"DONE"_s, tr("Mark as Completed"), u"checkmark.circle"_s},
        {u"SNOOZE_15"_s, tr("Remind Me in 15 Minutes"), u"clock"_s},
        {u"SNOOZE_HOUR"_s, tr("Remind Me in an Hour"), u"clock"_s},
        {u"SNOOZE_TOMORROW"_s, tr("Remind Me Tomorrow"), u"sunrise"_s},
    };
    category.customDismissAction = true;
    m_center->setNotificationCategories({category});
}

ReminderScheduler::PendingEntry ReminderScheduler::pendingFingerprint(const NotificationCenter::Request& request)
{
    // A missing or non-text fingerprint becomes an empty one. It matches no wanted reminder, since
    // those contain the separators at least, so such a request is replaced.
    const QVariant fp = request.content.userInfo.value(u"fp"_s);
    return {request.identifier, fp.typeId() == QMetaType::QString ? fp.toString() : QString()};
}

bool ReminderScheduler::isStalePendingReminder(const PendingEntry& pending, const WantedMap& wanted)
{
    const auto it = wanted.constFind(pending.first);
    return it == wanted.cend() || it->fingerprint != pending.second;
}

void ReminderScheduler::sortByFireDate(QList<FirePair>& pairs)
{
    std::stable_sort(
        pairs.begin(), pairs.end(), [](const FirePair& a, const FirePair& b) { return a.second < b.second; });
}

QString ReminderScheduler::reminderBody(const TaskItem& task)
{
    // The label is relative to the current day, so the same task can get a different body, and
    // with it a different fingerprint, after midnight. That is why a day change calls for a new
    // run.
    if (const auto due = parseDay(task.dueDate))
        return tr("Due ") + relativeDayLabel(*due, false);
    if (!task.notes.isEmpty())
        return task.notes;
    return tr("Reminder");
}

QString ReminderScheduler::fingerprint(const QDateTime& fireDate, const QString& title, const QString& body)
{
    // Milliseconds are dropped because the trigger carries none: fire times of 5000 and 5999 ms
    // both give 5, and a difference that small does not replace the request.
    return QString::number(fireDate.toMSecsSinceEpoch() / 1000) + u'|' + title + u'|' + body;
}

NotificationCenter::Request ReminderScheduler::makeRequest(const QString& identifier, const Wanted& wanted)
{
    NotificationCenter::Request request;
    request.identifier = identifier;
    // The desktop lays the notification out whole: a title of any length is cut to what it shows.
    request.content.title = LayoutText::bounded(wanted.task.title);
    request.content.body = reminderBody(wanted.task);
    request.content.sound = NotificationCenter::defaultSound.toString();
    request.content.categoryIdentifier = categoryIdentifier.toString();
    // pendingFingerprint reads "fp" back on the next run, so the key and its text type must agree
    // with it. The fingerprint covers the full title, so an edit beyond the cut above still
    // replaces the request.
    request.content.userInfo = {{u"taskId"_s, wanted.task.id.toString()}, {u"fp"_s, wanted.fingerprint}};
    request.content.threadIdentifier
        = wanted.task.area ? JsonCodec::toQString(JsonCodec::enumName(*wanted.task.area)) : u"velnor"_s;
    // The trigger takes a calendar date and time rather than an instant, so the fire date is first
    // expressed in the user's zone.
    const QDateTime local = wanted.fireDate.toTimeZone(Environment::timeZone());
    request.trigger.date = local.date();
    request.trigger.hour = local.time().hour();
    request.trigger.minute = local.time().minute();
    request.trigger.second = local.time().second();
    return request;
}

void ReminderScheduler::checkDayChange()
{
    // Before the first run there is no day to compare with and no candidates to schedule.
    if (m_hasRun && dayKey(Environment::now()) != m_runDay)
        rerun();
}

// Passing the old candidates is enough: the run filters them against the current time again, so
// those already fired drop out.
void ReminderScheduler::rerun()
{
    auto run = rescheduleTaskReminders(TaskList(m_candidates), m_userId);
    QCoro::connect(std::move(run), this, [] {});
}

void ReminderScheduler::onDelivered(const QString& identifier)
{
    if (!identifier.startsWith(identifierPrefix) || !m_truncated || !m_center)
        return;
    // The batch is used up once no reminder of ours is waiting: the later ones come next.
    QPointer<ReminderScheduler> self(this);
    auto listing = m_center->pendingNotificationRequests();
    QCoro::connect(std::move(listing), this, [self](const QList<NotificationCenter::Request>& pending) {
        if (!self)
            return;
        const bool waiting = std::any_of(pending.cbegin(), pending.cend(),
            [](const NotificationCenter::Request& r) { return r.identifier.startsWith(identifierPrefix); });
        // Another run may have finished while the list was being fetched, so whether reminders
        // were left over is asked again.
        if (!waiting && self->m_truncated)
            self->rerun();
    });
}

void ReminderScheduler::armDayTimer()
{
    const QDateTime now = Environment::now();
    const QTimeZone zone = Environment::timeZone();
    const QDate tomorrow = WallTime::localDate(now, zone).addDays(1);
    const auto midnight = WallTime::toInstant(tomorrow, QTime(0, 0), zone);
    // The extra second makes the timer wake just after midnight, not on its edge. At 23:59:30 the
    // wait is 30000 + 1000 = 31000 ms; at noon it is cut to 60000.
    const qint64 wait = midnight ? std::clamp<qint64>(now.msecsTo(*midnight) + 1000, 0, longestWaitMs) : longestWaitMs;
    m_dayTimer->start(int(wait));
}
