/*
 * Builds a task's menu and swipe buttons for QML and runs the action chosen from them. Each call
 * looks the task up by id in the store, and an unknown id or a missing store gives an empty list.
 * `menuItems` also keeps a copy of its task, which `run` prefers when the ids match.
 */
#include "rowactions.h"

#include "lists/core/swipeactions.h"
#include "lists/core/taskactions.h"
#include "lists/core/taskmenu.h"
#include "store/store.h"

RowActions::RowActions(QObject* parent)
    : QObject(parent)
{ }

void RowActions::setStore(Store* store)
{
    if (m_store == store)
        return;
    m_store = store;
    Q_EMIT storeChanged();
}

QVariantList RowActions::menuItems(const QString& taskId)
{
    const TaskItem* task = m_store ? m_store->tasks().task(taskId) : nullptr;
    if (!task) {
        // Drops the former menu's copy, so `run` cannot act on it after an empty menu.
        m_menuTask.reset();
        return {};
    }
    m_menuTask = *task;
    return ActionItem::toVariantList(TaskMenu::items(*task, m_store->me(), m_store->assistants()));
}

QVariantList RowActions::leadingSwipe(const QString& taskId, const ListFilter& filter) const
{
    const TaskItem* task = m_store ? m_store->tasks().task(taskId) : nullptr;
    return task ? ActionItem::toVariantList(SwipeActions::leading(*task, filter)) : QVariantList();
}

QVariantList RowActions::trailingSwipe(const QString& taskId) const
{
    const TaskItem* task = m_store ? m_store->tasks().task(taskId) : nullptr;
    return task ? ActionItem::toVariantList(SwipeActions::trailing(*task)) : QVariantList();
}

bool RowActions::run(const QString& taskId, const QString& action)
{
    if (!m_store)
        return false;
    if (m_menuTask && m_menuTask->id == taskId) {
        const TaskItem copy = *m_menuTask;
        return TaskActions::run(*m_store, copy, action);
    }
    const TaskItem* task = m_store->tasks().task(taskId);
    // With no record left, deletion is the one action that can run from the id alone; any other
    // returns false.
    if (!task)
        return action == TaskActions::deleteTask && TaskActions::runOnId(*m_store, taskId, action);
    // The pointer leads into the store's own collection, which the action may change while it
    // runs, hence the copy.
    const TaskItem copy = *task;
    return TaskActions::run(*m_store, copy, action);
}
