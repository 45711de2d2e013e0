#include "notificationbellstate.h"

#include "notifications/core/notificationrules.h"
#include "store/store.h"

#include <QTimer>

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
    if (m_store) {
        for (auto signal : {&Store::inboxChanged, &Store::dueItemsChanged})
            connect(m_store, signal, this, &NotificationBellState::scheduleRecount);
    }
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

void NotificationBellState::scheduleRecount()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        if (m_scheduled)
            recount();
    });
}

void NotificationBellState::recount()
{
    m_scheduled = false;
    const int count = m_store ? m_store->unreadCount() + int(m_store->dueItems().size()) : 0;
    if (count == m_count)
        return;
    m_count = count;
    Q_EMIT countChanged();
}
