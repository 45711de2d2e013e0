// test-labels: qml
#include "app/pollloop.h"
#include "app/rootsettings.h"
#include "app/velnorapp.h"
#include "model/environment.h"
#include "navigation/router.h"
#include "store/storetesting.h"
#include "testlib/qmlharness.h"

#include <QQuickWindow>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Checks that the app's root view shows what the store's phase and the onboarding setting call
// for: first-run flow, loading note, sign-in view or main window. A test prepares that shared
// state, builds the view through the QML harness (the last test goes through VelnorApp instead),
// then changes the state and reads the result back from items found by object name. The state is
// shared between tests, so init() puts account, phase and onboarding flag back before each one.
// The import below links in the static QML plugin that "import Velnor" needs.
Q_IMPORT_QML_PLUGIN(VelnorPlugin)

using namespace Qt::StringLiterals;

class RootViewTest : public QObject
{
    Q_OBJECT

private:
    // Set once in initTestCase() and held for the whole run, unlike the two members below, which
    // are made anew for each test.
    std::unique_ptr<Environment::Pin> m_pin;
    std::unique_ptr<StoreTesting::Container> m_container;
    std::unique_ptr<QmlHarness> m_qml;

    static Store* store() { return Store::shared(); }

    // Returns null when the QML fails to load or the window does not show, so callers verify the
    // result before using it.
    QQuickItem* createRootView()
    {
        QQuickItem* root = m_qml->create("import QtQuick\nimport Velnor\nRootView { width: 1100; height: 720 }");
        if (root && !m_qml->show())
            return nullptr;
        return root;
    }

    // Searches the whole object tree, not just direct children, and gives null for an unknown
    // name. Callers that read a property straight from the result rely on the name being there.
    static QQuickItem* child(QQuickItem* root, const char* name)
    {
        return root->findChild<QQuickItem*>(QLatin1StringView(name));
    }

    // What the phase view shows: its QML type's name, or "" when nothing.
    static QString shownType(QQuickItem* root)
    {
        auto* item = child(root, "phaseView")->property("item").value<QQuickItem*>();
        if (!item)
            return QString();
        // A type defined in QML gets a generated class name with a suffix, such as
        // "LoginView_QMLTYPE_42"; cutting at "_QML" leaves "LoginView". A name without that mark
        // comes back whole.
        const QString className = QString::fromLatin1(item->metaObject()->className());
        return className.section(u"_QML"_s, 0, 0);
    }

    static void signIn()
    {
        Me me;
        me.id = u"u1"_s;
        me.email = u"ada@example.com"_s;
        me.name = u"Ada"_s;
        me.role = u"owner"_s;
        me.timezone = u"Europe/Paris"_s;
        // The account goes in before the phase, so whatever appears on Ready already finds a
        // signed-in user.
        store()->setMe(me);
        store()->setPhase(Store::Phase::Ready);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // 09:30 UTC on this date is 10:30 in Paris, which is still on winter time.
        m_pin = std::make_unique<Environment::Pin>(
            QDateTime(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC), QTimeZone("Europe/Paris"));
    }

    void init()
    {
        // Both the saved key and the live settings object are reset, since an earlier test may
        // have set either. Tests that want to skip the first-run pages set the flag to true before
        // they build the view.
        QSettings().remove(u"onboarded"_s);
        RootSettings::instance()->setOnboarded(false);
        m_container = std::make_unique<StoreTesting::Container>();
        store()->setMe(std::nullopt);
        store()->setPhase(Store::Phase::Loading);
        m_qml = std::make_unique<QmlHarness>();
    }

    void cleanup()
    {
        // The view goes first, so that no item is still alive when the container under it is taken
        // down.
        m_qml.reset();
        m_container.reset();
    }

    void onboardingUntilFinished()
    {
        QQuickItem* root = createRootView();
        QVERIFY(root);
        QQuickItem* onboarding = child(root, "onboarding");
        auto* flow = onboarding->property("item").value<QQuickItem*>();
        QVERIFY(flow);
        QVERIFY(flow->isVisible());
        QCOMPARE(shownType(root), QString());
        QVERIFY(!child(root, "progress")->isVisible());
        // The window keeps the first-run pages whole: it asks for their minimum while they show.
        QVERIFY(flow->property("minimumSize").toSizeF().height() > 0);
        // Retried, because the root may take over the flow's minimum size only after events have
        // run.
        QTRY_COMPARE(root->property("minimumSize").toSizeF(), flow->property("minimumSize").toSizeF());

        // Called directly on this thread. Nothing up to the first QTRY below runs the event loop,
        // so those checks see the fade at its very start, with the old flow still loaded and
        // reveal below 1.
        QVERIFY(QMetaObject::invokeMethod(flow, "finish"));
        QVERIFY(RootSettings::instance()->onboarded());
        QVERIFY(QSettings().value(u"onboarded"_s).toBool());
        // The flow fades out on the spring while the phase view fades in.
        QVERIFY(onboarding->property("item").value<QQuickItem*>());
        QVERIFY(child(root, "progress")->isVisible());
        QVERIFY(root->property("reveal").toReal() < 1);
        QTRY_VERIFY(!onboarding->property("item").value<QQuickItem*>());
        QTRY_COMPARE(root->property("reveal").toReal(), 1.0);

        // Never shown again, also after signing out.
        store()->setPhase(Store::Phase::SignedOut);
        QCOMPARE(shownType(root), u"LoginView"_s);
        QVERIFY(!onboarding->property("item").value<QQuickItem*>());
        QCOMPARE(root->property("minimumSize").toSizeF(), QSizeF(0, 0));
        VERIFY_NO_QML_WARNINGS();
    }

