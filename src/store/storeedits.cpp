/*
 * Applies edits to the tasks in memory and queues matching mutations for the server. The setters
 * build small patches for one shared update step, which stores the task, reports the change and
 * queues the patch. Inside a batch the signal and the mutations wait until the outermost batch
 * ends. Ids can go stale when the server makes a task under another id, so edits resolve them
 * through a map of moved tasks.
 */
#include "model/environment.h"
#include "model/isodates.h"
#include "platform/reminderscheduling.h"
#include "store.h"

#include <QUuid>

using namespace Qt::StringLiterals;

namespace {

Mutation taskMutation(const QString& id, const QString& op, const JSONObject& patch)
{
    return Mutation{u"task"_s, id, op, patch};
}

} // namespace

// An unknown id changes and queues nothing. What is queued is the caller's patch as given; values
// worked out here, such as completedAt or the next reminder, stay out of it.
void Store::update(const QString& taskId, const JSONObject& patch)
{
    const QString id = currentTaskId(taskId);
    const auto stored = m_tasks.constFind(id);
    if (stored == m_tasks.cend())
        return;
    // Read before the patch is applied, so that completing means going from not done to done.
    // Patching a task that is already done does not complete it again.
    const TaskStatus statusBefore = stored->status;
    TaskItem task = *stored;
    task.apply(patch);
    const bool justCompleted = task.status == TaskStatus::Done && statusBefore != TaskStatus::Done;

    // A completed repeating task is reopened with its next reminder and deadline. When the rule
    // gives no next occurrence, the task falls through and is completed like any other.
    if (justCompleted && task.repeat) {
        const auto next = task.repeat->advance(parseISODate(task.remindAt), task.dueDate, Environment::timeZone());
        if (next) {
            task.status = TaskStatus::Open;
            task.remindAt
                = next->reminder ? std::optional<QString>(formatISOFractional(*next->reminder)) : std::nullopt;
            task.dueDate = next->deadline;
            if (task.assigneeId)
                task.delegationStatus = DelegationStatus::Todo;
            storeTask(task);
            tasksEdited();
            queueEdit(taskMutation(id, u"upsert"_s, patch));
            return;
        }
    }

    const QString now = formatISOFractional(Environment::now());
    task.updatedAt = now;
    // A task that was already done keeps its first completion time; any status other than done
    // clears it.
    if (justCompleted)
        task.completedAt = now;
    else if (task.status != TaskStatus::Done)
        task.completedAt.reset();

    if (patch.contains(u"assigneeId"_s)) {
        if (!task.assigneeId)
            task.delegationStatus.reset();
        else if (!task.delegationStatus)
            task.delegationStatus = DelegationStatus::Todo;
    }

    storeTask(task);
    tasksEdited();
    queueEdit(taskMutation(id, u"upsert"_s, patch));
}

void Store::setReminder(const QString& id, const std::optional<QDateTime>& at)
{
    // Clearing puts an empty JSONValue under the key. Leaving the key out would mean no change.
    update(id, {{u"remindAt"_s, at ? JSONValue(formatISOFractional(*at)) : JSONValue()}});
    if (at) {
        const auto reminders = m_options.reminders;
        QMetaObject::invokeMethod(
            this, [reminders] { reminders->requestNotificationPermissionIfNeeded(); }, Qt::QueuedConnection);
    }
}

void Store::setDueDate(const QString& id, const std::optional<QDateTime>& date)
{
    update(id, {{u"dueDate"_s, date ? JSONValue(dayKey(*date)) : JSONValue()}});
}

void Store::setArea(const QString& id, std::optional<Area> area)
{
    update(id, {{u"area"_s, area ? JSONValue(rawValue(*area)) : JSONValue()}});
}

void Store::setRepeat(const QString& taskId, const std::optional<RepeatRule>& rule)
{
    const QString id = currentTaskId(taskId);
    const auto stored = m_tasks.constFind(id);
    if (stored == m_tasks.cend())
        return;
    JSONObject patch{{u"repeat"_s, rule ? rule->jsonValue() : JSONValue()}};
    // A task with neither reminder nor deadline has no date to repeat from, so the rule's first
    // firing becomes its reminder. Both go in one patch and so in one mutation.
    const bool firstReminder = rule && !stored->remindAt && !stored->dueDate;
    if (firstReminder) {
        const QDateTime first = rule->firstFire(Environment::now(), Environment::timeZone());
        patch.insert(u"remindAt"_s, formatISOFractional(first));
        const auto reminders = m_options.reminders;
        QMetaObject::invokeMethod(
            this, [reminders] { reminders->requestNotificationPermissionIfNeeded(); }, Qt::QueuedConnection);
    }
    update(id, patch);
}

void Store::toggleDone(const QString& taskId)
{
    const QString id = currentTaskId(taskId);
    const auto stored = m_tasks.constFind(id);
    if (stored == m_tasks.cend())
        return;
    update(id, {{u"status"_s, stored->status == TaskStatus::Done ? u"open"_s : u"done"_s}});
}

