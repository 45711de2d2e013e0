/*
 * Derives the inbox, unread count, due items and assistants from the store's maps afresh on each
 * call, and relays the signals that say when the inbox or due items may have changed. The typed
 * getters filter and sort; the QML ones wrap their results in variants.
 */
#include "model/isodates.h"
#include "model/taskorder.h"
#include "store.h"
#include "store/duerule.h"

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

// The inbox follows the tasks because it leaves out notifications whose task is missing. Due items
// follow the user and the clock through DueRule. Run this once per store: a second call would
// double each relayed signal.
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
    // The arguments are swapped, so the latest createdAt comes first.
    std::sort(result.begin(), result.end(),
        [](const AppNotification& a, const AppNotification& b) { return codePointLess(b.createdAt, a.createdAt); });
    return result;
}

int Store::unreadCount() const
{
    return int(
        std::count_if(m_notifications.cbegin(), m_notifications.cend(), [this](const AppNotification& notification) {
            // The same task test as in inbox(), so the count matches what is listed there.
            return !notification.readAt && m_tasks.contains(notification.taskId);
        }));
}

QList<TaskItem> Store::dueItems() const
{
    const DueRule rule(m_clock, m_me);
    struct Due
    {
        QDateTime key;
        // Points into m_tasks, which must not change until the copies are made below; sorting then
        // moves small entries instead of whole tasks.
        const TaskItem* task;
    };
    QList<Due> due;
    for (const TaskItem& task : m_tasks) {
        // A task without a key is not due and is left out.
        if (std::optional<QDateTime> key = rule.key(task))
            due.append({std::move(*key), &task});
    }
    std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.key < b.key; });

    QList<TaskItem> result;
    result.reserve(due.size());
    for (const Due& entry : std::as_const(due))
        result.append(*entry.task);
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
