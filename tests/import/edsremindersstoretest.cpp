// test-labels: dbus integration
#include "platform/edsremindersstore.h"

#include "import/core/remindersimport.h"
#include "import/core/vtodo.h"
#include "import/importreminderscontroller.h"
#include "import/remindersfixtures.h"
#include "model/environment.h"
#include "model/isodates.h"
#include "store/snapshot.h"
#include "store/storetesting.h"
#include "testlib/coro.h"
#include "testlib/memorykeychain.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <libecal/libecal.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace RemindersFixtures;
using namespace StoreTesting;

namespace {

// The bus names the two daemons take once they run, version digit included. `startDaemon` waits
// for them, and `initTestCase` skips the whole run if the first is already taken.
const QString registryName = u"org.gnome.evolution.dataserver.Sources5"_s;
const QString calendarName = u"org.gnome.evolution.dataserver.Calendar8"_s;

// Asks the bus every 50 ms for up to 15 seconds. A failed bus call reads as false, so it is simply
// tried again. `qTest::qWait` keeps the event loop turning between two questions.
bool waitForName(const QString& name)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 15000) {
        if (QDBusConnection::sessionBus().interface()->isServiceRegistered(name))
            return true;
        QTest::qWait(50);
    }
    return false;
}

// A test's own view of the store, through libecal like any other client.
class Seeder
{
public:
    // Connects to the source registry of the session bus, so the daemons must be up before a
    // `Seeder` is made. Failures here end the whole program through `qFatal`: without a registry
    // no test could say anything useful.
    Seeder()
    {
        GError* error = nullptr;
        m_registry = e_source_registry_new_sync(nullptr, &error);
        if (!m_registry)
            qFatal("no registry: %s", error->message);
        // The registry owns its bus name before it has loaded its built-in lists.
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 15000 && !hasSource("system-task-list"))
            QTest::qWait(50);
    }

    // The lookup hands over a reference of its own, or null for an unknown uid. That reference is
    // dropped at once, and the pointer is afterwards compared with null but not followed.
    bool hasSource(const char* uid)
    {
        ESource* source = e_source_registry_ref_source(m_registry, uid);
        if (source)
            g_object_unref(source);
        return source != nullptr;
    }
    // Each cached client holds one reference, taken when it was connected in `client()`. They go
    // before the registry they were opened through.
    ~Seeder()
    {
        for (EClient* client : std::as_const(m_clients))
            g_object_unref(client);
        g_object_unref(m_registry);
    }
    // A copy would hold the same raw pointers and release each of them a second time.
    Seeder(const Seeder&) = delete;
    Seeder& operator=(const Seeder&) = delete;

    // The source exists only in memory until the commit, so its title, parent, enabled state and
    // backend are all set first. `uid` is also the first half of the item ids the import gives
    // out: task "w-full" of "velnor-work" becomes "velnor-work/w-full".
    void addList(const QString& uid, const QString& title, bool enabled = true)
    {
        GError* error = nullptr;
        ESource* source = e_source_new_with_uid(uid.toUtf8().constData(), nullptr, &error);
        e_source_set_display_name(source, title.toUtf8().constData());
        e_source_set_parent(source, "local-stub");
        e_source_set_enabled(source, enabled);
        // Asking for the extension creates it when it is missing, and having this one is what
        // makes the source a task list.
        auto* list = static_cast<ESourceBackend*>(e_source_get_extension(source, E_SOURCE_EXTENSION_TASK_LIST));
        e_source_backend_set_backend_name(list, "local");
        if (!e_source_registry_commit_source_sync(m_registry, source, nullptr, &error))
            qFatal("list not made: %s", error->message);
        g_object_unref(source);
    }

    // Needs a list made by `addList` before, as `client()` ends the program for one it cannot
    // open. The uid the store reports back is a string of ours to free; the tests go by the uid
    // written in the iCalendar text instead.
    void addTask(const QString& listUid, const QByteArray& ical)
    {
        ICalComponent* component = i_cal_component_new_from_string(ical.constData());
        gchar* uid = nullptr;
        GError* error = nullptr;
        if (!e_cal_client_create_object_sync(
                client(listUid), component, E_CAL_OPERATION_FLAG_NONE, &uid, nullptr, &error))
            qFatal("task not made: %s", error->message);
        g_free(uid);
        g_object_unref(component);
    }

    /// The task as the store holds it now, or an empty text.
    QByteArray task(const QString& listUid, const QString& uid)
    {
        ICalComponent* component = nullptr;
        GError* error = nullptr;
        if (!e_cal_client_get_object_sync(
                client(listUid), uid.toUtf8().constData(), nullptr, &component, nullptr, &error)) {
            // A failed read is an ordinary answer here, not a reason to stop: the error is
            // released and the caller gets the empty text.
            g_clear_error(&error);
            return {};
        }
        // The text is allocated for the caller, so it is copied into the `QByteArray` before being
        // freed.
        gchar* text = i_cal_component_as_ical_string(component);
        const QByteArray result(text);
        g_free(text);
        g_object_unref(component);
        return result;
    }

    // Reads the task from the store again at each call and remembers nothing, so it can be polled
    // while another process is completing tasks.
    bool isCompleted(const QString& listUid, const QString& uid)
    {
        const auto todo = Vtodo::parse(task(listUid, uid));
        return todo && todo->isClosed();
    }

