#pragma once

#include "detail/commentlistmodel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class Store;

/// The discussion block of a task for QML: the count, the summary card, the empty state, the
/// thread and the composer with its unsent message. Sending adds one comment through the store.
class DiscussionController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Store* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString taskId READ taskId WRITE setTaskId NOTIFY taskIdChanged)
    /// The unsent message, as typed.
    Q_PROPERTY(QString comment READ comment WRITE setComment NOTIFY commentChanged)
    Q_PROPERTY(CommentListModel* comments READ comments CONSTANT)
    /// The number of comments; the header shows it from 1.
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(bool showsSummary READ showsSummary NOTIFY changed)
    Q_PROPERTY(QString summaryTitle READ summaryTitle NOTIFY changed)
    Q_PROPERTY(QString summarySymbol READ summarySymbol NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    /// No comments and no summary card.
    Q_PROPERTY(bool showsEmptyState READ showsEmptyState NOTIFY changed)
    Q_PROPERTY(QString emptyStateText READ emptyStateText NOTIFY changed)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY changed)
    Q_PROPERTY(bool canSend READ canSend NOTIFY commentChanged)

public:
    explicit DiscussionController(QObject* parent = nullptr);

    Store* store() const { return m_store; }
    void setStore(Store* store);
    QString taskId() const { return m_taskId; }
    void setTaskId(const QString& taskId);
    QString comment() const { return m_comment; }
    void setComment(const QString& comment);
    CommentListModel* comments() { return &m_comments; }

    int count() const { return m_comments.rowCount(); }
    bool showsSummary() const;
    QString summaryTitle() const;
    QString summarySymbol() const;
    QString summary() const;
    bool showsEmptyState() const { return count() == 0 && !showsSummary(); }
    QString emptyStateText() const;
    QString placeholder() const;
    bool canSend() const;

    /// Sends the message without white space at its ends and empties the field; a message with
    /// nothing left is not sent and stays.
    Q_INVOKABLE void send();

Q_SIGNALS:
    void storeChanged();
    void taskIdChanged();
    void commentChanged();
    void changed();

private:
    void rebind();

    QPointer<Store> m_store;
    QString m_taskId;
    QString m_comment;
    CommentListModel m_comments;
};
