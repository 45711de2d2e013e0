#include "notificationspanelmodel.h"

#include "design/theme.h"
#include "detail/mentionformatter.h"
#include "model/environment.h"
#include "navigation/router.h"
#include "store/store.h"

using namespace Qt::StringLiterals;

namespace {

// Bodies are drawn at 13 points, mentions with them.
constexpr int bodyPixelSize = 13;

} // namespace

NotificationsPanelModel::NotificationsPanelModel(QObject* parent)
    : QAbstractListModel(parent)
{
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
    m_refresh.run();
}

void NotificationsPanelModel::rebuild()
{
    beginResetModel();
    m_rows.clear();
    m_bodyMarkup.clear();
    m_unread = 0;
    if (m_store) {
        m_rows = panelRows(
            m_store->dueItems(), m_store->inbox(), m_store->tasks(), m_store->members(), Environment::now());
        m_unread = m_store->unreadCount();
        m_bodyMarkup.reserve(m_rows.size());
        for (const PanelRow& row : std::as_const(m_rows))
            m_bodyMarkup.append(
                row.body.isEmpty() ? QString() : MentionFormatter::markup(row.body, *m_store, bodyPixelSize));
    }
    endResetModel();
    Q_EMIT rowsChanged();
}

int NotificationsPanelModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

bool NotificationsPanelModel::isFirstInSection(int row) const
{
    return row == 0 || m_rows.at(row - 1).section != m_rows.at(row).section;
}

bool NotificationsPanelModel::isLastInSection(int row) const
{
    return row == m_rows.size() - 1 || m_rows.at(row + 1).section != m_rows.at(row).section;
}

QVariant NotificationsPanelModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const PanelRow& row = m_rows.at(index.row());
    switch (role) {
    case SectionRole:
        return row.section == PanelRow::Section::Due ? u"due"_s : u"feed"_s;
    case SectionTitleRole:
        return panelSectionTitle(row.section);
    case FirstInSectionRole:
        return isFirstInSection(index.row());
    case LastInSectionRole:
        return isLastInSection(index.row());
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
        return m_bodyMarkup.at(index.row());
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
    for (const AppNotification& notification : m_store->inbox())
        ids.append(notification.id);
    m_store->markNotificationsRead(ids);
}

void NotificationsPanelModel::open(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    const PanelRow clicked = m_rows.at(row);
    if (clicked.section == PanelRow::Section::Feed && m_store)
        m_store->markNotificationsRead({clicked.id});
    router()->openTaskSoon(clicked.taskId);
}
