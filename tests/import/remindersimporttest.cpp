// test-labels: integration
#include "import/core/remindersimport.h"

#include "import/remindersfixtures.h"
#include "model/environment.h"
#include "store/storetesting.h"
#include "testlib/coro.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace RemindersFixtures;
using namespace StoreTesting;

namespace {

RemindersImport::Item makeItem(const QString& id, const QString& title, const QString& listId = u"work"_s)
{
    RemindersImport::Item item;
    item.id = id;
    item.listId = listId;
    item.title = title;
    return item;
}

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
        store.setTasks({{u"t1"_s, existingTask(u"t1"_s, u"Buy MILK"_s, TaskStatus::Open)},
            {u"t2"_s, existingTask(u"t2"_s, u"Renew passport"_s, TaskStatus::Canceled)},
            {u"t3"_s, existingTask(u"t3"_s, u"Call Ana"_s, TaskStatus::Done)},
            {u"t4"_s, existingTask(u"t4"_s, u"Book flights "_s, TaskStatus::Open)}});
        QSignalSpy changes(&store, &Store::tasksChanged);

        const QList<RemindersImport::Item> items{makeItem(u"r1"_s, u"buy milk"_s),
            makeItem(u"r2"_s, u"Renew passport"_s), makeItem(u"r3"_s, u"Call Ana"_s),
            makeItem(u"r4"_s, u"Book flights"_s), makeItem(u"r5"_s, u"Stamps"_s), makeItem(u"r6"_s, u"Stamps"_s)};
        const RemindersImport::ImportOutcome outcome = RemindersImport::importItems(items, {}, store);

        QCOMPARE(outcome.count, 5);
        QCOMPARE(outcome.settled, (QStringList{u"r1"_s, u"r2"_s, u"r3"_s, u"r4"_s, u"r5"_s, u"r6"_s}));
        QCOMPARE(titles(store),
            (QStringList{u"Book flights"_s, u"Book flights "_s, u"Buy MILK"_s, u"Call Ana"_s, u"Call Ana"_s,
                u"Renew passport"_s, u"Renew passport"_s, u"Stamps"_s, u"Stamps"_s}));
        QCOMPARE(changes.size(), 1);
        QCOMPARE(store.queue().size(), 5);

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
        linked.url = u"https://example.com/post"_s;
        const RemindersImport::ImportOutcome outcome
            = RemindersImport::importItems({linked, makeItem(u"r2"_s, u"Stamps"_s)}, {}, store);
        QCOMPARE(outcome.count, 0);
        QVERIFY(outcome.settled.isEmpty());
        QVERIFY(store.tasks().isEmpty());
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
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("nothing but a title")
            << QString() << QString() << false << false << false << u"inbox"_s << QByteArray("{}");
        QTest::newRow("a link alone becomes the notes")
            << QString() << u"https://example.com/a"_s << false << false << false << u"inbox"_s
            << QByteArray("{\"notes\": \"https://example.com/a\"}");
        QTest::newRow("notes then the link")
            << u"Bring the form"_s << u"https://example.com/a"_s << false << false << false << u"inbox"_s
            << QByteArray("{\"notes\": \"Bring the form\\nhttps://example.com/a\"}");
        QTest::newRow("a link the notes quote is not added again")
            << u"See https://example.com/a first"_s << u"https://example.com/a"_s << false << false << false
            << u"inbox"_s << QByteArray("{\"notes\": \"See https://example.com/a first\"}");
        QTest::newRow("alert with a repeat")
            << QString() << QString() << true << true << false << u"inbox"_s
            << QByteArray(R"({"remindAt": "2025-03-20T08:00:00.000Z", "repeat": {"freq": "weekly", "interval": 1}})");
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
        if (!url.isEmpty())
            item.url = url;
        if (alert)
            item.alert = QDateTime(QDate(2025, 3, 20), QTime(8, 0), Qt::UTC);
        if (rule)
            item.rule = RemindersImport::repeatRule(u"FREQ=WEEKLY"_s);
        item.important = important;
        item.created = QDateTime(QDate(2024, 1, 5), QTime(8, 15), Qt::UTC);

