/*
 * Keeps one number, unread notifications plus due tasks, and derives the bell's symbol and badge
 * from it. Written task records reach `m_due` at once, while the other store signals only request
 * a recount, which ends in `updateCount`.
 */
#include "notificationbellstate.h"

#include "notifications/core/notificationrules.h"
#include "store/duerule.h"
#include "store/store.h"

NotificationBellState::NotificationBellState(QObject* parent)
    : QObject(parent)
{ }

void NotificationBellState::setStore(Store* store)
{
    if (m_store == store)
        return;
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    // A bell made with the first views finds the due tasks counted at start.
    m_due = m_store ? m_store->dueTally() : DueTally();
    if (m_store) {
        for (auto signal : {&Store::inboxChanged, &Store::dueItemsChanged})
            connect(m_store, signal, this, [this] { m_recount.request(); });
        connect(m_store, &Store::taskRecordsWritten, this,
            [this](const QList<TaskChange>& changes, bool replaced) { m_due.note(changes, replaced); });
    }
    // Also drops a request still pending from the previous store. Without a store the count
    // becomes 0.
    recount();
    Q_EMIT storeChanged();
}

QString NotificationBellState::symbol() const
{
    return bellSymbol(m_count);
}

QString NotificationBellState::badge() const
{
    return bellBadge(m_count);
}

void NotificationBellState::recount()
{
    m_recount.run();
}

void NotificationBellState::updateCount()
{
    const int count = m_store ? m_store->unreadCount() + int(m_due.count(*m_store)) : 0;
    // One notification read and one task newly due in the same turn leave the sum unchanged, and
    // nothing is signalled.
    if (count == m_count)
        return;
    m_count = count;
    Q_EMIT countChanged();
}
