#include "calendarcontroller.h"

#include "api/apiclient.h"
#include "app/router.h"
#include "model/environment.h"
#include "model/isodates.h"
#include "planning/core/calendarday.h"
#include "planning/core/screenfetch.h"
#include "planning/core/timelinelayout.h"
#include "store/store.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace {

QDate today()
{
    return WallTime::localDate(Environment::now(), Environment::timeZone());
}

QVariantMap blockVariant(const Timeline::Block& block)
{
    return {
        {u"kind"_s, block.kind == Timeline::Block::Kind::Event ? u"event"_s : u"task"_s},
        {u"id"_s, block.id},
        {u"title"_s, block.title},
        {u"subtitle"_s, block.subtitle},
        {u"accentBar"_s, block.accentBar},
        {u"x"_s, block.x},
        {u"y"_s, block.y},
        {u"width"_s, block.width},
        {u"height"_s, block.height},
    };
}

} // namespace

CalendarController::CalendarController(QObject* parent)
    : QObject(parent)
    , m_day(today())
    , m_today(m_day)
{
    m_nowMarker = {{u"shown"_s, false}, {u"x"_s, 0}, {u"y"_s, 0}, {u"width"_s, 0}};
}

Store* CalendarController::store() const
{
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
    collectTasks();
    layout();
    if (m_started)
        load();
}

QString CalendarController::dayTitle() const
{
    return CalendarDay::dayTitle(m_day, Environment::locale());
}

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
    return locale.toString(QTime(hour, 0), CalendarDay::hourLabelFormat(locale));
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
    return !m_planning && m_day >= m_today;
}

void CalendarController::setPlan(const std::optional<DayPlan>& plan)
{
    if (!m_plan && !plan)
        return;
    m_plan = plan;
    Q_EMIT planChanged();
}

void CalendarController::setEvents(const QList<CalendarEvent>& events, const QList<QString>& needsReconnect)
{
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
    if (m_following || !source)
        return;
    m_following = true;
    const auto tasksMoved = [this] {
        collectTasks();
        layout();
    };
    connect(source, &Store::tasksChanged, this, tasksMoved);
    connect(source, &Store::meChanged, this, tasksMoved);
    connect(source, &Store::clockChanged, this, &CalendarController::clockTicked);
    collectTasks();
}

void CalendarController::collectTasks()
{
    m_dueTasks.clear();
    m_remindedTasks.clear();
    Store* source = store();
    if (!source)
        return;
    const std::optional<QString> meId = source->me() ? std::optional(source->me()->id) : std::nullopt;
    const CalendarDay::DayTasks day = CalendarDay::dayTasks(source->tasks(), meId, m_day, Environment::timeZone());
    // Copies: the store's collection may change before the next layout.
    for (const TaskItem* task : day.due)
        m_dueTasks.append(*task);
    for (const TaskItem* task : day.reminded)
        m_remindedTasks.append(*task);
}

void CalendarController::layout()
{
    const QTimeZone zone = Environment::timeZone();

    m_allDayItems.clear();
    for (const CalendarEvent& event : std::as_const(m_events)) {
        if (event.allDay && CalendarDay::isOnDay(event, m_day, zone))
            m_allDayItems.append(QVariantMap{{u"kind"_s, u"event"_s}, {u"id"_s, event.id}, {u"title"_s, event.title}});
    }
    for (const TaskItem& task : std::as_const(m_dueTasks))
        m_allDayItems.append(QVariantMap{{u"kind"_s, u"task"_s}, {u"id"_s, task.id}, {u"title"_s, task.title}});

    QList<const TaskItem*> reminded;
    reminded.reserve(m_remindedTasks.size());
    for (const TaskItem& task : std::as_const(m_remindedTasks))
        reminded.append(&task);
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
    const Timeline::Marker marker = day.nowMarker.value_or(Timeline::Marker{});
    m_nowMarker = {
        {u"shown"_s, day.nowMarker.has_value()},
        {u"x"_s, marker.x},
        {u"y"_s, marker.y},
        {u"width"_s, marker.width},
    };
    Q_EMIT dayContentChanged();
}

void CalendarController::clockTicked()
{
    const QDate now = today();
    if (now != m_today) {
        m_today = now;
        Q_EMIT weekDaysChanged();
        Q_EMIT canPlanChanged();
    }
    layout();
}

QCoro::Task<> CalendarController::load()
{
    QPointer<CalendarController> self(this);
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
    if (answer)
        setEvents(answer->first, answer->second);
    setLoading(false);
}

QCoro::Task<> CalendarController::requestPlan()
{
    QPointer<CalendarController> self(this);
    const QString key = dayKey(CalendarDay::startOfDay(m_day, Environment::timeZone()));
    auto fetching = ScreenFetch::orNone<DayPlan>([key](const APIClient& client) { return client.dayPlan(key); });
    const std::optional<DayPlan> answer = co_await std::move(fetching);
    if (!self)
        co_return;
    setPlan(answer);
    setPlanning(false);
}

void CalendarController::start()
{
    if (m_started)
        return;
    m_started = true;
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
    const QList<QDate> days = CalendarDay::weekDays(m_day, Environment::locale().firstDayOfWeek());
    if (index >= 0 && index < days.size())
        setDay(days[index]);
}

void CalendarController::planDay()
{
    if (!canPlan())
        return;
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
    follow();
    setEvents(reply->events, reply->needsReconnect);
    return true;
}