        // No server is reachable: the link's unfurl fails and changes nothing.
        AppGroup::setServerURL(QUrl(u"http://127.0.0.1:1/"_s));
        const QHash<QString, Area> areas{{u"work"_s, Area::Work}};
        QCOMPARE(RemindersImport::importItems({item}, areas, store).count, 1);
        QCOMPARE(store.queue().size(), 1);

        JSONObject wanted = JSONValue::objectFromJson(JsonCodec::parse(expected));
        wanted.insert(u"createdAt"_s, u"2024-01-05T08:15:00.000Z"_s);
        wanted.insert(u"title"_s, u"Task"_s);
        wanted.insert(u"source"_s, u"manual"_s);
        QCOMPARE(store.queue().first().patch, wanted);
        QCOMPARE(store.tasks().value(store.queue().first().id).createdAt, u"2024-01-05T08:15:00.000Z"_s);
    }

    void firstLink_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("link");
        QTest::newRow("none") << u"Call the bank"_s << QString();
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
        QCOMPARE(RemindersImport::firstLink(text).value_or(QString()), link);
    }

    // The link of a new task, or else the first link of its notes, is unfurled into its card;
    // the notes themselves stay as they were.
    void unfurlsTheLinkOfEachNewTask()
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

        RemindersImport::Item linked = makeItem(u"r1"_s, u"Read the post"_s);
        linked.url = u"https://example.com/the-post"_s;
        RemindersImport::Item quoted = makeItem(u"r2"_s, u"Watch"_s);
        quoted.notes = u"Later: https://video.example.com/talk."_s;
        const RemindersImport::ImportOutcome outcome
            = RemindersImport::importItems({linked, quoted, makeItem(u"r3"_s, u"Plain"_s)}, {}, store);
        QCOMPARE(outcome.count, 3);

        auto taskTitled = [&store](const QString& title) {
            for (const TaskItem& task : store.tasks()) {
                if (task.title == title)
                    return task;
            }
            return TaskItem();
        };
        QTRY_VERIFY(taskTitled(u"Read the post"_s).link && taskTitled(u"Watch"_s).link);
        QCOMPARE(taskTitled(u"Read the post"_s).link->url, u"https://example.com/the-post"_s);
        QCOMPARE(taskTitled(u"Watch"_s).link->url, u"https://video.example.com/talk"_s);
        QCOMPARE(taskTitled(u"Watch"_s).notes, u"Later: https://video.example.com/talk."_s);
        QCOMPARE(network.matching("POST", u"api/unfurl"_s).size(), 2);
    }

    // Completing looks each id up, skips what the source no longer holds and commits once, also
    // when there is nothing to complete.
    void markCompletedCommitsOnce()
    {
        auto source = std::make_shared<MemoryRemindersStore>();
        source->add(u"l"_s, vtodo(u"a"_s, u"A"_s), u"a"_s);
        source->add(u"l"_s, vtodo(u"b"_s, u"B"_s), u"b"_s);
        source->add(u"l"_s, vtodo(u"c"_s, u"C"_s), u"c"_s);
        Coro::waitFor(RemindersImport::markCompleted(source, {u"l/c"_s, u"l/gone"_s, u"l/a"_s}));
        QCOMPARE(source->completed, (QStringList{u"l/c"_s, u"l/a"_s}));
        QCOMPARE(source->commits, 1);
        Coro::waitFor(RemindersImport::markCompleted(source, {}));
        QCOMPARE(source->commits, 2);
        QCOMPARE(source->completed.size(), 2);
    }
};

QTEST_GUILESS_MAIN(RemindersImportTest)
#include "remindersimporttest.moc"
