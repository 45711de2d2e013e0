// test-labels: integration
#include "navigation/router.h"
#include "planning/readercontroller.h"
#include "planningfixture.h"
#include "platform/urlopener.h"
#include "testlib/xdgfolders.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

using namespace Qt::StringLiterals;
using StoreTesting::RecordingNetwork;

namespace {

// Reduces the controller's block maps to their kinds, in order, so one list comparison shows which
// blocks were kept, dropped or changed in kind.
QStringList kinds(const QVariantList& blocks)
{
    QStringList result;
    for (const QVariant& block : blocks)
        result.append(block.toMap().value(u"kind"_s).toString());
    return result;
}

Json block(const char* kind, const char* text)
{
    return Json{{"t", kind}, {"x", text}};
}

// Builds an article as JSON text from harmless defaults. A field passed in replaces the default of
// the same key, and other keys are added, so a test names just what matters to it.
QString articleText(Json fields)
{
    Json article{
        {"url", "https://example.com/a"}, {"title", "A"}, {"words", 10}, {"minutes", 3}, {"blocks", Json::array()}};
    article.update(fields);
    return QString::fromStdString(article.dump());
}

// Ten blocks go in and eight come out in blocksByKind(): the two images without a web address are
// dropped, and the kinds "IMG", "H" and the empty one fall back to paragraphs. The order of the
// blocks matters, since that test looks at one of them by index.
const QString everyKindOfBlock = articleText({{"blocks",
    Json::array({block("img", "https://images.example.com/a.jpg"), block("img", "not a url"),
        block("img", "file:///etc/passwd"), block("h", "Heading"), block("q", "Quote"), block("li", "Item"),
        block("p", "Paragraph"), block("IMG", "https://images.example.com/b.jpg"), block("H", "Loud"),
        block("", "Empty kind")})}});

// Three addresses with schemes other than http and https, beside plain text fields, so one article
// shows that the addresses are withheld while the text still comes through.
const QString unsafeAddresses = articleText({{"url", "javascript:alert(1)"}, {"image", "file:///home/ada/photo.jpg"},
    {"video", "smb://server/share/clip.mp4"}, {"site", "Example"}, {"tldr", ""}, {"byline", "Ada"}});

// Has no "site" field on purpose: presented after the article above, it shows that nothing of the
// earlier one stays behind.
const QString videoArticle = articleText({{"video", "https://video.example.com/v"}});

} // namespace

// The reader against the stand-in server: the article it fetches, what each action does to the
// store, and which addresses it hands to the desktop.
class ReaderTest : public QObject
{
    Q_OBJECT

    Environment::Pin m_pin{QDateTime::currentDateTimeUtc(), QTimeZone("Europe/Paris")};
    // No desktop application handles the assistant's links here: the hand-off opens its web page.
    XdgFolders m_xdg;
    // One signed-in session is shared by the whole run, so tasks and queued changes pile up from
    // test to test. Tests therefore compare against counts or keys taken beforehand, or use task
    // ids of their own.
    PlanningFixture::Session m_session;
    // Addresses the opener was asked to launch since the current test or data row began.
    QList<QUrl> m_launched;

    // Gives a controller bound to the shared store and one task, with nothing fetched yet: the
    // caller picks start(), load() or present() to bring in an article.
    std::unique_ptr<ReaderController> reader(const QString& taskId)
    {
        auto controller = std::make_unique<ReaderController>();
        controller->setStore(m_session.store);
        controller->setTaskId(taskId);
        return controller;
    }

