/*
 * Ties the bar to one window's state and, through it, to the store whose tasks it acts on. Signals
 * from both lead to rebuildTiles(), which works the tiles out anew and announces them only when
 * they differ. The actions read the picked set from the window state as they run, so the bar keeps
 * no copy of it.
 */
#include "bulkbarcontroller.h"

#include "lists/core/bulkbar.h"
#include "navigation/router.h"
#include "navigation/splitrootstate.h"
#include "store/store.h"
#include "store/storelists.h"

BulkBarController::BulkBarController(QObject* parent)
    : QObject(parent)
{ }

Store* BulkBarController::store() const
{
    return m_state ? m_state->store() : nullptr;
}

void BulkBarController::setWindowState(SplitRootState* state)
{
    if (m_state == state)
        return;
    for (const auto& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_state = state;
    if (state) {
        const auto rewire = [this] {
            // Places 0 and 1 of m_connections are the links to the window state, those from 2 on
            // the links to its store. A change of store cuts only the latter: of 5 entries, 2 to 4
            // are disconnected and the list shrinks back to 2.
            for (qsizetype i = 2; i < m_connections.size(); ++i)
                disconnect(m_connections.at(i));
            m_connections.resize(std::min<qsizetype>(m_connections.size(), 2));
            if (Store* source = store()) {
                // The bar shows only while tasks are picked; picking rebuilds the tiles anyway.
                for (auto signal : {&Store::tasksChanged, &Store::meChanged, &Store::membersChanged})
                    m_connections.append(connect(source, signal, this, [this] {
                        if (pickedCount() > 0)
                            rebuildTiles();
                    }));
            }
            rebuildTiles();
        };
        m_connections.append(connect(state, &SplitRootState::pickedChanged, this, [this] {
            Q_EMIT pickedChanged();
            rebuildTiles();
        }));
        m_connections.append(connect(state, &SplitRootState::storeChanged, this, rewire));
        // Must come after the two appends above, since rewire counts on places 0 and 1 being
        // taken.
        rewire();
    } else {
        rebuildTiles();
    }
    Q_EMIT windowStateChanged();
    Q_EMIT pickedChanged();
}

int BulkBarController::pickedCount() const
{
    return m_state ? int(m_state->picked().size()) : 0;
}

QString BulkBarController::countText() const
{
    return BulkBar::countText(pickedCount());
}

void BulkBarController::rebuildTiles()
{
    QVariantList tiles;
    if (Store* source = store()) {
        const bool allImportant = BulkBar::allImportant(*source, m_state->picked());
        tiles = ActionItem::toVariantList(BulkBar::tiles(source->me(), source->assistants(), allImportant));
    }
    if (tiles == m_tiles)
        return;
    m_tiles = tiles;
    Q_EMIT tilesChanged();
}

void BulkBarController::run(const QString& action)
{
    Store* source = store();
    if (!source)
        return;
    // m_state is tested again because the pointer turns null if the window state is destroyed
    // while the action runs.
    if (BulkBar::run(*source, m_state->picked(), action) && m_state)
        m_state->finishPicking();
}

void BulkBarController::selectAll()
{
    Store* source = store();
    if (!source)
        return;
    QSet<QString> ids;
    for (const TaskItem& task : StoreLists::listTasks(*source, m_state->filter()))
        ids.insert(task.id);
    m_state->setPicked(ids);
}

void BulkBarController::done()
{
    if (m_state)
        m_state->finishPicking();
}
