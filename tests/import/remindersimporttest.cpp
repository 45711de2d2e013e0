// test-labels: integration
#include "import/core/remindersimport.h"

#include "import/importreminderscontroller.h"
#include "import/remindersfixtures.h"
#include "model/environment.h"
#include "store/snapshot.h"
#include "store/storetesting.h"
#include "testlib/coro.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace RemindersFixtures;
using namespace StoreTesting;

namespace {

// Sets only what an import needs at least. The list id matters just where a test passes an area
// for that list; with an empty area map the task stays untagged.
RemindersImport::Item makeItem(const QString& id, const QString& title, const QString& listId = u"work"_s)
{
    RemindersImport::Item item;
    item.id = id;
    item.listId = listId;
    item.title = title;
    return item;
}

// Both times are the same fixed instant, about two weeks before the pinned clock, so an existing
// task is older than anything the test imports.
TaskItem existingTask(const QString& id, const QString& title, TaskStatus status)
{
    TaskItem task;
    task.id = id;
    task.ownerId = u"u-1"_s;
    task.title = title;
    task.status = status;
    task.createdAt = u"2025-03-01T08:00:00.000Z"_s;
    task.updatedAt = task.createdAt;
    return task;
}

// The import sheet's controller over a source in memory, loaded and ready to import.
struct Sheet
{
    // Declared before the controller, so it is made first and, at the end, released by this struct
    // after the controller is gone.
    std::shared_ptr<MemoryRemindersStore> source = std::make_shared<MemoryRemindersStore>();
    // Stays empty until the constructor has installed the source, so that the controller is
    // created with the override already in place.
    std::unique_ptr<ImportRemindersController> importer;

    explicit Sheet(const QList<std::pair<QString, QByteArray>>& tasks)
    {
        // There is one list, "l", so the reminder with UID "r" has the id "l/r" in the source.
        source->calendars = {{u"l"_s, u"Inbox"_s}};
        for (const auto& [uid, ical] : tasks)
            source->add(u"l"_s, ical, uid);
        RemindersStore::setSharedOverride(source);
        importer = std::make_unique<ImportRemindersController>();
    }
    // The override is global and would otherwise outlast this sheet.
    ~Sheet() { RemindersStore::setSharedOverride(nullptr); }
    // The destructor clears the global override, so a copy going away would take the source from
    // the sheet that is still in use.
    Sheet(const Sheet&) = delete;
    Sheet& operator=(const Sheet&) = delete;

    // Returns false when the controller has not become Ready within the wait, for instance because
    // access was refused. The store is passed as a plain pointer; a test that destroys it early
    // does so on purpose.
    bool load(Store& store)
    {
        importer->setStore(&store);
        importer->load();
        return QTest::qWaitFor([this] { return importer->phase() == ImportRemindersController::Phase::Ready; });
    }
};

// Sorted, because the tasks come in no fixed order, and with repeated titles kept, so the length
// of the list is also the number of tasks.
QStringList titles(const Store& store)
{
    QStringList result;
    for (const TaskItem& task : store.tasks())
        result.append(task.title);
    result.sort();
    return result;
}

} // namespace

// Writing the import: which items become tasks, what each task carries, the link cards fetched
// afterwards, and which source tasks may then be completed.
class RemindersImportTest : public QObject
{
    Q_OBJECT

