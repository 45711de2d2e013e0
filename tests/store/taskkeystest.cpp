// test-labels: unit
#include "store/taskkeys.h"

#include "model/environment.h"
#include "model/isodates.h"
#include "store/storetesting.h"
#include "store/tasklist.h"

#include <QCollator>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;
using StoreTesting::budgetTask;

namespace {

// 13:30 UTC is 14:30 in Paris and the same calendar day in both, so a reminder at 09:00Z is past,
// one at 15:00Z is ahead, and a deadline of 12 March falls today.
const QDateTime pinnedNow = QDateTime::fromString(u"2025-03-12T13:30:00Z"_s, Qt::ISODate);

// Starts from the default budget task and replaces just the id and the title, so tasks made here
// differ from each other in nothing else.
TaskItem titled(const QString& id, const QString& title)
{
    TaskItem task = budgetTask();
    task.id = id;
    task.title = title;
    return task;
}

// Keeps the order of the rows. The sorting tests call it once before the sort, for the order that
// ties must keep, and once after it, for the result.
QStringList titlesOf(const TaskKeys::Tasks& tasks)
{
    QStringList titles;
    for (const TaskKeys::Keyed& task : tasks)
        titles.append(task.task->title);
    return titles;
}

// What a stable sort with the collator in the comparator gives.
QStringList collated(QStringList titles)
{
    // The locale is named so that the expected order doesn't hang on the machine's own. Numeric
    // mode puts "Item 2" before "Item 10", and ignoring case makes "Apple" and "apple" equal.
    QCollator collator(QLocale(QLocale::English));
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Equal titles must keep the order they came in. With a plain std::sort their order would be
    // unspecified, and comparing against it would prove nothing about how sortByTitle treats ties.
    std::stable_sort(titles.begin(), titles.end(),
        [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    return titles;
}

} // namespace

// The tests compare key sets with a slower or more direct source of the same answer: the task's
// own date reading, the collator, or keys made from scratch. The pinned clock and zone are a
// member, so they hold for every test function; lateness and the noon of a deadline depend on
// them.
class TaskKeysTest : public QObject
{
    Q_OBJECT

    Environment::Pin m_pin{pinnedNow, QTimeZone("Europe/Paris")};

private Q_SLOTS:
    void datesReadAsTheTaskReadsThem_data()
    {
        // A JSON object handed to budgetTask; "{}" leaves out both the reminder and the deadline.
        QTest::addColumn<QByteArray>("fields");
        QTest::newRow("undated") << QByteArray("{}");
        QTest::newRow("reminder passed") << QByteArray(R"({"remindAt": "2025-03-12T09:00:00.000Z"})");
        QTest::newRow("reminder to come") << QByteArray(R"({"remindAt": "2025-03-12T15:00:00Z"})");
        QTest::newRow("unreadable reminder") << QByteArray(R"({"remindAt": "tomorrow"})");
        QTest::newRow("deadline passed") << QByteArray(R"({"dueDate": "2025-03-11"})");
        QTest::newRow("deadline today") << QByteArray(R"({"dueDate": "2025-03-12"})");
        // No date is written down as the right answer here: the test takes whatever parseDay makes
        // of the text and wants the keys to agree with it.
        QTest::newRow("month 13 rolls over") << QByteArray(R"({"dueDate": "2024-13-01"})");
        QTest::newRow("unreadable deadline") << QByteArray(R"({"dueDate": "soon"})");
        // The zone's offset in its first years had seconds in it; far years still have a noon.
        QTest::newRow("deadline in year one") << QByteArray(R"({"dueDate": "0001-01-01"})");
        QTest::newRow("deadline far ahead") << QByteArray(R"({"dueDate": "99999-06-01"})");
        // The reminder is later than the deadline, 20 March against 1 March, so a date key that
        // simply took the earlier of the two would fail.
        QTest::newRow("both, reminder first")
            << QByteArray(R"({"remindAt": "2025-03-20T09:00:00Z", "dueDate": "2025-03-01"})");
    }

    void datesReadAsTheTaskReadsThem()
    {
        QFETCH(QByteArray, fields);
        const TaskItem task = budgetTask(fields);
        const TaskItem* rows[] = {&task};
        TaskKeys keys;
        // The list that keyed() returns is a temporary and is gone after this statement. The
        // reference relies on the keys being stored outside that list, so `keys` has to stay in
        // scope.
        const TaskKeys::Keys& read = *keys.keyed(rows).front().keys;
        const TaskKeys::Clock clock = TaskKeys::clockAt(pinnedNow);
        // The keys get the moment and the day separately, worked out once by clockAt, and must
        // still reach the verdict the task reaches from the full time.
        QCOMPARE(read.isLate(clock.now, clock.today), task.isLate(pinnedNow));
        const auto reminder = parseISODate(task.remindAt);
        const auto deadline = parseDay(task.dueDate);
        // An absent date and an unreadable one both have to come out as `none`, just as both
        // parsers return an empty optional for them.
        QCOMPARE(read.reminder != TaskKeys::none, reminder.has_value());
        QCOMPARE(read.deadline() != TaskKeys::none, deadline.has_value());
        // The reminder wins over the deadline, even a nearer one. A task with neither gets the
        // largest value, which puts it after every dated task in ascending order.
        const qint64 expected = reminder ? reminder->toMSecsSinceEpoch()
            : deadline                   ? deadline->toMSecsSinceEpoch()
                                         : std::numeric_limits<qint64>::max();
        QCOMPARE(read.dateKey(), expected);
    }

    void storedTitlesSortAsTheCollatorDoes()
    {
        // Stored records get ranks; each rename is a new record that finds its place among them.
        const QStringList titles{u"Item 10"_s, u"item 2"_s, u"Apple"_s, u"Item 2"_s, u"\u00e9crire"_s, u"ecrire"_s,
            u"zebra"_s, u"Item 1"_s, u"apple"_s, u"Item 02"_s};
        TaskMap tasks;
        for (qsizetype i = 0; i < titles.size(); ++i)
            tasks.insert(QString::number(i), titled(QString::number(i), titles[i]));
        // Many tasks, each with its own title, to rank in bulk and then one by one.
        for (int i = 0; i < 300; ++i)
            tasks.insert(
                u"n"_s + QString::number(i), titled(u"n"_s + QString::number(i), u"Note %1"_s.arg(i * 7 % 300)));
        // One key set serves all the rounds, so ranks given in the first are still there when a
        // renamed record has to find its place among them.
        TaskKeys keys;
        // The first round sorts the titles as inserted; each later one sorts with the rename made
        // at the end of the round before. Task "3" starts as "Item 2". "Item 3" falls between
        // existing titles, "Apple" and "Note 150" tie with titles already ranked, and "aaa" goes
        // before everything.
        for (const QString& renamed : {u"Item 3"_s, u"Apple"_s, u"Note 150"_s, u"aaa"_s, u"Note 1500"_s}) {
            const TaskList list = TaskList::of(tasks);
            TaskKeys::Tasks sorted = keys.keyed(list.rows(), &tasks);
            QVERIFY(
                std::all_of(sorted.begin(), sorted.end(), [](const TaskKeys::Keyed& task) { return task.keys->held; }));
            // Taken before the sort, because sortByTitle reorders the rows in place and the
            // expected result needs the list order for its ties.
            QStringList inListOrder = titlesOf(sorted);
            keys.sortByTitle(sorted);
            QCOMPARE(titlesOf(sorted), collated(inListOrder));
            // Inserting under an id that is already there replaces the record, so the next call
            // meets a task it has no keys for.
            tasks.insert(u"3"_s, titled(u"3"_s, renamed));
        }
    }

    void manyRenamesMergeIntoTheTitleOrder_data()
    {
        // How many of the 1000 tasks get a new title between the first sort and the second.
        QTest::addColumn<int>("renamed");
        // Few enough to take their places one by one, then so many that they are merged in.
        QTest::newRow("a few") << 20;
        QTest::newRow("many") << 400;
    }

    void manyRenamesMergeIntoTheTitleOrder()
    {
        QFETCH(int, renamed);
        // 1000 tasks share 300 titles, so each title occurs three or four times and ties are
        // common from the start.
        TaskMap tasks;
        for (int i = 0; i < 1000; ++i)
            tasks.insert(QString::number(i), titled(QString::number(i), u"Note %1"_s.arg(i * 7 % 300)));
        TaskKeys keys;
        {
            // This first sort ranks all the titles. Its list and rows go out of scope before the
            // renames, so only the key set carries anything over to the second sort.
            const TaskList list = TaskList::of(tasks);
            TaskKeys::Tasks sorted = keys.keyed(list.rows(), &tasks);
            keys.sortByTitle(sorted);
        }
        // New titles equal to ranked ones, equal to each other, between and around them.
        for (int i = 0; i < renamed; ++i) {
            // 13 and 1000 have no common factor, so the ids don't repeat within 1000 steps: 20 or
            // 400 different tasks are renamed.
            const QString id = QString::number(i * 13 % 1000);
            // The six names are used in turn. "Note 5" meets a ranked title and "note 5" meets it
            // in another case; "Note 2b" falls between "Note 2" and "Note 3"; "aaa" and "zzz 0"
            // lie outside all the numbered notes.
            const QStringList names{u"Note %1"_s.arg(i % 300), u"note %1"_s.arg(i % 7), u"Note %1b"_s.arg(i), u"aaa"_s,
                u"zzz %1"_s.arg(i % 3), u"\u00c9t\u00e9"_s};
            tasks.insert(id, titled(id, names[i % names.size()]));
        }
        const TaskList list = TaskList::of(tasks);
        TaskKeys::Tasks sorted = keys.keyed(list.rows(), &tasks);
        const QStringList inListOrder = titlesOf(sorted);
        keys.sortByTitle(sorted);
        QCOMPARE(titlesOf(sorted), collated(inListOrder));
        // Equal titles share a rank, and only they do.
        QCollator collator(QLocale(QLocale::English));
        collator.setNumericMode(true);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        // Looking at neighbours is enough, because the order has just been checked and equal
        // titles therefore stand side by side. The comparison works both ways: equal titles with
        // different ranks fail, and so do different titles with one rank.
        for (size_t i = 1; i < sorted.size(); ++i) {
            const bool equalTitles = collator.compare(sorted[i - 1].task->title, sorted[i].task->title) == 0;
            QCOMPARE(sorted[i - 1].keys->titleRank == sorted[i].keys->titleRank, equalTitles);
        }
    }

    void renamesInOnePlaceSpreadTheRanksAgain_data()
    {
        QTest::addColumn<QString>("pattern");
        // Each title sorts after the one before it and before every other: the ranks left there
        // halve with each rename until they run out.
        QTest::newRow("after the last title") << u"zzz %1"_s;
        QTest::newRow("between two titles") << u"Note 1%1"_s;
    }

    void renamesInOnePlaceSpreadTheRanksAgain()
    {
        QFETCH(QString, pattern);
        TaskMap tasks;
        // The numbers start at 2, so "Note 1a" sorts below all of them, and every further "Note
        // 1…" title lands between the one before it and the lowest number left.
        for (int i = 0; i < 1000; ++i)
            tasks.insert(QString::number(i), titled(QString::number(i), u"Note %1"_s.arg(i + 2)));
        TaskKeys keys;
        // A rank is a quint32, so a gap that halves with each rename lasts for about 32 of them at
        // most, and 70 are sure to outrun it. Sorting after every single rename matters: renamed
        // all at once, the titles could be placed together without using up a gap.
        for (int rename = 0; rename < 70; ++rename) {
            // Ten tasks take turns, so the title just before the new one belongs to another task
            // and is still in the list.
            const QString id = QString::number(rename % 10);
            // "a", "b", ..., then "za", "zb": each longer or later than the last.
            const QString suffix = QString(rename / 26, u'z') + QChar(u'a' + rename % 26);
            // The suffix grows past "z" instead of starting over: rename 25 gives "z", rename 26
            // "za" and rename 69 "zzr".
            tasks.insert(id, titled(id, pattern.arg(suffix)));
            const TaskList list = TaskList::of(tasks);
            TaskKeys::Tasks sorted = keys.keyed(list.rows(), &tasks);
            const QStringList inListOrder = titlesOf(sorted);
            keys.sortByTitle(sorted);
            QCOMPARE(titlesOf(sorted), collated(inListOrder));
        }
    }

    void replacedRecordsAreLetGo()
    {
        TaskMap tasks;
        for (int i = 0; i < 100; ++i)
            tasks.insert(QString::number(i), titled(QString::number(i), u"Task"_s));
        TaskKeys keys;
        for (int edit = 0; edit < 1000; ++edit) {
            // The same task is replaced every time, so the map stays at 100 tasks while the key
            // set is shown a new record in each round.
            tasks.insert(u"7"_s, titled(u"7"_s, u"Task %1"_s.arg(edit)));
            const TaskList list = TaskList::of(tasks);
            TaskKeys::Tasks keyed = keys.keyed(list.rows(), &tasks);
            keys.sortByTitle(keyed);
            // "Task" is a prefix of "Task 12" and sorts before it, so the edited task must come
            // last. A key left over from an earlier edit would show up here.
            QCOMPARE(keyed.back().task->title, u"Task %1"_s.arg(edit));
        }
        // The limit is 100 + 3 + 256 + 1 = 360. The set has been shown 1099 records by now, 99
        // untouched and 1000 edited, so it can't pass by keeping them all.
        QVERIFY2(keys.size() <= 100 + 100 / 32 + 256 + 1, qPrintable(QString::number(keys.size())));
    }

    void handedOverKeysReadAsMadeOnes_data()
    {
        QTest::addColumn<QByteArray>("zone");
        // Chooses between keys prepared for the whole map and keys prepared for a given list of
        // records.
        QTest::addColumn<bool>("wholeMap");
        // Stands for two expectations at once: that the prepared keys are taken at all, and that
        // their deadlines equal freshly made ones.
        QTest::addColumn<bool>("sameDeadline");
        QTest::newRow("page, made in the zone") << QByteArray("Europe/Paris") << false << true;
        // Made before a change of zone: a deadline's noon moves with the zone, so they are not taken.
        QTest::newRow("page, made in another zone") << QByteArray("Asia/Tokyo") << false << false;
        // Every record at start, in stretches on several threads.
        QTest::newRow("start, made in the zone") << QByteArray("Europe/Paris") << true << true;
        QTest::newRow("start, made in another zone") << QByteArray("Asia/Tokyo") << true << false;
    }

    void handedOverKeysReadAsMadeOnes()
    {
        QFETCH(QByteArray, zone);
        QFETCH(bool, wholeMap);
        QFETCH(bool, sameDeadline);
        TaskMap tasks;
        tasks.insert(u"a"_s,
            budgetTask(
                R"({"id": "a", "title": "\u0394elta \u00C9t\u00E9", "notes": "N\u00F6tes", "remindAt": "2025-03-12T09:00:00Z", "dueDate": "2025-03-20"})"));
        tasks.insert(u"b"_s, budgetTask(R"({"id": "b", "title": "Plain", "dueDate": "2025-03-10"})"));
        // Enough for several stretches, each task's dates its own.
        const int many = wholeMap ? 5000 : 0;
        // Days stop at 28 so that the date exists in every month. Task 13, for example, gets the
        // deadline 2025-02-14 and a reminder at 2025-03-14T03:15:00Z; its hour is a single digit,
        // hence the 0 written before it.
        for (int i = 0; i < many; ++i) {
            const QString id = u"n%1"_s.arg(i);
            tasks.insert(id,
                budgetTask(u"{\"id\": \"%1\", \"title\": \"Task %2\", \"dueDate\": \"2025-%3-%4\", "
                           "\"remindAt\": \"2025-03-%4T0%5:15:00Z\"}"_s.arg(id)
                               .arg(i)
                               .arg(1 + i % 12, 2, 10, QChar(u'0'))
                               .arg(1 + i % 28, 2, 10, QChar(u'0'))
                               .arg(i % 10)
                               .toUtf8()));
        }
        // The two records every row has. The page rows prepare keys for just these, and as `many`
        // is 0 there, they are also the whole map.
        std::vector<TaskMap::Record> records{tasks.record(u"a"_s), tasks.record(u"b"_s)};
        // Noon on 20 March is 03:00 UTC in Tokyo but 11:00 UTC in Paris, so keys prepared for
        // Tokyo carry deadlines eight hours off.
        const auto prepared = wholeMap
            ? PreparedKeys::of(tasks, QTimeZone(zone))
            : std::make_shared<const PreparedKeys>(records, std::vector<const TaskItem*>{}, QTimeZone(zone));
        const TaskList list = TaskList::of(tasks);
        TaskKeys made;
        // Has to run before the Handover below exists: a key set that reads its rows while one is
        // in scope takes the prepared keys, and there would be nothing fresh to compare with.
        const TaskKeys::Tasks expected = made.keyed(list.rows(), &tasks);
        TaskKeys taking;
        // It isn't passed to `taking`; being alive during the call to keyed() is what offers the
        // prepared keys.
        const TaskKeys::Handover handover(prepared);
        const TaskKeys::Tasks taken = taking.keyed(list.rows(), &tasks);
        // Either all or none: 2 for a page, 5002 at start, and 0 when the zone differs, even
        // though reminders don't depend on the zone.
        QCOMPARE(taking.taken(), sameDeadline ? qsizetype(records.size()) + many : 0);
        const TaskKeys::Clock clock = TaskKeys::clockAt(pinnedNow);
        const FoldedText::Needle needle(TaskKeys::folded(u"\u00C9T\u00C9"_s));
        // Keys made by keyed() come without folded texts, so both lists need this before their
        // titles and notes are compared.
        TaskKeys::foldTexts(taken);
        TaskKeys::foldTexts(expected);
        for (size_t i = 0; i < taken.size(); ++i) {
            const TaskKeys::Keys& read = *taken[i].keys;
            const TaskKeys::Keys& fresh = *expected[i].keys;
            QVERIFY(read.held);
            QCOMPARE(read.text.title(), fresh.text.title());
            QCOMPARE(read.text.notes(), fresh.text.notes());
            QCOMPARE(read.text.contains(needle), fresh.text.contains(needle));
            QCOMPARE(read.reminder, fresh.reminder);
            QCOMPARE(read.dueDay, fresh.dueDay);
            QCOMPARE(read.deadline(), fresh.deadline());
            QCOMPARE(read.isLate(clock.now, clock.today), taken[i].task->isLate(pinnedNow));
            // Asks the prepared keys directly, so it covers those that weren't taken as well.
            // Every task in this test needs a deadline: without one both sides would read `none`,
            // and the rows made in another zone would find them equal.
            const TaskKeys::Keys* offered = prepared->find(taken[i].task);
            QVERIFY(offered);
            QCOMPARE(offered->deadline() == fresh.deadline(), sameDeadline);
        }
    }

    void textsAreMadeForTheRowsASearchReads()
    {
        // Enough rows for the texts to be made in stretches on several threads.
        TaskMap tasks;
        for (int i = 0; i < 5000; ++i) {
            const QString id = QString::number(i);
            // Some with neither title nor notes: made all the same.
            TaskItem task = titled(id,
                i % 3       ? u"Task %1"_s.arg(i)
                    : i % 5 ? u"\u0394\u00C9T\u00C9 %1"_s.arg(i)
                            : QString());
            // Multiples of 15 have no title and even numbers have no notes, so every thirtieth
            // task, 0, 30, 60 and so on, has neither.
            task.notes = i % 2 ? u"N\u00D6TES"_s : QString();
            tasks.insert(id, task);
        }
        // A failing check returns from the lambda only. The failure is recorded, but the test
        // function carries on after the call.
        const auto check = [](const TaskKeys::Tasks& rows) {
            for (const TaskKeys::Keyed& row : rows) {
                QVERIFY(row.keys->text.isMade());
                QCOMPARE(row.keys->text.title(), TaskKeys::folded(row.task->title));
                QCOMPARE(row.keys->text.notes(), TaskKeys::folded(row.task->notes));
            }
        };
        TaskKeys keys;
        const TaskList first = TaskList::of(tasks);
        TaskKeys::Tasks keyed = keys.keyed(first.rows(), &tasks);
        // Making the keys must not fold any text yet; that work is left to the search that needs
        // it.
        QVERIFY(std::none_of(
            keyed.begin(), keyed.end(), [](const TaskKeys::Keyed& row) { return row.keys->text.isMade(); }));
        // A task listed twice shares its keys.
        TaskKeys::Tasks twice = keyed;
        // Each task now stands in the list twice, far apart, so two stretches can come upon the
        // same keys. The check afterwards reads `keyed`, which sees the texts because both lists
        // point to the same keys.
        twice.insert(twice.end(), keyed.begin(), keyed.end());
        TaskKeys::foldTexts(twice);
        check(keyed);
        // Renamed records come with keys of their own, made by the next search; the others keep theirs.
        for (int i = 0; i < 5000; i += 7)
            tasks.insert(QString::number(i), titled(QString::number(i), u"Renamed \u00C9t\u00E9 %1"_s.arg(i)));
        const TaskList list = TaskList::of(tasks);
        keyed = keys.keyed(list.rows(), &tasks, keyed);
        // Every seventh id from 0 to 4998 was renamed, which is 715 tasks; the other 4285 must
        // come back with the texts they already had.
        QCOMPARE(std::count_if(
                     keyed.begin(), keyed.end(), [](const TaskKeys::Keyed& row) { return !row.keys->text.isMade(); }),
            (5000 + 6) / 7);
        TaskKeys::foldTexts(keyed);
        check(keyed);
        // Keys good for one pass are made alike.
        const TaskItem loose = titled(u"loose"_s, u"Loose \u00C9T\u00C9"_s);
        const TaskItem* rows[] = {&loose};
        const TaskKeys::Tasks passing = keys.keyed(rows);
        TaskKeys::foldTexts(passing);
        check(passing);
    }

    void keysTakenWholeAreLetGoLikeMadeOnes()
    {
        TaskMap tasks;
        for (int i = 0; i < 3000; ++i) {
            const QString id = QString::number(i);
            tasks.insert(id, titled(id, u"Task %1"_s.arg(i % 700)));
        }
        const std::shared_ptr<const PreparedKeys> prepared = PreparedKeys::of(tasks, QTimeZone("Europe/Paris"));
        // Held by pointer so that it can be destroyed halfway through the test, while `prepared`
        // lives on.
        auto first = std::make_unique<TaskKeys>();
        {
            // Ends with this block, so the rounds of edits below run without anything being
            // offered, though `prepared` itself stays alive.
            const TaskKeys::Handover handover(prepared);
            const TaskList list = TaskList::of(tasks);
            TaskKeys::Tasks sorted = first->keyed(list.rows(), &tasks);
            QCOMPARE(first->taken(), 3000);
            const QStringList inListOrder = titlesOf(sorted);
            first->sortByTitle(sorted);
            // Another key set meanwhile copies what the first one took whole, without its ranks.
            TaskKeys second;
            // Read only after the first set has ranked its titles: a copy that brought those ranks
            // along would show a value other than 0.
            TaskKeys::Tasks copied = second.keyed(list.rows(), &tasks);
            QCOMPARE(second.taken(), 3000);
            QVERIFY(std::all_of(
                copied.begin(), copied.end(), [](const TaskKeys::Keyed& row) { return row.keys->titleRank == 0; }));
            second.sortByTitle(copied);
            QCOMPARE(titlesOf(copied), collated(inListOrder));
        }
        // Edits nobody tells of replace records: those taken whole are let go (while the keys made
        // ahead are still held) as made ones are, and their entries serve the new records.
        std::vector<std::weak_ptr<const TaskMap::Entry>> replaced;
        for (int round = 0; round < 4; ++round) {
            // 7 and 3000 have no common factor and the four rounds count from 0 to 1999, so 2000
            // different tasks are edited, each of them once.
            for (int i = 0; i < 500; ++i) {
                const QString id = QString::number((round * 500 + i) * 7 % 3000);
                // A weak pointer, taken before the insert replaces the record, tells later whether
                // anyone still holds it without holding it itself.
                replaced.push_back(tasks.record(id));
                tasks.insert(id, titled(id, u"Edited %1 %2"_s.arg(round).arg(i)));
            }
            const TaskList list = TaskList::of(tasks);
            TaskKeys::Tasks sorted = first->keyed(list.rows(), &tasks);
            // The limit is 3000 + 93 + 256 = 3349. With nothing let go, the first round would
            // already reach 3500.
            QVERIFY2(first->size() <= 3000 + 3000 / 32 + 256, qPrintable(QString::number(first->size())));
            const QStringList inListOrder = titlesOf(sorted);
            first->sortByTitle(sorted);
            QCOMPARE(titlesOf(sorted), collated(inListOrder));
        }
        // Only the few that may gather before everything kept is looked through are still held.
        const qsizetype held
            = std::count_if(replaced.begin(), replaced.end(), [](const auto& record) { return !record.expired(); });
        // At most 349 of the 2000 replaced records may still be alive. `prepared` is alive here
        // too, so it must not be what keeps them.
        QVERIFY2(held <= 3000 / 32 + 256, qPrintable(QString::number(held)));
        // Once the first set is gone, a new one takes the block whole again and reads as made ones.
        first.reset();
        const TaskList list = TaskList::of(tasks);
        TaskKeys made;
        const TaskKeys::Tasks expected = made.keyed(list.rows(), &tasks);
        TaskKeys third;
        const TaskKeys::Handover handover(prepared);
        TaskKeys::Tasks taken = third.keyed(list.rows(), &tasks);
        // 2000 of the 3000 records have been replaced since `prepared` was made, so the test asks
        // only that some keys are taken.
        QVERIFY(third.taken() > 0);
        for (size_t i = 0; i < taken.size(); ++i) {
            // The first set ranked these titles while it had the block. A rank left behind would
            // mix with the order the new set is about to build.
            QCOMPARE(taken[i].keys->titleRank, quint32(0));
            QCOMPARE(taken[i].keys->dateKey(), expected[i].keys->dateKey());
        }
        const QStringList inListOrder = titlesOf(taken);
        third.sortByTitle(taken);
        QCOMPARE(titlesOf(taken), collated(inListOrder));
    }

    void replacedRecordsTheStoreNamesAreLetGoOnceUnheld()
    {
        // Well under the count at which every kept record is looked at.
        TaskMap tasks;
        for (int i = 0; i < 1000; ++i)
            tasks.insert(QString::number(i), titled(QString::number(i), u"Task %1"_s.arg(i)));
        TaskKeys keys;
        {
            const TaskList list = TaskList::of(tasks);
            TaskKeys::Tasks keyed = keys.keyed(list.rows(), &tasks);
            keys.sortByTitle(keyed);
        }
        // A few are found by their title rank, many by a pass over the title order.
        for (const int replacedCount : {3, 60}) {
            // The page holds the records it replaced while the lists are recut.
            std::vector<TaskMap::Record> replaced;
            std::vector<TaskMap::Record> written;
            for (int i = 0; i < replacedCount; ++i) {
                // 97 and 1000 have no common factor, so the ids within a pass differ: 0, 97 and
                // 194 for three.
                const QString id = QString::number(i * 97 % 1000);
                replaced.push_back(tasks.record(id));
                // The record is made before it goes into the map, so that the very same one can
                // also be given to the prepared keys.
                written.push_back(TaskMap::makeRecord(titled(id, u"Renamed %1"_s.arg(i))));
                tasks.insert(written.back());
            }
            std::vector<const TaskItem*> named;
            // These are bare pointers, good only as long as `replaced` holds the records they
            // point into.
            for (const TaskMap::Record& record : replaced)
                named.push_back(&record->task);
            {
                const TaskKeys::Handover handover(
                    std::make_shared<const PreparedKeys>(written, std::move(named), QTimeZone("Europe/Paris")));
                const TaskList list = TaskList::of(tasks);
                // Called for its effect on the key set, which learns here which records were
                // replaced; the rows themselves aren't needed.
                keys.keyed(list.rows(), &tasks);
            }
            // `replaced` still holds the old records, so being named isn't enough to drop them:
            // 1003 sets of keys remain in the first pass and 1060 in the second.
            QCOMPARE(keys.size(), 1000 + replacedCount);
            // Gives up the last hold outside the key set. The next call has no Handover, so it
            // must remember by itself which records were named.
            replaced.clear();
            written.clear();
            const TaskList list = TaskList::of(tasks);
            TaskKeys::Tasks keyed = keys.keyed(list.rows(), &tasks);
            QCOMPARE(keys.size(), 1000);
            // The title order lost exactly the records let go.
            const QStringList inListOrder = titlesOf(keyed);
            keys.sortByTitle(keyed);
            QCOMPARE(titlesOf(keyed), collated(inListOrder));
        }
    }
};

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TaskKeysTest)
#include "taskkeystest.moc"