    // A start that waits for the server says so under the spinner, and why when the local data
    // was damaged.
    void loadingSaysWhatItWaitsFor()
    {
        RootSettings::instance()->setOnboarded(true);
        QQuickItem* root = createRootView();
        QVERIFY(root);
        QQuickItem* note = child(root, "loadingNote");
        QVERIFY(note);
        QVERIFY(!note->isVisible());

        store()->setWaitingForServer(true);
        QVERIFY(note->isVisible());
        QVERIFY(note->property("text").toString().startsWith(u"Can't reach the server."_s));
        store()->setLocalDataDamaged(true);
        // Still waiting for the server at this point: the damage message takes the place of the
        // connection message.
        QVERIFY(note->property("text").toString().startsWith(u"Some local data could not be read."_s));

        // init() does not set these two flags back, so the test clears them itself.
        store()->setWaitingForServer(false);
        store()->setLocalDataDamaged(false);
        QVERIFY(!note->isVisible());
        VERIFY_NO_QML_WARNINGS();
    }

    void phaseViews()
    {
        RootSettings::instance()->setOnboarded(true);
        QQuickItem* root = createRootView();
        QVERIFY(root);
        QVERIFY(!child(root, "onboarding")->property("item").value<QQuickItem*>());

        QVERIFY(child(root, "progress")->isVisible());
        QCOMPARE(shownType(root), QString());

        store()->setPhase(Store::Phase::SignedOut);
        QVERIFY(!child(root, "progress")->isVisible());
        QCOMPARE(shownType(root), u"LoginView"_s);

        signIn();
        QCOMPARE(shownType(root), u"SplitRoot"_s);
        auto* first = child(root, "phaseView")->property("item").value<QQuickItem*>();
        QVERIFY(first->isVisible());

        // Sign-out and sign-in again: a fresh main window.
        QPointer<QQuickItem> firstWindow = first;
        store()->setPhase(Store::Phase::SignedOut);
        QCOMPARE(shownType(root), u"LoginView"_s);
        signIn();
        // The pointer turns null only when the old window's item is really destroyed, which may
        // wait for the event loop. A main window that was merely hidden and reused would fail
        // here.
        QTRY_VERIFY(!firstWindow);
        QCOMPARE(shownType(root), u"SplitRoot"_s);
        VERIFY_NO_QML_WARNINGS();
    }

    void windowWithCommands()
    {
        RootSettings::instance()->setOnboarded(true);
        Router* router = Router::shared();
        router->setShowVoice(false);
        // Only the store and the router are filled in; the other services keep their defaults.
        VelnorApp::Services services;
        services.store = store();
        services.router = router;
        VelnorApp app(std::move(services));
        QQuickWindow* window = app.createWindow();
        QVERIFY(window);
        QCOMPARE(window->title(), u"Velnor"_s);
        QCOMPARE(window->size(), QSize(1100, 720));
        QVERIFY(window->findChild<QQuickItem*>(u"phaseView"_s));
        window->requestActivate();
        // Shortcuts reach only an active window, so the key clicks below have to wait for this.
        QVERIFY(QTest::qWaitForWindowActive(window));

        // "Dictate a Task": Shift-Ctrl-D.
        QTest::keyClick(window, Qt::Key_D, Qt::ShiftModifier | Qt::ControlModifier);
        QVERIFY(router->showVoice());
        router->setShowVoice(false);
        // With the flag lowered again just above, plain Ctrl-D shows that the shortcut really
        // needs Shift.
        QTest::keyClick(window, Qt::Key_D, Qt::ControlModifier);
        QVERIFY(!router->showVoice());

        // Ctrl-N: a second window with its own start-up and polling loop.
        QCOMPARE(window->findChildren<PollLoop*>().size(), 0);
        QTest::keyClick(window, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(app.windows().size(), 2);
        QQuickWindow* second = app.windows().last();
        QCOMPARE(second->findChildren<PollLoop*>().size(), 1);
        QVERIFY(second->findChildren<PollLoop*>().first()->isRunning());
        // The test sets no phase itself: init() left it at Loading with no account, and the second
        // window's start-up is what moves it on to SignedOut.
        QTRY_COMPARE(store()->phase(), Store::Phase::SignedOut);

        // Closing a window ends its tasks with it.
        QPointer<QQuickWindow> closed = second;
        second->close();
        // Destruction may come after close() returns, hence the retry; only then is the list of
        // windows compared.
        QTRY_VERIFY(!closed);
        QCOMPARE(app.windows(), QList<QQuickWindow*>{window});
        router->setShowVoice(false);
        VERIFY_NO_QML_WARNINGS();
    }
};

// Creates a GUI application, which the windows and key events here need.
QTEST_MAIN(RootViewTest)
#include "rootviewtest.moc"