private:
    // Opens a list the first time it is asked for and keeps the connection until the `Seeder`
    // goes. The caller borrows the pointer and must not release it.
    ECalClient* client(const QString& listUid)
    {
        if (!m_clients.contains(listUid)) {
            ESource* source = e_source_registry_ref_source(m_registry, listUid.toUtf8().constData());
            GError* error = nullptr;
            // The timeout of -1 means not to wait for the backend to report itself connected. An
            // unknown uid gives no source, and then no connection is tried.
            EClient* client = source
                ? e_cal_client_connect_sync(source, E_CAL_CLIENT_SOURCE_TYPE_TASKS, guint32(-1), nullptr, &error)
                : nullptr;
            if (source)
                g_object_unref(source);
            // `error` is still null when the source itself was not found; the message then names
            // the list instead.
            if (!client)
                qFatal("list not opened: %s", error ? error->message : qPrintable(listUid));
            m_clients.insert(listUid, client);
        }
        return E_CAL_CLIENT(m_clients.value(listUid));
    }

    ESourceRegistry* m_registry = nullptr;
    // Open connections by list uid. Each value is an owned reference, released in the destructor.
    QHash<QString, EClient*> m_clients;
};

// Child mode (this program started again with --import-and-wait CONTAINER LIST): imports one list
// of the task store with completion on, as the sheet does, into a store whose snapshot write
// waits long, says "imported N" and waits to be killed.
int importAndWait(const QString& container, const QString& listId)
{
    // Test mode and the overrides come before the `Store` is made, so that the child works in the
    // container it was given and with a keychain held in memory.
    QStandardPaths::setTestModeEnabled(true);
    AppGroup::setContainerOverride(container);
    AppGroup::setKeychainOverride(std::make_shared<MemoryKeychain>());
    // A loopback address with a port where normally nothing listens: no request gets to a real
    // server.
    AppGroup::setServerURL(QUrl(u"http://127.0.0.1:1/"_s));
    StoreOptions options;
    // An hour is far longer than the parent lets this process live. A task found in the snapshot
    // afterwards was therefore not written by the ordinary timer.
    options.pushDelay = std::chrono::hours(1);
    options.persistDelay = std::chrono::hours(1);
    options.persistMaxWait = std::chrono::hours(1);
    Store store(options);
    store.setMe(userWithRole(u"owner"_s));
    ImportRemindersController importer;
    importer.setStore(&store);
    importer.load();
    // Loading goes on in the event loop, which `qWaitFor` runs. After 30 seconds the child gives
    // up with exit code 3 and prints nothing, so the parent sees it end and fails on the missing
    // "imported 5".
    if (!QTest::qWaitFor([&] { return importer.phase() == ImportRemindersController::Phase::Ready; }, 30000))
        return 3;
    // The loop walks a set of its own, since `setChosen` changes the choice along the way. Asked
    // for "velnor-kill", it turns "velnor-work" and the other chosen lists off and leaves that one
    // on.
    const QSet<QString> lists = importer.lists()->chosen();
    for (const QString& id : lists)
        importer.setChosen(id, id == listId);
    // Has to be set before `runImport`, which is the step that acts on it.
    importer.setCompleteInReminders(true);
    importer.runImport();
    std::printf("imported %lld\n", static_cast<long long>(importer.importedCount()));
    // Standard output is a pipe here and so is buffered: without the flush the line would still
    // sit in this process when it is killed, and the parent would wait for nothing.
    std::fflush(stdout);
    // Keeps the event loop running so that work begun by the import can go on until the kill.
    return QCoreApplication::exec();
}

} // namespace

