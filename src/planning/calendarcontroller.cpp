/*
 * Keeps one day's calendar current from three sources: a week of events fetched from the server,
 * the store's tasks, and the clock. Each source updates its own raw state (m_events, the two
 * record lists, m_today), and layout() then rebuilds the strip, the blocks and the marker from
 * that state in one pass. Store writes arrive in two steps: noteWrites() patches the record lists
 * and sets flags, and tasksChanged() reads the flags to decide whether to sort and lay out. The
 * fetches are coroutines that check after their wait whether the controller still exists. start()
 * and present() both begin following the store, but only start() lets later day changes fetch.
 */
#include "calendarcontroller.h"

#include "api/apiclient.h"
#include "model/environment.h"
#include "model/isodates.h"
#include "model/layouttext.h"
#include "model/timeformat.h"
#include "navigation/router.h"
#include "planning/core/calendarday.h"
#include "planning/core/screenfetch.h"
#include "planning/core/timelinelayout.h"
#include "store/store.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace {

QDate today()
{
    // The date depends on the zone: at 23:30 UTC it is already the next day in a zone two hours
    // ahead.
    return WallTime::localDate(Environment::now(), Environment::timeZone());
}

QVariantMap blockVariant(const Timeline::Block& block)
{
    return {
        {u"kind"_s, block.kind == Timeline::Block::Kind::Event ? u"event"_s : u"task"_s},
        {u"id"_s, block.id},
        {u"title"_s, LayoutText::bounded(block.title)},
        {u"subtitle"_s, block.subtitle},
        {u"accentBar"_s, block.accentBar},
        {u"x"_s, block.x},
        {u"y"_s, block.y},
        {u"width"_s, block.width},
        {u"height"_s, block.height},
    };
}

} // namespace

// m_today copies m_day, which works because the header declares m_day first and members are
// initialised in declaration order. Reading the clock once also keeps the two equal if midnight
// passes during construction.
CalendarController::CalendarController(QObject* parent)
    : QObject(parent)
    , m_day(today())
    , m_today(m_day)
{
    // Holds the same keys that layout() writes, so a binding that reads the marker before the
    // first layout gets numbers and not undefined.
    m_nowMarker = {{u"shown"_s, false}, {u"x"_s, 0}, {u"y"_s, 0}, {u"width"_s, 0}};
}

Store* CalendarController::store() const
{
    // A QPointer turns null when its object is destroyed, so the shared store also takes over once
    // a store set here is gone.
    return m_store ? m_store.data() : Store::shared();
}

void CalendarController::setStore(Store* store)
{
    m_store = store;
}

Router* CalendarController::router() const
{
    return m_router ? m_router.data() : Router::shared();
}

void CalendarController::setRouter(Router* router)
{
    m_router = router;
}

void CalendarController::setDay(const QDate& day)
{
    if (!day.isValid() || m_day == day)
        return;
    m_day = day;
    Q_EMIT dayChanged();
    Q_EMIT weekDaysChanged();
    Q_EMIT canPlanChanged();
    // The task lists belong to one day and must be gathered again before layout() reads them.
    // m_events still holds the previously loaded week, so a move within that week shows its events
    // at once, before load() answers.
    collectTasks();
    layout();
    if (m_started)
        load();
}

QString CalendarController::dayTitle() const
{
    return CalendarDay::dayTitle(m_day, Environment::locale());
}

// Built anew on each read from m_day and m_today, which is why setDay() and clockTicked() both
// emit weekDaysChanged().
QVariantList CalendarController::weekDays() const
{
    const QLocale locale = Environment::locale();
    QVariantList days;
    for (const QDate& date : CalendarDay::weekDays(m_day, locale.firstDayOfWeek())) {
        days.append(QVariantMap{
            {u"weekday"_s, locale.standaloneDayName(date.dayOfWeek(), QLocale::NarrowFormat)},
            {u"number"_s, locale.toString(date.day())},
            {u"selected"_s, date == m_day},
            {u"today"_s, date == m_today},
        });
    }
    return days;
}

QString CalendarController::reconnectText(const QList<QString>& names)
{
    if (names.isEmpty())
        return {};
    return QCoreApplication::translate(
        "CalendarView", "Reconnect Google in Settings → Connections to show your calendar (%1).")
        .arg(QStringList(names).join(u", "_s));
}

QString CalendarController::reconnectText() const
{
    return reconnectText(m_needsReconnect);
}

void CalendarController::setGridWidth(qreal width)
{
    // The comparison is relative: while m_gridWidth is still 0, any width other than 0 counts as a
    // change.
    if (qFuzzyCompare(m_gridWidth, width))
        return;
    m_gridWidth = width;
    Q_EMIT gridWidthChanged();
    layout();
}

