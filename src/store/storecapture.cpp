/*
 * Turns captured text into a task that appears at once, then tries to have the server make it. A
 * synchronous first step stores a local task and builds the request; a coroutine then sends it.
 * The server's task replaces the local one, or an upsert joins the offline queue, or, if the
 * session changed meanwhile and no answer came, the capture is kept for the user who made it. The
 * first step must finish before sending, since the request carries the id, session and field
 * values that the later steps compare against.
 */
#include "model/environment.h"
#include "model/isodates.h"
#include "model/recordsupport.h"
#include "platform/reminderscheduling.h"
#include "store.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {

QString offlineNotice()
{
    return Store::tr("Saved offline. It will sync when you’re back online.");
}

std::optional<Area> areaFromVariant(const QVariant& value)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString name = value.toString();
    for (const Area area : allAreas) {
        if (rawValue(area) == name)
            return area;
    }
    return std::nullopt;
}

// The type is checked first because toDateTime() would also convert strings and plain dates. An
// invalid QDateTime counts as no date.
std::optional<QDateTime> dateFromVariant(const QVariant& value)
{
    if (value.typeId() != QMetaType::QDateTime)
        return std::nullopt;
    const QDateTime date = value.toDateTime();
    return date.isValid() ? std::optional(date) : std::nullopt;
}

// Accepts a RepeatRule held directly, or a map that is written out as JSON and read back through
// the rule's own decoder. A map that does not decode gives no rule.
std::optional<RepeatRule> ruleFromVariant(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<RepeatRule>())
        return value.value<RepeatRule>();
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    try {
        const QByteArray text
            = QJsonDocument(QJsonObject::fromVariantMap(value.toMap())).toJson(QJsonDocument::Compact);
        return RepeatRule::fromJson(JsonCodec::parse(text));
    } catch (const DecodeError&) {
        return std::nullopt;
    }
}

} // namespace

QCoro::Task<QString> Store::capture(QString text, QString source, std::optional<Area> area,
    std::optional<QDateTime> remindAt, std::optional<QDateTime> dueDate, std::optional<RepeatRule> repeatRule,
    std::optional<QString> title)
{
    auto capturing = captureTask(std::move(text), std::move(source), area, std::move(remindAt), std::move(dueDate),
        std::move(repeatRule), std::move(title));
    const CaptureOutcome outcome = co_await std::move(capturing);
    co_return outcome.message;
}

// QCoro tasks start eagerly, so the local task is already stored when the caller gets this
// coroutine back. With nobody signed in, the outcome is a default one and nothing is sent.
QCoro::Task<CaptureOutcome> Store::captureTask(QString text, QString source, std::optional<Area> area,
    std::optional<QDateTime> remindAt, std::optional<QDateTime> dueDate, std::optional<RepeatRule> repeatRule,
    std::optional<QString> title)
{
    std::optional<CaptureRequest> request = beginCapture(text, source, area, remindAt, dueDate, repeatRule, title);
    if (!request)
        co_return CaptureOutcome{};
    auto finishing = finishCapture(std::move(*request));
    const CaptureOutcome outcome = co_await std::move(finishing);
    co_return outcome;
}

// Returns the local task's id without waiting; the result follows in captureFinished. An empty id
// means nobody is signed in, and then no signal follows.
QString Store::startCapture(const QString& text, const QString& source, const QVariant& area, const QVariant& remindAt,
    const QVariant& dueDate, const QVariant& repeatRule, const QVariant& title)
{
    const std::optional<QString> givenTitle
        = title.typeId() == QMetaType::QString ? std::optional(title.toString()) : std::nullopt;
    std::optional<CaptureRequest> request = beginCapture(text, source, areaFromVariant(area), dateFromVariant(remindAt),
        dateFromVariant(dueDate), ruleFromVariant(repeatRule), givenTitle);
    if (!request)
        return {};
    // Copied out before the request is moved into the coroutine.
    const QString id = request->id;
    reportCapture(std::move(*request));
    return id;
}

// The request is taken by value so the coroutine frame owns it: a reference would dangle once
// startCapture returns. The signal carries both the id startCapture gave out and the one the task
// ended up with.
QCoro::Task<> Store::reportCapture(CaptureRequest request)
{
    QPointer<Store> self(this);
    auto finishing = finishCapture(std::move(request));
    const CaptureOutcome outcome = co_await std::move(finishing);
    if (self)
        Q_EMIT self->captureFinished(outcome.localId, outcome.id, outcome.message);
}