// The desktop's task store for real: a private Evolution Data Server (source registry and
// calendar factory) on the test session bus, with folders of its own, seeded through libecal.
class EdsRemindersStoreTest : public QObject
{
    Q_OBJECT

    Environment::Pin m_pin{QDateTime(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC), QTimeZone("Europe/Paris")};
    // Holds the daemons' folders and the client's. It is removed with the test object, after
    // `cleanupTestCase` has stopped the daemons that write there.
    QTemporaryDir m_home;
    // In the order they were started; `cleanupTestCase` stops them the other way round.
    QList<QProcess*> m_daemons;
    // Exists only while both daemons run: made after the second one is up, dropped before either
    // is stopped.
    std::unique_ptr<Seeder> m_seeder;

    // True once the process has started and its bus name is taken, so whatever is started next can
    // rely on it.
    bool startDaemon(const QString& program, const QStringList& arguments, const QString& busName)
    {
        auto* daemon = new QProcess(this);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Every folder the daemon could write to is moved under `m_home`, and its settings stay in
        // memory, so neither the user's files nor the user's settings are touched.
        environment.insert(u"HOME"_s, m_home.path());
        environment.insert(u"XDG_CONFIG_HOME"_s, m_home.filePath(u"config"_s));
        environment.insert(u"XDG_DATA_HOME"_s, m_home.filePath(u"data"_s));
        environment.insert(u"XDG_CACHE_HOME"_s, m_home.filePath(u"cache"_s));
        environment.insert(u"GSETTINGS_BACKEND"_s, u"memory"_s);
        daemon->setProcessEnvironment(environment);
        daemon->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        daemon->setStandardOutputFile(QProcess::nullDevice());
        // Its own process group: the factory's backend subprocesses end with it.
        daemon->setChildProcessModifier([] { ::setsid(); });
        daemon->start(program, arguments);
        // Noted before the wait, so that a daemon which starts but never takes its name is still
        // stopped in `cleanupTestCase`.
        m_daemons.append(daemon);
        return daemon->waitForStarted() && waitForName(busName);
    }

    static QStringList ids(const QList<RemindersImport::Item>& items)
    {
        QStringList result;
        for (const RemindersImport::Item& item : items)
            result.append(item.id);
        return result;
    }

    // Gives the first item with exactly this title, or null. The pointer leads into `items`, so
    // the caller must keep that list alive and unchanged while using it.
    static const RemindersImport::Item* find(const QList<RemindersImport::Item>& items, const QString& title)
    {
        for (const RemindersImport::Item& item : items) {
            if (item.title == title)
                return &item;
        }
        return nullptr;
    }

private Q_SLOTS:
    // Qt Test runs this before the other slots. The order inside matters: the check without a
    // registry, the registry, the factory, the `Seeder`, then the lists and their tasks.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        auto bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            QSKIP("no session bus: run through the test command");
        // A registry already there may be the user's own, and the seeding below would put its
        // lists among the real ones.
        if (bus.interface()->isServiceRegistered(registryName))
            QSKIP("another source registry owns the bus: run through the test command");
        QVERIFY(m_home.isValid());
        // The client side keeps nothing of its own, but no file may reach the user's folders.
        qputenv("XDG_CACHE_HOME", m_home.filePath(u"client-cache"_s).toUtf8());
        // These two are for this process and the child it starts later. The daemons do not share
        // them: `startDaemon` puts its own values over the inherited ones.
        qputenv("XDG_CONFIG_HOME", m_home.filePath(u"client-config"_s).toUtf8());

        // No registry yet: the store cannot be reached.
        {
            auto store = std::make_shared<EdsRemindersStore>();
            // Can only be checked before the daemons start below. An unreachable store has to
            // answer with a refusal and an empty list.
            QVERIFY(!Coro::waitFor(RemindersImport::requestAccess(store)));
            QVERIFY(Coro::waitFor(store->lists()).isEmpty());
        }

        // The factory looks its lists up in the registry, so the registry must own its name before
        // the factory is started.
        QVERIFY(startDaemon(u"/usr/libexec/evolution-source-registry"_s, {u"--disable-migration"_s}, registryName));
        // One process for every list, kept while the test's clients come and go.
        QVERIFY(startDaemon(u"/usr/libexec/evolution-calendar-factory"_s,
            {u"--keep-running"_s, u"--backend-per-process=0"_s}, calendarName));
        m_seeder = std::make_unique<Seeder>();