    Environment::Pin m_pin{QDateTime(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC), QTimeZone("Europe/Paris")};

private Q_SLOTS:
    // Moves the QStandardPaths locations to test folders before any store is made.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Only open tasks keep an item out, compared lowercased and untrimmed; the set of titles is
    // taken once, so two new items of one title both come in. Every item whose task is in Velnor
    // afterwards may be completed in the source.
    void dedupesAgainstOpenTasksOnly()
    {
        Container container;
        Effects effects;
        Store store(effects.options());
        store.setMe(userWithRole(u"owner"_s));
        // Of these only t1 keeps an item out: "Buy MILK" and "buy milk" are equal in lowercase. t2
        // and t3 are not open, and t4 ends in a space, so "Book flights" is a different title. Six
        // items minus one makes the 5 counted below.
        store.setTasks({{u"t1"_s, existingTask(u"t1"_s, u"Buy MILK"_s, TaskStatus::Open)},
            {u"t2"_s, existingTask(u"t2"_s, u"Renew passport"_s, TaskStatus::Canceled)},
            {u"t3"_s, existingTask(u"t3"_s, u"Call Ana"_s, TaskStatus::Done)},
            {u"t4"_s, existingTask(u"t4"_s, u"Book flights "_s, TaskStatus::Open)}});
        // Attached after setTasks(), so that only the changes made by the import are counted.
        QSignalSpy changes(&store, &Store::tasksChanged);

        const QList<RemindersImport::Item> items{makeItem(u"r1"_s, u"buy milk"_s),
            makeItem(u"r2"_s, u"Renew passport"_s), makeItem(u"r3"_s, u"Call Ana"_s),
            makeItem(u"r4"_s, u"Book flights"_s), makeItem(u"r5"_s, u"Stamps"_s), makeItem(u"r6"_s, u"Stamps"_s)};
        const RemindersImport::ImportOutcome outcome = RemindersImport::importItems(items, {}, store);

        QCOMPARE(outcome.count, 5);
        // r1 is listed too: it made no task, but an open one with its title is there, so the
        // source may let it go. The ids keep the order of the items.
        QCOMPARE(outcome.settled, (QStringList{u"r1"_s, u"r2"_s, u"r3"_s, u"r4"_s, u"r5"_s, u"r6"_s}));
        // Four tasks from before plus five new ones. The title with the trailing space sorts after
        // the one without.
        QCOMPARE(titles(store),
            (QStringList{u"Book flights"_s, u"Book flights "_s, u"Buy MILK"_s, u"Call Ana"_s, u"Call Ana"_s,
                u"Renew passport"_s, u"Renew passport"_s, u"Stamps"_s, u"Stamps"_s}));
        // The whole import announces itself once, while the queue gets one entry for each new
        // task.
        QCOMPARE(changes.size(), 1);
        QCOMPARE(store.queue().size(), 5);

        // On a second run each title belongs to an open task, including the two that were canceled
        // or done at first. Nothing is added, and all six items are settled again.
        const RemindersImport::ImportOutcome again = RemindersImport::importItems(items, {}, store);
        QCOMPARE(again.count, 0);
        QCOMPARE(again.settled.size(), items.size());
    }

    // Nobody signed in: the store refuses every task, so nothing counts as imported, nothing may
    // be completed and no link is fetched.
    void refusedTasksAreNotImported()
    {
        Container container;
        Effects effects;
        RecordingNetwork network;
        Store store(effects.options());
        RemindersImport::Item linked = makeItem(u"r1"_s, u"Read"_s);
        // With a link, a task that was made after all would send a request, which the recorder
        // would catch.
        linked.url = u"https://example.com/post"_s;
        const RemindersImport::ImportOutcome outcome
            = RemindersImport::importItems({linked, makeItem(u"r2"_s, u"Stamps"_s)}, {}, store);
        QCOMPARE(outcome.count, 0);
        QVERIFY(outcome.settled.isEmpty());
        QVERIFY(store.tasks().isEmpty());
        // That nothing happens cannot be waited for with a retry, so a request sent by mistake
        // gets 100 ms to appear.
        QTest::qWait(100);
        QVERIFY(network.exchanges.isEmpty());
    }

