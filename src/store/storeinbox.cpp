#include "model/environment.h"
#include "model/isodates.h"
#include "model/taskorder.h"
#include "store.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

template <typename List> QVariantList toVariantList(const List& list)
{
    QVariantList result;
    result.reserve(list.size());
    for (const auto& element : list)
        result.append(QVariant::fromValue(element));
    return result;
}

} // namespace

bool Store::relayDerivedSignals()
{
    connect(this, &Store::notificationsChanged, this, &Store::inboxChanged);
    connect(this, &Store::tasksChanged, this, &Store::inboxChanged);
    connect(this, &Store::tasksChanged, this, &Store::dueItemsChanged);
    connect(this, &Store::meChanged, this, &Store::dueItemsChanged);
    connect(this, &Store::clockChanged, this, &Store::dueItemsChanged);
    return true;
}

QList<AppNotification> Store::inbox() const
{
    QList<AppNotification> result;
    for (const AppNotification& notification : m_notifications) {
        if (m_tasks.contains(notification.taskId))
            result.append(notification);
    }
    std::sort(result.begin(), result.end(),
        [](const AppNotification& a, const AppNotification& b) { return codePointLess(b.createdAt, a.createdAt); });
    return result;
}

int Store::unreadCount() const
{
    return int(
        std::count_if(m_notifications.cbegin(), m_notifications.cend(), [this](const AppNotification& notification) {
            return !notification.readAt && m_tasks.contains(notification.taskId);
        }));
}

QList<TaskItem> Store::dueItems() const
{
    const QTimeZone zone = Environment::timeZone();
    const QDate today = WallTime::localDate(m_clock, zone);
    const QDateTime tomorrow = WallTime::toInstant(today.addDays(1), QTime(0, 0), zone).value_or(m_clock);

    struct Due
    {
        // The reminder whenever there is one, even when the deadline lies earlier.
        QDateTime key;
        TaskItem task;
    };
    QList<Due> due;
    for (const TaskItem& task : m_tasks) {
        if (task.status == TaskStatus::Done)
            continue;
        if (task.assigneeId && (!m_me || *task.assigneeId != m_me->id))
            continue;
        const std::optional<QDateTime> reminder = parseISODate(task.remindAt);
        const std::optional<QDateTime> deadline = parseDay(task.dueDate);
        if (reminder && *reminder <= m_clock)
            due.append({*reminder, task});
        else if (deadline && *deadline < tomorrow)
            due.append({reminder.value_or(*deadline), task});
    }
    std::sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.key < b.key; });

    QList<TaskItem> result;
    result.reserve(due.size());
    for (Due& entry : due)
        result.append(std::move(entry.task));
    return result;
}

QList<Member> Store::assistants() const
{
    QList<Member> result;
    for (const Member& member : m_members) {
        if (member.role == u"assistant"_s)
            result.append(member);
    }
    std::sort(
        result.begin(), result.end(), [](const Member& a, const Member& b) { return codePointLess(a.name, b.name); });
    return result;
}

QVariantList Store::qmlInbox() const
{
    return toVariantList(inbox());
}

QVariantList Store::qmlDueItems() const
{
    return toVariantList(dueItems());
}

QVariantList Store::qmlAssistants() const
{
    return toVariantList(assistants());
}