        m_seeder->addList(u"velnor-work"_s, u"Work"_s);
        m_seeder->addList(u"velnor-errands"_s, u"Courses"_s);
        m_seeder->addList(u"velnor-repeats"_s, u"Repeats"_s);
        m_seeder->addList(u"velnor-archive"_s, u"Archive"_s);
        m_seeder->addList(u"velnor-hidden"_s, u"Hidden"_s, false);

        // Holds one property for each check in `everyFieldComesThrough`. The blanks and the
        // escaped line break around the title must be gone after a load, and the escaped comma in
        // the notes must come back as a plain one.
        m_seeder->addTask(u"velnor-work"_s,
            vtodo(u"w-full"_s, u"  Send the deck\\n"_s,
                {u"DESCRIPTION:For Quenlo\\, v2"_s, u"URL:https://example.com/deck"_s, u"DUE;VALUE=DATE:20250320"_s,
                    u"PRIORITY:1"_s, u"CREATED:20240105T081500Z"_s,
                    u"RRULE:FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1"_s}));
        // Given no due date, so its alert can only come from the alarm's trigger.
        m_seeder->addTask(u"velnor-work"_s,
            vtodo(u"w-alarm"_s, u"Call the bank"_s,
                {u"BEGIN:VALARM"_s, u"ACTION:DISPLAY"_s, u"TRIGGER;VALUE=DATE-TIME:20250321T100000Z"_s,
                    u"END:VALARM"_s}));
        // Lower case on purpose of the comparison with "Buy Milk" in
        // `importAndCompleteInTheSource`.
        m_seeder->addTask(u"velnor-work"_s, vtodo(u"w-known"_s, u"buy milk"_s));
        m_seeder->addTask(u"velnor-work"_s, vtodo(u"w-old"_s, u"Renew passport"_s));
        m_seeder->addTask(u"velnor-work"_s,
            vtodo(u"w-done"_s, u"Done already"_s, {u"STATUS:COMPLETED"_s, u"COMPLETED:20250301T100000Z"_s}));
        // With "w-done" above, one of the two closed tasks of this list: six are seeded, four
        // count as open.
        m_seeder->addTask(u"velnor-work"_s, vtodo(u"w-cancelled"_s, u"Dropped"_s, {u"STATUS:CANCELLED"_s}));
        // A due time without a zone: 14:30 is read in the pinned Paris zone, which makes 13:30 UTC
        // in March.
        m_seeder->addTask(u"velnor-errands"_s, vtodo(u"e-1"_s, u"Stamps"_s, {u"DUE:20250320T143000"_s}));
        // Closed by its completion date alone, with no status given here. It is the list's only
        // task, so loads leave the list out.
        m_seeder->addTask(u"velnor-archive"_s, vtodo(u"a-1"_s, u"Old"_s, {u"COMPLETED:20250301T100000Z"_s}));
        m_seeder->addTask(u"velnor-hidden"_s, vtodo(u"h-1"_s, u"Hidden task"_s));
        // Numbers the uids "r-0", "r-1" and so on. The title is the row's name in the table, by
        // which `recurrenceRulesAsStored` finds the task again, so names must differ from each
        // other.
        int row = 0;
        for (const RecurrenceCase& recurrence : recurrenceTable()) {
            m_seeder->addTask(u"velnor-repeats"_s,
                vtodo(u"r-%1"_s.arg(row++), QString::fromLatin1(recurrence.name),
                    {u"DUE;VALUE=DATE:20250320"_s, u"RRULE:"_s + recurrence.rrule}));
        }
    }

    void cleanupTestCase()
    {
        // Its connections lead to the daemons, so they are closed while those still run.
        m_seeder.reset();
        // The factory first: it reports to the registry until it ends.
        std::reverse(m_daemons.begin(), m_daemons.end());
        for (QProcess* daemon : std::as_const(m_daemons)) {
            // A process that has ended reports the id 0, and a signal to group 0 would reach the
            // test itself. The negative ids below address the whole group that `setsid` made.
            if (daemon->state() != QProcess::NotRunning) {
                ::kill(-pid_t(daemon->processId()), SIGTERM);
                if (!daemon->waitForFinished(5000))
                    ::kill(-pid_t(daemon->processId()), SIGKILL);
                // Collects the process after a forced end; after a normal one there is nothing
                // left to wait for.
                daemon->waitForFinished(2000);
            }
        }
    }

    // Access needs an enabled task list; the lists come by title, the disabled one left out.
    void accessAndLists()
    {
        auto store = std::make_shared<EdsRemindersStore>();
        QVERIFY(Coro::waitFor(RemindersImport::requestAccess(store)));
        QStringList titles;
        for (const RemindersStore::List& list : Coro::waitFor(store->lists()))
            titles.append(list.title);
        // "Personal" was not seeded: it is the data server's own list, the one the `Seeder`
        // constructor waits for. "Archive" shows up although it has no open task, as this asks for
        // lists and not for tasks.
        QCOMPARE(titles, (QStringList{u"Archive"_s, u"Courses"_s, u"Personal"_s, u"Repeats"_s, u"Work"_s}));
    }

    // A load counts the open tasks of each list, largest first, and leaves out lists without one.
    void loadCountsOpenTasks()
    {
        auto store = std::make_shared<EdsRemindersStore>();
        const RemindersImport::Loaded loaded = Coro::waitFor(RemindersImport::load(store));
        const qint64 repeats = recurrenceTable().size();
        // "Work" and "Courses" get an area suggested, while "Repeats" gets none. The expected
        // order relies on the recurrence table having more than four rows.
        const QList<RemindersImport::List> expected{{u"velnor-repeats"_s, u"Repeats"_s, repeats, std::nullopt},
            {u"velnor-work"_s, u"Work"_s, 4, Area::Work}, {u"velnor-errands"_s, u"Courses"_s, 1, Area::Perso}};
        QCOMPARE(loaded.lists, expected);
        // Four open tasks in "Work" and one in "Courses", besides the repeating ones.
        QCOMPARE(loaded.items.size(), repeats + 5);
        QVERIFY(!find(loaded.items, u"Done already"_s));
        QVERIFY(!find(loaded.items, u"Dropped"_s));
        QVERIFY(!find(loaded.items, u"Hidden task"_s));
    }

    void everyFieldComesThrough()
    {
        auto store = std::make_shared<EdsRemindersStore>();
        const RemindersImport::Loaded loaded = Coro::waitFor(RemindersImport::load(store));

        const RemindersImport::Item* full = find(loaded.items, u"Send the deck"_s);
        QVERIFY(full);
        // List uid, a slash, task uid: the form `markCompleted` takes to find the task again.
        QCOMPARE(full->id, u"velnor-work/w-full"_s);
        QCOMPARE(full->listId, u"velnor-work"_s);
        QCOMPARE(full->notes, u"For Quenlo, v2"_s);
        QCOMPARE(full->url, std::optional(u"https://example.com/deck"_s));
        // A due date without a time alerts at 9:00 in the pinned zone, so 20 March in Paris gives
        // 8:00 UTC.
        QCOMPARE(full->alert, std::optional(QDateTime(QDate(2025, 3, 20), QTime(8, 0), Qt::UTC)));
        QVERIFY(full->important);
        QVERIFY(full->rule);
        // Both sides are dumped from parsed JSON, so the spacing of the literal does not matter.
        // The five weekdays with position -1 come out as one choice, the last weekday of the
        // month.
        QCOMPARE(QByteArray::fromStdString(full->rule->toJson().dump()),
            QByteArray::fromStdString(
                JsonCodec::parse(R"({"freq":"monthly","interval":1,"setPos":{"ordinal":-1,"day":"weekday"}})").dump()));
        QCOMPARE(full->created, std::optional(QDateTime(QDate(2024, 1, 5), QTime(8, 15), Qt::UTC)));

        const RemindersImport::Item* alarmed = find(loaded.items, u"Call the bank"_s);
        QVERIFY(alarmed);
        // The trigger is given in UTC and comes through unshifted, unlike the due times read in
        // the Paris zone.
        QCOMPARE(alarmed->alert, std::optional(QDateTime(QDate(2025, 3, 21), QTime(10, 0), Qt::UTC)));
        QVERIFY(!alarmed->important);
        QVERIFY(!alarmed->url);
        QVERIFY(alarmed->created);

        const RemindersImport::Item* local = find(loaded.items, u"Stamps"_s);
        QVERIFY(local);
        QCOMPARE(local->alert, std::optional(QDateTime(QDate(2025, 3, 20), QTime(13, 30), Qt::UTC)));
    }

    void recurrenceRulesAsStored_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("repeat");
        QTest::addColumn<bool>("exact");
        // A row without an expected rule carries the word "none", which the test checks for before
        // it parses anything as JSON.
        for (const RecurrenceCase& row : recurrenceTable())
            QTest::newRow(row.name) << QString::fromLatin1(row.name) << row.repeat.value_or("none") << row.exact;
    }

    void recurrenceRulesAsStored()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, repeat);
        QFETCH(bool, exact);
        // Loaded once, at the first row, and shared by the rows after it. The pointer from `find`
        // stays valid because this list lives to the end of the program.
        static const QList<RemindersImport::Item> items
            = Coro::waitFor(RemindersImport::load(std::make_shared<EdsRemindersStore>())).items;
        const RemindersImport::Item* item = find(items, name);
        QVERIFY(item);
        // The task store leaves out a rule it cannot read when the task is made: that one no
        // longer repeats at all.
        QCOMPARE(item->ruleExact, exact || name == u"unreadable"_s);
        if (repeat == "none") {
            QVERIFY(!item->rule);
            return;
        }
        QVERIFY(item->rule);
        QCOMPARE(QByteArray::fromStdString(item->rule->toJson().dump()),
            QByteArray::fromStdString(JsonCodec::parse(repeat).dump()));
    }

    // The import of one list: an open task of the same title keeps a reminder out (and lets it be
    // completed), a cancelled one does not. Completing writes to the store, and a fresh client
    // sees exactly the imported tasks completed: the other list and the refused import touch
    // nothing.
    void importAndCompleteInTheSource()
    {
        // Completes every task of "Work" for good. Qt Test runs slots in the order they are
        // declared, so the tests that count four open tasks there have to stay above this one.
        Container container;
        AppGroup::setServerURL(QUrl(u"http://127.0.0.1:1/"_s));
        Effects effects;
        auto source = std::make_shared<EdsRemindersStore>();
        const RemindersImport::Loaded loaded = Coro::waitFor(RemindersImport::load(source));
        QList<RemindersImport::Item> work;
        for (const RemindersImport::Item& item : loaded.items) {
            if (item.listId == u"velnor-work"_s)
                work.append(item);
        }
        QCOMPARE(work.size(), 4);

        // Signed out, the store refuses every task: nothing may be completed.
        {
            Store refusing(effects.options());
            const RemindersImport::ImportOutcome refused = RemindersImport::importItems(work, {}, refusing);
            QCOMPARE(refused.count, 0);
            // Takes what the refused import settled, not the whole of `work`: that is what keeps
            // the source unchanged.
            Coro::waitFor(RemindersImport::markCompleted(source, refused.settled));
            for (const QString& uid : {u"w-full"_s, u"w-alarm"_s, u"w-known"_s, u"w-old"_s})
                QVERIFY(!m_seeder->isCompleted(u"velnor-work"_s, uid));
        }

        Store store(effects.options());
        store.setMe(userWithRole(u"owner"_s));
        // Differs from the seeded "buy milk" in case only, and must still count as the same title.
        // The passport task has the very same title as its reminder, but being cancelled it does
        // not hold it back.
        TaskItem milk;
        milk.id = u"t-milk"_s;
        milk.title = u"Buy Milk"_s;
        milk.status = TaskStatus::Open;
        TaskItem passport = milk;
        passport.id = u"t-passport"_s;
        passport.title = u"Renew passport"_s;
        passport.status = TaskStatus::Canceled;
        store.setTasks({{milk.id, milk}, {passport.id, passport}});

        const RemindersImport::ImportOutcome outcome
            = RemindersImport::importItems(work, {{u"velnor-work"_s, Area::Work}}, store);
        // The deck, the bank call and the passport are imported. Milk is not, but it is settled as
        // well since an open task already stands for it: three imported, four to complete.
        QCOMPARE(outcome.count, 3);
        QCOMPARE(outcome.settled.size(), 4);
        // The id added at the end names no task in the store. It must not keep the real ones from
        // being completed.
        Coro::waitFor(RemindersImport::markCompleted(source, outcome.settled + QStringList{u"velnor-work/gone"_s}));

        // Opens connections of its own, so nothing `m_seeder` may have kept from earlier reads can
        // pass for what the store holds.
        Seeder fresh;
        for (const QString& uid : {u"w-full"_s, u"w-alarm"_s, u"w-known"_s, u"w-old"_s})
            QVERIFY2(fresh.isCompleted(u"velnor-work"_s, uid), qPrintable(uid));
        const auto deck = Vtodo::parse(fresh.task(u"velnor-work"_s, u"w-full"_s));
        QVERIFY(deck);
        // Only contained, not equal: the stored title was seeded with blanks and a line break
        // around it.
        QVERIFY(deck->summary().value_or(QString()).contains(u"Send the deck"_s));
        QCOMPARE(deck->description(), std::optional(u"For Quenlo, v2"_s));
        QCOMPARE(deck->recurrenceRules(), QStringList{u"FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1"_s});
        QVERIFY(!fresh.isCompleted(u"velnor-errands"_s, u"e-1"_s));
        QVERIFY(!fresh.isCompleted(u"velnor-repeats"_s, u"r-0"_s));

        const RemindersImport::Loaded after = Coro::waitFor(RemindersImport::load(source));
        QVERIFY(!ids(after.items).contains(u"velnor-work/w-known"_s));
        // "Repeats" and "Courses" are left; "Work" has no open task any more.
        QCOMPARE(after.lists.size(), 2);
    }

    // The app killed right after an import with completion on, while its snapshot write would
    // still wait: every task completed in the source is in the file. (Its own list, made last.)
    void killedAfterAnImportLosesNoTask()
    {
        // Made here and not in `initTestCase`, where its five tasks would change the counts the
        // earlier tests expect.
        m_seeder->addList(u"velnor-kill"_s, u"Kill"_s);
        QStringList uids;
        for (int i = 1; i <= 5; ++i) {
            uids.append(u"k-%1"_s.arg(i));
            m_seeder->addTask(u"velnor-kill"_s, vtodo(uids.last(), u"Killed %1"_s.arg(i)));
        }
        QTemporaryDir container;
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Starts this same program in child mode. It inherits the session bus, so it reaches the
        // same daemons and the list just seeded.
        child.start(
            QCoreApplication::applicationFilePath(), {u"--import-and-wait"_s, container.path(), u"velnor-kill"_s});
        QVERIFY(child.waitForStarted());
        QByteArray said;
        QVERIFY(QTest::qWaitFor(
            [&] {
                // The line may arrive in pieces, so they are gathered until a line break comes. A
                // child that ends early stops the wait too, and the comparison below then shows
                // what it did say.
                said += child.readAllStandardOutput();
                return said.contains('\n') || child.state() == QProcess::NotRunning;
            },
            30000));
        QCOMPARE(said.trimmed(), QByteArray("imported 5"));

        // Keeps the order of `uids`, which the last comparison of the test depends on.
        const auto completed = [&] {
            QStringList done;
            for (const QString& uid : std::as_const(uids)) {
                if (m_seeder->isCompleted(u"velnor-kill"_s, uid))
                    done.append(uid);
            }
            return done;
        };
        // Time for the completion to reach the task store: at once, had it not waited for the file.
        (void)QTest::qWaitFor([&] { return completed().size() == uids.size(); }, 5000);
        ::kill(pid_t(child.processId()), SIGKILL);
        // SIGKILL leaves the child no chance to write anything on its way out: the file holds what
        // was saved before.
        QVERIFY(child.waitForFinished(10000));

        // Asked again after the child is gone, as a task may have been completed between the last
        // poll and the kill.
        const QStringList done = completed();
        const auto saved = SnapshotFile::load(container.path());
        QStringList titles;
        // An unreadable or absent snapshot counts as one without tasks, so any completed task then
        // fails the check below.
        for (const TaskItem& task : saved ? saved->tasks : TaskMap())
            titles.append(task.title);
        for (const QString& uid : done) {
            // From uid back to title: "k-3" without its first two characters gives "Killed 3".
            const QString title = u"Killed %1"_s.arg(uid.mid(2));
            QVERIFY2(titles.contains(title), qPrintable(title + u" completed in the source, missing in Velnor"_s));
        }
        // Once the file held them, they were completed.
        QCOMPARE(done, uids);
    }
};

// Child mode is settled before Qt Test sees the arguments, as it would not know the flag. The
// count of four is the program, the flag, the container and the list; any other call runs the
// tests.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--import-and-wait") == 0)
        return importAndWait(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    EdsRemindersStoreTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "edsremindersstoretest.moc"
