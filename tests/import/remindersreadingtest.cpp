// test-labels: unit
#include "import/core/remindersimport.h"
#include "import/remindersfixtures.h"
#include "model/environment.h"
#include "model/isodates.h"
#include "testlib/coro.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace RemindersFixtures;

// Reading the source: one stored task becomes one import item (or none), a recurrence rule
// becomes a repeat, exact or the nearest one, and a load groups the items by list.
class RemindersReadingTest : public QObject
{
    Q_OBJECT

    Environment::Pin m_pin{QDateTime(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC), QTimeZone("Europe/Paris")};

private Q_SLOTS:
    // Values are streamed in the order the columns are added here, and item() fetches them by name
    // and type, so a renamed or retyped column must change in both places. The expected times rest
    // on the pinned Europe/Paris zone.
    void item_data()
    {
        QTest::addColumn<QString>("listId");
        QTest::addColumn<QByteArray>("ical");
        // The item as JSON-like text: "none" when no item comes of it.
        QTest::addColumn<QString>("title");
        // Notes are a plain string, so a task without a description expects an empty one; url and
        // alert are optionals, and "none" stands for unset there.
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("alert");
        QTest::addColumn<bool>("important");

        const QString none = u"none"_s;
        // The doubled backslash puts the two characters \n into the calendar text, which is
        // iCalendar's escape for a line break; it has to be decoded before trimming can remove it.
        QTest::newRow("title trimmed of spaces and a line break")
            << u"l"_s << vtodo(u"a"_s, u"  Call Ana\\n"_s) << u"Call Ana"_s << QString() << none << none << false;
        QTest::newRow("a title of spaces only is no item")
            << u"l"_s << vtodo(u"a"_s, u"   "_s) << none << QString() << none << none << false;
        // The title is valid here, so the empty list id alone must stop the item.
        QTest::newRow("no list, no item")
            << QString() << vtodo(u"a"_s, u"Call"_s) << none << QString() << none << none << false;
        QTest::newRow("completed by status") << u"l"_s << vtodo(u"a"_s, u"Call"_s, {u"STATUS:COMPLETED"_s}) << none
                                             << QString() << none << none << false;
        // There is no STATUS line in this task: a COMPLETED time is enough to count it as done.
        QTest::newRow("completed by its time") << u"l"_s << vtodo(u"a"_s, u"Call"_s, {u"COMPLETED:20250301T100000Z"_s})
                                               << none << QString() << none << none << false;
        QTest::newRow("cancelled") << u"l"_s << vtodo(u"a"_s, u"Call"_s, {u"STATUS:CANCELLED"_s}) << none << QString()
                                   << none << none << false;
        QTest::newRow("in process is open")
            << u"l"_s << vtodo(u"a"_s, u"Call"_s, {u"STATUS:IN-PROCESS"_s, u"PERCENT-COMPLETE:40"_s}) << u"Call"_s
            << QString() << none << none << false;
        // The escaped \n in the description must come out as a real line break, inside the text
        // this time, so it is kept rather than trimmed.
        QTest::newRow("notes and link")
            << u"l"_s
            << vtodo(u"a"_s, u"Read"_s, {u"DESCRIPTION:First line\\nsecond line"_s, u"URL:https://example.com/a?b=1"_s})
            << u"Read"_s << u"First line\nsecond line"_s << u"https://example.com/a?b=1"_s << none << false;
        // A due date without a time gets 09:00 in the pinned zone. Paris is at UTC+1 on 20 March,
        // so the alert is 08:00Z.
        QTest::newRow("due day reminds at 09:00 local")
            << u"l"_s << vtodo(u"a"_s, u"Pay"_s, {u"DUE;VALUE=DATE:20250320"_s}) << u"Pay"_s << QString() << none
            << u"2025-03-20T08:00:00.000Z"_s << false;
        // With neither a Z nor a TZID the time is read in the pinned zone: 14:30 at UTC+1 is
        // 13:30Z.
        QTest::newRow("due at 14:30 local") << u"l"_s << vtodo(u"a"_s, u"Pay"_s, {u"DUE:20250320T143000"_s}) << u"Pay"_s
                                            << QString() << none << u"2025-03-20T13:30:00.000Z"_s << false;
        // New York is already on summer time on 20 March, at UTC-4, so 09:00 there is 13:00Z; read
        // as Paris time it would be 08:00Z.
        QTest::newRow("due in another zone")
            << u"l"_s << vtodo(u"a"_s, u"Pay"_s, {u"DUE;TZID=America/New_York:20250320T090000"_s}) << u"Pay"_s
            << QString() << none << u"2025-03-20T13:00:00.000Z"_s << false;
        // The zone name is the tail of the TZID, after a prefix. London is at UTC+1 in June,
        // giving 08:00Z, while falling back to Paris, at UTC+2, would give 07:00Z and fail the
        // row.
        QTest::newRow("due in a zone behind a path")
            << u"l"_s
            << vtodo(u"a"_s, u"Pay"_s, {u"DUE;TZID=/freeassociation.sourceforge.net/Europe/London:20250620T090000"_s})
            << u"Pay"_s << QString() << none << u"2025-06-20T08:00:00.000Z"_s << false;
        QTest::newRow("due in UTC") << u"l"_s << vtodo(u"a"_s, u"Pay"_s, {u"DUE:20250320T070000Z"_s}) << u"Pay"_s
                                    << QString() << none << u"2025-03-20T07:00:00.000Z"_s << false;
        // The later alarm is written first, so taking the first one found would give 22 March
        // instead of the expected 21 March.
        QTest::newRow("earliest absolute alarm without a due date")
            << u"l"_s
            << vtodo(u"a"_s, u"Pay"_s,
                   {u"BEGIN:VALARM"_s, u"ACTION:DISPLAY"_s, u"TRIGGER;VALUE=DATE-TIME:20250322T100000Z"_s,
                       u"END:VALARM"_s, u"BEGIN:VALARM"_s, u"ACTION:DISPLAY"_s,
                       u"TRIGGER;VALUE=DATE-TIME:20250321T100000Z"_s, u"END:VALARM"_s})
            << u"Pay"_s << QString() << none << u"2025-03-21T10:00:00.000Z"_s << false;
        // "15 minutes before" needs a start or due time to count from, and this task has neither.
        QTest::newRow("a relative alarm gives no alert")
            << u"l"_s
            << vtodo(u"a"_s, u"Pay"_s, {u"BEGIN:VALARM"_s, u"ACTION:DISPLAY"_s, u"TRIGGER:-PT15M"_s, u"END:VALARM"_s})
            << u"Pay"_s << QString() << none << none << false;
        // In iCalendar 1 is the highest priority, 9 the lowest and 0 means undefined. The values
        // sit on the edges of the important range: 1 and 4 are in, 0 and 5 are out.
        for (const int priority : {1, 4, 0, 5, 9}) {
            QTest::addRow("priority %d", priority)
                << u"l"_s << vtodo(u"a"_s, u"Pay"_s, {u"PRIORITY:%1"_s.arg(priority)}) << u"Pay"_s << QString() << none
                << none << (priority >= 1 && priority <= 4);
        }
    }

