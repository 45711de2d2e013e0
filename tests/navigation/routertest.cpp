/*
 * Drives a Router through links, direct setters, property writes, a delayed request and pending
 * actions, and checks both its final values and the order of its change signals. Each test builds
 * its own Router, so no state passes between them. A ChangeLog is attached after the starting
 * values are set and records the signals that follow. Where order or silence doesn't matter as a
 * list, QSignalSpy counts the signals of one property instead.
 */
#include "navigation/router.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The names of the router's properties, in the order their change notifications arrived.
class ChangeLog : public QObject
{
public:
    // Connections use the log as their context object, so they end when the log is destroyed and
    // can't write to it afterwards.
    explicit ChangeLog(Router* router)
    {
        // A function that makes slots: each call returns a lambda that remembers its own name. The
        // name is kept as a bare pointer, which holds because string literals last for the whole
        // program.
        const auto record
            = [this](const char* name) { return [this, name] { names.append(QLatin1StringView(name)); }; };
        connect(router, &Router::showVoiceChanged, this, record("showVoice"));
        connect(router, &Router::focusNewTaskChanged, this, record("focusNewTask"));
        connect(router, &Router::pasteIntoNewTaskChanged, this, record("pasteIntoNewTask"));
        connect(router, &Router::openTaskIdChanged, this, record("openTaskId"));
        connect(router, &Router::showBriefChanged, this, record("showBrief"));
        connect(router, &Router::readerTaskIdChanged, this, record("readerTaskId"));
        connect(router, &Router::showReviewChanged, this, record("showReview"));
    }
    QStringList names;
};

} // namespace

class RouterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsClear()
    {
        Router router(nullptr);
        QVERIFY(!router.showVoice());
        QVERIFY(!router.focusNewTask());
        QVERIFY(!router.pasteIntoNewTask());
        QCOMPARE(router.openTaskId(), std::nullopt);
        QVERIFY(!router.showBrief());
        QCOMPARE(router.readerTaskId(), std::nullopt);
        QVERIFY(!router.showReview());
        // Two calls have to give the same object; the routers built in these tests are separate
        // from it.
        QCOMPARE(Router::shared(), Router::shared());
    }

    // Every row starts from a clear router whose openTaskId is "old", so a row that must change
    // nothing shows it by an empty change log and "old" kept.
    void openUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QVariant>("openTaskId");

        const QStringList none;
        // The column is a QVariant so that it can hold both cases: a string for an id, and an
        // invalid QVariant for no id at all.
        const QVariant old(u"old"_s);
        const QStringList voice{u"showVoice"_s};
        const QStringList task{u"openTaskId"_s};

        QTest::newRow("voice") << u"velnor://voice"_s << voice << old;
        QTest::newRow("new") << u"velnor://new"_s << QStringList{u"focusNewTask"_s} << old;
        // The lists are compared in order, so this row fails if focus is announced before paste.
        QTest::newRow("paste sets paste before focus")
            << u"velnor://paste"_s << QStringList{u"pasteIntoNewTask"_s, u"focusNewTask"_s} << old;
        QTest::newRow("brief") << u"velnor://brief"_s << QStringList{u"showBrief"_s} << old;
        QTest::newRow("review") << u"velnor://review"_s << QStringList{u"showReview"_s} << old;

        QTest::newRow("task id") << u"velnor://task/abc"_s << task << QVariant(u"abc"_s);
        QTest::newRow("task: further components ignored") << u"velnor://task/abc/def"_s << task << QVariant(u"abc"_s);
        QTest::newRow("task: no path clears") << u"velnor://task"_s << task << QVariant();
        QTest::newRow("task: root path clears") << u"velnor://task/"_s << task << QVariant();
        QTest::newRow("task: query and fragment ignored")
            << u"velnor://task/abc?x=1#top"_s << task << QVariant(u"abc"_s);
        QTest::newRow("task: percent-decoded") << u"velnor://task/a%20b"_s << task << QVariant(u"a b"_s);
        QTest::newRow("task: decoded as UTF-8") << u"velnor://task/%C3%A9t%C3%A9"_s << task << QVariant(u"été"_s);
        // %2F decodes to a slash, yet the id stays whole. The path therefore has to be split into
        // components before it is percent-decoded; the other way round would leave just "a".
        QTest::newRow("task: encoded slash stays in the id") << u"velnor://task/a%2Fb"_s << task << QVariant(u"a/b"_s);
        QTest::newRow("task: empty components skipped") << u"velnor://task//abc"_s << task << QVariant(u"abc"_s);
        QTest::newRow("task: same id again") << u"velnor://task/old"_s << none << old;
        // The id comes from the path alone. The host still matches, so the link counts as a task
        // link without an id and clears the old one.
        QTest::newRow("task: query without path clears") << u"velnor://task?id=abc"_s << task << QVariant();

        QTest::newRow("voice: path, query and fragment ignored") << u"velnor://voice/x?y=1#z"_s << voice << old;
        // The host here is "voice"; "me" is the user and 8080 the port.
        QTest::newRow("voice: user and port are not the host") << u"velnor://me@voice:8080"_s << voice << old;

        QTest::newRow("other scheme") << u"other://voice"_s << none << old;
        QTest::newRow("no host") << u"velnor:voice"_s << none << old;
        QTest::newRow("empty host") << u"velnor:///voice"_s << none << old;
        QTest::newRow("unknown host") << u"velnor://calendar"_s << none << old;
        // QUrl turns schemes and hosts into lower case while parsing, so comparing only its parsed
        // parts would let these capitalised rows through.
        QTest::newRow("scheme in capitals") << u"VELNOR://voice"_s << none << old;
        QTest::newRow("scheme capitalised") << u"Velnor://voice"_s << none << old;
        QTest::newRow("host capitalised") << u"velnor://Voice"_s << none << old;
        QTest::newRow("task host in capitals") << u"velnor://TASK/abc"_s << none << old;
        // %69 is the letter i, so the host would read "voice" once decoded. It must be turned down
        // as written.
        QTest::newRow("host compared in its encoded form") << u"velnor://vo%69ce"_s << none << old;
        QTest::newRow("no scheme") << u"//voice"_s << none << old;
        QTest::newRow("bare word") << u"voice"_s << none << old;
        QTest::newRow("empty text") << QString() << none << old;
        QTest::newRow("not a URL: space") << u"velnor://task/a b"_s << none << old;
        QTest::newRow("not a URL: bad escape") << u"velnor://task/%zz"_s << none << old;
        QTest::newRow("not a URL: cut escape") << u"velnor://task/abc%4"_s << none << old;
        // The byte FF occurs nowhere in UTF-8, and E2 opens a sequence of three bytes, which the
        // following rows cut short after one or two. Decoding leniently would produce an id with
        // replacement characters, where these rows expect the old id kept.
        QTest::newRow("not a URL: bytes that are no UTF-8") << u"velnor://task/%FF"_s << none << old;
        QTest::newRow("not a URL: UTF-8 cut off") << u"velnor://task/%E2"_s << none << old;
        QTest::newRow("not a URL: UTF-8 cut off after an id") << u"velnor://task/abc%E2%82"_s << none << old;
        QTest::newRow("not a URL: UTF-8 cut off before a slash") << u"velnor://task/abc%E2%82/def"_s << none << old;
        QTest::newRow("not a URL: bad port") << u"velnor://voice:x"_s << none << old;
    }

    void openUrl()
    {
        QFETCH(QString, url);
        QFETCH(QStringList, changes);
        QFETCH(QVariant, openTaskId);

        Router router(nullptr);
        // Set before the log is attached, so that this change is not recorded.
        router.setOpenTaskId(u"old"_s);
        ChangeLog log(&router);
        router.open(url);

        QCOMPARE(log.names, changes);
        // Each flag starts false, so it must be true exactly when its name is in the list of
        // changes.
        QCOMPARE(router.showVoice(), changes.contains(u"showVoice"_s));
        QCOMPARE(router.focusNewTask(), changes.contains(u"focusNewTask"_s));
        QCOMPARE(router.pasteIntoNewTask(), changes.contains(u"pasteIntoNewTask"_s));
        QCOMPARE(router.showBrief(), changes.contains(u"showBrief"_s));
        QCOMPARE(router.showReview(), changes.contains(u"showReview"_s));
        QCOMPARE(router.readerTaskId(), std::nullopt);
        // Read through the property system, where no id shows as an invalid QVariant and can be
        // compared with the column directly.
        QCOMPARE(router.property("openTaskId"), openTaskId);
    }

    void pasteSetBeforeFocusArrives()
    {
        Router router(nullptr);
        bool pasteSeen = false;
        // Sender and receiver share a thread, so the lambda runs inside the emit and sees the
        // router as it is at that moment, not after open() has returned.
        connect(&router, &Router::focusNewTaskChanged, this, [&] { pasteSeen = router.pasteIntoNewTask(); });
        router.open(u"velnor://paste"_s);
        QVERIFY(pasteSeen);
    }

    // An equal value is stored silently; a request already set is not seen again until reset.
    void assignmentRule()
    {
        Router router(nullptr);
        QSignalSpy voice(&router, &Router::showVoiceChanged);
        QSignalSpy task(&router, &Router::openTaskIdChanged);
        QSignalSpy reader(&router, &Router::readerTaskIdChanged);

        router.open(u"velnor://voice"_s);
        router.open(u"velnor://voice"_s);
        router.setShowVoice(true);
        QCOMPARE(voice.count(), 1);
        router.setShowVoice(false);
        router.open(u"velnor://voice"_s);
        // Three changes: on at the first open, off by the setter, on again by the last open. The
        // second open and the setter with true add nothing.
        QCOMPARE(voice.count(), 3);

        router.open(u"velnor://task"_s);
        router.setOpenTaskId(std::nullopt);
        // The router starts without an id, so a task link without a path and a nullopt both assign
        // what is already there.
        QCOMPARE(task.count(), 0);
        router.setOpenTaskId(u"a"_s);
        router.open(u"velnor://task/a"_s);
        // The setter counts as the one change; the link then asks for the same id and stays
        // silent.
        QCOMPARE(task.count(), 1);
        // An empty id is an id, not none.
        router.setOpenTaskId(QString());
        QCOMPARE(task.count(), 2);
        QCOMPARE(router.openTaskId(), std::optional(QString()));

        // QML writes: a string, then undefined and null both clear.
        QVERIFY(router.setProperty("readerTaskId", u"r1"_s));
        QVERIFY(router.setProperty("readerTaskId", u"r1"_s));
        QCOMPARE(router.readerTaskId(), std::optional(u"r1"_s));
        QCOMPARE(reader.count(), 1);
        QVERIFY(router.setProperty("readerTaskId", QVariant()));
        QCOMPARE(router.readerTaskId(), std::nullopt);
        QVERIFY(router.setProperty("readerTaskId", u"r2"_s));
        // A variant holding nullptr is valid, unlike the empty QVariant above, so the write has to
        // recognise it as a separate case.
        QVERIFY(router.setProperty("readerTaskId", QVariant::fromValue(nullptr)));
        QCOMPARE(router.readerTaskId(), std::nullopt);
        // r1, cleared, r2, cleared again: four changes, with the repeated r1 left out.
        QCOMPARE(reader.count(), 4);
        QVERIFY(!router.property("readerTaskId").isValid());
    }

    // The screen that asked is gone by the time the id arrives; nothing is set before the delay.
    void openTaskSoonWaitsForTheScreenToClose()
    {
        Router router(nullptr);
        QSignalSpy task(&router, &Router::openTaskIdChanged);
        QElapsedTimer clock;
        // Started before the request, so the time measured covers the whole delay.
        clock.start();
        router.openTaskSoon(u"t-7"_s);
        QCOMPARE(router.openTaskId(), std::nullopt);
        // wait() runs the event loop, without which the delayed change could not arrive. It
        // returns at the first signal, or fails after two seconds.
        QVERIFY(task.wait(2000));
        QVERIFY(clock.elapsed() >= 300);
        QCOMPARE(router.openTaskId(), std::optional(u"t-7"_s));
    }

    void perform_data()
    {
        QTest::addColumn<AppGroup::PendingAction>("action");
        // The paste request set before the action is performed. The action has to leave it as it
        // was, true or false.
        QTest::addColumn<bool>("pasteBefore");
        QTest::addColumn<QStringList>("changes");

        QTest::newRow("voice") << AppGroup::PendingAction::Voice << false << QStringList{u"showVoice"_s};
        QTest::newRow("newTask") << AppGroup::PendingAction::NewTask << false << QStringList{u"focusNewTask"_s};
        QTest::newRow("newTask keeps a paste request")
            << AppGroup::PendingAction::NewTask << true << QStringList{u"focusNewTask"_s};
    }

    void perform()
    {
        QFETCH(AppGroup::PendingAction, action);
        QFETCH(bool, pasteBefore);
        QFETCH(QStringList, changes);

        Router router(nullptr);
        // Comes before the log, so that pasteIntoNewTask does not appear among the recorded
        // changes.
        router.setPasteIntoNewTask(pasteBefore);
        ChangeLog log(&router);
        router.perform(action);
        QCOMPARE(log.names, changes);
        QCOMPARE(router.pasteIntoNewTask(), pasteBefore);
        QCOMPARE(router.showVoice(), action == AppGroup::PendingAction::Voice);
        QCOMPARE(router.focusNewTask(), action == AppGroup::PendingAction::NewTask);
    }
};

QTEST_GUILESS_MAIN(RouterTest)
#include "routertest.moc"