    void patch_data()
    {
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("alert");
        QTest::addColumn<bool>("rule");
        QTest::addColumn<bool>("important");
        QTest::addColumn<QString>("listId");
        // Holds only the fields that depend on the row. The title, the creation time and the
        // source are the same for all rows and are added in patch().
        QTest::addColumn<QByteArray>("expected");

        // The list "inbox" has no area in patch(), so no "area" is expected; the last row uses
        // "work", which has one.
        QTest::newRow("nothing but a title")
            << QString() << QString() << false << false << false << u"inbox"_s << QByteArray("{}");
        QTest::newRow("a link alone becomes the notes")
            << QString() << u"https://example.com/a"_s << false << false << false << u"inbox"_s
            << QByteArray("{\"notes\": \"https://example.com/a\"}");
        // The link goes on a line of its own below the notes, joined by a single line break.
        QTest::newRow("notes then the link")
            << u"Bring the form"_s << u"https://example.com/a"_s << false << false << false << u"inbox"_s
            << QByteArray("{\"notes\": \"Bring the form\\nhttps://example.com/a\"}");
        QTest::newRow("a link the notes quote is not added again")
            << u"See https://example.com/a first"_s << u"https://example.com/a"_s << false << false << false
            << u"inbox"_s << QByteArray("{\"notes\": \"See https://example.com/a first\"}");
        QTest::newRow("alert with a repeat")
            << QString() << QString() << true << true << false << u"inbox"_s
            << QByteArray(R"({"remindAt": "2025-03-20T08:00:00.000Z", "repeat": {"freq": "weekly", "interval": 1}})");
        // A repeat works by moving the reminder's date on, so without an alert it has nothing to
        // move and the patch stays empty.
        QTest::newRow("a repeat without an alert is left out")
            << QString() << QString() << false << true << false << u"inbox"_s << QByteArray("{}");
        QTest::newRow("important, tagged by its list") << QString() << QString() << false << false << true << u"work"_s
                                                       << QByteArray(R"({"important": true, "area": "work"})");
    }

    void patch()
    {
        QFETCH(QString, notes);
        QFETCH(QString, url);
        QFETCH(bool, alert);
        QFETCH(bool, rule);
        QFETCH(bool, important);
        QFETCH(QString, listId);
        QFETCH(QByteArray, expected);

        Container container;
        Effects effects;
        Store store(effects.options());
        store.setMe(userWithRole(u"owner"_s));
        RemindersImport::Item item = makeItem(u"r1"_s, u"Task"_s, listId);
        item.notes = notes;
        // The optional parts are assigned only when the row asks for them; otherwise the item
        // keeps the state a reminder without a link, alert or rule would have.
        if (!url.isEmpty())
            item.url = url;
        if (alert)
            item.alert = QDateTime(QDate(2025, 3, 20), QTime(8, 0), Qt::UTC);
        // The rule goes through the real conversion, so the row also shows that FREQ=WEEKLY
        // without an interval is written with interval 1.
        if (rule)
            item.rule = RemindersImport::repeatRule(u"FREQ=WEEKLY"_s);
        item.important = important;
        // More than a year before the pinned clock, so a task stamped with the time of the import
        // instead of the reminder's own creation time would fail the comparison.
        item.created = QDateTime(QDate(2024, 1, 5), QTime(8, 15), Qt::UTC);

        // No server is reachable: the link's unfurl fails and changes nothing.
        AppGroup::setServerURL(QUrl(u"http://127.0.0.1:1/"_s));
        const QHash<QString, Area> areas{{u"work"_s, Area::Work}};
        QCOMPARE(RemindersImport::importItems({item}, areas, store).count, 1);
        QCOMPARE(store.queue().size(), 1);

        // The whole patch is compared, so a field that should have been left out fails the test
        // just like a wrong value. The expected side is parsed from JSON, which makes its spacing
        // irrelevant.
        JSONObject wanted = JSONValue::objectFromJson(JsonCodec::parse(expected));
        wanted.insert(u"createdAt"_s, u"2024-01-05T08:15:00.000Z"_s);
        wanted.insert(u"title"_s, u"Task"_s);
        wanted.insert(u"source"_s, u"manual"_s);
        QCOMPARE(store.queue().first().patch, wanted);
        // The creation time has to reach the task in the store as well, not only the change queued
        // for the server.
        QCOMPARE(store.tasks().value(store.queue().first().id).createdAt, u"2024-01-05T08:15:00.000Z"_s);
    }