    void item()
    {
        QFETCH(QString, listId);
        QFETCH(QByteArray, ical);
        QFETCH(QString, title);
        QFETCH(QString, notes);
        QFETCH(QString, url);
        QFETCH(QString, alert);
        QFETCH(bool, important);

        const auto item = RemindersImport::item({listId + u"/a"_s, listId, ical});
        // Rows that expect no item stop here, before the optional is dereferenced. For the others,
        // QVERIFY(item) returns from the test on failure and so guards the comparisons after it.
        if (title == u"none") {
            QVERIFY(!item);
            return;
        }
        QVERIFY(item);
        QCOMPARE(item->id, listId + u"/a"_s);
        QCOMPARE(item->listId, listId);
        QCOMPARE(item->title, title);
        QCOMPARE(item->notes, notes);
        QCOMPARE(item->url.value_or(u"none"_s), url);
        // The instant is compared as text, so the expected value needs its milliseconds and the Z.
        QCOMPARE(item->alert ? formatISOFractional(*item->alert) : u"none"_s, alert);
        QCOMPARE(item->important, important);
    }

    // Two rules in one task: the weekly one, written first, becomes the repeat, and the daily one
    // is dropped, which makes the result inexact. Weekdays count from Sunday as 1, so SA is 7, and
    // a rule without INTERVAL gets an interval of 1.
    void itemTakesTheFirstRuleAndTheCreationTime()
    {
        const auto item = RemindersImport::item({u"l/a"_s, u"l"_s,
            vtodo(u"a"_s, u"Water plants"_s,
                {u"CREATED:20240105T081500Z"_s, u"RRULE:FREQ=WEEKLY;BYDAY=SA"_s, u"RRULE:FREQ=DAILY"_s})});
        QVERIFY(item);
        QVERIFY(item->rule);
        // The expected text is parsed and dumped again so that both sides have the same
        // formatting.
        QCOMPARE(QByteArray::fromStdString(item->rule->toJson().dump()),
            QByteArray::fromStdString(JsonCodec::parse(R"({"freq":"weekly","interval":1,"weekdays":[7]})").dump()));
        QCOMPARE(item->created, QDateTime(QDate(2024, 1, 5), QTime(8, 15), Qt::UTC));
        // The second rule's days are not Velnor's.
        QVERIFY(!item->ruleExact);

        // Without any recurrence nothing is lost, so a missing rule still counts as exact; the
        // creation time stays unset.
        const auto plain = RemindersImport::item({u"l/b"_s, u"l"_s, vtodo(u"b"_s, u"Plain"_s)});
        QVERIFY(plain);
        QVERIFY(!plain->rule);
        QVERIFY(plain->ruleExact);
        QVERIFY(!plain->created);
        // Text that can't be read as a calendar gives no item.
        QVERIFY(!RemindersImport::item({u"l/c"_s, u"l"_s, "not a calendar"}));
    }

