// test-labels: unit
#include "detail/core/taskdetail.h"

#include "detail/taskdetailcontroller.h"
#include "detailfixtures.h"
#include "model/environment.h"
#include "platform/urlopener.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace DetailFixtures;

namespace {

/// The patches of tasks the store queued, as JSON text.
QStringList queuedPatches(const Store& store)
{
    // Keeps the order of the queue and leaves out mutations of other entities, so a comparison
    // with this list says nothing about those.
    QStringList patches;
    for (const Mutation& mutation : store.queue())
        if (mutation.entity == u"task"_s)
            patches.append(QString::fromStdString(mutation.toJson().at("patch").dump()));
    return patches;
}

/// A JSON text in the form `queuedPatches` gives, so tests compare structure, not spelling.
QString normalized(const char* json)
{
    // Parsing and writing again removes differences in spacing, so an expected patch can be
    // written in whatever layout reads best.
    return QString::fromStdString(Json::parse(json).dump());
}

} // namespace

// Tests the task page's controller without any view. Each test builds a `Page`, calls the
// controller as the view would, and then reads the outcome from the store: the queue shows what
// was written, the task map shows the state that results. The pinned clock belongs to the class
// and not to a test, so a test that moves it sets it back to 09:30 UTC at its end, for the ones
// that follow.
class TaskDetailTest : public QObject
{
    Q_OBJECT

    // Friday 14 March 2025, 10:30 in Paris.
    Environment::Pin m_pin{QDateTime(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC), QTimeZone("Europe/Paris")};

    // A store with two tasks and a controller that shows t-1. The store is declared first, so it
    // is destroyed last and the controller can still write its unsaved edits while it goes away.
    struct Page
    {
        DetailStore store;
        // Held by pointer so a test can destroy the controller, which stands for leaving the page,
        // and still inspect the store.
        std::unique_ptr<TaskDetailController> controller = std::make_unique<TaskDetailController>();

        // `task` holds just the fields that differ from the fixture's defaults, so "{}" is the
        // plain task.
        explicit Page(const QByteArray& task = "{}", const QString& role = u"owner"_s)
        {
            // Any other role signs in as u-2, the same id that the rows use as assignee. For the
            // owner the store keeps the user it starts with.
            if (role != u"owner"_s) {
                Me me = StoreTesting::userWithRole(role, u"u-1"_s);
                me.id = u"u-2"_s;
                store->setMe(me);
            }
            // The tasks and the store are in place before the id is set, so that setting it finds
            // a task to load.
            store->setTasks({{u"t-1"_s, makeTask(task)}, {u"t-2"_s, makeTask(R"({"id": "t-2", "title": "Second"})")}});
            controller->setStore(store.store.get());
            controller->setTaskId(u"t-1"_s);
        }

        // A change that reaches the store by sync: nothing is queued for it.
        void remote(const QByteArray& fields)
        {
            // Works on a copy of the map and puts it back whole. Only the given fields of t-1
            // change; its other fields and the other task stay as they are.
            TaskMap tasks = store->tasks();
            TaskItem task = tasks.value(u"t-1"_s);
            task.apply(JSONValue::objectFromJson(Json::parse(fields.toStdString())));
            tasks.insert(u"t-1"_s, task);
            store->setTasks(tasks);
        }

        // Reads the store anew on each call, so it shows the state after the latest action. An id
        // that is not stored gives a default task instead of failing.
        TaskItem task(const QString& id = u"t-1"_s) const { return store.store->tasks().value(id); }
    };

    // Replaces the launcher with one that notes the address and reports success, so no test opens
    // a browser. The list is captured by reference and has to outlive every launch; `cleanup`
    // takes the launcher out again.
    static void installRecorder(QList<QUrl>& opened)
    {
        UrlOpener::shared()->setLauncher([&opened](const QUrl& url) {
            opened.append(url);
            return true;
        });
    }

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Runs after each row, failed ones included, so no later test calls a recorder whose list is
    // gone.
    void cleanup() { UrlOpener::shared()->setLauncher(nullptr); }

