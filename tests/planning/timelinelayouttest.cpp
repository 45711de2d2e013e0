/*
 * Checks the arithmetic that places a day's events, task blocks and current-time marker on an hour
 * grid. Times are turned into a span measured from the grid's top, a span into a frame, and
 * layoutDay() does this for a whole day while choosing what belongs on it. One hour is 56 points,
 * and the grid runs from 07:00 to 23:00 in Paris time. Small helpers build the events, tasks and
 * times, so each test states just the values it depends on.
 */
#include "planning/core/timelinelayout.h"

#include "model/environment.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QTimeZone paris("Europe/Paris");
const QDate friday(2025, 3, 14);
// The grid in these tests is 556 points wide: a column of 500 after the 56-point gutter.
constexpr qreal width = 556;
constexpr qreal column = 500;

// Counts elapsed time from midnight, so the hour equals the wall clock's hour unless the clocks
// have changed earlier that day.
QDateTime local(const QDate& day, int hour, int minute = 0)
{
    return QDateTime(day, QTime(0, 0), paris).addSecs(hour * 3600 + minute * 60).toUTC();
}

// The texts given here end in Z. Without a zone, Qt would read them as the machine's local time
// and the result would vary from one computer to another.
QDateTime at(const QString& text)
{
    return QDateTime::fromString(text, Qt::ISODate).toUTC();
}

// Start and end stay as text, because reading them, with or without a zone or as a bare date, is
// part of what the layout is tested for. The calendar's name becomes the subtitle when no location
// is set.
CalendarEvent calendarEvent(
    const QString& id, const QString& start, const QString& end, std::optional<QString> taskId = {})
{
    CalendarEvent result;
    result.id = id;
    result.title = id;
    result.calendar = u"Work"_s;
    result.start = start;
    result.end = end;
    result.taskId = taskId;
    return result;
}

// Leaving out the minutes gives a task without a duration, which is different from a duration of
// zero.
TaskItem reminded(const QString& id, const QString& remindAt, std::optional<qint64> minutes = {})
{
    TaskItem task;
    task.id = id;
    task.title = id;
    task.remindAt = remindAt;
    task.durationMin = minutes;
    return task;
}

// Lays out one day with a fixed zone and locale, so that texts such as "9:00 AM" do not depend on
// the machine. The default present moment is six days after the Friday, which keeps the marker out
// of tests that are not about it.
Timeline::DayLayout layout(const QList<CalendarEvent>& events, const QList<TaskItem>& tasks,
    const QDateTime& now = at(u"2025-03-20T12:00:00Z"_s), const QDate& day = friday)
{
    QList<const TaskItem*> pointers;
    // The loop variable must stay a reference: the address of a copy would dangle as soon as its
    // pass ended.
    for (const TaskItem& task : tasks)
        pointers.append(&task);
    Timeline::DayInput input;
    input.day = day;
    input.zone = paris;
    input.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    input.now = now;
    input.width = width;
    input.events = &events;
    input.tasks = &pointers;
    return Timeline::layoutDay(input);
}

QStringList ids(const QList<Timeline::Block>& blocks)
{
    QStringList result;
    for (const Timeline::Block& block : blocks)
        result.append(block.id);
    return result;
}

} // namespace

// Lets the enum serve as a column of test data. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Timeline::Block::Kind)

