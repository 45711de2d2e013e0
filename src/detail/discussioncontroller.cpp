/*
 * Gives a view the comments, summary card and composer texts of one task in a store. The store and
 * the task id may be set in either order, as each setter points the comment model at the current
 * pair through `rebind`. The getters keep no cache: they look the task up at every read, and
 * `changed` tells the view to read again after a change in the tasks, the members or the comment
 * rows. The draft has its own signal, so typing doesn't refresh the rest.
 */
#include "discussioncontroller.h"

#include "detail/core/discussion.h"
#include "store/storebinding.h"

namespace {

std::optional<TaskItem> taskOf(const Store* store, const QString& id)
{
    if (!store)
        return std::nullopt;
    const auto found = store->tasks().constFind(id);
    // The task is copied out of the store's map, so the result doesn't depend on the iterator or
    // on later changes to the map.
    return found != store->tasks().cend() ? std::optional(*found) : std::nullopt;
}

std::optional<Discussion::SummaryCard> summaryOf(const Store* store, const QString& id)
{
    const auto task = taskOf(store, id);
    // A missing store, an unknown task and a task without a card all end as none, so callers have
    // one case to handle.
    return task ? Discussion::summaryCard(*task) : std::nullopt;
}

std::optional<Member> otherPartyOf(const Store* store, const QString& id)
{
    const auto task = taskOf(store, id);
    return task ? Discussion::otherParty(*task, *store) : std::nullopt;
}

} // namespace

DiscussionController::DiscussionController(QObject* parent)
    : QObject(parent)
{
    connect(&m_comments, &QAbstractItemModel::rowsInserted, this, &DiscussionController::changed);
    connect(&m_comments, &QAbstractItemModel::rowsRemoved, this, &DiscussionController::changed);
    connect(&m_comments, &QAbstractItemModel::modelReset, this, &DiscussionController::changed);
}

void DiscussionController::setStore(Store* store)
{
    if (!rebindStore(m_store, store, this))
        return;
    // The new store may be null, which unbinds the controller; `rebind` still runs so that the
    // comment model drops the old source.
    if (m_store) {
        connect(m_store, &Store::tasksChanged, this, &DiscussionController::changed);
        connect(m_store, &Store::membersChanged, this, &DiscussionController::changed);
    }
    rebind();
    Q_EMIT storeChanged();
}

void DiscussionController::setTaskId(const QString& taskId)
{
    if (m_taskId == taskId)
        return;
    m_taskId = taskId;
    rebind();
    Q_EMIT taskIdChanged();
}

void DiscussionController::rebind()
{
    // The model gets its new source before `changed` goes out, so a handler that reads the
    // comments finds those of the new task.
    m_comments.setSource(m_store, m_taskId);
    Q_EMIT changed();
}

void DiscussionController::setComment(const QString& comment)
{
    if (m_comment == comment)
        return;
    m_comment = comment;
    Q_EMIT commentChanged();
}

bool DiscussionController::showsSummary() const
{
    return summaryOf(m_store, m_taskId).has_value();
}

QString DiscussionController::summaryTitle() const
{
    const auto card = summaryOf(m_store, m_taskId);
    return card ? card->title : QString();
}

QString DiscussionController::summarySymbol() const
{
    const auto card = summaryOf(m_store, m_taskId);
    return card ? card->symbol : QString();
}

QString DiscussionController::summary() const
{
    const auto card = summaryOf(m_store, m_taskId);
    return card ? card->summary : QString();
}

QString DiscussionController::emptyStateText() const
{
    // The other party may be none, and is passed on as such for `Discussion` to choose the
    // wording.
    return Discussion::emptyStateText(otherPartyOf(m_store, m_taskId));
}

QString DiscussionController::placeholder() const
{
    return Discussion::composerPrompt(otherPartyOf(m_store, m_taskId));
}

bool DiscussionController::canSend() const
{
    // This looks at the draft alone; whether there is a store is checked in `send`.
    return Discussion::canSend(m_comment);
}

void DiscussionController::send()
{
    const auto message = Discussion::messageToSend(m_comment);
    // With nothing to send or no store, the draft stays in the field.
    if (!message || !m_store)
        return;
    m_store->addComment(m_taskId, *message);
    // Clearing goes through the setter so that `commentChanged` empties the bound field as well.
    // It comes after the comment is handed over, and the message was taken from the draft before
    // that.
    setComment(QString());
}