void Store::deleteTask(const QString& taskId)
{
    const QString id = currentTaskId(taskId);
    removeTask(id);
    tasksEdited();
    queueEdit(taskMutation(id, u"delete"_s, {}));
}

// Batches nest by depth, and the store must outlive them, since the destructor calls back into it.
Store::Batch::Batch(Store& store)
    : m_store(&store)
{
    ++store.m_batchDepth;
}

Store::Batch::~Batch()
{
    if (m_store)
        m_store->endBatch();
}

void Store::tasksEdited()
{
    // Runs at once even in a batch; only the signal is held back.
    tasksWritten();
    if (inBatch())
        m_batchTasksChanged = true;
    else
        Q_EMIT tasksChanged();
}

void Store::queueEdit(const Mutation& mutation)
{
    if (inBatch())
        m_batchMutations.append(mutation);
    else
        enqueue(mutation);
}

// Two nested batches take the depth from 2 to 1, which returns early, and then to 0, which
// flushes. The flag and the list are emptied as they are read, so a listener that edits in turn
// starts afresh.
void Store::endBatch()
{
    if (--m_batchDepth > 0)
        return;
    // The tasks first, as an edit outside a batch does: the queue's listeners may read them.
    if (std::exchange(m_batchTasksChanged, false))
        Q_EMIT tasksChanged();
    if (!m_batchMutations.isEmpty())
        enqueue(std::exchange(m_batchMutations, {}));
}

// A stored id wins over the moved map, and an id found in neither comes back unchanged.
QString Store::currentTaskId(const QString& id) const
{
    if (m_tasks.contains(id))
        return id;
    return m_movedTasks.value(id, id);
}

// Makes `to` stand for `from` everywhere the store refers to the task: later lookups, queued task
// and comment mutations, and stored comments.
void Store::moveTask(const QString& from, const QString& to)
{
    m_movedTasks.insert(from, to);
    // Re-addressed in place: a push on its way acknowledges by count, which stays right.
    QList<Mutation> queue = m_queue;
    for (Mutation& mutation : queue) {
        if (mutation.entity == u"task"_s && mutation.id == from)
            mutation.id = to;
        else if (mutation.entity == u"comment"_s && mutation.patch.value(u"taskId"_s) == JSONValue(from))
            mutation.patch.insert(u"taskId"_s, to);
    }
    setQueue(queue);

    QHash<QString, Comment> comments = m_comments;
    bool commentsMoved = false;
    for (Comment& comment : comments) {
        if (comment.taskId == from) {
            comment.taskId = to;
            commentsMoved = true;
        }
    }
    if (commentsMoved)
        setComments(comments);
    schedulePersist();
}

QString Store::addTask(const QString& title, const JSONObject& patch)
{
    // Signed out, the list holds one empty string, so the id returned is empty.
    return addTasks({{title, patch}}).value(0);
}

// Returns one id per wanted task, in the same order, or that many empty strings when nobody is
// signed in. All tasks are stored before the single signal, and their mutations are queued
// together.
QStringList Store::addTasks(const QList<NewTask>& tasks)
{
    if (!m_me)
        return QStringList(tasks.size(), QString());
    if (tasks.isEmpty())
        return {};
    const Me& me = *m_me;
    const bool owner = me.role == u"owner"_s;
    const QString now = formatISOFractional(Environment::now());

    QStringList ids;
    QList<Mutation> mutations;
    for (const NewTask& wanted : tasks) {
        TaskItem task;
        task.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
        task.ownerId = owner ? me.id : me.ownerId.value_or(me.id);
        if (!owner) {
            task.assigneeId = me.id;
            task.delegationStatus = DelegationStatus::Todo;
        }
        task.title = wanted.title;
        task.status = TaskStatus::Open;
        task.bucket = Bucket::Inbox;
        task.important = false;
        task.source = u"manual"_s;
        task.sortKey = u"m"_s;
        task.createdAt = now;
        task.updatedAt = now;
        task.apply(wanted.patch);
        storeTask(task);
        ids.append(task.id);

        JSONObject sent = wanted.patch;
        sent.insert(u"title"_s, wanted.title);
        sent.insert(u"source"_s, u"manual"_s);
        mutations.append(taskMutation(task.id, u"upsert"_s, sent));
    }
    tasksWritten();
    Q_EMIT tasksChanged();
    enqueue(mutations);
    return ids;
}

void Store::markNotificationsRead(const QStringList& ids)
{
    if (ids.isEmpty())
        return;
    const QString now = formatISOFractional(Environment::now());
    for (const QString& id : ids) {
        const auto stored = m_notifications.constFind(id);
        // Only a notification known to be read is skipped. An id that is not in the map is still
        // queued for the server.
        if (stored != m_notifications.cend() && stored->readAt)
            continue;
        if (stored != m_notifications.cend())
            modifyNotification(id, [&now](AppNotification& notification) { notification.readAt = now; });
        enqueue(Mutation{u"notification"_s, id, u"upsert"_s, {{u"readAt"_s, now}}});
    }
}
