// test-labels: unit
#include "detail/repeatrowscontroller.h"
#include "detailfixtures.h"
#include "model/environment.h"
#include "model/recordsupport.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace DetailFixtures;

namespace {

// The task's JSON holds just a repeat rule, with no dates and no end day.
const QByteArray weekly = R"({"repeat": {"freq": "weekly", "interval": 1}})";

// Reads the rule back from the store instead of asking the controller, so the checks see what was
// really written. Callers that use -> on the result need a task that still repeats.
std::optional<RepeatRule> storedRule(Store& store)
{
    return store.tasks().value(u"t-1"_s).repeat;
}

} // namespace

// Drives the rows controller against a real store: each test puts one task in, calls the
// controller as the page would, then checks both the controller's values and the stored rule. The
// pinned clock and time zone decide several results: 15 March reads as "Tomorrow", a task without
// dates ends on 14 April, and reminder instants are turned into days in Paris.
class RepeatRowsTest : public QObject
{
    Q_OBJECT

    // Friday 14 March 2025, 10:30 in Paris.
    Environment::Pin m_pin{QDateTime(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC), QTimeZone("Europe/Paris")};

    struct Rows
    {
        // Declared before the controller, so it is destroyed after it: the controller is given a
        // plain pointer to the store inside.
        DetailStore store;
        RepeatRowsController controller;

        explicit Rows(const QByteArray& task)
        {
            // The task is in the store before the controller is pointed at it, so the tests start
            // from a loaded task.
            store->setTasks({{u"t-1"_s, makeTask(task)}});
            controller.setStore(store.store.get());
            controller.setTaskId(u"t-1"_s);
        }
    };

private Q_SLOTS:
    // Runs once before the tests and moves the standard paths to test locations, away from the
    // user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void repeatValue()
    {
        // Without a rule the label still has text, while the rule itself comes back as an invalid
        // QVariant.
        Rows never("{}");
        QVERIFY(!never.controller.hasRule());
        QCOMPARE(never.controller.repeatLabel(), u"Never"_s);
        QVERIFY(!never.controller.rule().isValid());

        Rows repeating(R"({"repeat": {"freq": "weekly", "interval": 2, "weekdays": [2, 5]}})");
        QVERIFY(repeating.controller.hasRule());
        QCOMPARE(repeating.controller.repeatLabel(),
            RecordSupport::fromVariant<RepeatRule>(repeating.controller.rule())->summary());
    }

    // Switching the end on sets it a month after the anchor, the shorter month keeping its last
    // day; the picker opens, and cannot go before the anchor's day.
    void endOn_data()
    {
        // The anchor is the reminder if there is one, else the deadline, else today. A month after
        // 31 January would be 31 February, so the day drops to 28, or to 29 in 2024. At 22:30 UTC
        // on 9 May it is 00:30 on the 10th in Paris, so both expected days count from the 10th.
        QTest::addColumn<QByteArray>("dates");
        QTest::addColumn<QString>("until");
        QTest::addColumn<QString>("minimum");
        QTest::newRow("reminder on 10 May")
            << QByteArray(R"("remindAt": "2025-05-10T07:00:00.000Z")") << u"2025-06-10"_s << u"2025-05-10"_s;
        QTest::newRow("31 January") << QByteArray(R"("remindAt": "2025-01-31T08:00:00Z")") << u"2025-02-28"_s
                                    << u"2025-01-31"_s;
        QTest::newRow("31 January of a leap year")
            << QByteArray(R"("remindAt": "2024-01-31T08:00:00Z")") << u"2024-02-29"_s << u"2024-01-31"_s;
        QTest::newRow("late evening reminder: the day in Paris")
            << QByteArray(R"("remindAt": "2025-05-09T22:30:00Z")") << u"2025-06-10"_s << u"2025-05-10"_s;
        QTest::newRow("deadline only") << QByteArray(R"("dueDate": "2025-08-31")") << u"2025-09-30"_s
                                       << u"2025-08-31"_s;
        QTest::newRow("reminder before deadline")
            << QByteArray(R"("remindAt": "2025-04-02T08:00:00Z", "dueDate": "2025-08-31")") << u"2025-05-02"_s
            << u"2025-04-02"_s;
        QTest::newRow("nothing set: a month from today") << QByteArray() << u"2025-04-14"_s << u"2025-03-14"_s;
    }

    void endOn()
    {
        QFETCH(QByteArray, dates);
        QFETCH(QString, until);
        QFETCH(QString, minimum);
        // The closing brace is left off so that the date fields can be appended after a comma; it
        // is added when the rows are built.
        QByteArray task = R"({"repeat": {"freq": "daily", "interval": 1})";
        if (!dates.isEmpty())
            task += ", " + dates;
        Rows rows(task + "}");
        QCOMPARE(rows.controller.minimumEndDay(), minimum);
        QVERIFY(!rows.controller.hasEndDate());

        // The spy starts after the task has been loaded, so it counts only the switch's own
        // writes. Setting the end has to be a single change to the store.
        QSignalSpy writes(rows.store.store.get(), &Store::tasksChanged);
        rows.controller.setRepeatEnd(true);
        QCOMPARE(writes.count(), 1);
        QCOMPARE(storedRule(*rows.store)->until, std::optional(until));
        QVERIFY(rows.controller.editingRepeatEnd());
        QCOMPARE(rows.controller.endDay(), until);
        QVERIFY(!rows.controller.endLabel().isEmpty());

        // Switching off both removes the stored day and closes the picker.
        rows.controller.setRepeatEnd(false);
        QCOMPARE(storedRule(*rows.store)->until, std::nullopt);
        QVERIFY(!rows.controller.editingRepeatEnd());
        QCOMPARE(rows.controller.endLabel(), QString());
    }