qreal CalendarController::hourHeight()
{
    return Timeline::hourHeight;
}

qreal CalendarController::gridHeight()
{
    return Timeline::gridHeight;
}

QString CalendarController::hourLabel(int hour, const QLocale& locale)
{
    return locale.toString(QTime(hour, 0), TimeFormat::hourOnly(locale));
}

QStringList CalendarController::hourLabels()
{
    const QLocale locale = Environment::locale();
    QStringList labels;
    for (int hour = Timeline::firstHour; hour <= Timeline::lastHour; ++hour)
        labels.append(hourLabel(hour, locale));
    return labels;
}

bool CalendarController::canPlan() const
{
    // Depends on m_planning, m_day and m_today, so setPlanning(), setDay() and clockTicked() each
    // emit canPlanChanged().
    return !m_planning && m_day >= m_today;
}

void CalendarController::setPlan(const std::optional<DayPlan>& plan)
{
    // Only empty over empty is skipped. Plans are not compared, so a new plan that replaces
    // another one signals even when both are alike.
    if (!m_plan && !plan)
        return;
    m_plan = plan;
    Q_EMIT planChanged();
}

void CalendarController::setEvents(const QList<CalendarEvent>& events, const QList<QString>& needsReconnect)
{
    // Both lists are stored before eventsChanged() goes out, because reconnectText is notified by
    // that signal too.
    m_events = events;
    m_needsReconnect = needsReconnect;
    Q_EMIT eventsChanged();
    layout();
}

void CalendarController::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged();
}

void CalendarController::setPlanning(bool planning)
{
    if (m_planning == planning)
        return;
    m_planning = planning;
    Q_EMIT planningChanged();
    Q_EMIT canPlanChanged();
}

void CalendarController::follow()
{
    Store* source = store();
    // Without a store m_following stays false, so a later call can still connect.
    if (m_following || !source)
        return;
    m_following = true;
    connect(source, &Store::taskRecordsWritten, this, &CalendarController::noteWrites);
    connect(source, &Store::tasksChanged, this, &CalendarController::tasksChanged);
    // Which tasks belong to the day depends on the user's id, so a change of user calls for a new
    // pass over all tasks.
    connect(source, &Store::meChanged, this, [this] {
        collectTasks();
        layout();
    });
    connect(source, &Store::clockChanged, this, &CalendarController::clockTicked);
    // The signals report only later changes; what the store already holds has to be gathered here.
    // Laying out is left to the caller.
    collectTasks();
}

void CalendarController::collectTasks()
{
    m_dueTasks.clear();
    m_remindedTasks.clear();
    m_dayIds.clear();
    // The pass below reads the store as it is now, so writes noted earlier are already covered and
    // their flags can go.
    m_dayTouched = m_membersChanged = m_keysChanged = m_replaced = false;
    Store* source = store();
    if (!source)
        return;
    const std::optional<QString> meId = source->me() ? std::optional(source->me()->id) : std::nullopt;
    const CalendarDay::DayTasks day = CalendarDay::dayTasks(source->tasks(), meId, m_day, Environment::timeZone());
    for (const auto& [tasks, picked] : {std::pair{&m_dueTasks, &day.due}, std::pair{&m_remindedTasks, &day.reminded}}) {
        for (const TaskItem* task : *picked) {
            // A task both due and reminded on this day goes into both lists but only once into
            // m_dayIds.
            tasks->append(source->tasks().record(task->id));
            m_dayIds.insert(task->id);
        }
    }
}

void CalendarController::noteWrites(const QList<TaskChange>& changes, bool replaced)
{
    Store* source = store();
    // The single changes are not looked at here; tasksChanged() sees m_replaced and gathers the
    // day from scratch.
    if (replaced || !source) {
        m_replaced = true;
        return;
    }
    const std::optional<QString> meId = source->me() ? std::optional(source->me()->id) : std::nullopt;
    const QTimeZone zone = Environment::timeZone();
    // A page brings thousands of writes and the day holds a few tasks: only a write of one of them,
    // or one that brings a task onto the day, changes what it shows.
    for (const TaskChange& change : changes) {
        // A change without `before` is an added task, one without `after` a removed task.
        if (!change.before || !change.after)
            m_keysChanged = true;
        const QString& id = (change.after ? change.after : change.before)->task.id;
        const bool wasShown = m_dayIds.contains(id);
        const CalendarDay::TaskPlace place
            = change.after ? CalendarDay::placeOn(change.after->task, meId, m_day, zone) : CalendarDay::TaskPlace();
        if (!wasShown && !place.shown())
            continue;
        // A task that stays keeps its place in the store's order, and so in the day's.
        const auto follow = [&](QList<TaskMap::Record>& tasks, bool shown) {
            // A task not shown before is in neither list, so the search is skipped. One that was
            // shown may be in just one of them: when a task due today also gets a reminder for
            // today, its due record is swapped in place and the reminded list gains an entry.
            const auto at = wasShown ? std::find_if(tasks.begin(), tasks.end(),
                                [&id](const TaskMap::Record& task) { return task->task.id == id; })
                                     : tasks.end();
            if (at != tasks.end() && shown) {
                *at = change.after;
            } else if (at != tasks.end()) {
                tasks.erase(at);
                m_membersChanged = true;
            } else if (shown) {
                // The end of the list is a provisional place; m_membersChanged makes
                // tasksChanged() sort it.
                tasks.append(change.after);
                m_membersChanged = true;
            }
        };
        follow(m_dueTasks, place.due);
        follow(m_remindedTasks, place.reminded);
        // Kept current inside the loop, so that a second change of the same task in this batch
        // starts from the right state.
        if (place.shown())
            m_dayIds.insert(id);
        else
            m_dayIds.remove(id);
        m_dayTouched = true;
    }
}

