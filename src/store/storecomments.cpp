/*
 * Adds comments, answers per-task questions about comments and unread notifications, and picks the
 * one-line preview for a task. Counts, unread tasks and first comments are each built in one pass
 * over the store's maps when first asked for, then kept, so each cache must be dropped when the
 * map behind it changes. A new comment is stored and announced before it is queued for the server.
 */
#include "model/environment.h"
#include "model/isodates.h"
#include "model/taskorder.h"
#include "store.h"

#include <QUuid>
#include <algorithm>

using namespace Qt::StringLiterals;

void Store::addComment(const QString& givenTaskId, const QString& body)
{
    if (!m_me)
        return;
    // The caller may still hold an id that moveTask has replaced; the comment has to carry the
    // current one.
    const QString taskId = currentTaskId(givenTaskId);
    Comment comment;
    comment.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    comment.taskId = taskId;
    comment.authorId = m_me->id;
    comment.body = body;
    comment.createdAt = formatISOFractional(Environment::now());

    m_comments.insert(comment.id, comment);
    commentsWritten();
    Q_EMIT commentsChanged();
    // The server stamps the author and the time itself.
    enqueue(Mutation{u"comment"_s, comment.id, u"upsert"_s, {{u"taskId"_s, taskId}, {u"body"_s, body}}});
}

QList<Comment> Store::comments(const QString& taskId) const
{
    QList<Comment> result;
    for (const Comment& comment : m_comments) {
        if (comment.taskId == taskId)
            result.append(comment);
    }
    // The map has no dependable order, so the order comes from commentBefore alone.
    std::sort(result.begin(), result.end(), commentBefore);
    return result;
}

QVariantList Store::commentsFor(const QString& taskId) const
{
    QVariantList result;
    for (const Comment& comment : comments(taskId))
        result.append(QVariant::fromValue(comment));
    return result;
}

qint64 Store::commentCount(const QString& taskId)
{
    // One pass counts for all tasks: three comments on a and one on b give a 3 and b 1. A task
    // with no comments has no entry and reads as 0.
    if (!m_commentCountsCache) {
        QHash<QString, qint64> counts;
        for (const Comment& comment : std::as_const(m_comments))
            ++counts[comment.taskId];
        m_commentCountsCache = std::move(counts);
    }
    return m_commentCountsCache->value(taskId, 0);
}

void Store::markRead(const QString& taskId)
{
    // The ids are gathered first because markNotificationsRead modifies the map being walked here.
    QStringList unread;
    for (const AppNotification& notification : std::as_const(m_notifications)) {
        if (notification.taskId == taskId && !notification.readAt)
            unread.append(notification.id);
    }
    // One order for the queue whatever the map's.
    unread.sort();
    markNotificationsRead(unread);
}

bool Store::hasUnread(const QString& taskId)
{
    if (!m_unreadTasksCache) {
        QSet<QString> unread;
        for (const AppNotification& notification : std::as_const(m_notifications)) {
            if (!notification.readAt)
                unread.insert(notification.taskId);
        }
        m_unreadTasksCache = std::move(unread);
    }
    return m_unreadTasksCache->contains(taskId);
}

// Tries the AI summary, then the read-later summary, then the earliest comment. A summary that
// yields no line falls through to the next source.
std::optional<TaskPreview> Store::preview(const TaskItem& task)
{
    if ((task.origin || task.source == u"granola"_s) && task.aiSummary) {
        if (auto line = firstLine(*task.aiSummary))
            return TaskPreview{std::nullopt, *line};
    }
    if (task.readLater.value_or(false) && task.reading && task.reading->tldr) {
        if (auto line = firstLine(*task.reading->tldr))
            return TaskPreview{std::nullopt, *line};
    }

    if (!m_firstCommentCache) {
        QHash<QString, Comment> first;
        for (const Comment& comment : std::as_const(m_comments)) {
            // Keeps the earliest comment per task as it goes, so nothing needs sorting.
            const auto kept = first.find(comment.taskId);
            if (kept == first.end())
                first.insert(comment.taskId, comment);
            else if (commentBefore(comment, *kept))
                *kept = comment;
        }
        m_firstCommentCache = std::move(first);
    }
    const auto comment = m_firstCommentCache->constFind(task.id);
    if (comment == m_firstCommentCache->cend())
        return std::nullopt;
    // Only the first comment counts: a blank first line means no preview, not the next comment.
    const std::optional<QString> line = firstLine(comment->body);
    if (!line)
        return std::nullopt;

    // Stays empty when the author is neither the user nor a known member; the preview still
    // carries its text.
    std::optional<QString> author;
    if (m_me && comment->authorId == m_me->id) {
        author = tr("You");
    } else if (const auto member = m_members.constFind(comment->authorId); member != m_members.cend()) {
        author = member->name;
    }
    return TaskPreview{author, *line};
}

QVariant Store::previewOf(const QString& taskId)
{
    const auto task = m_tasks.constFind(taskId);
    if (task == m_tasks.cend())
        return {};
    const std::optional<TaskPreview> found = preview(*task);
    if (!found)
        return {};
    // The author key is present even without an author, holding null, so QML can test it directly.
    return QVariantMap{
        {u"author"_s, found->author ? QVariant(*found->author) : QVariant::fromValue(nullptr)},
        {u"text"_s, found->text},
    };
}
