#pragma once

#include "nextturn.h"
#include "notifications/core/panelrows.h"
#include "store/chunkedrows.h"
#include "store/keyedrowsmodel.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

class Router;
class Store;
// The meta-object needs the whole class of a pointer it exposes.
Q_MOC_INCLUDE("navigation/router.h")

/// The rows of the notifications panel (the due tasks, then the newest feed entries) and its
/// actions. Follows the store: a change works out the rows once per turn of the event loop and
/// applies the difference as row insertions, removals, moves and changes, so the panel keeps its
/// place while it is read (the minute passing changes the times only).
class NotificationsPanelModel : public KeyedRowsModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Store* store READ store WRITE setStore NOTIFY storeChanged)
    /// Null means the shared router.
    Q_PROPERTY(Router* router READ router WRITE setRouter NOTIFY routerChanged)
    /// Neither a due task nor a feed entry: the empty state shows.
    Q_PROPERTY(bool empty READ empty NOTIFY rowsChanged)
    /// Something in the feed is unread.
    Q_PROPERTY(bool canMarkAllRead READ canMarkAllRead NOTIFY rowsChanged)

public:
    enum Role
    {
        SectionRole = Qt::UserRole + 1,
        SectionTitleRole,
        FirstInSectionRole,
        LastInSectionRole,
        IdRole,
        TaskIdRole,
        SymbolRole,
        TitleRole,
        SubtitleRole,
        LateRole,
        ActorRole,
        HeadlineRole,
        TimeRole,
        TaskLineRole,
        BodyMarkupRole,
        UnreadRole,
    };

    explicit NotificationsPanelModel(QObject* parent = nullptr);

    Store* store() const { return m_store; }
    void setStore(Store* store);
    Router* router() const;
    void setRouter(Router* router);
    bool empty() const { return m_rows.empty(); }
    bool canMarkAllRead() const { return m_unread > 0; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// Marks every entry of the feed read, also those beyond the rows listed.
    Q_INVOKABLE void markAllRead();
    /// A click on a row, once the popover was asked to close: a feed entry is marked read (a due
    /// row marks nothing), and its task opens after the router's delay.
    Q_INVOKABLE void open(int row);

    /// Rebuilds now instead of at the next turn of the event loop.
    void refresh();

Q_SIGNALS:
    void storeChanged();
    void routerChanged();
    void rowsChanged();

private:
    // A row as the view reads it; the key stays with it while it moves.
    struct Item
    {
        QString key;
        PanelRow row;
        QString bodyMarkup;
        bool firstInSection = false;
        bool lastInSection = false;

        friend bool operator==(const Item&, const Item&) = default;
    };

    void rebuild();
    std::vector<Item> nextItems() const;

    QPointer<Store> m_store;
    QPointer<Router> m_router;
    ChunkedRows<Item> m_rows;
    int m_unread = 0;
    NextTurn m_refresh{this, [this] { rebuild(); }};
};
