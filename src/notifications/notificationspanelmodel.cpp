/*
 * Holds the panel's rows as a list model and carries out its clicks. Store and theme signals
 * request a refresh, which ends in `rebuild`: `nextItems` works out the wanted rows from the
 * store, and `rebuild` brings `m_rows` in line with them by key, then by content. The view reads
 * `m_rows` through `data`, so the rows stay as they were until the next rebuild. The actions write
 * to the store or call the router and leave the rows alone.
 */
#include "notificationspanelmodel.h"

#include "design/theme.h"
#include "detail/mentionformatter.h"
#include "model/environment.h"
#include "navigation/router.h"
#include "store/store.h"

using namespace Qt::StringLiterals;

NotificationsPanelModel::NotificationsPanelModel(QObject* parent)
    : KeyedRowsModel(parent)
{
    // A change of appearance touches no store data, so without this connection the markup kept in
    // the rows would stay as last built.
    connect(Theme::instance(), &Theme::appearanceChanged, this, [this] { m_refresh.request(); });
}

void NotificationsPanelModel::setStore(Store* store)
{
    if (m_store == store)
        return;
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (m_store) {
        for (auto signal : {&Store::inboxChanged, &Store::dueItemsChanged, &Store::membersChanged})
            connect(m_store, signal, this, [this] { m_refresh.request(); });
    }
    // Replaces the old store's rows before `storeChanged` goes out, so whoever listens already
    // reads the new ones. A null store leaves the model empty.
    refresh();
    Q_EMIT storeChanged();
}

Router* NotificationsPanelModel::router() const
{
    return m_router ? m_router.get() : Router::shared();
}

void NotificationsPanelModel::setRouter(Router* router)
{
    if (m_router == router)
        return;
    m_router = router;
    Q_EMIT routerChanged();
}

void NotificationsPanelModel::refresh()
{
    // Clears the pending flag too, so a timer already queued for this turn finds nothing left to
    // do.
    m_refresh.run();
}

std::vector<NotificationsPanelModel::Item> NotificationsPanelModel::nextItems() const
{
    std::vector<Item> items;
    if (!m_store)
        return items;
    const QList<PanelRow> rows
        = panelRows(m_store->dueItems(), m_store->inbox(), m_store->tasks(), m_store->members(), Environment::now());
    items.reserve(size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const PanelRow& row = rows.at(i);
        Item item;
        // A task and a notification may share an id: the section keeps their rows apart.
        item.key = (row.section == PanelRow::Section::Due ? u"due:"_s : u"feed:"_s) + row.id;
        item.row = row;
        if (!row.body.isEmpty())
            item.bodyMarkup = MentionFormatter::previewMarkup(row.body, *m_store);
        // Relies on `panelRows` keeping each section in one block. With 2 due rows and 3 feed
        // rows, rows 0 and 2 are first and rows 1 and 4 last; a section's single row is both.
        item.firstInSection = i == 0 || rows.at(i - 1).section != row.section;
        item.lastInSection = i == rows.size() - 1 || rows.at(i + 1).section != row.section;
        items.push_back(std::move(item));
    }
    return items;
}

void NotificationsPanelModel::rebuild()
{
    // Both flags are read before `m_rows` and `m_unread` change, as they are compared with the new
    // values at the end.
    const bool wasEmpty = empty();
    const bool couldMarkAllRead = canMarkAllRead();
    std::vector<Item> next = nextItems();
    m_unread = m_store ? m_store->unreadCount() : 0;

    applyKeyedOrder(m_rows, std::span<const Item>(next), [](const Item& item) { return QStringView(item.key); });
    // The rows now stand in the new order with their old contents: what changed is read again,
    // one signal per run of changed rows.
    qsizetype changedFrom = -1;
    // Goes one step past the last row to close a run that reaches the end. If rows 2 to 4 of 5
    // changed, i = 5 counts as unchanged and signals 2 to 4.
    for (size_t i = 0; i <= next.size(); ++i) {
        // The bounds test must come first, since the last step has no row to compare. Equal rows
        // are left out of the signal, so the view does not read them again.
        const bool changed = i < next.size() && !(m_rows[i] == next[i]);
        if (changed) {
            m_rows[i] = std::move(next[i]);
            if (changedFrom < 0)
                changedFrom = qsizetype(i);
        } else if (changedFrom >= 0) {
            Q_EMIT dataChanged(index(int(changedFrom)), index(int(i) - 1));
            changedFrom = -1;
        }
    }
    // `rowsChanged` serves the two flags, not the rows: going from 3 unread entries to 2 emits
    // nothing here.
    if (wasEmpty != empty() || couldMarkAllRead != canMarkAllRead())
        Q_EMIT rowsChanged();
}

int NotificationsPanelModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant NotificationsPanelModel::data(const QModelIndex& index, int role) const
{
    // Refuses an invalid index, a row beyond the end and an index of another model, so the row
    // number can be used unchecked below.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const Item& item = m_rows[size_t(index.row())];
    const PanelRow& row = item.row;
    switch (role) {
    case SectionRole:
        return row.section == PanelRow::Section::Due ? u"due"_s : u"feed"_s;
    case SectionTitleRole:
        return panelSectionTitle(row.section);
    case FirstInSectionRole:
        return item.firstInSection;
    case LastInSectionRole:
        return item.lastInSection;
    case IdRole:
        return row.id;
    case TaskIdRole:
        return row.taskId;
    case SymbolRole:
        return row.symbol;
    case TitleRole:
        return row.title;
    case SubtitleRole:
        return row.subtitle;
    case LateRole:
        return row.late;
    case ActorRole:
        return row.actor;
    case HeadlineRole:
        return row.headline;
    case TimeRole:
        return row.time;
    case TaskLineRole:
        return row.taskLine;
    case BodyMarkupRole:
        return item.bodyMarkup;
    case UnreadRole:
        return row.unread;
    default:
        return {};
    }
}

QHash<int, QByteArray> NotificationsPanelModel::roleNames() const
{
    return {
        {SectionRole, "section"},
        {SectionTitleRole, "sectionTitle"},
        {FirstInSectionRole, "firstInSection"},
        {LastInSectionRole, "lastInSection"},
        {IdRole, "itemId"},
        {TaskIdRole, "taskId"},
        {SymbolRole, "symbol"},
        {TitleRole, "title"},
        {SubtitleRole, "subtitle"},
        {LateRole, "late"},
        {ActorRole, "actor"},
        {HeadlineRole, "headline"},
        {TimeRole, "time"},
        {TaskLineRole, "taskLine"},
        {BodyMarkupRole, "bodyMarkup"},
        {UnreadRole, "unread"},
    };
}

void NotificationsPanelModel::markAllRead()
{
    if (!m_store)
        return;
    QStringList ids;
    // Collected from the inbox, as `m_rows` stops at `maxFeedRows`. Entries already read are
    // passed along as well.
    for (const AppNotification& notification : m_store->inbox())
        ids.append(notification.id);
    m_store->markNotificationsRead(ids);
}

void NotificationsPanelModel::open(int row)
{
    // The number comes from the view; one that matches no row does nothing.
    if (row < 0 || size_t(row) >= m_rows.size())
        return;
    // A copy, so both ids stay good whatever marking the entry read does to the rows.
    const PanelRow clicked = m_rows[size_t(row)].row;
    if (clicked.section == PanelRow::Section::Feed && m_store)
        m_store->markNotificationsRead({clicked.id});
    router()->openTaskSoon(clicked.taskId);
}