void CalendarController::tasksChanged()
{
    if (m_replaced) {
        collectTasks();
        layout();
        return;
    }
    // A task new to the day takes its place in the store's order; adding or removing any task
    // can change that order among the day's too.
    const bool reordered = (m_membersChanged || m_keysChanged) && orderDayTasks();
    // The sort has run by now. Calling orderDayTasks() inside this `||` would skip it whenever
    // m_dayTouched is set, leaving a new task at the end of its list.
    const bool changed = m_dayTouched || reordered;
    m_dayTouched = m_membersChanged = m_keysChanged = false;
    if (changed)
        layout();
}

bool CalendarController::orderDayTasks()
{
    const Store* source = store();
    if (!source)
        return false;
    // The store's order is its map's: a walk finds the day's few records by their address and
    // stops once it has them all.
    QHash<const TaskMap::Entry*, qsizetype> place;
    // Keyed by address, so a record held by both lists takes one entry and place.size() counts
    // distinct records. -1 marks one not found yet.
    for (const QList<TaskMap::Record>* day : {&m_dueTasks, &m_remindedTasks}) {
        for (const TaskMap::Record& record : *day)
            place.insert(record.get(), -1);
    }
    qsizetype found = 0;
    qsizetype at = 0;
    const TaskMap& tasks = source->tasks();
    // With the day's records at positions 2 and 5, the walk ends right after position 5.
    for (auto it = tasks.begin(); it != tasks.end() && found < place.size(); ++it, ++at) {
        const auto entry = place.find(it.record().get());
        if (entry != place.end()) {
            *entry = at;
            ++found;
        }
    }
    bool moved = false;
    for (QList<TaskMap::Record>* day : {&m_dueTasks, &m_remindedTasks}) {
        QList<TaskMap::Record> ordered = *day;
        std::stable_sort(ordered.begin(), ordered.end(), [&place](const TaskMap::Record& a, const TaskMap::Record& b) {
            // The cast turns -1 into the largest value, so a record the walk did not find sorts
            // behind the found ones.
            return quint64(place.value(a.get())) < quint64(place.value(b.get()));
        });
        moved = moved || ordered != *day;
        *day = std::move(ordered);
    }
    return moved;
}

void CalendarController::layout()
{
    const QTimeZone zone = Environment::timeZone();

    m_allDayItems.clear();
    for (const CalendarEvent& event : std::as_const(m_events)) {
        // m_events spans a week, so each all-day event is tested against the shown day.
        if (event.allDay && CalendarDay::isOnDay(event, m_day, zone))
            m_allDayItems.append(QVariantMap{
                {u"kind"_s, u"event"_s}, {u"id"_s, event.id}, {u"title"_s, LayoutText::bounded(event.title)}});
    }
    for (const TaskMap::Record& record : std::as_const(m_dueTasks)) {
        const TaskItem& task = record->task;
        m_allDayItems.append(QVariantMap{{u"kind"_s, u"task"_s}, {u"id"_s, task.id.toString()},
            {u"title"_s, LayoutText::bounded(task.title.toString())}});
    }

    // These pointers reach into records that m_remindedTasks keeps alive. The input borrows this
    // list and m_events by address, so both must stay unchanged until layoutDay() returns.
    QList<const TaskItem*> reminded;
    reminded.reserve(m_remindedTasks.size());
    for (const TaskMap::Record& record : std::as_const(m_remindedTasks))
        reminded.append(&record->task);
    Timeline::DayInput input;
    input.day = m_day;
    input.zone = zone;
    input.locale = Environment::locale();
    input.now = Environment::now();
    input.width = m_gridWidth;
    input.events = &m_events;
    input.tasks = &reminded;
    const Timeline::DayLayout day = Timeline::layoutDay(input);

    m_blocks.clear();
    for (const Timeline::Block& block : day.events)
        m_blocks.append(blockVariant(block));
    for (const Timeline::Block& block : day.tasks)
        m_blocks.append(blockVariant(block));
    // Without a marker the map still gets its full set of keys, with `shown` false.
    const Timeline::Marker marker = day.nowMarker.value_or(Timeline::Marker{});
    m_nowMarker = {
        {u"shown"_s, day.nowMarker.has_value()},
        {u"x"_s, marker.x},
        {u"y"_s, marker.y},
        {u"width"_s, marker.width},
    };
    // One signal stands for the strip, the blocks and the marker, so it comes after all three are
    // rebuilt.
    Q_EMIT dayContentChanged();
}