    void endLabelAndPicker()
    {
        Rows rows(R"({"repeat": {"freq": "daily", "interval": 1, "until": "2025-03-15"}})");
        QVERIFY(rows.controller.hasEndDate());
        QCOMPARE(rows.controller.endLabel(), u"Tomorrow"_s);
        // Only the end day changes; the frequency is checked to show that the rest of the rule
        // survives the write.
        rows.controller.setRepeatUntil(u"2025-07-04"_s);
        QCOMPARE(storedRule(*rows.store)->until, std::optional(u"2025-07-04"_s));
        QCOMPARE(storedRule(*rows.store)->freq, RepeatRule::Freq::Daily);
        // Text that is not a date is ignored: the last good day stays and is not cleared.
        rows.controller.setRepeatUntil(u"July"_s);
        QCOMPARE(storedRule(*rows.store)->until, std::optional(u"2025-07-04"_s));
    }

    // An end day that does not read counts as none; switching on replaces it.
    void unreadableEndDay()
    {
        Rows rows(R"({"repeat": {"freq": "daily", "interval": 1, "until": "soon"}})");
        QVERIFY(!rows.controller.hasEndDate());
        QCOMPARE(rows.controller.endLabel(), QString());
        // The task has no dates, so the new end is a month after the pinned day.
        rows.controller.setRepeatEnd(true);
        QCOMPARE(storedRule(*rows.store)->until, std::optional(u"2025-04-14"_s));
    }

    // The menu's pick is stored as given; on a task without dates the store adds the first
    // reminder. "Never" removes the rule.
    void pickRepeat()
    {
        Rows rows("{}");
        RepeatRule daily;
        daily.freq = RepeatRule::Freq::Daily;
        rows.controller.pickRepeat(QVariant::fromValue(daily));
        QCOMPARE(storedRule(*rows.store), std::optional(daily));
        QVERIFY(rows.store->tasks().value(u"t-1"_s).remindAt.has_value());
        // An invalid QVariant is how "Never" arrives here, the same form in which the controller
        // reports a missing rule.
        rows.controller.pickRepeat(QVariant());
        QCOMPARE(storedRule(*rows.store), std::nullopt);
    }

    void customSheet()
    {
        // A task without a rule opens the editor on a plain weekly one, and the anchor is the
        // reminder's exact instant, not just its day.
        Rows none(R"({"remindAt": "2025-05-10T07:00:00.000Z"})");
        QCOMPARE(RecordSupport::fromVariant<RepeatRule>(none.controller.editorRule()),
            std::optional(RepeatRule::fromJson(JsonCodec::parse(R"({"freq": "weekly", "interval": 1})"))));
        QCOMPARE(none.controller.editorAnchor(), QDateTime(QDate(2025, 5, 10), QTime(7, 0), Qt::UTC));

        // Saving keeps the task's own end of repeat, whatever the edited rule holds.
        Rows ending(R"({"repeat": {"freq": "daily", "interval": 1, "until": "2025-12-31"}})");
        RepeatRule edited = RepeatRule::fromJson(
            JsonCodec::parse(R"({"freq": "weekly", "interval": 3, "weekdays": [2], "until": "2030-01-01"})"));
        ending.controller.saveCustomRepeat(QVariant::fromValue(edited));
        // The edited rule asked for 2030, but the task's own 2025-12-31 has to win. Aligning this
        // field lets one comparison cover the frequency, interval and weekdays too.
        edited.until = u"2025-12-31"_s;
        QCOMPARE(storedRule(*ending.store), std::optional(edited));

        // The edited rule now carries 2025-12-31, but this task had no rule and so no end of its
        // own: the stored rule must have none either.
        Rows starting("{}");
        starting.controller.saveCustomRepeat(QVariant::fromValue(edited));
        QCOMPARE(storedRule(*starting.store)->until, std::nullopt);
    }

    // The picker's open state belongs to the page: another task keeps it.
    void editingSurvivesATaskSwitch()
    {
        Rows rows(weekly);
        // Replaces the store's tasks with two, the second without a rule, so the switch lands on a
        // task that does not repeat.
        rows.store->setTasks({{u"t-1"_s, makeTask(weekly)}, {u"t-2"_s, makeTask(R"({"id": "t-2"})")}});
        rows.controller.setEditingRepeatEnd(true);
        rows.controller.setTaskId(u"t-2"_s);
        // The open state stays true even though the new task has no rule, so it cannot be read as
        // a sign that there is one.
        QVERIFY(rows.controller.editingRepeatEnd());
        QVERIFY(!rows.controller.hasRule());
    }
};

QTEST_GUILESS_MAIN(RepeatRowsTest)
#include "repeatrowstest.moc"
