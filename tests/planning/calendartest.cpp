// test-labels: integration
#include "navigation/router.h"
#include "planning/calendarcontroller.h"
#include "planning/plansheetcontroller.h"
#include "planningfixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using StoreTesting::RecordingNetwork;

namespace {

// Friday 14 March 2025, 10:30 in Paris.
const QDateTime pinnedNow = QDateTime::fromString(u"2025-03-14T09:30:00Z"_s, Qt::ISODate);
// The day of `pinnedNow` in Paris, and so the day a new calendar opens on.
const QDate friday(2025, 3, 14);

// The "?" in the pattern keeps requests to api/calendar/plan out of the list.
QStringList calendarPaths(const RecordingNetwork& network)
{
    QStringList result;
    for (const auto& exchange : network.matching("GET", u"api/calendar?"_s))
        result.append(exchange.path);
    return result;
}

// Reads one key from each entry as text, in order. Booleans come out as "true" and "false", and a
// missing key as an empty string, so the result keeps one element per entry.
QStringList field(const QVariantList& entries, const QString& key)
{
    QStringList result;
    for (const QVariant& entry : entries)
        result.append(entry.toMap().value(key).toString());
    return result;
}

// The change runs last and so can override any default. Without one, the task is open, has no
// assignee, no due date and no reminder, and uses its id as title.
TaskItem task(const QString& id, std::function<void(TaskItem&)> change = {})
{
    TaskItem item;
    item.id = id;
    item.title = id;
    item.ownerId = u"u-1"_s;
    if (change)
        change(item);
    return item;
}

// The date is fixed to the pinned Friday; the items are not checked against it.
DayPlan plan(const QList<DayPlanItem>& items, const QList<DayPlanUnplaced>& unplaced = {})
{
    DayPlan result;
    result.date = u"2025-03-14"_s;
    result.items = items;
    result.unplaced = unplaced;
    return result;
}

// Each event has its part. The holiday runs from midnight to midnight in Paris and belongs in the
// strip. The birthday has plain days instead of instants, and the strip leaves it out. The linked
// event is on Monday, yet its `taskId` still keeps that task's block off Friday's grid. The review
// is in wall time, 15:00 to 16:00 in Paris. The two accounts in `needsReconnect` feed the
// reconnect text.
const QString fridayEvents = QString::fromUtf8(R"json({"events": [
            {"id": "e-holiday", "account": "a", "calendar": "Home", "title": "Holiday", "allDay": true,
             "start": "2025-03-13T23:00:00Z", "end": "2025-03-14T23:00:00Z"},
            {"id": "e-plain-day", "account": "a", "calendar": "Home", "title": "Birthday", "allDay": true,
             "start": "2025-03-14", "end": "2025-03-15"},
            {"id": "e-linked", "account": "a", "calendar": "Work", "title": "Linked", "allDay": false,
             "start": "2025-03-10T09:00:00Z", "end": "2025-03-10T10:00:00Z", "taskId": "t-linked"},
            {"id": "e-review", "account": "a", "calendar": "Work", "title": "Review", "allDay": false,
             "start": "2025-03-14T15:00:00", "end": "2025-03-14T16:00:00"}],
            "needsReconnect": ["ada@work.example", "ada@home.example"]})json");

// A write to the store, as a test case.
using Write = std::function<void(Store&)>;

// The task as the store holds it, changed.
TaskItem changed(const Store& store, const QString& id, const std::function<void(TaskItem&)>& change)
{
    // value() returns a copy, so the store itself is untouched until the changed task comes back
    // in a page. For an unknown id it would return an empty task, so the id has to be in the
    // store.
    TaskItem item = store.tasks().value(id);
    change(item);
    return item;
}

// A page from the server with these tasks.
Write page(const std::function<QList<TaskItem>(const Store&)>& tasks)
{
    // The tasks are computed when the write runs, not when the row is built: at that point the
    // store the test writes to does not exist yet. `tasks` is captured by value because the write
    // outlives this call.
    return [tasks](Store& store) {
        SyncPage page;
        page.tasks = tasks(store);
        store.applyPage(page);
    };
}

} // namespace

