/*
 * Picks the line for a start that waits on the server from two flags of the store. A change of
 * either flag, or of the store itself, emits `changed`, and the text is then worked out anew.
 */
#include "loadingnote.h"

#include "store/store.h"

LoadingNote::LoadingNote(QObject* parent)
    : QObject(parent)
{ }

QString LoadingNote::text(bool waitingForServer, bool localDataDamaged)
{
    if (!waitingForServer)
        return {};
    if (localDataDamaged) {
        return tr("Some local data could not be read. Your tasks come back from the server as soon as it "
                  "answers; Velnor keeps trying.");
    }
    return tr("Can't reach the server. Your tasks appear as soon as it answers; Velnor keeps trying.");
}

void LoadingNote::setStore(Store* store)
{
    if (m_store == store)
        return;
    // Without this, a replaced store that lives on would keep emitting `changed` for a text it no
    // longer feeds.
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (m_store) {
        connect(m_store, &Store::waitingForServerChanged, this, &LoadingNote::changed);
        connect(m_store, &Store::localDataDamagedChanged, this, &LoadingNote::changed);
    }
    Q_EMIT storeChanged();
    Q_EMIT changed();
}

QString LoadingNote::text() const
{
    return m_store ? text(m_store->waitingForServer(), m_store->localDataDamaged()) : QString();
}