void CalendarController::clockTicked()
{
    const QDate now = today();
    // The shown day does not move at midnight: a calendar on the 4th stays there when the 5th
    // begins, but loses its today mark and can no longer be planned.
    if (now != m_today) {
        m_today = now;
        Q_EMIT weekDaysChanged();
        Q_EMIT canPlanChanged();
    }
    // Runs on each tick, even within the same day, because the marker's place depends on the
    // current time.
    layout();
}

QCoro::Task<> CalendarController::load()
{
    // The controller can be destroyed during the wait, so `self` has to be tested before any
    // member, m_loadRun included, is read.
    QPointer<CalendarController> self(this);
    // If run 2 starts while run 1 waits, run 1 later finds m_loadRun at 2 and leaves everything,
    // `loading` included, to run 2.
    const quint64 run = ++m_loadRun;
    setLoading(m_events.isEmpty());
    const CalendarDay::WeekRange week
        = CalendarDay::weekRange(m_day, Environment::locale().firstDayOfWeek(), Environment::timeZone());
    using Reply = std::pair<QList<CalendarEvent>, QList<QString>>;
    auto fetching
        = ScreenFetch::orNone<Reply>([week](const APIClient& client) { return client.events(week.from, week.to); });
    const std::optional<Reply> answer = co_await std::move(fetching);
    // A later load replaced this one: its week may no longer be the one shown.
    if (!self || run != m_loadRun)
        co_return;
    // No answer means the fetch failed; the events already loaded stay.
    if (answer)
        setEvents(answer->first, answer->second);
    setLoading(false);
}

QCoro::Task<> CalendarController::requestPlan()
{
    QPointer<CalendarController> self(this);
    // The key is fixed before the wait, so the request is for the day shown when it began.
    const QString key = dayKey(CalendarDay::startOfDay(m_day, Environment::timeZone()));
    auto fetching = ScreenFetch::orNone<DayPlan>([key](const APIClient& client) { return client.dayPlan(key); });
    const std::optional<DayPlan> answer = co_await std::move(fetching);
    if (!self)
        co_return;
    // A failed request stores an empty plan, which also clears an earlier one.
    setPlan(answer);
    setPlanning(false);
}

void CalendarController::start()
{
    if (m_started)
        return;
    m_started = true;
    // follow() gathers the tasks, so the layout after it can show them without waiting for the
    // network.
    follow();
    layout();
    load();
}

void CalendarController::shiftDay(int days)
{
    setDay(m_day.addDays(days));
}

void CalendarController::selectDay(int index)
{
    // Computed as in weekDays(), so an index from the navigator means the same date here. Other
    // indexes are ignored.
    const QList<QDate> days = CalendarDay::weekDays(m_day, Environment::locale().firstDayOfWeek());
    if (index >= 0 && index < days.size())
        setDay(days[index]);
}

void CalendarController::planDay()
{
    if (!canPlan())
        return;
    // Set before the request begins, so a second press meets canPlan() false. requestPlan() only
    // resets the flag and does not test it.
    setPlanning(true);
    requestPlan();
}

void CalendarController::dismissPlan()
{
    setPlan(std::nullopt);
}

void CalendarController::openTask(const QString& taskId)
{
    router()->setOpenTaskId(taskId);
}

qreal CalendarController::firstScrollY() const
{
    return Timeline::firstScrollY(Environment::now(), Environment::timeZone());
}

bool CalendarController::present(const QString& json)
{
    const auto reply = ScreenFetch::decode<APIClient::EventsReply>(json);
    if (!reply)
        return false;
    // Reached only after the text has decoded, so bad JSON changes nothing. m_started stays as it
    // was: if start() has not run, later day changes send no request.
    follow();
    setEvents(reply->events, reply->needsReconnect);
    return true;
}
