#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class SplitRootState;
class Store;
// The meta-object needs the whole class of a pointer it exposes.
Q_MOC_INCLUDE("navigation/splitrootstate.h")

/// The multi-selection bar of one window: the count, the tiles with their menus, and the actions
/// over the picked tasks. Reads the window's picked set in C++; QML sees only the count.
class BulkBarController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SplitRootState* windowState READ windowState WRITE setWindowState NOTIFY windowStateChanged)
    /// How many ids are picked, also those whose task has gone.
    Q_PROPERTY(int pickedCount READ pickedCount NOTIFY pickedChanged)
    /// "1 selected" or "N selected".
    Q_PROPERTY(QString countText READ countText NOTIFY pickedChanged)
    /// The tiles in order (`ActionItem` maps; a tile with children opens a menu).
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY tilesChanged)

public:
    explicit BulkBarController(QObject* parent = nullptr);

    SplitRootState* windowState() const { return m_state; }
    void setWindowState(SplitRootState* state);
    int pickedCount() const;
    QString countText() const;
    QVariantList tiles() const { return m_tiles; }

    /// Runs a tile's or menu item's action; Complete and Delete then end the selection.
    Q_INVOKABLE void run(const QString& action);
    /// Picks every task of the window's list (not narrowed by the search or the refinement),
    /// replacing the picked set.
    Q_INVOKABLE void selectAll();
    /// Ends the selection ("Done", Escape).
    Q_INVOKABLE void done();

Q_SIGNALS:
    void windowStateChanged();
    void pickedChanged();
    void tilesChanged();

private:
    Store* store() const;
    void rebuildTiles();

    QPointer<SplitRootState> m_state;
    QVariantList m_tiles;
    QList<QMetaObject::Connection> m_connections;
};
