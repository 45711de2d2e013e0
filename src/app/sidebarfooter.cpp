/*
 * Turns the store's user, online flag, save problem and damage flag into the footer's texts.
 * Nothing is cached: the store's signals are all joined into `changed`, and each getter then asks
 * the store again. The static functions do the wording from plain values and need no store.
 */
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

QString SidebarFooter::saveProblemText(int problem)
{
    // A number that matches no case falls out of the switch and gives the empty text, as `None`
    // does.
    switch (Store::SaveProblem(problem)) {
    case Store::SaveProblem::DiskFull:
        return tr("Can't save changes: the disk is full. They're kept while Velnor is open.");
    case Store::SaveProblem::WriteFailed:
        return tr("Can't save changes to the disk. They're kept while Velnor is open.");
    case Store::SaveProblem::None:
        break;
    }
    return {};
}

QString SidebarFooter::noticeText(bool localDataDamaged)
{
    return localDataDamaged ? tr("Some local data could not be read. Everything that could be was kept.") : QString();
}

void SidebarFooter::setStore(Store* store)
{
    if (m_store == store)
        return;
    // Dropped before the pointer moves on, since afterwards the old store could no longer be
    // reached to disconnect it.
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (m_store) {
        connect(m_store, &Store::meChanged, this, &SidebarFooter::changed);
        connect(m_store, &Store::onlineChanged, this, &SidebarFooter::changed);
        connect(m_store, &Store::saveProblemChanged, this, &SidebarFooter::changed);
        connect(m_store, &Store::localDataDamagedChanged, this, &SidebarFooter::changed);
    }
    Q_EMIT storeChanged();
    // Every text depends on the store, so a swap must refresh them even if neither store emits
    // anything.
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

QString SidebarFooter::saveProblemText() const
{
    return saveProblemText(m_store ? int(m_store->saveProblem()) : 0);
}

QString SidebarFooter::noticeText() const
{
    return noticeText(m_store && m_store->localDataDamaged());
}

void SidebarFooter::dismissNotice()
{
    // The notice stays until the store's own flag clears; no dismissal is remembered here.
    if (m_store)
        m_store->dismissLocalDataNotice();
}
