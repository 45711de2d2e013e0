/*
 * Checks how a task's stored dates become a due status, a lateness flag, a reminder label and a
 * place in the sorted list. Every check that depends on the time first pins the clock and the
 * zone, then builds small tasks with the helpers below and compares the outcome with a value
 * worked out by hand. The zone is Paris throughout, so a local day begins at 23:00 or 22:00 UTC,
 * and many rows sit near that edge. The text comparison at the end needs no pin.
 */
#include "model/environment.h"
#include "model/isodates.h"
#include "model/taskitem.h"
#include "model/taskorder.h"

#include <QTest>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// An offset in the text is converted, so 09:30+01:00 becomes 08:30 UTC. Text that Qt cannot parse
// gives an invalid QDateTime and raises no error here.
QDateTime utc(const QString& text)
{
    return QDateTime::fromString(text, Qt::ISODateWithMs).toUTC();
}

// Tuesday 5 March 2024, 10:00 in Paris.
const QString tuesdayMorning = u"2024-03-05T09:00:00.000Z"_s;

// Test rows hold plain strings, so an empty one stands for an absent date.
std::optional<QString> text(const QString& value)
{
    return value.isEmpty() ? std::nullopt : std::optional(value);
}

// Fields not set here keep TaskItem's defaults. The shared default for createdAt matters to the
// ordering tests: two tasks built without one tie on their creation time.
TaskItem task(const QString& id, const QString& due = {}, const QString& remind = {}, bool important = false,
    const QString& createdAt = u"2024-01-01T00:00:00.000Z"_s)
{
    TaskItem item;
    item.id = id;
    item.dueDate = text(due);
    item.remindAt = text(remind);
    item.important = important;
    item.createdAt = createdAt;
    return item;
}

} // namespace