    void repeatRule_data()
    {
        QTest::addColumn<QString>("rrule");
        QTest::addColumn<QByteArray>("repeat");
        QTest::addColumn<bool>("exact");
        for (const RecurrenceCase& row : recurrenceTable())
            QTest::newRow(row.name) << row.rrule << row.repeat.value_or("none") << row.exact;
    }

    void repeatRule()
    {
        QFETCH(QString, rrule);
        QFETCH(QByteArray, repeat);
        QFETCH(bool, exact);
        const auto rule = RemindersImport::repeatRule(rrule);
        // Exactness is checked before the early return, so it also holds for rows where no repeat
        // comes out.
        QCOMPARE(RemindersImport::repeat(rrule).exact, exact);
        if (repeat == "none") {
            // The message dumps the unexpected rule, and the condition keeps an empty optional
            // from being dereferenced.
            QVERIFY2(!rule, rule ? rule->toJson().dump().c_str() : "");
            return;
        }
        QVERIFY(rule);
        QCOMPARE(QByteArray::fromStdString(rule->toJson().dump()),
            QByteArray::fromStdString(JsonCodec::parse(repeat).dump()));
    }

    // Days taken out of a series or added to it one by one have no place in a repeat.
    void recurrenceDatesAreNotExact_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("rule");
        QTest::newRow("a day taken out") << QStringList{u"RRULE:FREQ=DAILY"_s, u"EXDATE;VALUE=DATE:20250322"_s} << true;
        QTest::newRow("a day added") << QStringList{u"RRULE:FREQ=WEEKLY"_s, u"RDATE;VALUE=DATE:20250322"_s} << true;
        // No rule comes out here, yet the item is not exact, unlike a plain task without
        // recurrence: the added days would be lost.
        QTest::newRow("days alone") << QStringList{u"RDATE;VALUE=DATE:20250322,20250401"_s} << false;
    }

    void recurrenceDatesAreNotExact()
    {
        QFETCH(QStringList, lines);
        QFETCH(bool, rule);
        // The due day goes in front of the row's lines, so the series has a date to start from.
        const auto item = RemindersImport::item(
            {u"l/a"_s, u"l"_s, vtodo(u"a"_s, u"Water plants"_s, QStringList{u"DUE;VALUE=DATE:20250320"_s} + lines)});
        QVERIFY(item);
        QCOMPARE(bool(item->rule), rule);
        QVERIFY(!item->ruleExact);
        QVERIFY(!RemindersImport::keepsRepeat(*item));
    }

    void guessArea_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("area");
        QTest::newRow("Santé") << u"Santé"_s << u"perso"_s;
        QTest::newRow("Courses") << u"Courses"_s << u"perso"_s;
        QTest::newRow("Bureau") << u"Bureau"_s << u"work"_s;
        // Both words would match on their own; the work match has to win over the home one.
        QTest::newRow("office before home") << u"Home office"_s << u"work"_s;
        QTest::newRow("by substring") << u"Projects"_s << u"work"_s;
        QTest::newRow("case and accents folded") << u"TRAVAIL à faire"_s << u"work"_s;
        QTest::newRow("Inbox") << u"Inbox"_s << QString();
    }

    void guessArea()
    {
        QFETCH(QString, title);
        QFETCH(QString, area);
        const auto guessed = RemindersImport::guessArea(title);
        // No guess becomes a null string, which compares equal to the empty area of the Inbox row.
        QCOMPARE(guessed ? JsonCodec::toQString(JsonCodec::enumName(*guessed)) : QString(), area);
    }

    // Lists and items come back in different orders: lists by their number of open tasks, items by
    // the store's calendar order and, within a list, in the order they were added. Lamp therefore
    // precedes Stamps, though Stamps was added earlier and its list ranks first.
    void loadGroupsOpenTasksByList()
    {
        auto store = std::make_shared<MemoryRemindersStore>();
        store->calendars = {{u"inbox"_s, u"Inbox"_s}, {u"work"_s, u"Work"_s}, {u"done"_s, u"Archive"_s},
            {u"home"_s, u"Maison"_s}, {u"big"_s, u"Errands"_s}};
        store->add(u"inbox"_s, vtodo(u"i1"_s, u"Inbox one"_s), u"i1"_s);
        store->add(u"work"_s, vtodo(u"w1"_s, u"Deck"_s), u"w1"_s);
        store->add(u"big"_s, vtodo(u"b1"_s, u"Stamps"_s), u"b1"_s);
        store->add(u"home"_s, vtodo(u"h1"_s, u"Lamp"_s), u"h1"_s);
        store->add(u"done"_s, vtodo(u"d1"_s, u"Old"_s, {u"STATUS:COMPLETED"_s}), u"d1"_s);
        store->add(u"big"_s, vtodo(u"b2"_s, u"Bread"_s), u"b2"_s);
        // A blank title makes no item, so Work counts 1 rather than 2 and ties with Inbox and
        // Maison.
        store->add(u"work"_s, vtodo(u"w2"_s, u"  "_s), u"w2"_s);

        const RemindersImport::Loaded loaded = Coro::waitFor(RemindersImport::load(store));
        // Largest first; equal counts keep the store's order; a list without open tasks is left out.
        const QList<RemindersImport::List> expected{{u"big"_s, u"Errands"_s, 2, std::nullopt},
            {u"inbox"_s, u"Inbox"_s, 1, std::nullopt}, {u"work"_s, u"Work"_s, 1, Area::Work},
            {u"home"_s, u"Maison"_s, 1, Area::Perso}};
        QCOMPARE(loaded.lists, expected);
        QStringList titles;
        for (const RemindersImport::Item& item : loaded.items)
            titles.append(item.title);
        // The parentheses keep the preprocessor from splitting the braced list at its commas into
        // extra macro arguments.
        QCOMPARE(titles, (QStringList{u"Inbox one"_s, u"Deck"_s, u"Lamp"_s, u"Stamps"_s, u"Bread"_s}));
    }

    // An empty store loads as empty results, not as a failure. Access is granted until the flag is
    // cleared, and the second request on the same store must then be refused.
    void loadOfAnEmptyStore()
    {
        auto store = std::make_shared<MemoryRemindersStore>();
        QVERIFY(Coro::waitFor(RemindersImport::requestAccess(store)));
        const RemindersImport::Loaded loaded = Coro::waitFor(RemindersImport::load(store));
        QVERIFY(loaded.lists.isEmpty());
        QVERIFY(loaded.items.isEmpty());
        store->access = false;
        QVERIFY(!Coro::waitFor(RemindersImport::requestAccess(store)));
    }
};

// These tests need no GUI, so a core application is enough. The moc output is included below
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(RemindersReadingTest)
#include "remindersreadingtest.moc"
