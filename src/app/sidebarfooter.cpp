#include "sidebarfooter.h"

#include "detail/core/avatar.h"
#include "store/store.h"

SidebarFooter::SidebarFooter(QObject* parent)
    : QObject(parent)
{ }

QString SidebarFooter::avatarText(const QString& name)
{
    return Avatar::initials(name, 2);
}

QString SidebarFooter::statusText(bool online)
{
    return online ? tr("synced") : tr("offline");
}

void SidebarFooter::setStore(Store* store)
{
    if (m_store == store)
        return;
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (m_store) {
        connect(m_store, &Store::meChanged, this, &SidebarFooter::changed);
        connect(m_store, &Store::onlineChanged, this, &SidebarFooter::changed);
    }
    Q_EMIT storeChanged();
    Q_EMIT changed();
}

QString SidebarFooter::name() const
{
    return m_store && m_store->me() ? m_store->me()->name : QString();
}

bool SidebarFooter::online() const
{
    // A window without a store has nothing to sync and nothing that failed.
    return !m_store || m_store->online();
}
