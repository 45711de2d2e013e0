// test-labels: qml
#include "app/starttrace.h"

#include "app/rootsettings.h"
#include "mainwindowfixture.h"
#include "testlib/qmlharness.h"

#include <QQuickItem>
#include <QStandardPaths>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Shows the root view in a window while the shared store is loading, signed out, empty or filled,
// and asks `StartTrace` whether the list is on screen. One test takes the state as it is after a
// while; the other watches the window from before its first frame and checks the order of the
// recorded steps. The store outlives the tests, so each one starts by putting it back to loading
// and building a new harness.
Q_IMPORT_QML_PLUGIN(VelnorPlugin)

using namespace Qt::StringLiterals;

// The start trace reads the frames of a window: which frame first shows the list pane filled (its
// rows, or its empty state), and no frame before it.
class StartTraceTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Environment::Pin> m_pin;
    std::unique_ptr<QmlHarness> m_qml;

    static Store* store() { return Store::shared(); }

    QQuickItem* createRootView()
    {
        m_qml->window().resize(1100, 720);
        return m_qml->create("import QtQuick\nimport Velnor\nRootView { width: 1100; height: 720 }");
    }

    // The phase goes to Ready last, so that nothing sees a ready store before its user and its
    // empty task list are in place.
    static void signInWithoutTasks()
    {
        store()->setMe(MainWindowFixture::snapshot().me);
        store()->setTasks({});
        store()->setPhase(Store::Phase::Ready);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        qputenv("VELNOR_START_TRACE", "1");
        m_pin = std::make_unique<Environment::Pin>(MainWindowFixture::now(), MainWindowFixture::zone());
        RootSettings::instance()->setOnboarded(true);
    }

    void init()
    {
        // The "loading" case of `listShown` sets nothing itself and relies on this state.
        store()->setTasks({});
        store()->setMe(std::nullopt);
        store()->setPhase(Store::Phase::Loading);
        m_qml = std::make_unique<QmlHarness>();
    }

    void cleanup() { m_qml.reset(); }

    void listShown_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("shown");
        QTest::newRow("loading") << u"loading"_s << false;
        QTest::newRow("signed out") << u"signed out"_s << false;
        QTest::newRow("tasks") << u"tasks"_s << true;
        QTest::newRow("no task: the empty state") << u"empty"_s << true;
    }

    void listShown()
    {
        QFETCH(QString, account);
        QFETCH(bool, shown);
        if (account == u"tasks"_s)
            MainWindowFixture::fill(*store());
        else if (account == u"empty"_s)
            signInWithoutTasks();
        else if (account == u"signed out"_s)
            store()->setPhase(Store::Phase::SignedOut);
        QVERIFY(createRootView());
        QVERIFY(m_qml->show());
        if (shown) {
            QTRY_VERIFY(StartTrace::listShown(&m_qml->window()));
        } else {
            // That something does not happen cannot be awaited, so frames get 200 ms to come
            // before a single check.
            QTest::qWait(200);
            QVERIFY(!StartTrace::listShown(&m_qml->window()));
        }
    }

    void marksTheFirstFrameWithRows()
    {
        QVERIFY(createRootView());
        // Watching starts before the window is shown; otherwise its first frame could pass
        // unrecorded.
        StartTrace::watch(&m_qml->window());
        QVERIFY(m_qml->show());
        // The progress indicator's frames are not the rows'.
        QTRY_VERIFY(StartTrace::steps().contains(u"first-frame"_s));
        QTest::qWait(200);
        QVERIFY(!StartTrace::steps().contains(u"first-rows"_s));

        MainWindowFixture::fill(*store());
        QTRY_VERIFY(StartTrace::steps().contains(u"first-rows"_s));
        const QStringList steps = StartTrace::steps();
        // `indexOf` gives -1 for a step that is missing, so without "rows-synced" this comparison
        // fails, "first-frame" being known to be present at 0 or above.
        QVERIFY(steps.indexOf(u"first-frame"_s) < steps.indexOf(u"rows-synced"_s));
        QVERIFY(steps.indexOf(u"rows-synced"_s) < steps.indexOf(u"first-rows"_s));
        QVERIFY(StartTrace::listShown(&m_qml->window()));
    }
};

QTEST_MAIN(StartTraceTest)
#include "starttracetest.moc"
