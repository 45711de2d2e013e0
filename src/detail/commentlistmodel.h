#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QString>

class Store;

/// The comments of one task, oldest first, as its discussion thread draws them. Follows the
/// store's comments, members and user, the minute clock (relative times) and the appearance
/// (the accent of links and mentions).
class CommentListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role
    {
        CommentIdRole = Qt::UserRole + 1,
        /// "You", the author's name, or "…".
        AuthorRole,
        /// The name on the author's badge, or "?".
        BadgeNameRole,
        /// Whether the signed-in user wrote it.
        MineRole,
        /// "3 hours ago"; empty when the time does not read.
        TimeRole,
        /// The body as escaped rich text with links and mentions.
        BodyMarkupRole,
        /// The body as written.
        BodyRole,
    };
    Q_ENUM(Role)

    explicit CommentListModel(QObject* parent = nullptr);

    void setSource(Store* store, const QString& taskId);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    struct Row
    {
        QString id;
        QString author;
        QString badgeName;
        bool mine = false;
        QString time;
        QString markup;
        QString body;

        friend bool operator==(const Row&, const Row&) = default;
    };

    void refresh();
    QList<Row> currentRows() const;

    QPointer<Store> m_store;
    QString m_taskId;
    QList<Row> m_rows;
};
