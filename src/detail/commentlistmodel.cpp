/*
 * Turns the comments of one task into display rows and keeps attached views in step with them. A
 * new source, a store signal or a theme change ends in refresh(), which builds a full list with
 * currentRows() and compares it with m_rows, the copy that rowCount() and data() serve. Views
 * follow m_rows through the model's notifications, so rows may be added, removed or replaced only
 * together with the matching calls.
 */
#include "commentlistmodel.h"

#include "design/theme.h"
#include "detail/core/discussion.h"
#include "detail/mentionformatter.h"
#include "model/isodates.h"
#include "model/relativetime.h"
#include "store/storebinding.h"

using namespace Qt::StringLiterals;

CommentListModel::CommentListModel(QObject* parent)
    : QAbstractListModel(parent)
{
    connect(Theme::instance(), &Theme::appearanceChanged, this, &CommentListModel::refresh);
}

void CommentListModel::setSource(Store* store, const QString& taskId)
{
    // The signals are connected only when rebindStore() reports a change; connecting them again to
    // the same store would run refresh() several times per signal.
    if (rebindStore(m_store, store, this)) {
        if (m_store) {
            for (const auto signal :
                {&Store::commentsChanged, &Store::membersChanged, &Store::meChanged, &Store::clockChanged})
                connect(m_store, signal, this, &CommentListModel::refresh);
        }
    }
    m_taskId = taskId;
    // Needed even when the store stays the same, because a new task id alone changes which
    // comments are listed.
    refresh();
}

QList<CommentListModel::Row> CommentListModel::currentRows() const
{
    QList<Row> rows;
    // m_store is a QPointer, so a store that has been destroyed reads as null here and gives an
    // empty list.
    if (!m_store)
        return rows;
    for (const Comment& comment : m_store->comments(m_taskId)) {
        const Discussion::Author author = Discussion::author(comment, *m_store);
        const auto created = parseISODate(comment.createdAt);
        // The relative time is stored as text in the row, so a clock tick that alters it makes the
        // row compare unequal in refresh().
        rows.append(Row{comment.id, author.label, author.badgeName, author.mine,
            created ? RelativeTime::format(*created) : QString(), MentionFormatter::markup(comment.body, *m_store),
            comment.body});
    }
    return rows;
}

// New comments arrive at the end: they are inserted, so the thread grows without a reset;
// anything else that changed is updated in place, and a different list is reset.
void CommentListModel::refresh()
{
    QList<Row> rows = currentRows();
    // If a, b, c are held and a, b, c, d are fetched, kept is 3, the ids match and only row 3 is
    // inserted. If a was deleted and b, c are fetched, kept is 2, the first ids differ and the
    // model resets.
    const qsizetype kept = std::min(rows.size(), m_rows.size());
    const bool samePrefix = std::equal(
        rows.begin(), rows.begin() + kept, m_rows.begin(), [](const Row& a, const Row& b) { return a.id == b.id; });
    if (!samePrefix) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        return;
    }
    // The leading ids are known to match by now, so surplus rows can only be at the end.
    if (m_rows.size() > rows.size()) {
        beginRemoveRows({}, int(rows.size()), int(m_rows.size() - 1));
        m_rows.resize(rows.size());
        endRemoveRows();
    }
    for (qsizetype i = 0; i < kept; ++i) {
        if (!(m_rows.at(i) == rows.at(i))) {
            m_rows[i] = rows.at(i);
            Q_EMIT dataChanged(index(int(i)), index(int(i)));
        }
    }
    if (rows.size() > m_rows.size()) {
        beginInsertRows({}, int(m_rows.size()), int(rows.size() - 1));
        m_rows.append(rows.mid(m_rows.size()));
        endInsertRows();
    }
}

int CommentListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant CommentListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = m_rows.at(index.row());
    switch (role) {
    case CommentIdRole:
        return row.id;
    case AuthorRole:
        return row.author;
    case BadgeNameRole:
        return row.badgeName;
    case MineRole:
        return row.mine;
    case TimeRole:
        return row.time;
    case BodyMarkupRole:
        return row.markup;
    case BodyRole:
    case Qt::DisplayRole:
        return row.body;
    default:
        return {};
    }
}

QHash<int, QByteArray> CommentListModel::roleNames() const
{
    return {{CommentIdRole, "commentId"}, {AuthorRole, "author"}, {BadgeNameRole, "badgeName"}, {MineRole, "mine"},
        {TimeRole, "timeText"}, {BodyMarkupRole, "bodyMarkup"}, {BodyRole, "body"}};
}
