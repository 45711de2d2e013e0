/*
 * Reads the repeat of one task from the store and writes changes straight back. The getters look
 * the task up anew through task() and hold no copy, so the store's tasksChanged() is simply passed
 * on as changed(). A new rule goes through setRepeat(), which hands it to the store under
 * m_taskId. Apart from the store and the task id, the object keeps just the open state of the end
 * picker.
 */
#include "repeatrowscontroller.h"

#include "detail/core/repeatchoices.h"
#include "model/environment.h"
#include "model/isodates.h"
#include "model/recordsupport.h"
#include "store/storebinding.h"

using namespace Qt::StringLiterals;

RepeatRowsController::RepeatRowsController(QObject* parent)
    : QObject(parent)
{ }

void RepeatRowsController::setStore(Store* store)
{
    if (!rebindStore(m_store, store, this))
        return;
    if (m_store)
        connect(m_store, &Store::tasksChanged, this, &RepeatRowsController::changed);
    // Both signals go out for a null store too, so the rows fall back to their empty values.
    Q_EMIT storeChanged();
    Q_EMIT changed();
}

void RepeatRowsController::setTaskId(const QString& taskId)
{
    if (m_taskId == taskId)
        return;
    m_taskId = taskId;
    Q_EMIT taskIdChanged();
    Q_EMIT changed();
}

std::optional<TaskItem> RepeatRowsController::task() const
{
    // No store, a destroyed store, which QPointer reads as null, and an unknown id give the same
    // empty result.
    if (!m_store)
        return std::nullopt;
    const auto found = m_store->tasks().constFind(m_taskId);
    // The caller gets its own copy, which stays valid while a write changes the store's map.
    return found != m_store->tasks().cend() ? std::optional(*found) : std::nullopt;
}

QVariant RepeatRowsController::rule() const
{
    const auto shown = task();
    return shown ? RecordSupport::toVariant(shown->repeat) : QVariant();
}

bool RepeatRowsController::hasRule() const
{
    const auto shown = task();
    return shown && shown->repeat;
}

QString RepeatRowsController::repeatLabel() const
{
    const auto shown = task();
    return RepeatRows::repeatLabel(shown ? shown->repeat : std::nullopt);
}

bool RepeatRowsController::hasEndDate() const
{
    const auto shown = task();
    return shown && RepeatRows::endDate(shown->repeat);
}

QString RepeatRowsController::endLabel() const
{
    const auto shown = task();
    const auto end = shown ? RepeatRows::endDate(shown->repeat) : std::nullopt;
    return end ? relativeDayLabel(*end, false) : QString();
}

QString RepeatRowsController::endDay() const
{
    const auto shown = task();
    const auto end = shown ? RepeatRows::endDate(shown->repeat) : std::nullopt;
    return end ? dayKey(*end) : QString();
}

QString RepeatRowsController::minimumEndDay() const
{
    const auto shown = task();
    return shown ? dayKey(RepeatRows::anchor(*shown)) : QString();
}

void RepeatRowsController::setEditingRepeatEnd(bool editing)
{
    if (m_editingRepeatEnd == editing)
        return;
    m_editingRepeatEnd = editing;
    Q_EMIT editingRepeatEndChanged();
}

void RepeatRowsController::setRepeat(const std::optional<RepeatRule>& rule)
{
    if (m_store)
        m_store->setRepeat(m_taskId, rule);
}

void RepeatRowsController::pickRepeat(const QVariant& rule)
{
    // A variant that yields no rule becomes an empty optional, which clears the repeat.
    setRepeat(RecordSupport::fromVariant<RepeatRule>(rule));
}

void RepeatRowsController::setRepeatEnd(bool on)
{
    const auto shown = task();
    if (!shown || !shown->repeat)
        return;
    setRepeat(RepeatRows::withRepeatEnd(*shown->repeat, on, RepeatRows::anchor(*shown)));
    // Comes after the guard, so this switch does not open the picker for a task without a rule.
    setEditingRepeatEnd(on);
}

void RepeatRowsController::setRepeatUntil(const QString& day)
{
    const auto shown = task();
    // A day that does not exist, such as 30 February, parses as invalid and leaves the end
    // unchanged.
    const QDate picked = QDate::fromString(day, u"yyyy-MM-dd"_s);
    if (shown && shown->repeat && picked.isValid())
        setRepeat(RepeatRows::withUntil(*shown->repeat, picked));
}

QVariant RepeatRowsController::editorRule() const
{
    const auto shown = task();
    return QVariant::fromValue(RepeatRows::editorStart(shown ? shown->repeat : std::nullopt));
}

QDateTime RepeatRowsController::editorAnchor() const
{
    const auto shown = task();
    return shown ? RepeatRows::anchor(*shown) : Environment::now();
}

void RepeatRowsController::saveCustomRepeat(const QVariant& rule)
{
    const auto shown = task();
    const auto edited = RecordSupport::fromVariant<RepeatRule>(rule);
    // The task's rule is read now, not when the sheet opened, so an end day changed meanwhile is
    // the one customSave() gets.
    if (shown && edited)
        setRepeat(RepeatRows::customSave(*edited, shown->repeat));
}
