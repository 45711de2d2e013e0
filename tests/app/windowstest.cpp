// test-labels: qml
#include "api/appgroup.h"
#include "app/rootsettings.h"
#include "app/velnorapp.h"
#include "app/windowplacement.h"
#include "model/environment.h"
#include "navigation/router.h"
#include "navigation/splitrootstate.h"
#include "store/snapshot.h"
#include "store/storetesting.h"
#include "testlib/layoutreader.h"
#include "testlib/qmlharness.h"

#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickWindow>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QStyleHints>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VelnorPlugin)

using namespace Qt::StringLiterals;

// The application's windows as the desktop sees them: their smallest size, where they open, which
// one a task from outside opens in, and where the keyboard goes when the sign-in screen appears.
class WindowsTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Environment::Pin> m_pin;
    std::unique_ptr<StoreTesting::Container> m_container;
    // Records the QML warnings of every engine of the process.
    std::unique_ptr<QmlHarness> m_warnings;

    static Store* store() { return Store::shared(); }

    static void signIn()
    {
        store()->setMe(StoreTesting::userWithRole(u"owner"_s));
        store()->setTasks({{u"t-1"_s, StoreTesting::budgetTask()}});
        store()->setPhase(Store::Phase::Ready);
    }

    static std::unique_ptr<VelnorApp> makeApp()
    {
        VelnorApp::Services services;
        services.store = store();
        services.router = Router::shared();
        return std::make_unique<VelnorApp>(std::move(services));
    }

    static QQuickItem* item(QQuickWindow* window, const QString& name) { return window->findChild<QQuickItem*>(name); }

    static QRectF sceneRect(QQuickItem* item)
    {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // As on a desktop: controls follow the pointer (the offscreen platform says they do not).
        QGuiApplication::styleHints()->setUseHoverEffects(true);
        m_pin = std::make_unique<Environment::Pin>(
            QDateTime(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC), QTimeZone("Europe/Paris"));
    }

    void init()
    {
        QSettings().remove(WindowPlacement::settingsGroup.toString());
        RootSettings::instance()->setOnboarded(true);
        m_container = std::make_unique<StoreTesting::Container>();
        store()->setMe(std::nullopt);
        store()->setPhase(Store::Phase::SignedOut);
        Router::shared()->setOpenTaskId(std::nullopt);
        m_warnings = std::make_unique<QmlHarness>();
    }

    void cleanup()
    {
        m_warnings.reset();
        m_container.reset();
        QSettings().remove(WindowPlacement::settingsGroup.toString());
    }

    // At its smallest the main window still shows every column at its minimum width, the
    // inspector's close button and the whole sidebar.
    void mainWindowMinimumSize()
    {
        signIn();
        auto app = makeApp();
        QQuickWindow* window = app->createWindow();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QQuickItem* sidebar = item(window, u"sidebar"_s);
        QVERIFY(sidebar);
        QCOMPARE(window->minimumWidth(), 220 + 360 + 340 + 2);
        QCOMPARE(window->minimumHeight(), qCeil(sidebar->implicitHeight()));
        QVERIFY(window->minimumHeight() > 400);

        window->resize(window->minimumSize());
        window->findChild<SplitRootState*>()->setSelection(u"t-1"_s);
        QQuickItem* close = item(window, u"inspectorClose"_s);
        QVERIFY(close);
        const QRectF visible(0, 0, window->width(), window->height());
        QTRY_VERIFY2(visible.contains(sceneRect(close)), "the inspector's close button is in the window");
        // The content follows the new size at the next event processing.
        QTRY_COMPARE(window->contentItem()->height(), qreal(window->height()));
        QVERIFY(visible.contains(sceneRect(item(window, u"sidebarFooter"_s))));
        QCOMPARE(sidebar->width(), 220.0);
        QCOMPARE(item(window, u"detail"_s)->width(), 360.0);
        QCOMPARE(item(window, u"inspector"_s)->width(), 340.0);

        // Given room again, the columns take their usual widths.
        window->resize(1400, 800);
        QTRY_COMPARE(sidebar->width(), 240.0);
        QCOMPARE(item(window, u"inspector"_s)->width(), 390.0);
        VERIFY_NO_QML_WARNINGS();
    }

    // At launch the window appears once the store has started, with the view of the new phase
    // already made, so its first frame is not the progress indicator; a store that stays loading
    // shows it after a while all the same.
    void showsOnceStarted_data()
    {
        QTest::addColumn<int>("phase");
        QTest::addColumn<QString>("shown");
        QTest::newRow("signed in: the main view") << int(Store::Phase::Ready) << u"sidebar"_s;
        QTest::newRow("signed out: the sign-in screen") << int(Store::Phase::SignedOut) << u"emailField"_s;
        QTest::newRow("still loading: the progress, later") << int(Store::Phase::Loading) << u"progress"_s;
    }

    void showsOnceStarted()
    {
        QFETCH(int, phase);
        QFETCH(QString, shown);
        store()->setPhase(Store::Phase::Loading);
        auto app = makeApp();
        QQuickWindow* window = app->createWindow(VelnorApp::Showing::OnceStarted);
        QVERIFY(window);
        bool shownWithView = false;
        connect(window, &QWindow::visibleChanged, this, [&](bool visible) {
            QQuickItem* view = item(window, shown);
            shownWithView = visible && view && view->isVisible();
        });
        QTest::qWait(50);
        QVERIFY(!window->isVisible());

        if (phase == int(Store::Phase::Ready))
            signIn();
        else if (phase == int(Store::Phase::SignedOut))
            store()->setPhase(Store::Phase::SignedOut);
        if (phase == int(Store::Phase::Loading))
            QVERIFY(!window->isVisible());
        QTRY_VERIFY(window->isVisible());
        QVERIFY(shownWithView);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        VERIFY_NO_QML_WARNINGS();
    }

    // The window's controls show their help on the app's tooltip while hovered, and read their
    // labels, never the name of the type whose place they hold.
    void controlsShowTheirHelp_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("help");
        QTest::addColumn<QString>("label");
        QTest::newRow("notification bell") << u"NotificationBell"_s << u"Notifications"_s << u"Notifications"_s;
        QTest::newRow("refine menu, no help tag") << u"RefineMenu"_s << QString() << u"Filter and sort"_s;
        QTest::newRow("settings gear") << u"settingsButton"_s << u"Settings"_s << u"Settings"_s;
        QTest::newRow("inspector close") << u"inspectorClose"_s << u"Close (Esc)"_s << u"Close"_s;
        QTest::newRow("action bar: flag") << u"flagButton"_s << u"Flag"_s << u"Flag"_s;
        QTest::newRow("action bar: move to today") << u"todayButton"_s << u"Move to Today"_s << u"Move to Today"_s;
    }

    void controlsShowTheirHelp()
    {
        QFETCH(QString, control);
        QFETCH(QString, help);
        QFETCH(QString, label);
        signIn();
        auto app = makeApp();
        QQuickWindow* window = app->createWindow();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->findChild<SplitRootState*>()->setSelection(u"t-1"_s);
        QQuickItem* button = nullptr;
        QTRY_VERIFY(button = item(window, control));
        QTRY_VERIFY(button->isVisible() && button->width() > 0);
        // Pointed at once the window has stopped moving: a pointer left still while the window
        // lays itself out may end up off the control.
        QVERIFY(LayoutReader::waitUntilSettled(window));
        QCOMPARE(QQmlProperty::read(button, u"Accessible.name"_s, qmlContext(button)).toString(), label);

        const QPoint centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
        QCOMPARE(QmlHarness::helpShownAt(window, centre, QPoint(window->width() / 2, window->height() - 4)), help);
        VERIFY_NO_QML_WARNINGS();
    }

    // The e-mail field takes the keyboard as soon as the sign-in screen shows: the first keys
    // typed land in it.
    void signInTakesTheKeyboard_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("at launch") << u"launch"_s;
        QTest::newRow("after the first-run pages") << u"onboarding"_s;
        QTest::newRow("after signing out") << u"sign-out"_s;
    }

    void signInTakesTheKeyboard()
    {
        QFETCH(QString, path);
        if (path == u"onboarding")
            RootSettings::instance()->setOnboarded(false);
        if (path == u"sign-out")
            signIn();
        auto app = makeApp();
        QQuickWindow* window = app->createWindow();
        QVERIFY(window);
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));

        if (path == u"onboarding") {
            auto* flow = item(window, u"onboarding"_s)->property("item").value<QQuickItem*>();
            QVERIFY(flow);
            QVERIFY(QMetaObject::invokeMethod(flow, "finish"));
        }
        if (path == u"sign-out")
            store()->setPhase(Store::Phase::SignedOut);

        QQuickItem* field = nullptr;
        QTRY_VERIFY((field = item(window, u"emailField"_s)) && field->hasActiveFocus());
        for (const char key : QByteArrayLiteral("ada@example.com"))
            QTest::keyClick(window, key);
        QCOMPARE(field->property("text").toString(), u"ada@example.com"_s);
        VERIFY_NO_QML_WARNINGS();
    }

    // A task asked for from outside opens in the window that activation raises: the one used last.
    void taskOpensInTheWindowRaised_data()
    {
        QTest::addColumn<int>("usedLast");
        QTest::newRow("the first window used last") << 0;
        QTest::newRow("the second window used last") << 1;
        QTest::newRow("a new window, not yet used") << -1;
    }

    void taskOpensInTheWindowRaised()
    {
        QFETCH(int, usedLast);
        signIn();
        auto app = makeApp();
        QList<QQuickWindow*> windows{app->createWindow(), app->createWindow()};
        for (QQuickWindow* window : windows)
            QVERIFY(QTest::qWaitForWindowExposed(window));
        if (usedLast >= 0) {
            windows.at(usedLast)->requestActivate();
            QVERIFY(QTest::qWaitForWindowActive(windows.at(usedLast)));
        }
        QQuickWindow* expected = windows.at(usedLast >= 0 ? usedLast : 1);
        QQuickWindow* other = windows.at(expected == windows.at(0) ? 1 : 0);

        app->openUrl(u"velnor://task/t-9"_s);
        app->activate();

        QCOMPARE(app->frontWindow(), expected);
        QCOMPARE(expected->findChild<SplitRootState*>()->selection(), std::optional(u"t-9"_s));
        QVERIFY(!other->findChild<SplitRootState*>()->hasSelection());
        QVERIFY(!Router::shared()->openTaskId());
    }

    // Quitting with an edited title in the inspector: the window goes before the final snapshot
    // is written, and the edit is in it.
    void quitKeepsTheLastEdit()
    {
        signIn();
        auto app = makeApp();
        QQuickWindow* window = app->createWindow();
        QVERIFY(window);
        window->findChild<SplitRootState*>()->setSelection(u"t-1"_s);
        QObject* detail = nullptr;
        QTRY_VERIFY(detail = window->findChild<QObject*>(u"taskDetail"_s));
        QObject* controller = detail->property("controller").value<QObject*>();
        QVERIFY(controller);
        controller->setProperty("title", u"Budget review, final"_s);

        app->shutDown();
        const auto snapshot = SnapshotFile::load(AppGroup::containerURL());
        QVERIFY(snapshot);
        QCOMPARE(snapshot->tasks.value(u"t-1"_s).title, u"Budget review, final"_s);
        VERIFY_NO_QML_WARNINGS();
    }

    // Each window opens where the window of its place was at the last close.
    void placementIsRestored()
    {
        const QRect first(40, 50, 700, 500);
        const QRect second(100, 60, 640, 480);
        {
            auto app = makeApp();
            QQuickWindow* a = app->createWindow();
            QQuickWindow* b = app->createWindow();
            QVERIFY(QTest::qWaitForWindowExposed(b));
            a->setGeometry(first);
            b->setGeometry(second);
            QTRY_COMPARE(b->geometry(), second);
            b->close();
            a->close();
        }
        // A place whose screen is gone, larger than the screen left.
        QSettings().setValue(WindowPlacement::settingsGroup + u"/2/geometry"_s, QRect(5000, 4000, 3000, 300));

        auto app = makeApp();
        QCOMPARE(app->createWindow()->geometry(), first);
        QCOMPARE(app->createWindow()->geometry(), second);
        QQuickWindow* third = app->createWindow();
        const QRect screen = third->screen()->availableGeometry();
        QVERIFY2(screen.contains(third->frameGeometry()),
            qPrintable(u"%1,%2 %3×%4"_s.arg(third->x()).arg(third->y()).arg(third->width()).arg(third->height())));
        QCOMPARE(third->height(), 300);
    }

    void clamped_data()
    {
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QRect>("placed");
        const QSize none(0, 0);
        // The screen: 1920 × 1050 below a 30-point bar.
        QTest::newRow("inside: as it was") << QRect(100, 80, 1100, 720) << none << QRect(100, 80, 1100, 720);
        QTest::newRow("over the right edge: moved in")
            << QRect(1500, 80, 1100, 720) << none << QRect(820, 80, 1100, 720);
        QTest::newRow("above the bar: moved down") << QRect(100, 0, 1100, 720) << none << QRect(100, 30, 1100, 720);
        QTest::newRow("on a screen that is gone") << QRect(4000, 2000, 1100, 720) << none << QRect(820, 360, 1100, 720);
        QTest::newRow("larger than the screen: shrunk")
            << QRect(-50, -50, 2500, 1400) << none << QRect(0, 30, 1920, 1050);
        QTest::newRow("smaller than the minimum: grown")
            << QRect(100, 80, 600, 400) << QSize(922, 590) << QRect(100, 80, 922, 590);
        QTest::newRow("a screen smaller than the minimum: the minimum at its corner")
            << QRect(100, 80, 800, 600) << QSize(2000, 1200) << QRect(0, 30, 2000, 1200);
    }

    void clamped()
    {
        QFETCH(QRect, saved);
        QFETCH(QSize, minimum);
        QFETCH(QRect, placed);
        QCOMPARE(WindowPlacement::clamped(saved, QRect(0, 30, 1920, 1050), minimum), placed);
    }
};

QTEST_MAIN(WindowsTest)
#include "windowstest.moc"