// Makes the local task and the request from the same values, without suspending. `made` and
// `localPatch` keep the capture as it was, so queueOfflineCapture can tell later edits apart from
// it.
std::optional<Store::CaptureRequest> Store::beginCapture(const QString& text, const QString& source,
    std::optional<Area> area, const std::optional<QDateTime>& remindAt, const std::optional<QDateTime>& dueDate,
    const std::optional<RepeatRule>& repeatRule, const std::optional<QString>& title)
{
    if (!m_me)
        return std::nullopt;
    const Me& me = *m_me;

    CaptureRequest request;
    // The id is chosen here and sent along; settleCapture handles an answer that comes back under
    // another one.
    request.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    request.source = source;
    request.me = me;
    request.session = m_session;

    // The deadline's day is worked out once, so the task and the server get the same one.
    const std::optional<QString> day = dueDate ? std::optional(dayKey(*dueDate)) : std::nullopt;
    const std::optional<JSONValue> rule = repeatRule ? std::optional(repeatRule->jsonValue()) : std::nullopt;

    // Only given fields get a key. An absent key leaves the task's field alone, and
    // queueOfflineCapture refreshes no key that is missing here.
    JSONObject& patch = request.localPatch;
    if (area)
        patch.insert(u"area"_s, rawValue(*area));
    if (remindAt)
        patch.insert(u"remindAt"_s, formatISOFractional(*remindAt));
    if (day)
        patch.insert(u"dueDate"_s, *day);
    if (rule)
        patch.insert(u"repeat"_s, *rule);

    const QString now = formatISOFractional(Environment::now());
    const bool owner = me.role == u"owner"_s;

    TaskItem& task = request.made;
    task.id = request.id;
    // A user who is not an owner makes tasks for their owner, assigned to themselves. Without an
    // ownerId the task falls back to the user's own id.
    task.ownerId = owner ? me.id : me.ownerId.value_or(me.id);
    if (!owner) {
        task.assigneeId = me.id;
        task.delegationStatus = DelegationStatus::Todo;
    }
    // The dictation sheet passes an empty title to mean "title it with the whole sentence".
    task.title = title && !title->isEmpty() ? *title : text;
    task.notes = QString();
    task.status = TaskStatus::Open;
    task.bucket = Bucket::Inbox;
    task.important = false;
    task.source = source;
    task.sortKey = u"m"_s;
    task.createdAt = now;
    task.updatedAt = now;
    // Applied after the defaults, so the given fields win.
    task.apply(patch);

    // The task is stored before the signal, since listeners may read it while handling the signal.
    storeTask(task);
    tasksWritten();
    Q_EMIT tasksChanged();
    scheduleSideEffects();

    if (remindAt) {
        // Queued, so the permission request runs from the event loop after the capture has
        // returned.
        const auto reminders = m_options.reminders;
        QMetaObject::invokeMethod(
            this, [reminders] { reminders->requestNotificationPermissionIfNeeded(); }, Qt::QueuedConnection);
    }

    JSONObject& body = request.body;
    body.insert(u"source"_s, source);
    body.insert(u"id"_s, request.id);
    if (!text.isEmpty())
        body.insert(u"text"_s, text);
    if (area)
        body.insert(u"area"_s, rawValue(*area));
    // The server gets the plain date format here, while the local patch holds the fractional one.
    if (remindAt)
        body.insert(u"remindAt"_s, formatISOPlain(*remindAt));
    if (day)
        body.insert(u"dueDate"_s, *day);
    if (rule)
        body.insert(u"repeat"_s, *rule);
    return request;
}

// A failed token read or send shows up only as an empty `result`, not as an exception to the
// caller. After each suspension `self` must be checked before the store is touched, as it may have
// been destroyed.
QCoro::Task<CaptureOutcome> Store::finishCapture(CaptureRequest request)
{
    QPointer<Store> self(this);
    std::optional<CaptureResult> result;
    try {
        auto reading = readToken();
        const AppGroup::TokenRead stored = co_await std::move(reading);
        // A keyring that cannot be read fails like an unreachable server.
        if (self && stored.keyringReadable()) {
            auto sending = client(stored.token).sendCapture(request.body);
            CaptureResult answer = co_await std::move(sending);
            result = std::move(answer);
        }
    } catch (...) {
        // Every failure, a 401 included, takes the offline path.
    }

    // Both ids start as the local one; the second changes only when the server's task is settled
    // into the same session.
    CaptureOutcome outcome{request.id, request.id, result ? result->message : offlineNotice()};
    if (!self)
        co_return outcome;
    // After a sign-in or sign-out the task and its queue belong to another session; a capture the
    // server did not take is still its user's.
    if (self->m_session != request.session) {
        // If an answer did arrive, the server already has the task and nothing needs keeping.
        if (!result)
            self->keepLateCapture(request);
        co_return outcome;
    }

    if (result) {
        settleCapture(request, result->task);
        outcome.id = result->task.id;
    } else {
        queueOfflineCapture(request);
        setOnline(false);
    }
    co_return outcome;
}