// Where the hour grid draws events, task blocks and the current-time marker.
class TimelineLayoutTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The span and the frame of an item from its start to its end, on Friday 14 March in Paris
    // (07:00 is the grid's top, the end of 22:00 its bottom at 896 points).
    void geometry_data()
    {
        QTest::addColumn<Timeline::Block::Kind>("kind");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<bool>("drawn");
        QTest::addColumn<qreal>("y");
        QTest::addColumn<qreal>("height");

        const auto Event = Timeline::Block::Kind::Event;
        const auto Task = Timeline::Block::Kind::Task;
        // Ten o'clock is three hours below the top, 3 × 56 = 168, and one hour gives 56 less a gap
        // of 2, so 54.
        QTest::newRow("10:00-11:00") << Event << local(friday, 10) << local(friday, 11) << true << 168.0 << 54.0;
        QTest::newRow("06:00-07:00 ends at the top")
            << Event << local(friday, 6) << local(friday, 7) << false << 0.0 << 0.0;
        // The half hour before 07:00 is cut off, leaving 28 points less the gap: 26.
        QTest::newRow("06:30-07:30 starts above: drawn from the top to its end")
            << Event << local(friday, 6, 30) << local(friday, 7, 30) << true << 0.0 << 26.0;
        QTest::newRow("06:00-08:00") << Event << local(friday, 6) << local(friday, 8) << true << 0.0 << 54.0;
        QTest::newRow("from the evening before to 08:00")
            << Event << local(friday.addDays(-1), 23) << local(friday, 8) << true << 0.0 << 54.0;
        // The lower edge does not cut anything: the event begins at 15.5 × 56 = 868 and keeps its
        // full hour, 54 points, past the bottom at 896.
        QTest::newRow("22:30-23:30 reaches below the grid")
            << Event << local(friday, 22, 30) << local(friday, 23, 30) << true << 868.0 << 54.0;
        // Five hours across midnight, 5 × 56 − 2 = 278, starting 14 hours below the top at 784.
        QTest::newRow("21:00 to 02:00, over midnight")
            << Event << local(friday, 21) << local(friday.addDays(1), 2) << true << 784.0 << 278.0;
        QTest::newRow("from 23:00 on") << Event << local(friday, 23) << local(friday, 23, 30) << false << 0.0 << 0.0;
        // What counts at the bottom is the start: 15 hours 59 minutes is 895.07 points, just above
        // 896, and the 31 minutes give 28.93 − 2 = 26.93.
        QTest::newRow("22:59 still starts inside")
            << Event << local(friday, 22, 59) << local(friday, 23, 30) << true << 895.0667 << 26.9333;
        // An event never gets thinner than 22 points, so one without any length can still be seen.
        QTest::newRow("zero length at 09:00") << Event << local(friday, 9) << local(friday, 9) << true << 112.0 << 22.0;
        QTest::newRow("zero length at 07:00 ends at the top")
            << Event << local(friday, 7) << local(friday, 7) << false << 0.0 << 0.0;
        QTest::newRow("task of 30 minutes at 09:00")
            << Task << local(friday, 9) << local(friday, 9, 30) << true << 112.0 << 26.0;
        // Ten minutes would give 9.33 − 2 = 7.33 points, so the 26-point minimum for tasks takes
        // over; it is also the height of a 30-minute task.
        QTest::newRow("task of 10 minutes keeps its minimum")
            << Task << local(friday, 9) << local(friday, 9, 10) << true << 112.0 << 26.0;
        QTest::newRow("task of two hours") << Task << local(friday, 9) << local(friday, 11) << true << 112.0 << 110.0;
    }

    void geometry()
    {
        QFETCH(Timeline::Block::Kind, kind);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(bool, drawn);
        QFETCH(qreal, y);
        QFETCH(qreal, height);

        const auto span = Timeline::span(Timeline::topDate(friday, paris), start, end);
        QCOMPARE(span.has_value(), drawn);
        // An item that is not drawn has no span to read, so its zeros in the table are never
        // compared.
        if (!span)
            return;
        const Timeline::Block block = Timeline::frame(kind, *span, width);
        // The table rounds to four decimals, as in 895.0667, so an exact comparison would fail.
        QVERIFY2(qAbs(block.y - y) < 0.01, qPrintable(QString::number(block.y)));
        QVERIFY2(qAbs(block.height - height) < 0.01, qPrintable(QString::number(block.height)));
        if (kind == Timeline::Block::Kind::Event) {
            QCOMPARE(block.x, 56.0);
            QCOMPARE(block.width, column);
        } else {
            // Tasks take the right part of the column: they start at 56 + 190 = 246 and are 310
            // wide, ending at 556 like the events, which fill the whole column.
            QCOMPARE(block.x, 56.0 + 0.38 * column);
            QCOMPARE(block.width, 0.62 * column);
        }
    }

    // On the days the clocks change, the grid still starts at the wall clock's 07:00.
    void topOfTheGridFollowsTheWallClock()
    {
        // Paris is one hour ahead of UTC in winter and two in summer, so 07:00 is 06:00Z, then
        // 05:00Z on the March day the clocks go forward, and 06:00Z again on the October day they
        // go back.
        QCOMPARE(Timeline::topDate(friday, paris), at(u"2025-03-14T06:00:00Z"_s));
        QCOMPARE(Timeline::topDate(QDate(2025, 3, 30), paris), at(u"2025-03-30T05:00:00Z"_s));
        QCOMPARE(Timeline::topDate(QDate(2025, 10, 26), paris), at(u"2025-10-26T06:00:00Z"_s));
        // The event begins four hours below the top, 4 × 56 = 224. A top found by adding seven
        // elapsed hours to midnight would lie at 08:00 on this day and give 168.
        const auto span = Timeline::span(
            Timeline::topDate(QDate(2025, 3, 30), paris), local(QDate(2025, 3, 30), 10), local(QDate(2025, 3, 30), 11));
        QVERIFY(span);
        // local() counts hours from midnight: 10 hours after midnight is 11:00 on the short day.
        QCOMPARE(span->top, 224.0);
    }

    void dayLayout()
    {
        const QList<CalendarEvent> week{
            calendarEvent(u"standup"_s, u"2025-03-14T09:00:00Z"_s, u"2025-03-14T09:30:00Z"_s),
            calendarEvent(u"allday"_s, u"2025-03-14T00:00:00"_s, u"2025-03-15T00:00:00"_s),
            calendarEvent(u"monday"_s, u"2025-03-10T09:00:00Z"_s, u"2025-03-10T10:00:00Z"_s, u"t-linked"_s),
            calendarEvent(u"focus"_s, u"2025-03-14T14:00:00"_s, u"2025-03-14T15:00:00"_s, u"t-focus"_s),
            calendarEvent(u"unreadable"_s, u"2025-03-14"_s, u"2025-03-15"_s),
        };
        // A copy that can be changed, for the fields calendarEvent() does not set. The indices
        // refer to the order above: 1 is the all-day event and 3 is focus.
        QList<CalendarEvent> events = week;
        events[1].allDay = true;
        events[3].location = u"Room 2"_s;

        const QList<TaskItem> tasks{
            reminded(u"t-plain"_s, u"2025-03-14T08:00:00.000Z"_s),
            reminded(u"t-linked"_s, u"2025-03-14T13:00:00.000Z"_s),
            reminded(u"t-local"_s, u"2025-03-14T11:00:00"_s),
            reminded(u"t-tomorrow"_s, u"2025-03-15T08:00:00.000Z"_s),
            reminded(u"t-long"_s, u"2025-03-14T15:00:00.000Z"_s, 90),
        };
        const Timeline::DayLayout day = layout(events, tasks);

        // All-day, other days and unreadable times stay out; the week's order is kept.
        QCOMPARE(ids(day.events), (QStringList{u"standup"_s, u"focus"_s}));
        // Without a location the subtitle falls back to the calendar's name; focus has one, and it
        // takes that place.
        QCOMPARE(day.events[0].subtitle, u"Work"_s);
        QVERIFY(!day.events[0].accentBar);
        QCOMPARE(day.events[1].subtitle, u"Room 2"_s);
        // The accent bar marks an event tied to a task; standup has none.
        QVERIFY(day.events[1].accentBar);
        // The start has no zone and is read as Paris wall time: 14:00 is seven hours below the
        // top.
        QCOMPARE(day.events[1].y, 7 * 56.0);

        // A task linked from any event of the week, one reminded at a wall time without a zone and
        // one reminded on another day have no block.
        QCOMPARE(ids(day.tasks), (QStringList{u"t-plain"_s, u"t-long"_s}));
        // The reminder at 08:00Z is 9:00 in Paris, two hours below the top, hence 112 points.
        QCOMPARE(day.tasks[0].subtitle, u"9:00 AM"_s);
        QCOMPARE(day.tasks[0].y, 112.0);
        QCOMPARE(day.tasks[0].height, 26.0);
        // Ninety minutes give 84 points less the gap, 82.
        QCOMPARE(day.tasks[1].height, 1.5 * 56 - 2);
        QVERIFY(!day.nowMarker);
    }

    void nowMarker_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<qreal>("y");

        // The marker sits 4 points above its exact time: 3.5 × 56 − 4 = 192.
        QTest::newRow("10:30 today") << local(friday, 10, 30) << friday << true << 3.5 * 56 - 4;
        QTest::newRow("06:59") << local(friday, 6, 59) << friday << false << 0.0;
        QTest::newRow("07:00 sharp is not yet inside") << local(friday, 7) << friday << false << 0.0;
        // One minute is 0.93 points, so y is about −3.07: a marker near the top may reach above
        // the grid and is not pushed down.
        QTest::newRow("07:01") << local(friday, 7, 1) << friday << true << 56.0 / 60 - 4;
        QTest::newRow("22:59") << local(friday, 22, 59) << friday << true << 15 * 56 + 59 * 56.0 / 60 - 4;
        QTest::newRow("23:00") << local(friday, 23) << friday << false << 0.0;
        QTest::newRow("another day") << local(friday, 10, 30) << friday.addDays(1) << false << 0.0;
    }

    void nowMarker()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDate, day);
        QFETCH(bool, shown);
        QFETCH(qreal, y);

        // No events or tasks are needed: the marker depends on the present moment and the day
        // shown.
        const Timeline::DayLayout result = layout({}, {}, now, day);
        QCOMPARE(result.nowMarker.has_value(), shown);
        if (!shown)
            return;
        QVERIFY(qAbs(result.nowMarker->y - y) < 0.01);
        // The marker starts 4 points left of the column, at 56 − 4, and is 8 wider, so it stands
        // out by 4 on both sides.
        QCOMPARE(result.nowMarker->x, 52.0);
        QCOMPARE(result.nowMarker->width, column + 8);
    }

    void firstScroll_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<qreal>("y");

        // The grid opens one hour before the current full hour, and never above its top: 5:10,
        // 7:20 and 8:05 all give zero.
        QTest::newRow("early morning") << local(friday, 5, 10) << 0.0;
        QTest::newRow("07:20") << local(friday, 7, 20) << 0.0;
        QTest::newRow("08:05") << local(friday, 8, 5) << 0.0;
        // 15:20 counts as 15, one hour earlier is 14:00, and that lies 7 × 56 = 392 points down.
        QTest::newRow("15:20 shows 14:00 on top") << local(friday, 15, 20) << 7 * 56.0;
        QTest::newRow("23:30") << local(friday, 23, 30) << 15 * 56.0;
    }

    void firstScroll()
    {
        QFETCH(QDateTime, now);
        QFETCH(qreal, y);
        QCOMPARE(Timeline::firstScrollY(now, paris), y);
    }
};

QTEST_GUILESS_MAIN(TimelineLayoutTest)
#include "timelinelayouttest.moc"