// Qt Test calls each slot once per row of the slot with the same name plus _data. A pin is a local
// of the test body, so one row's clock does not carry over to the next.
class TaskDateStateTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void dueStatus_data()
    {
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("due");
        QTest::addColumn<DueStatus>("status");

        QTest::newRow("yesterday") << tuesdayMorning << u"2024-03-04"_s << DueStatus::Overdue;
        QTest::newRow("last year") << tuesdayMorning << u"2023-12-31"_s << DueStatus::Overdue;
        QTest::newRow("today") << tuesdayMorning << u"2024-03-05"_s << DueStatus::Soon;
        QTest::newRow("tomorrow") << tuesdayMorning << u"2024-03-06"_s << DueStatus::Soon;
        QTest::newRow("day after tomorrow") << tuesdayMorning << u"2024-03-07"_s << DueStatus::Later;
        QTest::newRow("one-digit day") << tuesdayMorning << u"2024-3-6"_s << DueStatus::Soon;
        QTest::newRow("none") << tuesdayMorning << QString() << DueStatus::None;
        QTest::newRow("with a time part") << tuesdayMorning << u"2024-03-05T12:00:00Z"_s << DueStatus::None;
        QTest::newRow("not a day") << tuesdayMorning << u"soon"_s << DueStatus::None;
        // 00:30 on Wednesday in Paris is still Tuesday in UTC: the local day counts.
        QTest::newRow("just after local midnight, Tuesday is overdue")
            << u"2024-03-05T23:30:00.000Z"_s << u"2024-03-05"_s << DueStatus::Overdue;
        // It is already Wednesday 6 March in Paris, so Thursday is one day ahead. Counted from the
        // UTC day it would be two days ahead, which is Later.
        QTest::newRow("just after local midnight, Thursday is soon")
            << u"2024-03-05T23:30:00.000Z"_s << u"2024-03-07"_s << DueStatus::Soon;
        QTest::newRow("across the short day of the clock change")
            << u"2024-03-30T23:30:00.000Z"_s << u"2024-04-01"_s << DueStatus::Soon;
        // From local midnight on 31 March to local midnight on 2 April is 47 hours, because the
        // clocks go forward. Dividing by 24 would give one whole day and Soon; counting calendar
        // days gives two and Later.
        QTest::newRow("two days after the short day")
            << u"2024-03-30T23:30:00.000Z"_s << u"2024-04-02"_s << DueStatus::Later;
    }
    void dueStatus()
    {
        QFETCH(QString, now);
        QFETCH(QString, due);
        QFETCH(DueStatus, status);
        // dueStatus() takes no instant, so the pin must be in place before the call.
        const Environment::Pin pin(utc(now), QTimeZone("Europe/Paris"));
        QCOMPARE(task(u"t"_s, due).dueStatus(), status);
    }

    void isLate_data()
    {
        QTest::addColumn<TaskStatus>("status");
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("remind");
        QTest::addColumn<bool>("late");

        QTest::newRow("overdue") << TaskStatus::Open << u"2024-03-04"_s << QString() << true;
        QTest::newRow("done, overdue last week") << TaskStatus::Done << u"2024-02-27"_s << QString() << false;
        QTest::newRow("canceled, reminder passed")
            << TaskStatus::Canceled << QString() << u"2024-03-05T08:00:00Z"_s << false;
        QTest::newRow("reminder passed a minute ago, deadline next week")
            << TaskStatus::Open << u"2024-03-12"_s << u"2024-03-05T08:59:00.000Z"_s << true;
        QTest::newRow("reminder later today, no deadline")
            << TaskStatus::Open << QString() << u"2024-03-05T15:00:00Z"_s << false;
        QTest::newRow("reminder exactly now is not before now")
            << TaskStatus::Open << QString() << tuesdayMorning << false;
        // This is 08:30 UTC, half an hour before now. Compared as text, 09:30 would come after
        // 09:00 and the task would not be late.
        QTest::newRow("reminder with an offset, passed")
            << TaskStatus::Open << QString() << u"2024-03-05T09:30:00+01:00"_s << true;
        QTest::newRow("deadline today") << TaskStatus::Open << u"2024-03-05"_s << QString() << false;
        QTest::newRow("unreadable reminder counts as none")
            << TaskStatus::Open << QString() << u"2024-03-05 08:00"_s << false;
        QTest::newRow("no dates") << TaskStatus::Open << QString() << QString() << false;
    }
    void isLate()
    {
        QFETCH(TaskStatus, status);
        QFETCH(QString, due);
        QFETCH(QString, remind);
        QFETCH(bool, late);
        const Environment::Pin pin(utc(tuesdayMorning), QTimeZone("Europe/Paris"));
        TaskItem item = task(u"t"_s, due, remind);
        item.status = status;
        QCOMPARE(item.isLate(), late);
        // The instant form ignores the status.
        const bool lateByDates = (!due.isEmpty() && item.dueStatus() == DueStatus::Overdue)
            || (parseISODate(item.remindAt) && *parseISODate(item.remindAt) < utc(tuesdayMorning));
        // The expectation is built from dueStatus(), which follows the pinned clock, so it matches
        // only while the argument equals the pinned instant. For the done task due on 27 February
        // it is true, where the check above wants false.
        QCOMPARE(item.isLate(utc(tuesdayMorning)), lateByDates);
    }

    void isLateAtAnotherInstant()
    {
        // The pinned time stays at 09:00 UTC while the argument moves, so these checks show that
        // the argument decides. The pin still supplies the zone.
        const Environment::Pin pin(utc(tuesdayMorning), QTimeZone("Europe/Paris"));
        const TaskItem item = task(u"t"_s, u"2024-03-06"_s, u"2024-03-05T12:00:00Z"_s);
        QVERIFY(!item.isLate(utc(u"2024-03-05T11:59:59Z"_s)));
        QVERIFY(item.isLate(utc(u"2024-03-05T12:00:01Z"_s)));
        // The next local day after the deadline day makes it overdue, reminder or not.
        const TaskItem deadlineOnly = task(u"d"_s, u"2024-03-06"_s);
        // Paris is at UTC+1, so 22:59:59 UTC is the last second of 6 March there and 23:00:00 UTC
        // is midnight on 7 March.
        QVERIFY(!deadlineOnly.isLate(utc(u"2024-03-06T22:59:59Z"_s)));
        QVERIFY(deadlineOnly.isLate(utc(u"2024-03-06T23:00:00Z"_s)));
    }

    void reminderLabel_data()
    {
        QTest::addColumn<QString>("remind");
        QTest::addColumn<QString>("localeName");
        QTest::addColumn<QString>("label"); // empty: absent

        QTest::newRow("tomorrow morning") << u"2024-03-06T08:00:00.000Z"_s << u"en_US"_s << u"Tomorrow 9:00 AM"_s;
        QTest::newRow("next Thursday") << u"2024-03-07T08:00:00Z"_s << u"en_US"_s << u"Thu 9:00 AM"_s;
        QTest::newRow("today, afternoon") << u"2024-03-05T14:45:00Z"_s << u"en_US"_s << u"Today 3:45 PM"_s;
        // By 20 April Paris is on summer time, so 17:00 UTC shows as 7 PM and not 6 PM: the offset
        // is that of the reminder's date, not of today.
        QTest::newRow("far ahead") << u"2024-04-20T17:00:00Z"_s << u"en_US"_s << u"Apr 20 7:00 PM"_s;
        QTest::newRow("time is local, day too") << u"2024-03-05T23:15:00Z"_s << u"en_US"_s << u"Tomorrow 12:15 AM"_s;
        QTest::newRow("French") << u"2024-03-07T08:00:00Z"_s << u"fr_FR"_s << u"jeu. 09:00"_s;
        // The C locale's short time has seconds; a reminder is set to the minute.
        QTest::newRow("C locale") << u"2024-03-06T08:00:00.000Z"_s << u"C"_s << u"Tomorrow 09:00"_s;
        QTest::newRow("absent") << QString() << u"en_US"_s << QString();
        QTest::newRow("unreadable") << u"tomorrow"_s << u"en_US"_s << QString();
    }
    void reminderLabel()
    {
        QFETCH(QString, remind);
        QFETCH(QString, localeName);
        QFETCH(QString, label);
        const Environment::Pin pin(utc(tuesdayMorning), QTimeZone("Europe/Paris"), QLocale(localeName));
        const auto shown = task(u"t"_s, {}, remind).reminderLabel();
        // An unusable reminder must give no label at all, not an empty one. The return keeps the
        // dereference below away from an empty optional.
        if (label.isEmpty()) {
            QVERIFY(!shown);
            return;
        }
        QVERIFY(shown);
        QCOMPARE(*shown, label);
    }

    // The rows go through the sort keys in turn: late, flagged, earliest date, newest creation. A
    // deadline counts as noon local time on its day, and a task without a readable date goes below
    // one that has a date.
    void taskOrderPairs_data()
    {
        QTest::addColumn<TaskItem>("a");
        QTest::addColumn<TaskItem>("b");

        // Each row: a must go above b.
        QTest::newRow("late unflagged above flagged not late")
            << task(u"a"_s, u"2024-03-04"_s) << task(u"b"_s, {}, {}, true);
        QTest::newRow("late by reminder above flagged with a deadline today")
            << task(u"a"_s, {}, u"2024-03-05T08:00:00Z"_s) << task(u"b"_s, u"2024-03-05"_s, {}, true);
        // The unflagged task has the earlier deadline, 1 March against 4 March, so the flag must
        // be weighed before the date.
        QTest::newRow("between late tasks the flagged one")
            << task(u"a"_s, u"2024-03-04"_s, {}, true) << task(u"b"_s, u"2024-03-01"_s);
        QTest::newRow("flagged without dates above unflagged with dates")
            << task(u"a"_s, {}, {}, true) << task(u"b"_s, u"2024-03-05"_s);
        QTest::newRow("deadline today noon before reminder tomorrow morning")
            << task(u"a"_s, u"2024-03-05"_s) << task(u"b"_s, {}, u"2024-03-06T08:00:00Z"_s);
        // a's deadline alone (noon) would put it after b's reminder at 11:30.
        QTest::newRow("reminder today 11:00 before a deadline today") << task(u"a"_s, u"2024-03-05"_s,
            u"2024-03-05T11:00:00.000+01:00"_s) << task(u"b"_s, {}, u"2024-03-05T10:30:00Z"_s);
        QTest::newRow("the earlier of deadline and reminder counts")
            << task(u"a"_s, u"2024-03-20"_s, u"2024-03-06T08:00:00Z"_s) << task(u"b"_s, u"2024-03-10"_s);
        QTest::newRow("a date before no date") << task(u"a"_s, u"2030-01-01"_s) << task(u"b"_s);
        QTest::newRow("an unreadable reminder is no date")
            << task(u"a"_s, u"2030-01-01"_s) << task(u"b"_s, {}, u"next week"_s);
        QTest::newRow("no dates: newest first") << task(u"a"_s, {}, {}, false, u"2024-03-02T10:00:00.000Z"_s)
                                                << task(u"b"_s, {}, {}, false, u"2024-03-01T10:00:00.000Z"_s);
        // Noon in Paris on 6 March is 11:00 UTC, exactly b's reminder, so the dates tie and the
        // later creation time decides.
        QTest::newRow("same key date: newest first")
            << task(u"a"_s, u"2024-03-06"_s, {}, false, u"2024-02-02T00:00:00.000Z"_s)
            << task(u"b"_s, {}, u"2024-03-06T11:00:00Z"_s, false, u"2024-02-01T00:00:00.000Z"_s);
        // Creation times compare as text, not as instants: "Z" is above ".".
        QTest::newRow("creation compared as text") << task(u"a"_s, {}, {}, false, u"2024-03-01T10:00:00Z"_s)
                                                   << task(u"b"_s, {}, {}, false, u"2024-03-01T10:00:00.000Z"_s);
    }
    void taskOrderPairs()
    {
        QFETCH(TaskItem, a);
        QFETCH(TaskItem, b);
        const Environment::Pin pin(utc(tuesdayMorning), QTimeZone("Europe/Paris"));
        // Checking both directions catches a comparison that answers true either way, which would
        // break the strict ordering std::stable_sort requires.
        QVERIFY(taskOrder(a, b));
        QVERIFY(!taskOrder(b, a));
    }

    void taskOrderEqualTasks()
    {
        const Environment::Pin pin(utc(tuesdayMorning), QTimeZone("Europe/Paris"));
        const TaskItem a = task(u"a"_s, u"2024-03-08"_s);
        const TaskItem b = task(u"b"_s, u"2024-03-08"_s);
        // The ids differ but must not break the tie: neither task goes above the other, and no
        // task goes above itself.
        QVERIFY(!taskOrder(a, b));
        QVERIFY(!taskOrder(b, a));
        QVERIFY(!taskOrder(a, a));
    }

    void taskOrderSortsAStableList()
    {
        const Environment::Pin pin(utc(tuesdayMorning), QTimeZone("Europe/Paris"));
        QList<TaskItem> tasks{
            task(u"none-old"_s, {}, {}, false, u"2024-01-01T00:00:00.000Z"_s),
            task(u"due-later"_s, u"2024-03-20"_s),
            task(u"flag"_s, {}, {}, true),
            task(u"late-reminder"_s, {}, u"2024-03-05T07:00:00Z"_s),
            task(u"none-new"_s, {}, {}, false, u"2024-02-01T00:00:00.000Z"_s),
            task(u"twin-1"_s, u"2024-03-08"_s),
            task(u"late-due-flag"_s, u"2024-03-01"_s, {}, true),
            task(u"twin-2"_s, u"2024-03-08"_s),
            task(u"remind-soon"_s, {}, u"2024-03-05T12:00:00Z"_s),
        };
        std::stable_sort(tasks.begin(), tasks.end(), taskOrder);
        QStringList ids;
        for (const auto& item : tasks)
            ids << item.id;
        // Both late tasks lead, the flagged one first, then the flagged task without dates. Dated
        // tasks follow from today's reminder to 20 March, then the undated ones, newest first. The
        // twins tie on every key, so they keep their input order.
        const QStringList expected{u"late-due-flag"_s, u"late-reminder"_s, u"flag"_s, u"remind-soon"_s, u"twin-1"_s,
            u"twin-2"_s, u"due-later"_s, u"none-new"_s, u"none-old"_s};
        QCOMPARE(ids, expected);
    }

    void codePointOrder_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("less");
        QTest::newRow("ascii") << u"2024-03-01"_s << u"2024-03-02"_s << true;
        QTest::newRow("prefix first") << u"abc"_s << u"abcd"_s << true;
        QTest::newRow("equal") << u"abc"_s << u"abc"_s << false;
        QTest::newRow("case is not folded") << u"Z"_s << u"a"_s << true;
        // U+1F600 is above U+FF21 by code point, though its first UTF-16 unit is below.
        QTest::newRow("astral above the basic plane") << u"\uFF21"_s << u"\U0001F600"_s << true;
        // Comparing UTF-16 units would put 0xD83D below 0xFF21 and answer true here.
        QTest::newRow("basic plane below astral") << u"\U0001F600"_s << u"\uFF21"_s << false;
    }
    void codePointOrder()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, less);
        QCOMPARE(codePointLess(a, b), less);
    }
};

QTEST_GUILESS_MAIN(TaskDateStateTest)
#include "taskdatestatetest.moc"