    void firstLink_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("link");
        QTest::newRow("none") << u"Call the bank"_s << QString();
        // The query belongs to the link, while the comma after it belongs to the sentence and is
        // cut off.
        QTest::newRow("in a sentence") << u"Read https://example.com/a-b?c=1, then reply."_s
                                       << u"https://example.com/a-b?c=1"_s;
        QTest::newRow("the first of two")
            << u"http://one.example/ and https://two.example/"_s << u"http://one.example/"_s;
        QTest::newRow("www without a scheme") << u"see (www.example.org/page)"_s << u"http://www.example.org/page"_s;
        QTest::newRow("not a web address") << u"ftp://files.example.com/x"_s << QString();
    }

    void firstLink()
    {
        QFETCH(QString, text);
        QFETCH(QString, link);
        // No link is turned into an empty text, so rows without one can share this comparison.
        QCOMPARE(RemindersImport::firstLink(text).value_or(QString()), link);
    }

    // The link of a new task, or else the first link of its notes, is unfurled into its card;
    // the notes themselves stay as they were.
    void unfurlsTheLinkOfEachNewTask()
    {
        Container container;
        ServerProcess server;
        // Starts a server process and fails with its own error text when it cannot run. The
        // sign-in that follows needs it to be up.
        QVERIFY2(server.launch(), qPrintable(server.errorText()));
        const Account account = signIn(server, u"ana@example.com"_s);
        QVERIFY(!account.token.isEmpty());
        // The token and the address are in place before the store is made, so its requests go to
        // this server as the account that signed in.
        container.setToken(account.token);
        AppGroup::setServerURL(server.baseUrl());
        RecordingNetwork network;
        Effects effects;
        Store store(effects.options());
        store.setMe(account.me);

        RemindersImport::Item linked = makeItem(u"r1"_s, u"Read the post"_s);
        linked.url = u"https://example.com/the-post"_s;
        // Has no link of its own. The one in its notes is used instead, without the full stop that
        // ends the sentence.
        RemindersImport::Item quoted = makeItem(u"r2"_s, u"Watch"_s);
        quoted.notes = u"Later: https://video.example.com/talk."_s;
        const RemindersImport::ImportOutcome outcome
            = RemindersImport::importItems({linked, quoted, makeItem(u"r3"_s, u"Plain"_s)}, {}, store);
        // The count is known at once; the cards arrive later, one request at a time or together,
        // so they are waited for below.
        QCOMPARE(outcome.count, 3);

        // Returns a copy. An unknown title gives an empty task, which has no link, so the wait
        // below goes on instead of failing on a missing task.
        auto taskTitled = [&store](const QString& title) {
            for (const TaskItem& task : store.tasks()) {
                if (task.title == title)
                    return task;
            }
            return TaskItem();
        };
        // Both cards must be there before the lines below look inside them; if one does not come,
        // the test ends here.
        QTRY_VERIFY(taskTitled(u"Read the post"_s).link && taskTitled(u"Watch"_s).link);
        QCOMPARE(taskTitled(u"Read the post"_s).link->url, u"https://example.com/the-post"_s);
        QCOMPARE(taskTitled(u"Watch"_s).link->url, u"https://video.example.com/talk"_s);
        QCOMPARE(taskTitled(u"Watch"_s).notes, u"Later: https://video.example.com/talk."_s);
        // Two requests for three tasks: the plain one has no link and asks for nothing.
        QCOMPARE(network.matching("POST", u"api/unfurl"_s).size(), 2);
    }

    // A task leaves the source only when Velnor repeats it on the same days: the others come in
    // with the nearest repeat (or none) and stay open there, and the result says how many.
    void completesOnlyWhatRepeatsAsInTheSource_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QByteArray>("repeat");
        QTest::addColumn<bool>("completed");
        // The table is run through the whole import here, each rule on a reminder due on Thursday,
        // 20 March 2025. The table's exactness decides whether the reminder may be completed, and
        // "none" stands for a task without a repeat.
        for (const RecurrenceCase& row : recurrenceTable()) {
            QTest::newRow(row.name) << QStringList{u"DUE;VALUE=DATE:20250320"_s, u"RRULE:"_s + row.rrule}
                                    << row.repeat.value_or("none") << row.exact;
        }
        QTest::newRow("no repeat") << QStringList{u"DUE;VALUE=DATE:20250320"_s} << QByteArray("none") << true;
        // A repeat moves the reminder on: without one the task would not repeat at all.
        QTest::newRow("no date to move") << QStringList{u"RRULE:FREQ=WEEKLY"_s} << QByteArray("none") << false;
        // The daily repeat is kept, but the source skips 22 March and Velnor would not, so the
        // reminder stays open.
        QTest::newRow("a day taken out") << QStringList{u"DUE;VALUE=DATE:20250320"_s, u"RRULE:FREQ=DAILY"_s,
            u"EXDATE;VALUE=DATE:20250322"_s}
                                         << QByteArray(R"({"freq":"daily","interval":1})") << false;
        // Saturday comes from the first rule and is kept as weekday 7. The Sunday of the second is
        // lost, so the days differ from the source.
        QTest::newRow("two rules") << QStringList{u"DUE;VALUE=DATE:20250320"_s, u"RRULE:FREQ=WEEKLY;BYDAY=SA"_s,
            u"RRULE:FREQ=WEEKLY;BYDAY=SU"_s}
                                   << QByteArray(R"({"freq":"weekly","interval":1,"weekdays":[7]})") << false;
    }

    void completesOnlyWhatRepeatsAsInTheSource()
    {
        QFETCH(QStringList, lines);
        QFETCH(QByteArray, repeat);
        QFETCH(bool, completed);

        Container container;
        AppGroup::setServerURL(QUrl(u"http://127.0.0.1:1/"_s));
        Effects effects;
        Store store(effects.options());
        store.setMe(userWithRole(u"owner"_s));
        // The second reminder has no rule and is completed in every row. That separates a rule
        // held back on purpose from a completion that did not run at all.
        Sheet sheet({{u"r"_s, vtodo(u"r"_s, u"Water plants"_s, lines)}, {u"p"_s, vtodo(u"p"_s, u"Plain"_s)}});
        QVERIFY(sheet.load(store));
        sheet.importer->setCompleteInReminders(true);
        sheet.importer->runImport();
        QCOMPARE(sheet.importer->importedCount(), 2);
        // Waits for the commit and not for an id, since "l/r" may rightly be missing. Once the
        // commit is in, its absence means something.
        QTRY_COMPARE(sheet.source->commits, 1);

        QCOMPARE(sheet.source->completed.contains(u"l/r"_s), completed);
        QVERIFY(sheet.source->completed.contains(u"l/p"_s));
        // A rule that gives no repeat at all counts here just like one that gives only a near
        // repeat.
        QCOMPARE(sheet.importer->repeatsLeft(), completed ? 0 : 1);
        QCOMPARE(sheet.importer->doneMessage(),
            completed ? u"They’re in your list, with their dates, flags and repeats."_s
                      : u"They’re in your list, with their dates and flags. One of them repeats in a way Velnor "
                        u"can’t follow: it stays open in your task lists, with its repeat."_s);
        for (const TaskItem& task : store.tasks()) {
            if (task.title != u"Water plants"_s)
                continue;
            // Both sides are written by the same JSON code, so only the content is compared. The
            // word "none" is no JSON and is passed through without parsing.
            QCOMPARE(task.repeat ? QByteArray::fromStdString(task.repeat->toJson().dump()) : QByteArray("none"),
                repeat == "none" ? repeat : QByteArray::fromStdString(JsonCodec::parse(repeat).dump()));
        }
    }

    // Without completion the same tasks still keep their repeat only in the source, and the
    // message says so; counts above one read in the plural.
    void resultTexts_data()
    {
        // The numbers below are written as 1LL because a value must have exactly its column's
        // type, and a plain 1 would be an int.
        QTest::addColumn<qint64>("imported");
        QTest::addColumn<qint64>("repeatsLeft");
        QTest::addColumn<bool>("completing");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("one task") << 1LL << 0LL << true << u"Imported 1 task"_s
                                  << u"They’re in your list, with their dates, flags and repeats."_s;
        QTest::newRow("three tasks, two repeats left open")
            << 3LL << 2LL << true << u"Imported 3 tasks"_s
            << u"They’re in your list, with their dates and flags. 2 of them repeat in a way Velnor can’t follow: "
               u"they stay open in your task lists, with their repeats."_s;
        // Without completion nothing leaves the source anyway, so the text speaks of who keeps the
        // repeat and not of tasks that stay open.
        QTest::newRow("not completing") << 2LL << 1LL << false << u"Imported 2 tasks"_s
                                        << u"They’re in your list, with their dates and flags. One of them repeats in "
                                           u"a way Velnor can’t follow: only your task lists keep its repeat."_s;
        QTest::newRow("already there") << 0LL << 0LL << true << u"Already up to date"_s
                                       << u"Everything open in your task lists is already in Velnor."_s;
        // Nothing new came in, yet a repeat can still be left over from a task that was imported
        // before, and it is mentioned again.
        QTest::newRow("already there, a repeat left")
            << 0LL << 1LL << true << u"Already up to date"_s
            << u"Everything open in your task lists is already in Velnor. One of them repeats in a way Velnor can’t "
               u"follow: it stays open in your task lists, with its repeat."_s;
    }

    void resultTexts()
    {
        QFETCH(qint64, imported);
        QFETCH(qint64, repeatsLeft);
        QFETCH(bool, completing);
        QFETCH(QString, title);
        QFETCH(QString, message);
        // These overloads take plain numbers, so the texts are checked without a store, a source
        // or a sheet.
        QCOMPARE(ImportRemindersController::doneTitle(imported), title);
        QCOMPARE(ImportRemindersController::doneMessage(imported, repeatsLeft, completing), message);
    }

    // The source is completed only once the file holds the new tasks: not while the write fails,
    // and never when the user signs out or the store goes before one lands.
    void completesOnlyOnceTheTasksAreSaved_data()
    {
        // "blocked" makes the first writes fail; "then" names what happens to the store while the
        // import is still unsaved.
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<QString>("then");
        QTest::newRow("the write fails, then one lands") << true << u"room"_s;
        QTest::newRow("the store goes while the write fails") << true << u"gone"_s;
        QTest::newRow("signed out before the write lands") << false << u"sign-out"_s;
    }

    void completesOnlyOnceTheTasksAreSaved()
    {
        QFETCH(bool, blocked);
        QFETCH(QString, then);
        Container container;
        AppGroup::setServerURL(QUrl(u"http://127.0.0.1:1/"_s));
        // A folder that cannot be made: a file stands where its parent should be.
        QFile blocker(container.dir.filePath(u"blocker"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Set before the store exists, so its first write already goes to the folder that cannot
        // be made.
        if (blocked)
            AppGroup::setContainerOverride(container.dir.filePath(u"blocker/container"_s));
        Effects effects;
        // Held by pointer so that one of the rows can destroy it in the middle of the test, while
        // the sheet and its controller live on.
        auto store = std::make_unique<Store>(effects.options());
        store->setMe(userWithRole(u"owner"_s));
        Sheet sheet({{u"a"_s, vtodo(u"a"_s, u"Send the deck"_s)}, {u"b"_s, vtodo(u"b"_s, u"Book flights"_s)}});
        QVERIFY(sheet.load(*store));
        sheet.importer->setCompleteInReminders(true);
        sheet.importer->runImport();
        // The import counts as done as soon as the store holds the tasks, whether or not they have
        // been written. Only the completion in the source waits for the file.
        QCOMPARE(sheet.importer->importedCount(), 2);

        // Comes straight after the import, with no return to the event loop in between, so the
        // write has had no chance to land.
        if (then == u"sign-out"_s)
            store->signOut();
        // Gives the store time to try its write. In the blocked rows that attempt fails and must
        // not lead to a commit.
        QTest::qWait(300);
        if (then == u"gone"_s)
            store.reset();
        // A little more time for anything that the destruction of the store might still set off.
        QTest::qWait(100);
        // Holds for all three rows up to this point; only the row that gets its folder back goes
        // on from here.
        QCOMPARE(sheet.source->commits, 0);
        QVERIFY(sheet.source->completed.isEmpty());
        if (then != u"room"_s)
            return;

        // Room again: the next write lands, with the imported tasks, and only then the source
        // lets them go.
        AppGroup::setContainerOverride(container.dir.path());
        // Any edit brings a new write. It saves all the tasks and not just this one, so the two
        // imported earlier reach the file with it.
        store->addTask(u"Another edit"_s);
        QTRY_COMPARE(sheet.source->commits, 1);
        QCOMPARE(sheet.source->completed, (QStringList{u"l/a"_s, u"l/b"_s}));
        // Reads the file itself, to show that the tasks were on disk by the time the source had
        // let them go.
        const auto saved = SnapshotFile::load(container.dir.path());
        QVERIFY(saved);
        QStringList savedTitles;
        for (const TaskItem& task : saved->tasks)
            savedTitles.append(task.title);
        QVERIFY(savedTitles.contains(u"Send the deck"_s));
        QVERIFY(savedTitles.contains(u"Book flights"_s));
    }

    // Completing looks each id up, skips what the source no longer holds and commits once, also
    // when there is nothing to complete.
    void markCompletedCommitsOnce()
    {
        auto source = std::make_shared<MemoryRemindersStore>();
        source->add(u"l"_s, vtodo(u"a"_s, u"A"_s), u"a"_s);
        source->add(u"l"_s, vtodo(u"b"_s, u"B"_s), u"b"_s);
        source->add(u"l"_s, vtodo(u"c"_s, u"C"_s), u"c"_s);
        // The completed ids follow the order given here, c before a, and not the order in the
        // source. The unknown id in the middle is skipped and does not stop the ones after it.
        Coro::waitFor(RemindersImport::markCompleted(source, {u"l/c"_s, u"l/gone"_s, u"l/a"_s}));
        QCOMPARE(source->completed, (QStringList{u"l/c"_s, u"l/a"_s}));
        QCOMPARE(source->commits, 1);
        // An empty list still commits: the count goes from 1 to 2, while the completed ids stay at
        // two.
        Coro::waitFor(RemindersImport::markCompleted(source, {}));
        QCOMPARE(source->commits, 2);
        QCOMPARE(source->completed.size(), 2);
    }

    // A reminder's URL may name a file on this computer or anything else: only a web address is
    // sent to the server for its card.
    void onlyWebAddressesAreUnfurled()
    {
        Container container;
        ServerProcess server;
        QVERIFY2(server.launch(), qPrintable(server.errorText()));
        const Account account = signIn(server, u"ana@example.com"_s);
        QVERIFY(!account.token.isEmpty());
        container.setToken(account.token);
        AppGroup::setServerURL(server.baseUrl());
        RecordingNetwork network;
        Effects effects;
        Store store(effects.options());
        store.setMe(account.me);

        QList<RemindersImport::Item> items;
        // Covers a scheme in capitals, schemes that are not for the web, and an https address
        // without a host.
        const QStringList urls{u"file:///etc/passwd"_s, u"FILE:///home/ana/.ssh/id_ed25519"_s, u"smb://nas/share"_s,
            u"javascript:alert(1)"_s, u"mailto:ana@example.com"_s, u"https:///no-host"_s,
            // Last, and the only one sent: once its card is in, every other had its turn.
            u"https://example.com/the-post"_s};
        // Ids run from r0 to r6 and titles from "Item 0" to "Item 6", so each title leads back to
        // its address. All titles differ, and none is held back as already present.
        for (qsizetype i = 0; i < urls.size(); ++i) {
            RemindersImport::Item item;
            item.id = u"r%1"_s.arg(i);
            item.listId = u"work"_s;
            item.title = u"Item %1"_s.arg(i);
            item.url = urls.at(i);
            items.append(item);
        }
        // All seven become tasks. An address that is not sent costs the task its card, not its
        // place in the import.
        QCOMPARE(RemindersImport::importItems(items, {}, store).count, urls.size());

        // The link's address, empty while the task has no card.
        auto linkOf = [&store](const QString& title) {
            for (const TaskItem& task : store.tasks()) {
                if (task.title == title && task.link)
                    return task.link->url;
            }
            return QString();
        };
        // The last of the seven is "Item 6", the only one whose card can arrive.
        QTRY_COMPARE(linkOf(u"Item %1"_s.arg(urls.size() - 1)), u"https://example.com/the-post"_s);
        const auto sent = network.matching("POST", u"api/unfurl"_s);
        QCOMPARE(sent.size(), 1);
        // Runs over items 0 to 5 and leaves out the last; a failure prints the address concerned.
        for (qsizetype i = 0; i + 1 < urls.size(); ++i)
            QVERIFY2(linkOf(u"Item %1"_s.arg(i)).isEmpty(), qPrintable(urls.at(i)));
    }
};

// Runs on an application without a GUI: the controller is used here directly, with no QML view.
QTEST_GUILESS_MAIN(RemindersImportTest)
#include "remindersimporttest.moc"