    // What a save writes. "-" leaves an editor untouched; `remote` is a synced change that lands
    // while the page shows the task; `saves` is how often the page saves.
    void save_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QByteArray>("remote");
        QTest::addColumn<int>("saves");
        QTest::addColumn<QStringList>("patches");
        const QString same = u"-"_s;
        QTest::newRow("nothing edited") << u"owner"_s << same << same << QByteArray() << 1 << QStringList();
        // Trimming happens on saving and takes the line break along with the spaces: "  New title
        // \n" is written as "New title".
        QTest::newRow("title trimmed of spaces and line breaks")
            << u"owner"_s << u"  New title \n"_s << same << QByteArray() << 1
            << QStringList{normalized(R"({"title": "New title"})")};
        // A title of spaces is empty once trimmed and is dropped from the patch, but it does not
        // hold back the notes.
        QTest::newRow("emptied title not written, notes are")
            << u"owner"_s << u"  "_s << u"Call first"_s << QByteArray() << 1
            << QStringList{normalized(R"({"notes": "Call first"})")};
        // Two edited fields make a single mutation, not one for each field.
        QTest::newRow("both in one change") << u"owner"_s << u"Budget"_s << u"Ask Bea"_s << QByteArray() << 1
                                            << QStringList{normalized(R"({"notes": "Ask Bea", "title": "Budget"})")};
        // Notes are written exactly as typed, in contrast to the title: the leading space and both
        // line breaks stay.
        QTest::newRow("notes untrimmed with their blank line")
            << u"owner"_s << same << u" Ask Bea\n\n"_s << QByteArray() << 1
            << QStringList{normalized(R"({"notes": " Ask Bea\n\n"})")};
        QTest::newRow("a second save writes nothing more") << u"owner"_s << u"Budget"_s << same << QByteArray() << 2
                                                           << QStringList{normalized(R"({"title": "Budget"})")};
        // The title edit is dropped without an error, and the notes of the same save still go
        // through.
        QTest::newRow("assistant: notes only") << u"assistant"_s << u"Renamed"_s << u"Done on Monday"_s << QByteArray()
                                               << 1 << QStringList{normalized(R"({"notes": "Done on Monday"})")};
        // The editor was filled before the sync, so its text may differ from the store. That alone
        // must not count as an edit, or closing the page would undo the other person's change.
        QTest::newRow("synced notes are not reverted by closing")
            << u"owner"_s << same << same << QByteArray(R"({"notes": "Notes from Bea"})") << 2 << QStringList();
        QTest::newRow("synced title is not reverted by closing")
            << u"owner"_s << same << same << QByteArray(R"({"title": "Budget review 2025"})") << 1 << QStringList();
        // Three saves and then the closing, yet one patch: an edit counts as done once it is
        // written.
        QTest::newRow("the user's edit over a synced change, written once")
            << u"owner"_s << same << u"Mine"_s << QByteArray(R"({"notes": "Notes from Bea"})") << 3
            << QStringList{normalized(R"({"notes": "Mine"})")};
        // The edit is compared with what the store holds now, not with what it held when the task
        // was loaded, so there is nothing left to write.
        QTest::newRow("an edit the sync already brought")
            << u"owner"_s << same << u"Agreed"_s << QByteArray(R"({"notes": "Agreed"})") << 1 << QStringList();
    }

    void save()
    {
        QFETCH(QString, role);
        QFETCH(QString, title);
        QFETCH(QString, notes);
        QFETCH(QByteArray, remote);
        QFETCH(int, saves);
        QFETCH(QStringList, patches);
        Page page("{}", role);
        // An untouched editor gets no call at all, which is not the same as being given its old
        // text again.
        if (title != u"-"_s)
            page.controller->setTitle(title);
        if (notes != u"-"_s)
            page.controller->setNotes(notes);
        // Lands after the typing and before the first save. That order is what the rows about
        // synced changes depend on.
        if (!remote.isEmpty())
            page.remote(remote);
        for (int i = 0; i < saves; ++i)
            page.controller->save();
        // Leaving the page is a save point too.
        page.controller.reset();
        QCOMPARE(queuedPatches(*page.store), patches);
    }

    // After the user's edit was written, a later synced change of the same field stays.
    void savedEditDoesNotRevertALaterSync()
    {
        Page page;
        page.controller->setNotes(u"Mine"_s);
        page.controller->save();
        // The store no longer holds "Mine" after this. If the controller still took its text for
        // an unsaved edit, closing the page would write it a second time.
        page.remote(R"({"notes": "Later notes from Bea"})");
        page.controller.reset();
        QCOMPARE(queuedPatches(*page.store), QStringList{normalized(R"({"notes": "Mine"})")});
        QCOMPARE(page.task().notes, u"Later notes from Bea"_s);
    }

    // Another task: the old one receives its own edits, the new one is loaded, its notifications
    // become read and its pickers start closed; the same id again keeps what was typed.
    void switchingTasks()
    {
        Page page;
        // An unread comment on t-2, the task that is not shown yet, so that opening the task has
        // something to mark as read.
        page.store->setNotifications(
            {{u"n-1"_s, AppNotification::fromJson(Json::parse(R"({"id": "n-1", "kind": "comment", "taskId": "t-2",
                "actorId": "u-2", "body": "Hi", "createdAt": "2025-03-14T08:00:00.000Z"})"))}});
        QVERIFY(page.store->hasUnread(u"t-2"_s));
        page.controller->setNotes(u"For A"_s);
        // Opened on purpose: a flag that was closed all along would prove nothing after the
        // switch.
        page.controller->setEditingReminder(true);
        // Setting another id writes the pending edits to the old task before the new one is
        // loaded. The next checks show that "For A" reached t-1 and not t-2.
        page.controller->setTaskId(u"t-2"_s);
        QCOMPARE(queuedPatches(*page.store), QStringList{normalized(R"({"notes": "For A"})")});
        QCOMPARE(page.task().notes, u"For A"_s);
        QCOMPARE(page.controller->title(), u"Second"_s);
        QCOMPARE(page.controller->loadedId(), u"t-2"_s);
        QVERIFY(!page.controller->editingReminder());
        QVERIFY(!page.store->hasUnread(u"t-2"_s));

        // Deleted while shown, then back: the editors keep the text.
        page.controller->setTitle(u"Second, edited"_s);
        // Both maps go in through `setTasks`, so to the controller the task disappears and returns
        // as it would by sync.
        TaskMap tasks = page.store->tasks();
        const TaskItem second = tasks.value(u"t-2"_s);
        tasks.remove(u"t-2"_s);
        page.store->setTasks(tasks);
        QVERIFY(!page.controller->exists());
        tasks.insert(u"t-2"_s, second);
        page.store->setTasks(tasks);
        QVERIFY(page.controller->exists());
        // The id stayed the same throughout, so the return of the task does not load it again over
        // the typed title.
        QCOMPARE(page.controller->title(), u"Second, edited"_s);
    }

    void taskDeleted_data()
    {
        QTest::addColumn<QString>("taskId");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("exists");
        // A task counts as existing only if it is stored and somebody is signed in; each of the
        // other two rows takes one of these away.
        QTest::newRow("stored") << u"t-1"_s << true << true;
        QTest::newRow("not stored") << u"t-9"_s << true << false;
        QTest::newRow("nobody signed in") << u"t-1"_s << false << false;
    }

    void taskDeleted()
    {
        QFETCH(QString, taskId);
        QFETCH(bool, signedIn);
        QFETCH(bool, exists);
        Page page;
        if (!signedIn)
            page.store->setMe(std::nullopt);
        page.controller->setTaskId(taskId);
        QCOMPARE(page.controller->exists(), exists);
        // A save of a task that is gone writes nothing.
        page.controller->setNotes(u"Lost"_s);
        // In the row with nobody signed in, t-1 is still stored up to this point. Emptying the map
        // makes it a save of a task that is gone there too.
        if (!exists)
            page.store->setTasks({});
        page.controller->save();
        // The stored row has to queue one mutation, which shows that the same steps do write when
        // the task is there.
        QCOMPARE(page.store->queue().size(), exists ? 1 : 0);
    }

    void sections_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QByteArray>("task");
        QTest::addColumn<QList<bool>>("shown"); // origin, link, schedule, read-only deadline, progress
        // The \/ is JSON's optional escape of a slash and reads as a plain one.
        const QByteArray origin = R"("origin": {"provider": "gmail", "account": "ada@example.com", "externalId": "m-1",
            "url": "https:\/\/mail.example.com\/m-1", "from": "Bea", "date": "2025-03-13T16:00:00Z"})";
        const QByteArray link = R"("link": {"url": "https:\/\/example.com\/a", "title": "A", "siteName": "Ex",
            "summary": "", "kind": "article"})";
        QTest::newRow("owner, plain") << u"owner"_s << QByteArray("{}")
                                      << QList<bool>{false, false, true, false, false};
        // With both present, only the origin card shows; the two cards exclude each other here.
        QTest::newRow("owner, origin beats link")
            << u"owner"_s << "{" + origin + "," + link + "}" << QList<bool>{true, false, true, false, false};
        QTest::newRow("owner, link") << u"owner"_s << "{" + link + "}" << QList<bool>{false, true, true, false, false};
        QTest::newRow("owner, delegated")
            << u"owner"_s << QByteArray(R"({"assigneeId": "u-2"})") << QList<bool>{false, false, true, false, true};
        // Progress depends on the task having an assignee, not on that id being found among the
        // members.
        QTest::newRow("owner, assignee nobody knows")
            << u"owner"_s << QByteArray(R"({"assigneeId": "u-9"})") << QList<bool>{false, false, true, false, true};
        // What the owner edits in the schedule cards, others see as a read-only deadline, and only
        // if there is one.
        QTest::newRow("assistant, deadline")
            << u"assistant"_s << QByteArray(R"({"dueDate": "2025-03-20", "assigneeId": "u-2"})")
            << QList<bool>{false, false, false, true, true};
        QTest::newRow("assistant, no deadline")
            << u"assistant"_s << QByteArray("{}") << QList<bool>{false, false, false, false, false};
        // A date that cannot be read counts as no deadline, so the row is left out instead of
        // showing the raw text.
        QTest::newRow("assistant, unreadable deadline") << u"assistant"_s << QByteArray(R"({"dueDate": "next week"})")
                                                        << QList<bool>{false, false, false, false, false};
        // The comparison is case-sensitive, and a role that does not match gets the restricted
        // page and not the owner's.
        QTest::newRow("role that is not exactly owner") << u"Owner"_s << QByteArray(R"({"dueDate": "2025-03-20"})")
                                                        << QList<bool>{false, false, false, true, false};
    }

    void sections()
    {
        QFETCH(QString, role);
        QFETCH(QByteArray, task);
        QFETCH(QList<bool>, shown);
        Page page(task, role);
        const TaskDetailController& c = *page.controller;
        // The values are listed in the order of the column. A getter added here needs its place in
        // every row.
        QCOMPARE((QList<bool>{c.showsOriginCard(), c.showsLinkCard(), c.showsScheduleCards(), c.showsReadOnlyDeadline(),
                     c.showsProgress()}),
            shown);
    }

    void metaLine_data()
    {
        QTest::addColumn<QByteArray>("task");
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("created");
        // 07:00 UTC is 08:00 in Paris, so it is the same day as the pinned clock.
        QTest::newRow("untagged, today") << QByteArray(R"({"createdAt": "2025-03-14T07:00:00Z"})") << QString()
                                         << u"created today"_s;
        // Creation times are read with fractions of a second as well as without.
        QTest::newRow("work, yesterday") << QByteArray(R"({"area": "work", "createdAt": "2025-03-13T07:00:00.123Z"})")
                                         << u"work"_s << u"created yesterday"_s;
        // Thirteen days before the pinned day, so the label gives month and day, in lower case,
        // where the rows above use a word.
        QTest::newRow("personal, two weeks ago")
            << QByteArray(R"({"area": "perso", "createdAt": "2025-03-01T08:00:00.000Z"})") << u"perso"_s
            << u"created mar 1"_s;
        // An unreadable time gives an empty label, and the area is still shown.
        QTest::newRow("unreadable creation")
            << QByteArray(R"({"area": "work", "createdAt": "yesterday"})") << u"work"_s << QString();
    }

    void metaLine()
    {
        QFETCH(QByteArray, task);
        QFETCH(QString, area);
        QFETCH(QString, created);
        Page page(task);
        QCOMPARE(page.controller->area(), area);
        QCOMPARE(page.controller->createdLabel(), created);
    }

    void noteLinks_data()
    {
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QByteArray>("task");
        QTest::addColumn<QStringList>("texts");
        const QByteArray own = R"({"link": {"url": "https:\/\/docs.example.com\/start", "title": "Docs",
            "siteName": "Docs", "summary": "", "kind": "article"}})";
        // Neither candidate has a dot: "localhost" is no link here, and "mail me" is no address.
        QTest::newRow("no dot, nothing") << u"see http://localhost/x and mail me"_s << QByteArray("{}")
                                         << QStringList();
        QTest::newRow("www. prefix and path") << u"Read www.example.com/docs/start first"_s << QByteArray("{}")
                                              << QStringList{u"example.com/docs/start"_s};
        QTest::newRow("www. in the middle of the host")
            << u"https://shop.www.example.org"_s << QByteArray("{}") << QStringList{u"shop.example.org"_s};
        QTest::newRow("query and fragment hidden")
            << u"https://example.com/a?b=1#c"_s << QByteArray("{}") << QStringList{u"example.com/a"_s};
        // The full stop that ends the sentence is not part of the address. The text keeps its
        // "mailto:", whereas web links lose their scheme.
        QTest::newRow("mail link reads its whole text")
            << u"write to bea@example.com."_s << QByteArray("{}") << QStringList{u"mailto:bea@example.com"_s};
        // The link card already shows this address, so the list would repeat it. Only the other
        // one stays.
        QTest::newRow("the task's own link dropped")
            << u"https://docs.example.com/start and https://example.org/b"_s << own << QStringList{u"example.org/b"_s};
        QTest::newRow("without a link both show")
            << u"https://docs.example.com/start and https://example.org/b"_s << QByteArray("{}")
            << QStringList{u"docs.example.com/start"_s, u"example.org/b"_s};
    }

    // The links follow the notes as typed, before any save.
    void noteLinks()
    {
        QFETCH(QString, notes);
        QFETCH(QByteArray, task);
        QFETCH(QStringList, texts);
        Page page(task);
        // Connected after the task is loaded, so whatever is counted comes from the typing below.
        QSignalSpy changed(page.controller.get(), &TaskDetailController::noteLinksChanged);
        page.controller->setNotes(notes);
        QVERIFY(!changed.isEmpty());
        QStringList shown;
        for (const QVariant& link : page.controller->noteLinks())
            shown.append(link.toMap().value(u"text"_s).toString());
        QCOMPARE(shown, texts);
        // Deriving the links must not save anything: the notes are still just typed text.
        QVERIFY(page.store->queue().isEmpty());
    }

    // Detected links open for web and mail addresses only, the card for web pages only, and
    // always through the guarded opener.
    void schemeGuard_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("asNoteLink");
        QTest::addColumn<bool>("asCard");
        QTest::newRow("https") << u"https://example.com/a"_s << true << true;
        QTest::newRow("http") << u"http://example.com/a"_s << true << true;
        // The one row where the two ways differ: a mail address is fine in the notes, but the card
        // leads to web pages only.
        QTest::newRow("mailto") << u"mailto:bea@example.com"_s << true << false;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false << false;
        QTest::newRow("smb") << u"smb://host/share"_s << false << false;
        QTest::newRow("custom scheme") << u"velnor://task/t-1"_s << false << false;
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << false << false;
    }

    void schemeGuard()
    {
        QFETCH(QString, url);
        QFETCH(bool, asNoteLink);
        QFETCH(bool, asCard);
        QList<QUrl> opened;
        installRecorder(opened);
        // The row's address becomes the task's own link too, so both ways of opening are tried on
        // the same text. Its slashes are escaped in a temporary copy, and `url` itself stays
        // usable below.
        Page page("{\"link\": {\"url\": \"" + url.toUtf8().replace("/", "\\/")
            + "\", \"title\": \"T\", \"siteName\": \"S\", \"summary\": \"\", \"kind\": \"article\"}}");
        // The returned value and the recorder have to agree: a refused address gives false and
        // never reaches the launcher.
        QCOMPARE(page.controller->openNoteLink(url), asNoteLink);
        QCOMPARE(opened.size(), asNoteLink ? 1 : 0);
        // Emptied between the two ways, or the count after the card would include the note link.
        opened.clear();
        QCOMPARE(page.controller->openLinkCard(), asCard);
        QCOMPARE(opened.size(), asCard ? 1 : 0);
    }

    void linkCard_data()
    {
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<bool>("opens");
        QTest::newRow("link's own summary") << QByteArray("\"url\": \"https:\\/\\/example.com\"") << u"Own"_s << true;
        // The closing brace in the middle ends the link, so `aiSummary` becomes a field of the
        // task and not of the link.
        QTest::newRow("server's summary wins")
            << QByteArray("\"url\": \"https:\\/\\/example.com\"}, \"aiSummary\": \"From the server\"")
            << u"From the server"_s << true;
        // It is the presence of the server's summary that decides, not its content: an empty one
        // still replaces "Own".
        QTest::newRow("empty server summary hides the link's")
            << QByteArray("\"url\": \"https:\\/\\/example.com\"}, \"aiSummary\": \"\"") << QString() << true;
        // The card is shown with its summary all the same; only opening it does nothing.
        QTest::newRow("url that does not parse")
            << QByteArray("\"url\": \"http:\\/\\/exa mple.com\\/[\"") << u"Own"_s << false;
    }

    void linkCard()
    {
        QFETCH(QByteArray, fields);
        QFETCH(QString, summary);
        QFETCH(bool, opens);
        QList<QUrl> opened;
        installRecorder(opened);
        QByteArray task = R"({"link": {"title": "T", "siteName": "S", "summary": "Own", "kind": "article", )" + fields;
        // A row with `aiSummary` has closed the link itself and needs only the task's brace. The
        // others need both.
        task += fields.contains("aiSummary") ? "}" : "}}";
        Page page(task);
        QVERIFY(page.controller->showsLinkCard());
        QCOMPARE(page.controller->linkSummary(), summary);
        page.controller->openLinkCard();
        QCOMPARE(opened.size(), opens ? 1 : 0);
    }

    // Switching a row on at 23:30 gives tomorrow at the row's hour; off clears; the editing
    // flags are left alone.
    void dateSwitches()
    {
        // 22:30 UTC is 23:30 in Paris. Set before the page is built, so everything on it sees the
        // late hour.
        m_pin.setNow(QDateTime(QDate(2025, 3, 14), QTime(22, 30), Qt::UTC));
        Page page;
        page.controller->setEditingDeadline(true);
        page.controller->setReminderEnabled(true);
        // The reminder row's hour is 09:00, and 09:00 in Paris on the 15th is 08:00 UTC.
        QCOMPARE(page.task().remindAt, u"2025-03-15T08:00:00.000Z"_s);
        QCOMPARE(page.controller->reminderLabel(), page.task().reminderLabel().value());
        page.controller->setDeadlineEnabled(true);
        // A deadline is a plain day without hour or zone, so nothing is converted.
        QCOMPARE(page.task().dueDate, u"2025-03-15"_s);
        QCOMPARE(page.controller->deadlineLabel(), u"Tomorrow"_s);
        page.controller->setReminderEnabled(false);
        page.controller->setDeadlineEnabled(false);
        QVERIFY(!page.task().remindAt && !page.task().dueDate);
        QVERIFY(!page.controller->hasReminder() && !page.controller->hasDeadline());
        // Still as it was set before the switches, although the deadline was turned on and off
        // again in between.
        QVERIFY(page.controller->editingDeadline());
        // Two switches on and two off: each one is queued for itself, and the later ones do not
        // cancel the earlier.
        QCOMPARE(page.store->queue().size(), 4);
        m_pin.setNow(QDateTime(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC));
    }

    void lateMarks_data()
    {
        QTest::addColumn<QByteArray>("task");
        QTest::addColumn<QString>("deadline");
        QTest::addColumn<bool>("deadlineOverdue");
        QTest::addColumn<bool>("reminderLate");
        QTest::newRow("deadline yesterday")
            << QByteArray(R"({"dueDate": "2025-03-13"})") << u"Yesterday · late"_s << true << false;
        // A deadline is overdue from the day after, so the whole of today still counts as in time.
        QTest::newRow("deadline today") << QByteArray(R"({"dueDate": "2025-03-14"})") << u"Today"_s << false << false;
        QTest::newRow("deadline tomorrow")
            << QByteArray(R"({"dueDate": "2025-03-15"})") << u"Tomorrow"_s << false << false;
        // 07:00 UTC is 08:00 in Paris and lies before the pinned 10:30. The mark looks at the time
        // alone, so a finished task has it too.
        QTest::newRow("past reminder, done task")
            << QByteArray(R"({"status": "done", "remindAt": "2025-03-14T07:00:00Z"})") << QString() << false << true;
        // 12:00 UTC is 13:00 in Paris, ahead of the pinned 10:30.
        QTest::newRow("reminder ahead") << QByteArray(R"({"remindAt": "2025-03-14T12:00:00Z"})") << QString() << false
                                        << false;
    }

    void lateMarks()
    {
        QFETCH(QByteArray, task);
        QFETCH(QString, deadline);
        QFETCH(bool, deadlineOverdue);
        QFETCH(bool, reminderLate);
        Page page(task);
        QCOMPARE(page.controller->deadlineLabel(), deadline);
        QCOMPARE(page.controller->deadlineOverdue(), deadlineOverdue);
        QCOMPARE(page.controller->reminderLate(), reminderLate);
        // A late deadline says so in its label, a late reminder only through its flag. A view has
        // to read `reminderLate` to show it.
        QVERIFY(!page.controller->reminderLabel().contains(u"late"_s));
    }

    // A chip takes its date when it is tapped: "In 3 hours" twice gives two dates, and a strip
    // left open across midnight sets "Today" to the new day.
    void chipsComputeAtTheTap()
    {
        Page page(R"({"remindAt": "2025-03-14T12:00:00Z", "dueDate": "2025-03-20"})");
        // Three hours from the pinned 09:30 UTC, whatever the reminder was before: the old 12:00
        // plays no part.
        page.controller->applyReminderChip(0);
        QCOMPARE(page.task().remindAt, u"2025-03-14T12:30:00.000Z"_s);
        m_pin.setNow(QDateTime(QDate(2025, 3, 14), QTime(10, 0), Qt::UTC));
        page.controller->applyReminderChip(0);
        QCOMPARE(page.task().remindAt, u"2025-03-14T13:00:00.000Z"_s);
        // 23:30 UTC on the 14th is 00:30 on the 15th in Paris. The chip goes by the day in the
        // pinned zone, so "Today" is the 15th.
        m_pin.setNow(QDateTime(QDate(2025, 3, 14), QTime(23, 30), Qt::UTC));
        page.controller->applyDeadlineChip(0);
        QCOMPARE(page.task().dueDate, u"2025-03-15"_s);
        QCOMPARE(page.store->queue().size(), 3);
        m_pin.setNow(QDateTime(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC));
    }

    // One picker choice is one store write: the day keeps the time, the time keeps the day.
    void pickerWritesOncePerChoice()
    {
        // 16:45 UTC is 17:45 in Paris. Both March days lie in winter time, so a change of day
        // leaves the UTC time as it is.
        Page page(R"({"remindAt": "2025-03-14T16:45:00Z", "dueDate": "2025-03-20"})");
        page.controller->pickReminderDay(u"2025-03-18"_s);
        QCOMPARE(page.task().remindAt, u"2025-03-18T16:45:00.000Z"_s);
        // The picker's time is local: 08:05 in Paris is stored as 07:05 UTC, on the 18th that was
        // chosen before.
        page.controller->pickReminderTime(8, 5);
        QCOMPARE(page.task().remindAt, u"2025-03-18T07:05:00.000Z"_s);
        page.controller->pickDeadlineDay(u"2025-04-02"_s);
        QCOMPARE(page.task().dueDate, u"2025-04-02"_s);
        // One write for each of the three choices. A picker that set day and time separately would
        // queue more.
        QCOMPARE(page.store->queue().size(), 3);
    }

    // The controls' exact patches.
    void patches_data()
    {
        QTest::addColumn<QByteArray>("task");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("patch");
        // Choosing the current area again clears it. The patch carries an explicit null, because a
        // field left out would mean no change.
        QTest::newRow("work again removes the tag")
            << QByteArray(R"({"area": "work"})") << u"area work"_s << normalized(R"({"area": null})");
        QTest::newRow("work to personal")
            << QByteArray(R"({"area": "work"})") << u"area perso"_s << normalized(R"({"area": "perso"})");
        QTest::newRow("untagged to work") << QByteArray("{}") << u"area work"_s << normalized(R"({"area": "work"})");
        QTest::newRow("flag on") << QByteArray("{}") << u"flag on"_s << normalized(R"({"important": true})");
        // Off is written as false and not as null, unlike a cleared area or assignee.
        QTest::newRow("flag off") << QByteArray(R"({"important": true})") << u"flag off"_s
                                  << normalized(R"({"important": false})");
        QTest::newRow("action bar flag") << QByteArray("{}") << u"toggle flag"_s
                                         << normalized(R"({"important": true})");
        // The choice is written even though the task has no assignee already.
        QTest::newRow("nobody, though unassigned")
            << QByteArray("{}") << u"nobody"_s << normalized(R"({"assigneeId": null})");
        QTest::newRow("delegate to Bea") << QByteArray("{}") << u"delegate u-2"_s
                                         << normalized(R"({"assigneeId": "u-2"})");
        QTest::newRow("to do, though none set") << QByteArray(R"({"assigneeId": "u-2"})") << u"progress todo"_s
                                                << normalized(R"({"delegationStatus": "todo"})");
        // The value equals the stored one and is queued all the same, spelled as it was given.
        QTest::newRow("in progress with its underscore")
            << QByteArray(R"({"assigneeId": "u-2", "delegationStatus": "in_progress"})") << u"progress in_progress"_s
            << normalized(R"({"delegationStatus": "in_progress"})");
    }

    void patches()
    {
        QFETCH(QByteArray, task);
        QFETCH(QString, action);
        QFETCH(QString, patch);
        Page page(task);
        TaskDetailController& c = *page.controller;
        // The last word is the argument: "progress in_progress" gives "in_progress". An action of
        // one word gives that word, which its branch ignores.
        const QString argument = action.section(u' ', -1);
        if (action.startsWith(u"area"))
            c.chooseArea(argument);
        else if (action.startsWith(u"flag"))
            c.setFlag(argument == u"on");
        else if (action == u"toggle flag")
            c.toggleFlag();
        else if (action == u"nobody")
            c.delegateTo(QVariant());
        else if (action.startsWith(u"delegate"))
            c.delegateTo(argument);
        else if (action.startsWith(u"progress"))
            c.setProgress(argument);
        // Compares the whole list, so a control that queued a second patch fails as well as one
        // that queued a wrong one.
        QCOMPARE(queuedPatches(*page.store), QStringList{patch});
    }

    void delegationLabels()
    {
        Page page(R"({"assigneeId": "u-9"})");
        QCOMPARE(page.controller->assigneeName(), QString());
        QCOMPARE(page.controller->progress(), u"todo"_s);
        QStringList names;
        for (const QVariant& member : page.controller->assistants())
            names.append(member.toMap().value(u"name"_s).toString());
        QCOMPARE(names, (QStringList{u"Bea Lund"_s, u"Cem Ayd"_s}));
        // The next call has to give an empty list, so the assistants follow the store's members
        // instead of being kept from the first read.
        page.store->setMembers({});
        QVERIFY(page.controller->assistants().isEmpty());
    }

    void completeCloses_data()
    {
        QTest::addColumn<QByteArray>("task");
        QTest::addColumn<bool>("closes");
        QTest::newRow("open") << QByteArray("{}") << true;
        // On a done task the same button reopens it, and the page stays so the user can go on with
        // it.
        QTest::newRow("done: reopened, stays") << QByteArray(R"({"status": "done"})") << false;
        QTest::newRow("canceled") << QByteArray(R"({"status": "canceled"})") << true;
        // The task itself stays open because it repeats, so the closing cannot be derived from the
        // status afterwards.
        QTest::newRow("repeating, stays open")
            << QByteArray(R"({"remindAt": "2025-03-14T08:00:00Z", "repeat": {"freq": "daily", "interval": 1}})")
            << true;
    }

    void completeCloses()
    {
        QFETCH(QByteArray, task);
        QFETCH(bool, closes);
        Page page(task);
        QSignalSpy close(page.controller.get(), &TaskDetailController::closeRequested);
        // Taken before the call, which changes it: the last check applies only to the row that
        // started as done.
        const TaskStatus before = page.task().status;
        page.controller->completeAndClose();
        QCOMPARE(close.size(), closes ? 1 : 0);
        QCOMPARE(page.store->queue().isEmpty(), false);
        if (before == TaskStatus::Done)
            QCOMPARE(page.task().status, TaskStatus::Open);
    }

    void deleteCloses()
    {
        Page page;
        QSignalSpy close(page.controller.get(), &TaskDetailController::closeRequested);
        // The page asks to be closed and does not switch to another task; it keeps its id, for
        // which nothing is stored any more.
        page.controller->deleteTask();
        QCOMPARE(close.size(), 1);
        QVERIFY(!page.store->tasks().contains(u"t-1"_s));
        QVERIFY(!page.controller->exists());
    }

    void moveToToday_data()
    {
        QTest::addColumn<QTime>("now");
        QTest::addColumn<QString>("remindAt");
        // Paris is UTC+1 in March.
        QTest::newRow("08:00") << QTime(7, 0) << u"2025-03-14T08:00:00.000Z"_s;
        // 14:20 in Paris moves to 15:00, which is 14:00 UTC. At 08:00 the result is 09:00 there.
        QTest::newRow("14:20") << QTime(13, 20) << u"2025-03-14T14:00:00.000Z"_s;
        // Late in the evening the reminder is half an hour ahead: 23:40 becomes 00:10 in Paris,
        // already the 15th there, though the UTC date is still the 14th.
        QTest::newRow("23:40") << QTime(22, 40) << u"2025-03-14T23:10:00.000Z"_s;
    }

    void moveToToday()
    {
        QFETCH(QTime, now);
        QFETCH(QString, remindAt);
        // The target depends on the current time, so the clock is moved before the call.
        m_pin.setNow(QDateTime(QDate(2025, 3, 14), now, Qt::UTC));
        Page page;
        QSignalSpy close(page.controller.get(), &TaskDetailController::closeRequested);
        page.controller->moveToToday();
        QCOMPARE(page.task().remindAt, remindAt);
        // Unlike completing and deleting, moving leaves the page open.
        QCOMPARE(close.size(), 0);
        m_pin.setNow(QDateTime(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC));
    }
};

// No window is needed here, so the tests run on a plain core application and need no display.
QTEST_GUILESS_MAIN(TaskDetailTest)
#include "taskdetailtest.moc"