void Store::settleCapture(const CaptureRequest& request, const TaskItem& made)
{
    const bool optimisticPresent = m_tasks.contains(request.id);
    // Skipped only when the local copy is gone and the server's task is already stored, so this
    // answer does not overwrite that one.
    if (optimisticPresent || !m_tasks.contains(made.id)) {
        const auto stored = m_tasks.constFind(made.id);
        // Compared before storeTask replaces the entry; an identical task raises no signal.
        const bool changed = stored == m_tasks.cend() || *stored != made;
        storeTask(made);
        tasksWritten();
        if (changed)
            Q_EMIT tasksChanged();
    }
    // The server made the task under another id: the local copy goes, and what was queued for it
    // (edits made while the request was out) goes to the server's task instead.
    if (made.id != request.id) {
        if (optimisticPresent) {
            removeTask(request.id);
            tasksWritten();
            Q_EMIT tasksChanged();
        }
        // Runs even if the local copy was deleted meanwhile: with request id a and answer id b, a
        // queued delete of a becomes a delete of b.
        moveTask(request.id, made.id);
    }
    schedulePersist();
    scheduleSideEffects();
}

void Store::queueOfflineCapture(const CaptureRequest& request)
{
    const auto current = m_tasks.constFind(request.id);
    // Deleted while the request was out: an upsert now would bring the task back after the
    // queued deletion.
    if (current == m_tasks.cend())
        return;

    // Edits made while the request was out are queued before this upsert; the fields they changed
    // are sent as they stand now so the upsert does not undo them on the server.
    const TaskItem& made = request.made;
    JSONObject patch = request.localPatch;
    // Refreshes a key only if the capture set it and its value has changed since. If the capture
    // set an area and the user then cleared it, the key stays with an empty JSONValue; an area
    // first set afterwards is left to its own queued edit.
    auto refresh = [&](const QString& key, bool edited, const JSONValue& now) {
        if (patch.contains(key) && edited)
            patch.insert(key, now);
    };
    refresh(u"area"_s, current->area != made.area, current->area ? JSONValue(rawValue(*current->area)) : JSONValue());
    refresh(u"remindAt"_s, current->remindAt != made.remindAt,
        current->remindAt ? JSONValue(*current->remindAt) : JSONValue());
    refresh(
        u"dueDate"_s, current->dueDate != made.dueDate, current->dueDate ? JSONValue(*current->dueDate) : JSONValue());
    refresh(u"repeat"_s, current->repeat != made.repeat, current->repeat ? current->repeat->jsonValue() : JSONValue());
    patch.insert(u"title"_s, current->title.toString());
    enqueue(captureMutation(request, patch));
}

Mutation Store::captureMutation(const CaptureRequest& request, const JSONObject& patch)
{
    JSONObject fields = patch;
    if (!fields.contains(u"title"_s))
        fields.insert(u"title"_s, request.made.title.toString());
    fields.insert(u"source"_s, request.source);
    return Mutation{u"task"_s, request.id, u"upsert"_s, fields};
}

// Reached when the session changed and the server gave no result. For a different user, or nobody,
// the capture is parked under the user who made it instead of joining the current queue.
void Store::keepLateCapture(const CaptureRequest& request)
{
    // The same user signed in again meanwhile: the capture joins the new session's queue.
    if (m_me && m_me->id == request.me.id) {
        // queueOfflineCapture would take a task missing from the new session's map for a deleted
        // one and drop it, so in that case the fields are queued as captured.
        if (m_tasks.contains(request.id))
            queueOfflineCapture(request);
        else
            enqueue(captureMutation(request, request.localPatch));
        return;
    }
    addToParked(request.me, request.made, captureMutation(request, request.localPatch));
}
