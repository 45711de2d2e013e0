/*
 * Keeps its own copy of the plan and derives the sheet's rows, leftover lines and empty text from
 * it on each read. startApply marks the controller as applying and starts the apply coroutine,
 * which sends the items, syncs the store, reloads the calendar, then clears the mark and asks the
 * sheet to close. The store and the calendar are held by weak pointers, so neither is owned here.
 */
#include "plansheetcontroller.h"

#include "calendarcontroller.h"
#include "model/calendartime.h"
#include "model/environment.h"
#include "model/layouttext.h"
#include "model/timeformat.h"
#include "planning/core/briefcontent.h"
#include "planning/core/calendarday.h"
#include "planning/core/screenfetch.h"
#include "store/store.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

PlanSheetController::PlanSheetController(QObject* parent)
    : QObject(parent)
{ }

void PlanSheetController::setCalendar(CalendarController* calendar)
{
    // The plan is copied when the calendar changes, so setting the same calendar again does not
    // pick up a newer plan.
    if (m_calendar == calendar)
        return;
    m_calendar = calendar;
    setPlan(calendar ? calendar->plan() : std::nullopt);
}

void PlanSheetController::setPlan(const std::optional<DayPlan>& plan)
{
    m_plan = plan;
    Q_EMIT planChanged();
    // canApply depends on the plan, so its bindings must be told as well.
    Q_EMIT canApplyChanged();
}

QString PlanSheetController::startText(const QString& start)
{
    const auto instant = parseCalendarTime(start);
    if (!instant)
        return {};
    return TimeFormat::shortTime(Environment::toLocal(*instant).time(), Environment::locale());
}

QVariantList PlanSheetController::items() const
{
    QVariantList rows;
    if (!m_plan)
        return rows;
    for (qsizetype i = 0; i < m_plan->items.size(); ++i) {
        const DayPlanItem& item = m_plan->items[i];
        rows.append(QVariantMap{
            {u"taskId"_s, item.taskId},
            {u"time"_s, startText(item.start)},
            {u"title"_s, LayoutText::bounded(item.title)},
            {u"length"_s, BriefContent::minutesText(item.minutes)},
            {u"separator"_s, i > 0},
        });
    }
    return rows;
}

QStringList PlanSheetController::unplaced() const
{
    QStringList lines;
    if (!m_plan)
        return lines;
    for (const DayPlanUnplaced& task : m_plan->unplaced)
        lines.append(QCoreApplication::translate("PlanSheet", "• %1").arg(LayoutText::bounded(task.title)));
    return lines;
}

QString PlanSheetController::emptyText() const
{
    // Placed items win over leftovers: the "no free time" sentence needs an empty item list, and
    // having no plan reads like an empty one.
    if (m_plan && !m_plan->items.isEmpty())
        return {};
    if (m_plan && !m_plan->unplaced.isEmpty())
        return QCoreApplication::translate("PlanSheet", "No free time left for these.");
    return QCoreApplication::translate("PlanSheet", "Nothing to plan for this day.");
}

void PlanSheetController::setAddToCalendar(bool add)
{
    if (m_addToCalendar == add)
        return;
    m_addToCalendar = add;
    Q_EMIT addToCalendarChanged();
}

void PlanSheetController::setApplying(bool applying)
{
    if (m_applying == applying)
        return;
    m_applying = applying;
    Q_EMIT applyingChanged();
    Q_EMIT canApplyChanged();
}

bool PlanSheetController::canApply() const
{
    return !m_applying && m_plan && !m_plan->items.isEmpty();
}

Store* PlanSheetController::store() const
{
    // A store that was set and later destroyed reads as null here, which falls back to the shared
    // one.
    return m_store ? m_store.data() : Store::shared();
}

void PlanSheetController::setStore(Store* store)
{
    m_store = store;
}

QCoro::Task<> PlanSheetController::apply()
{
    // This object may be gone after any co_await below, so members are not touched again until
    // this pointer has been checked.
    QPointer<PlanSheetController> self(this);
    // What the rest needs is taken now: the sheet, and this controller, may close before the end.
    QPointer<Store> target = store();
    QPointer<CalendarController> calendar = m_calendar;
    const QList<DayPlanItem> items = m_plan ? m_plan->items : QList<DayPlanItem>();
    const bool addToCalendar = m_addToCalendar;

    // Whatever the server answers, the store and the calendar catch up with it.
    auto sending = ScreenFetch::orNone<qint64>(
        [items, addToCalendar](const APIClient& client) { return client.sendSavePlan(items, addToCalendar); });
    // orNone turns a failure into an empty result instead of throwing, so the steps below run
    // either way.
    co_await std::move(sending);
    if (target) {
        auto syncing = target->sync();
        co_await std::move(syncing);
    }
    // Checked only now, because the calendar may have been destroyed during the waits above.
    if (calendar) {
        auto reloading = calendar->load();
        co_await std::move(reloading);
    }
    if (!self)
        co_return;
    setApplying(false);
    Q_EMIT dismissRequested();
}

void PlanSheetController::startApply()
{
    if (!canApply())
        return;
    // Set before the coroutine starts, so a second press fails canApply and does not send the plan
    // twice.
    setApplying(true);
    // The coroutine starts at once and runs on although its task object is dropped.
    apply();
}

bool PlanSheetController::present(const QString& json)
{
    const auto plan = ScreenFetch::decode<DayPlan>(json);
    // Text that does not decode leaves the current plan in place and emits nothing.
    if (plan)
        setPlan(plan);
    return plan.has_value();
}