    // Swaps the whole link preview of a task in the store, so preview fields other than the
    // address return to their defaults. The task must already exist: the hash's operator[] would
    // otherwise insert a blank one under that id.
    void setLink(const QString& taskId, const QString& url)
    {
        QHash<QString, TaskItem> tasks = m_session.store->tasks().toHash();
        LinkPreview link;
        link.url = url;
        tasks[taskId].link = link;
        m_session.store->setTasks(tasks);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_session.start(u"planning-reader@example.com"_s), qPrintable(m_session.error));
        QVERIFY(m_session.capture(u"t-read"_s, u"Read https://example.com/notes/focus"_s));
        // The launcher keeps the address in place of a desktop hand-off and reports success, so
        // tests can see what would have been opened.
        UrlOpener::shared()->setLauncher([this](const QUrl& url) {
            m_launched.append(url);
            return true;
        });
    }

    // The opener is shared by the whole process and its callback captures this object, so it must
    // be taken back before the object is destroyed.
    void cleanupTestCase() { UrlOpener::shared()->setLauncher(nullptr); }

    void init() { m_launched.clear(); }

    // A fault set by one row would otherwise still hit the requests of later rows and tests.
    void cleanup() { m_session.server.clearFaults(); }

    void loadsTheArticle()
    {
        // Has to exist before start(), so that the request for the article is among the exchanges
        // it keeps.
        RecordingNetwork network;
        auto controller = reader(u"t-read"_s);
        // A new controller already reports Loading, before start() has been called.
        QCOMPARE(controller->phase(), ReaderController::Phase::Loading);
        controller->start();
        QTRY_COMPARE(controller->phase(), ReaderController::Phase::Loaded);
        QCOMPARE(network.exchanges.first().path, u"api/reader/t-read"_s);
        // The expected article comes from a direct request to the same path, decoded the same way,
        // so the test does not repeat the server's content by hand.
        const auto served
            = m_session.server.request("GET", u"api/reader/t-read"_s, QByteArray(), m_session.account.token);
        const Article article = Article::fromJson(served.document());
        QCOMPARE(controller->article(), std::optional(article));
        QCOMPARE(controller->title(), article.title);
        QCOMPARE(controller->readingTime(), u"%1 min read"_s.arg(article.minutes));
        QCOMPARE(controller->articleUrl(), u"https://example.com/notes/focus"_s);
        QVERIFY(!controller->blocks().isEmpty());
        // Loading changes nothing in the store.
        QVERIFY(m_session.store->queue().isEmpty());
    }

    // Any failure shows the failed state for good; the task's own link stays offered.
    void failure_data()
    {
        // A positive status makes the server answer with it, zero garbles the body, and -1 sets no
        // fault, leaving the unknown task id to cause the failure.
        QTest::addColumn<QString>("taskId");
        QTest::addColumn<int>("status");
        QTest::newRow("server error") << u"t-read"_s << 500;
        QTest::newRow("malformed body") << u"t-read"_s << 0;
        QTest::newRow("unknown task") << u"t-missing"_s << -1;
    }

    void failure()
    {
        QFETCH(QString, taskId);
        QFETCH(int, status);
        if (status > 0)
            QVERIFY(m_session.fail(u"api/reader/*"_s, status));
        else if (status == 0)
            QVERIFY(m_session.garble(u"api/reader/*"_s));
        auto controller = reader(taskId);
        // Runs the load to its end before going on, so the phase can be compared at once without
        // polling.
        Coro::waitFor(controller->load());
        QCOMPARE(controller->phase(), ReaderController::Phase::Failed);
        QVERIFY(controller->blocks().isEmpty());
        // A failed article is the reader's own affair: the store must stay usable.
        QCOMPARE(m_session.store->phase(), Store::Phase::Ready);
    }

    void blocksByKind()
    {
        auto controller = reader(u"t-read"_s);
        QVERIFY(controller->present(everyKindOfBlock));
        QCOMPARE(kinds(controller->blocks()),
            (QStringList{u"img"_s, u"h"_s, u"q"_s, u"li"_s, u"p"_s, u"p"_s, u"p"_s, u"p"_s}));
        // Index 5 is the "IMG" block: five blocks come before it once the two unusable images are
        // gone. As a paragraph it shows its address as plain text.
        QCOMPARE(controller->blocks()[5].toMap().value(u"text"_s), u"https://images.example.com/b.jpg"_s);
        // Valid JSON but not a valid article, since the address is a number. The refusal leaves
        // the article already shown in place, so the phase remains Loaded.
        QVERIFY(!controller->present(u"{\"url\": 1}"_s));
        QCOMPARE(controller->phase(), ReaderController::Phase::Loaded);

        // With no earlier article to fall back on, the same refusal ends in the failed state.
        auto unread = reader(u"t-read"_s);
        QVERIFY(!unread->present(u"{\"url\": 1}"_s));
        QCOMPARE(unread->phase(), ReaderController::Phase::Failed);
    }

    // Only http and https addresses are offered, and only they leave through the opener.
    void addressesOfferedAndOpened()
    {
        auto controller = reader(u"t-read"_s);
        QVERIFY(controller->present(unsafeAddresses));
        QVERIFY(controller->articleUrl().isEmpty());
        QVERIFY(controller->videoUrl().isEmpty());
        QVERIFY(controller->imageUrl().isEmpty());
        QCOMPARE(controller->siteText(), u"EXAMPLE"_s);
        QVERIFY(controller->tldr().isEmpty());
        QCOMPARE(controller->byline(), u"Ada"_s);

        // Presenting again replaces the first article completely, which the now empty site text
        // confirms.
        QVERIFY(controller->present(videoArticle));
        QCOMPARE(controller->videoUrl(), u"https://video.example.com/v"_s);
        QVERIFY(controller->siteText().isEmpty());

        controller->start();
        // The link changes after start(), so sourceUrl() has to follow the store's current task
        // and not a copy taken earlier.
        setLink(u"t-read"_s, u"file:///etc/passwd"_s);
        QVERIFY(controller->sourceUrl().isEmpty());
        setLink(u"t-read"_s, u"https://example.com/notes/focus"_s);
        QCOMPARE(controller->sourceUrl(), u"https://example.com/notes/focus"_s);

        // Three calls, one launch: the file address and the custom scheme must leave no trace in
        // m_launched.
        controller->openUrl(controller->sourceUrl());
        controller->openUrl(u"file:///etc/passwd"_s);
        controller->openUrl(u"x-scheme://open"_s);
        QCOMPARE(m_launched, QList<QUrl>{QUrl(u"https://example.com/notes/focus"_s)});
    }

    void passageBecomesATask()
    {
        auto controller = reader(u"t-read"_s);
        controller->start();
        // The notes quote the article's title and address, so the article has to be there before
        // the passage is turned into a task.
        QTRY_COMPARE(controller->phase(), ReaderController::Phase::Loaded);
        // Thirteen words, one more than a title holds: the title is cut after "twelve" while the
        // notes keep the full passage.
        const QString passage = u"one two three four five six seven eight nine ten eleven twelve thirteen"_s;
        // The new task's id is not known in advance, so it is found as the one key that was not in
        // the store before.
        const QSet<QString> before(m_session.store->tasks().keyBegin(), m_session.store->tasks().keyEnd());
        // Started before the first passage, so the elapsed time below also covers the one-second
        // pause.
        QElapsedTimer clock;
        clock.start();
        controller->turnIntoTask(passage);
        QCOMPARE(controller->toast(), u"Added to your tasks"_s);
        QSet<QString> added(m_session.store->tasks().keyBegin(), m_session.store->tasks().keyEnd());
        added.subtract(before);
        QCOMPARE(added.size(), 1);
        const TaskItem made = m_session.store->tasks().value(*added.begin());
        QCOMPARE(made.title, u"one two three four five six seven eight nine ten eleven twelve…"_s);
        QCOMPARE(made.notes,
            u"“"_s + passage + u"”\n\n"_s + controller->article()->title + u" — https://example.com/notes/focus"_s);
        // The read-later task itself is untouched.
        QVERIFY(!m_session.store->tasks().value(u"t-read"_s).readLater.has_value()
            || *m_session.store->tasks().value(u"t-read"_s).readLater);

        // A second passage a second later: the first timer clears the toast, long before the
        // second one would (the margin leaves room for a busy machine).
        QTest::qWait(1000);
        controller->turnIntoTask(u"short"_s);
        // This wait can run until about 4000 ms on the clock, well past the 2900 ms limit below,
        // so a toast that clears between the two fails with its measured time.
        QTRY_VERIFY_WITH_TIMEOUT(controller->toast().isEmpty(), 3000);
        QVERIFY2(clock.elapsed() < 2900, qPrintable(QString::number(clock.elapsed())));

        controller->copy(u"copied passage"_s);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"copied passage"_s);
    }

    // Nobody signed in: the store makes nothing, and the reader says nothing was added.
    void passageWhileSignedOut()
    {
        // Declared before the controller, which holds a pointer to it, so that the controller is
        // destroyed first.
        Store signedOut(m_session.effects.options());
        ReaderController controller;
        controller.setStore(&signedOut);
        // Supplies an article without a network request, so the missing sign-in is what keeps the
        // task from being made.
        QVERIFY(controller.present(videoArticle));
        controller.turnIntoTask(u"a passage"_s);
        QVERIFY(signedOut.tasks().isEmpty());
        QVERIFY(controller.toast().isEmpty());
    }

    // Each action is named by its method and paired with the one field it changes; the value is
    // JSON text, hence the inner quotes around done.
    void actionsThatClose_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("mark as read") << u"markAsRead"_s << u"status"_s << "\"done\""_ba;
        // A JSON boolean, not the text "false".
        QTest::newRow("move to tasks") << u"moveToTasks"_s << u"readLater"_s << "false"_ba;
    }

    void actionsThatClose()
    {
        QFETCH(QString, action);
        QFETCH(QString, key);
        QFETCH(QByteArray, value);

        // The action's name is part of the id, so each row works on a fresh task and leaves t-read
        // alone for the other tests.
        QVERIFY(m_session.capture(u"t-close-"_s + action, u"Read https://example.com/"_s + action));
        auto controller = reader(u"t-close-"_s + action);
        QSignalSpy dismissed(controller.get(), &ReaderController::dismissRequested);
        // Taken after the capture, so that the difference counts the action's own change and
        // nothing the capture may have queued.
        const qsizetype queued = m_session.store->queue().size();
        // Calling by name lets one test body serve both rows. It returns false if the method is
        // missing or is not known to the meta-object system.
        QVERIFY(QMetaObject::invokeMethod(controller.get(), action.toLatin1().constData()));
        QCOMPARE(dismissed.count(), 1);
        QCOMPARE(m_session.store->queue().size(), queued + 1);
        const Mutation mutation = m_session.store->queue().last();
        QCOMPARE(mutation.id, u"t-close-"_s + action);
        // Exactly one key in the patch: an action must not send along other fields of the task.
        QCOMPARE(mutation.patch.keys(), QStringList{key});
        QVERIFY(mutation.patch.value(key).toJson() == JsonCodec::parse(value));

        // A task gone from the store: nothing changes, the reader still closes.
        auto gone = reader(u"t-gone"_s);
        QSignalSpy goneDismissed(gone.get(), &ReaderController::dismissRequested);
        QVERIFY(QMetaObject::invokeMethod(gone.get(), action.toLatin1().constData()));
        QCOMPARE(goneDismissed.count(), 1);
        QCOMPARE(m_session.store->queue().size(), queued + 1);
    }

    // The task goes to the assistant with the reader left open; a task gone from the store, nowhere.
    void askClaude()
    {
        auto controller = reader(u"t-read"_s);
        QSignalSpy dismissed(controller.get(), &ReaderController::dismissRequested);
        controller->askClaude();
        // The launch is already recorded when askClaude() returns, so no waiting is needed.
        QCOMPARE(m_launched.size(), 1);
        const QUrl link = m_launched.first();
        QCOMPARE(link.scheme(), u"https"_s);
        QCOMPARE(link.path(), u"/new"_s);
        // The prompt travels in the q parameter and is decoded fully before the search, since the
        // colon and slashes of the address may be percent-encoded there.
        QVERIFY2(
            QUrlQuery(link).queryItemValue(u"q"_s, QUrl::FullyDecoded).contains(u"https://example.com/notes/focus"_s),
            qPrintable(link.toString()));
        QCOMPARE(dismissed.count(), 0);

        auto gone = reader(u"t-gone"_s);
        gone->askClaude();
        QCOMPARE(m_launched.size(), 1);
    }

    // The order is the point: the reader asks to be dismissed within the call, while the router
    // learns of the task later, from the event loop.
    void detailsClosesThenOpensTheTask()
    {
        Router router(nullptr);
        auto controller = reader(u"t-read"_s);
        controller->setRouter(&router);
        QSignalSpy dismissed(controller.get(), &ReaderController::dismissRequested);
        // Must be listening before showDetails(), or wait() could miss the change.
        QSignalSpy opened(&router, &Router::openTaskIdChanged);
        controller->showDetails();
        QCOMPARE(dismissed.count(), 1);
        // Still unset right after the call: opening at this point would mean the task appears
        // before the reader has had time to close.
        QVERIFY(!router.openTaskId());
        QVERIFY(opened.wait(2000));
        QCOMPARE(router.openTaskId(), std::optional(u"t-read"_s));
    }
};

// The clipboard needs a GUI application, which the guiless variant would not create.
QTEST_MAIN(ReaderTest)
#include "readertest.moc"