// Lets a Write be a column of test data, which is stored and fetched by meta type. The macro has
// to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Write)

// The calendar against the stand-in server: the week it asks for, what a failure or a late answer
// does, the tasks it shows, and the day plan from request to apply.
class CalendarTest : public QObject
{
    Q_OBJECT

    Environment::Pin m_pin{pinnedNow, QTimeZone("Europe/Paris")};
    PlanningFixture::Session m_session;

    // Returns with the first load still under way. Callers wait for `loading` to drop before they
    // look at the events, or use the open request, as the late answer test does.
    std::unique_ptr<CalendarController> loadedCalendar()
    {
        auto calendar = std::make_unique<CalendarController>();
        calendar->setStore(m_session.store);
        calendar->setGridWidth(556);
        calendar->start();
        return calendar;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_session.start(u"planning-calendar@example.com"_s), qPrintable(m_session.error));
        // The server has to share the pinned "today"; its own clock would put it on another day
        // than the calendar.
        QVERIFY(m_session.server.setClock(pinnedNow));
        // applyThePlan() puts these two ids into its plan, so the tasks exist on the server by
        // then.
        QVERIFY(m_session.capture(u"t-slides"_s, u"Prepare the slides"_s));
        QVERIFY(m_session.capture(u"t-budget"_s, u"Check the budget"_s));
    }

    void cleanup() { m_session.server.clearFaults(); }

    // The week of the locale (Sunday first in English), from midnight to midnight seven days later,
    // fetched again for every change of the day.
    void fetchesTheShownWeek()
    {
        RecordingNetwork network;
        auto calendar = loadedCalendar();
        QCOMPARE(calendar->day(), friday);
        QVERIFY(calendar->loading());
        QTRY_VERIFY(!calendar->loading());
        QVERIFY(!calendar->events().isEmpty());
        QVERIFY(!calendar->blocks().isEmpty());
        // Friday the 14th is in the week of Sunday the 9th, whose midnight in Paris is 23:00Z on
        // the 8th. Both ends are at UTC+1.
        const QString thisWeek = u"api/calendar?from=2025-03-08T23:00:00Z&to=2025-03-15T23:00:00Z"_s;
        QCOMPARE(calendarPaths(network), QStringList{thisWeek});

        // Created after the first load, whose own change of `loading` must not be counted.
        QSignalSpy loading(calendar.get(), &CalendarController::loadingChanged);
        // Day 0 is the Sunday the week starts on, so 1 is Monday the 10th. The week stays the same
        // and is fetched all the same, which is why `thisWeek` is expected twice.
        calendar->selectDay(1);
        QCOMPARE(calendar->day(), QDate(2025, 3, 10));
        QTRY_COMPARE(calendarPaths(network).size(), 2);
        // From Monday the 10th to Monday the 17th, in the week of Sunday the 16th: the range
        // starts where the previous one ended.
        calendar->shiftDay(7);
        QCOMPARE(calendar->day(), QDate(2025, 3, 17));
        QTRY_COMPARE(calendarPaths(network).size(), 3);
        // The last answer has to be in before the signals are counted; an indicator switched off
        // late would otherwise go unseen.
        QTRY_VERIFY(network.exchanges.last().finished);
        // Events were on screen all along: no indicator.
        QCOMPARE(loading.count(), 0);
        QCOMPARE(calendarPaths(network),
            (QStringList{thisWeek, thisWeek, u"api/calendar?from=2025-03-15T23:00:00Z&to=2025-03-22T23:00:00Z"_s}));
    }

    void failureKeepsTheEvents_data()
    {
        // 0 selects a garbled body instead of an HTTP status.
        QTest::addColumn<int>("status");
        QTest::newRow("server error") << 500;
        QTest::newRow("malformed body") << 0;
    }

    void failureKeepsTheEvents()
    {
        QFETCH(int, status);
        auto calendar = loadedCalendar();
        QTRY_VERIFY(!calendar->loading());
        // A copy to compare with after the failures.
        const QList<CalendarEvent> events = calendar->events();
        QVERIFY(!events.isEmpty());

        // Both the load the new day starts and the one awaited here fail.
        for (int i = 0; i < 2; ++i)
            QVERIFY(status ? m_session.fail(u"api/calendar"_s, status) : m_session.garble(u"api/calendar"_s));
        calendar->shiftDay(7);
        // shiftDay() has started a load of its own. This second one is awaited so that the checks
        // below run after a load has ended, without polling.
        Coro::waitFor(calendar->load());
        QCOMPARE(calendar->events(), events);
        QVERIFY(!calendar->loading());
        // The grid shows what of the kept events falls on the new day: nothing of last week.
        QVERIFY(calendar->blocks().isEmpty());
        QCOMPARE(m_session.store->phase(), Store::Phase::Ready);
    }

    // The first week's answer arrives after the user moved on: the shown week's events stay.
    void lateAnswerForAnotherWeekIsDropped()
    {
        QVERIFY(m_session.delay(u"api/calendar"_s, 800));
        auto calendar = loadedCalendar();
        // Lets the request for the first week leave, so that there is an answer to arrive late.
        QTest::qWait(50);
        calendar->shiftDay(7);
        QTRY_VERIFY(!calendar->events().isEmpty());
        const QList<CalendarEvent> nextWeek = calendar->events();
        // Longer than the 800 ms delay, so the old week's answer has had time to arrive before the
        // events are compared again.
        QTest::qWait(1200);
        QCOMPARE(calendar->events(), nextWeek);
        // ISO texts sort by date, so a plain string comparison is enough. The new week starts at
        // 23:00Z on the 15th, while the pinned Friday and the days before it sort below the bound.
        for (const CalendarEvent& event : nextWeek)
            QVERIFY2(event.start >= u"2025-03-15"_s, qPrintable(event.start));
        QVERIFY(!calendar->loading());
    }

    // The strip and the grid show the user's own tasks of the day; e-mailed, done and other
    // members' tasks never, canceled ones do; a task with an event of its own has no block.
    void tasksOfTheShownDay()
    {
        // A store of its own, filled by hand, so that the tasks the session has on the server play
        // no part here.
        Store store(m_session.effects.options());
        store.setMe(StoreTesting::userWithRole(u"owner"_s));
        const auto due = [](TaskItem& item) { item.dueDate = u"2025-03-14"_s; };
        QHash<QString, TaskItem> tasks;
        for (const TaskItem& item : {
                 task(u"t-due"_s, due),
                 task(u"t-due-done"_s,
                     [&](TaskItem& t) {
                         due(t);
                         t.status = TaskStatus::Done;
                     }),
                 task(u"t-due-canceled"_s,
                     [&](TaskItem& t) {
                         due(t);
                         t.status = TaskStatus::Canceled;
                     }),
                 task(u"t-due-other"_s,
                     [&](TaskItem& t) {
                         due(t);
                         t.assigneeId = u"u-2"_s;
                     }),
                 task(u"t-due-mine"_s,
                     [&](TaskItem& t) {
                         due(t);
                         t.assigneeId = u"u-1"_s;
                     }),
                 task(u"t-due-mail"_s,
                     [&](TaskItem& t) {
                         due(t);
                         // An origin with nothing set in it is enough to count as e-mailed.
                         t.origin = Origin{};
                     }),
                 task(u"t-due-tomorrow"_s, [](TaskItem& t) { t.dueDate = u"2025-03-15"_s; }),
                 task(u"t-remind"_s, [](TaskItem& t) { t.remindAt = u"2025-03-14T08:00:00.000Z"_s; }),
                 task(u"t-both"_s,
                     [&](TaskItem& t) {
                         // Due and reminded on the same day, so this task is expected in both the
                         // strip and the grid.
                         due(t);
                         t.remindAt = u"2025-03-14T12:00:00.000Z"_s;
                     }),
                 task(u"t-linked"_s, [](TaskItem& t) { t.remindAt = u"2025-03-14T14:00:00.000Z"_s; }),
             })
            tasks.insert(item.id, item);
        store.setTasks(tasks);

        CalendarController calendar;
        calendar.setStore(&store);
        calendar.setGridWidth(556);
        // Hands the answer's text straight to the calendar: no request is made, and the layout can
        // be checked at once.
        QVERIFY(calendar.present(fridayEvents));

        const QVariantList strip = calendar.allDayItems();
        QCOMPARE(field(strip, u"kind"_s).first(), u"event"_s);
        QCOMPARE(field(strip, u"id"_s).first(), u"e-holiday"_s);
        // The event comes first in the strip. The tasks behind it are sorted here, so this test
        // does not depend on their order among themselves; followsWritesOfTheDay() compares that.
        QStringList stripTasks = field(strip, u"id"_s).mid(1);
        stripTasks.sort();
        QCOMPARE(stripTasks, (QStringList{u"t-both"_s, u"t-due"_s, u"t-due-canceled"_s, u"t-due-mine"_s}));

        QStringList blocks = field(calendar.blocks(), u"id"_s);
        QCOMPARE(blocks.first(), u"e-review"_s);
        blocks.removeFirst();
        blocks.sort();
        QCOMPARE(blocks, (QStringList{u"t-both"_s, u"t-remind"_s}));
        QCOMPARE(calendar.reconnectText(),
            u"Reconnect Google in Settings → Connections to show your calendar (ada@work.example, ada@home.example)."_s);

        // The calendar follows the store: one change, one new layout.
        QSignalSpy content(&calendar, &CalendarController::dayContentChanged);
        // `tasks` is the test's own copy: removing from it does nothing to the calendar until
        // setTasks() hands it over. The signal is then counted without running the event loop, so
        // the calendar has to follow within the call.
        tasks.remove(u"t-remind"_s);
        store.setTasks(tasks);
        QCOMPARE(content.count(), 1);
        QVERIFY(!field(calendar.blocks(), u"id"_s).contains(u"t-remind"_s));
        // With no user, a task assigned to u-1 is no longer anyone's own and leaves the strip.
        store.setMe(std::nullopt);
        QVERIFY(!field(calendar.allDayItems(), u"id"_s).contains(u"t-due-mine"_s));
    }

    // The calendar follows writes from the tasks they wrote: after each kind of write it shows what
    // a calendar that read every task shows, in the same order, and lays the day out again only
    // when the day changed.
    void followsWritesOfTheDay_data()
    {
        QTest::addColumn<Write>("write");
        QTest::addColumn<bool>("dayChanged");

        // The rows capture these by value, because the writes run after this function has
        // returned.
        const auto due = [](TaskItem& t) { t.dueDate = u"2025-03-14"_s; };
        const auto moved = [](TaskItem& t) { t.dueDate = u"2025-03-15"_s; };
        QTest::newRow("a due task renamed") << page([](const Store& s) {
            return QList{changed(s, u"t-due-1"_s, [](TaskItem& t) { t.title = u"New"_s; })};
        }) << true;
        QTest::newRow("a due task moved to another day")
            << page([moved](const Store& s) { return QList{changed(s, u"t-due-2"_s, moved)}; }) << true;
        QTest::newRow("a task moved onto the day")
            << page([due](const Store& s) { return QList{changed(s, u"t-tomorrow"_s, due)}; }) << true;
        QTest::newRow("a reminder moved to the next day") << page([](const Store& s) {
            return QList{changed(s, u"t-remind-1"_s, [](TaskItem& t) { t.remindAt = u"2025-03-15T08:00:00.000Z"_s; })};
        }) << true;
        // The task stays due on the 15th; the reminder alone brings it into Friday's grid.
        QTest::newRow("a reminder moved onto the day") << page([](const Store& s) {
            return QList{changed(s, u"t-tomorrow"_s, [](TaskItem& t) { t.remindAt = u"2025-03-14T16:00:00.000Z"_s; })};
        }) << true;
        QTest::newRow("a task added for the day")
            << page([due](const Store&) { return QList{task(u"t-new"_s, due)}; }) << true;
        QTest::newRow("a due task deleted") << Write([](Store& s) { s.deleteTask(u"t-due-3"_s); }) << true;
        // This task is in both the strip and the grid, so one write takes it out of two places and
        // must still signal once.
        QTest::newRow("a due task completed") << Write([](Store& s) { s.toggleDone(u"t-both"_s); }) << true;
        QTest::newRow("a due task given to someone else") << page([](const Store& s) {
            return QList{changed(s, u"t-due-1"_s, [](TaskItem& t) { t.assigneeId = u"u-2"_s; })};
        }) << true;
        QTest::newRow("a due task renamed here") << Write([](Store& s) {
            s.update(u"t-due-2"_s, {{u"title"_s, u"Renamed"_s}});
        }) << true;
        // The task is due on the 15th and has no reminder, so nothing shown on Friday changes and
        // no layout is expected.
        QTest::newRow("another day's task renamed") << page([](const Store& s) {
            return QList{changed(s, u"t-tomorrow"_s, [](TaskItem& t) { t.title = u"Later"_s; })};
        }) << false;
        // Five tasks that touch the day in different ways (one leaves, one arrives, one is
        // renamed, one is new, one is deleted), along with 40 that do not. The whole page has to
        // end in one new layout, not one per task.
        QTest::newRow("a page of all of it at once") << page([due, moved](const Store& s) {
            QList<TaskItem> tasks{changed(s, u"t-due-1"_s, moved), changed(s, u"t-tomorrow"_s, due),
                changed(s, u"t-remind-1"_s, [](TaskItem& t) { t.title = u"Renamed"_s; }), task(u"t-new"_s, due),
                changed(s, u"t-due-3"_s, [](TaskItem& t) { t.deletedAt = u"2025-03-14T09:00:00.000Z"_s; })};
            for (int i = 0; i < 40; ++i)
                tasks.append(task(u"t-other-%1"_s.arg(i), [](TaskItem& t) { t.dueDate = u"2025-04-01"_s; }));
            return tasks;
        }) << true;
    }

    void followsWritesOfTheDay()
    {
        QFETCH(Write, write);
        QFETCH(bool, dayChanged);

        Store store(m_session.effects.options());
        store.setMe(StoreTesting::userWithRole(u"owner"_s));
        const auto due = [](TaskItem& t) { t.dueDate = u"2025-03-14"_s; };
        QHash<QString, TaskItem> tasks;
        for (const TaskItem& item : {task(u"t-due-1"_s, due), task(u"t-due-2"_s, due), task(u"t-due-3"_s, due),
                 task(u"t-tomorrow"_s, [](TaskItem& t) { t.dueDate = u"2025-03-15"_s; }),
                 task(u"t-remind-1"_s, [](TaskItem& t) { t.remindAt = u"2025-03-14T08:00:00.000Z"_s; }),
                 task(u"t-remind-2"_s, [](TaskItem& t) { t.remindAt = u"2025-03-14T10:00:00.000Z"_s; }),
                 task(u"t-both"_s, [&](TaskItem& t) {
                     due(t);
                     t.remindAt = u"2025-03-14T12:00:00.000Z"_s;
                 })})
            tasks.insert(item.id, item);
        store.setTasks(tasks);
        // Called once before the write and once after it. The first calendar has to follow the
        // change; the second reads the finished store and serves as the expected result.
        const auto calendarOf = [&store] {
            auto calendar = std::make_unique<CalendarController>();
            calendar->setStore(&store);
            calendar->setGridWidth(556);
            calendar->present(fridayEvents);
            return calendar;
        };
        const std::unique_ptr<CalendarController> following = calendarOf();
        // Created after present(), so the layout of the events is not counted, only what the write
        // causes.
        QSignalSpy content(following.get(), &CalendarController::dayContentChanged);

        write(store);

        const std::unique_ptr<CalendarController> fresh = calendarOf();
        // The ids are compared before the whole entries, in the strip and in the grid, so that a
        // failure tells a wrong selection or order from a wrong detail.
        QCOMPARE(field(following->allDayItems(), u"id"_s), field(fresh->allDayItems(), u"id"_s));
        QCOMPARE(following->allDayItems(), fresh->allDayItems());
        QCOMPARE(field(following->blocks(), u"id"_s), field(fresh->blocks(), u"id"_s));
        QCOMPARE(following->blocks(), fresh->blocks());
        // Several signals for one write would be as wrong as none: the count has to be exactly one
        // when the day changed.
        QCOMPARE(content.count(), dayChanged ? 1 : 0);
    }

    void chipsAndBlocksOpenTheirTaskAtOnce()
    {
        Router router(nullptr);
        CalendarController calendar;
        calendar.setRouter(&router);
        // The router is checked right after the call, with no event loop in between, so the task
        // has to open within openTask() itself.
        calendar.openTask(u"t-remind"_s);
        QCOMPARE(router.openTaskId(), std::optional(u"t-remind"_s));
    }

    void planTheDay()
    {
        RecordingNetwork network;
        auto calendar = loadedCalendar();
        QTRY_VERIFY(!calendar->loading());
        QVERIFY(calendar->canPlan());
        // `planning` is set within the call and `canPlan` turns off with it, so a second request
        // cannot start while the first is under way.
        calendar->planDay();
        QVERIFY(calendar->planning());
        QVERIFY(!calendar->canPlan());
        QTRY_VERIFY(calendar->hasPlan());
        QVERIFY(!calendar->planning());
        QVERIFY(calendar->canPlan());
        QCOMPARE(calendar->plan()->date, u"2025-03-14"_s);
        QCOMPARE(network.matching("GET", u"api/calendar/plan"_s).first().path, u"api/calendar/plan?date=2025-03-14"_s);
        calendar->dismissPlan();
        QVERIFY(!calendar->hasPlan());

        // A failed request leaves no trace.
        QVERIFY(m_session.fail(u"api/calendar/plan"_s, 500));
        calendar->planDay();
        QTRY_VERIFY(!calendar->planning());
        QVERIFY(!calendar->hasPlan());
        QVERIFY(calendar->canPlan());

        // Past days cannot be planned; today and later can.
        calendar->shiftDay(-1);
        QVERIFY(!calendar->canPlan());
        const qsizetype asked = network.matching("GET", u"api/calendar/plan"_s).size();
        // Calling planDay() without asking canPlan() first must do nothing either: `planning`
        // stays off and the number of requests is the one taken before.
        calendar->planDay();
        QVERIFY(!calendar->planning());
        QCOMPARE(network.matching("GET", u"api/calendar/plan"_s).size(), asked);
        // From the 13th to the 21st, a day after today.
        calendar->shiftDay(8);
        QVERIFY(calendar->canPlan());
    }

    // The items go back exactly as the server wrote them, then the store syncs, the calendar
    // reloads and the sheet closes: after a failure as after a success.
    void applyThePlan_data()
    {
        // Here 0 means that no fault is armed, unlike in failureKeepsTheEvents(), where it stands
        // for a garbled body.
        QTest::addColumn<int>("status");
        QTest::newRow("accepted") << 0;
        QTest::newRow("server error") << 500;
    }

    void applyThePlan()
    {
        QFETCH(int, status);
        auto calendar = loadedCalendar();
        QTRY_VERIFY(!calendar->loading());
        // Three ways of writing a time, and one text that is none: wall time, fraction with
        // offset, and "later". Reading and rewriting them on the way would change or lose some, so
        // they show whether the texts go back untouched.
        const QList<DayPlanItem> items{
            {u"t-slides"_s, u"Prepare the slides"_s, u"2025-03-14T09:30:00"_s, u"2025-03-14T10:15:00"_s, 45},
            {u"t-budget"_s, u"Check the budget"_s, u"2025-03-14T10:15:00.000+01:00"_s, u"later"_s, 30},
        };
        // Puts the plan in place without a request, so its items are known exactly.
        calendar->setPlan(plan(items));

        PlanSheetController sheet;
        sheet.setStore(m_session.store);
        sheet.setCalendar(calendar.get());
        QVERIFY(sheet.addToCalendar());
        // The switch is on by default. Turning it off makes the `false` in the request prove that
        // the user's choice is sent.
        sheet.setAddToCalendar(false);
        QVERIFY(sheet.canApply());
        if (status)
            QVERIFY(m_session.server.injectFault(
                {{u"path"_s, u"api/calendar/plan"_s}, {u"method"_s, u"POST"_s}, {u"status"_s, status}}));

        // Recording starts after the calendar's first load, so the reload looked for below cannot
        // be confused with it.
        RecordingNetwork network;
        // Set up before startApply(), so that the signal cannot be missed. The sheet asks to close
        // last, so once it arrives the sync and the reload are already on record.
        QSignalSpy dismissed(&sheet, &PlanSheetController::dismissRequested);
        sheet.startApply();
        QVERIFY(sheet.applying());
        QVERIFY(!sheet.canApply());
        QVERIFY(dismissed.wait(10000));
        QVERIFY(!sheet.applying());

        // Each request becomes method and path without its query, such as "GET api/calendar". That
        // is matched whole, so a request for a plan does not pass as the reload.
        QStringList order;
        for (const auto& exchange : network.exchanges)
            order.append(QString::fromLatin1(exchange.method) + u' ' + exchange.path.section(u'?', 0, 0));
        // Each search starts at the previous hit, so the three are found in order even if a sync
        // also ran earlier. A missing request gives -1, which fails one of the comparisons below.
        const qsizetype post = order.indexOf(u"POST api/calendar/plan"_s);
        const qsizetype pull = order.indexOf(u"GET api/sync"_s, post);
        const qsizetype reload = order.indexOf(u"GET api/calendar"_s, pull);
        QVERIFY2(post >= 0 && pull > post && reload > pull, qPrintable(order.join(u", "_s)));

        const Json body = network.matching("POST", u"api/calendar/plan"_s).first().json();
        QVERIFY(body.at("addToCalendar") == Json(false));
        // The comparison with the encoder would also pass if encoding itself altered a time. The
        // next two checks name the texts literally, one of them the unreadable "later", to rule
        // that out.
        QVERIFY2(body.at("items") == JsonCodec::encode(items), body.dump().c_str());
        QVERIFY(body.at("items")[0].at("start") == Json("2025-03-14T09:30:00"));
        QVERIFY(body.at("items")[1].at("end") == Json("later"));
    }

    void planSheetTexts()
    {
        PlanSheetController sheet;
        // A sheet that was given no plan has nothing to apply, just like one whose items are empty
        // further down.
        QVERIFY(!sheet.canApply());
        QCOMPARE(sheet.emptyText(), u"Nothing to plan for this day."_s);

        // No items but a task that found no place: the text changes from "nothing to plan" to "no
        // free time", and the task is listed by its title without its minutes.
        sheet.setPlan(plan({}, {{u"t-1"_s, u"Taxes"_s, 120}}));
        QCOMPARE(sheet.emptyText(), u"No free time left for these."_s);
        QCOMPARE(sheet.unplaced(), QStringList{u"• Taxes"_s});
        QVERIFY(!sheet.canApply());

        // One row per form of time: wall time is shown as it stands, 10:00Z becomes 11:00 in
        // Paris, and text that is no time leaves the field empty without dropping the row.
        sheet.setPlan(plan({
            {u"t-1"_s, u"Slides"_s, u"2025-03-14T09:30:00"_s, u"2025-03-14T10:00:00"_s, 30},
            {u"t-2"_s, u"Budget"_s, u"2025-03-14T10:00:00.000Z"_s, u"2025-03-14T10:45:00.000Z"_s, 45},
            {u"t-3"_s, u"Taxes"_s, u"after lunch"_s, u""_s, 60},
        }));
        QVERIFY(sheet.emptyText().isEmpty());
        QVERIFY(sheet.unplaced().isEmpty());
        QVERIFY(sheet.canApply());
        const QVariantList rows = sheet.items();
        QCOMPARE(field(rows, u"time"_s), (QStringList{u"9:30 AM"_s, u"11:00 AM"_s, QString()}));
        // The length comes from the item's minutes, not from its start and end: the third row has
        // no readable times and still shows 60 min.
        QCOMPARE(field(rows, u"length"_s), (QStringList{u"30 min"_s, u"45 min"_s, u"60 min"_s}));
        // The first row has no separator, the rows after it do.
        QCOMPARE(field(rows, u"separator"_s), (QStringList{u"false"_s, u"true"_s, u"true"_s}));
    }
};

// Runs the tests with an event loop but without a GUI application: the controllers are driven
// directly, and no window is needed.
QTEST_GUILESS_MAIN(CalendarTest)
#include "calendartest.moc"
