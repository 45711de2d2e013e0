// test-labels: qml integration
#include "account/logincontroller.h"
#include "account/serverformcontroller.h"
#include "design/theme.h"
#include "model/environment.h"
#include "store/storetesting.h"
#include "testlib/qmlharness.h"

#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Links the statically built QML module into the test, without which "import Velnor" would not
// resolve.
Q_IMPORT_QML_PLUGIN(VelnorPlugin)

using namespace Qt::StringLiterals;
using namespace StoreTesting;

// The sign-in screen and the server form as QML: they load without a warning, show what the
// controller's state says, and carry a real sign-in from typed text to a ready store.
class LoginViewTest : public QObject
{
    Q_OBJECT

    Environment::Pin m_pin{QDateTime(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC), QTimeZone("Europe/Paris")};
    // Declared in order of dependency and rebuilt for each test: the store uses the options of the
    // effects, and the QML view holds a controller that points to the store.
    std::unique_ptr<Container> m_container;
    std::unique_ptr<Effects> m_effects;
    std::unique_ptr<Store> m_store;
    std::unique_ptr<QmlHarness> m_qml;

    // Returns null when the QML does not load, so callers check the result before using it. The
    // controller is made by the view itself and gets its store only here, after loading.
    QQuickItem* createScreen()
    {
        QQuickItem* view = m_qml->create("import QtQuick\nimport Velnor\nLoginView { width: 640; height: 480 }");
        if (!view)
            return nullptr;
        login(view)->setStore(m_store.get());
        return view;
    }

    // The view exposes its controller as a plain object property. The cast gives null if the
    // property holds something else.
    static LoginController* login(QQuickItem* view)
    {
        return qobject_cast<LoginController*>(view->property("controller").value<QObject*>());
    }

    // Searches the whole tree by object name and finds hidden items too. The warning names a
    // missing item before a caller goes on to use the null pointer.
    static QQuickItem* item(QQuickItem* view, const char* name)
    {
        auto* found = view->findChild<QQuickItem*>(QLatin1StringView(name));
        if (!found)
            qWarning("no item %s", name);
        return found;
    }

    // isVisible() is the effective state, so an item inside a hidden parent counts as not shown.
    // So does a null item.
    static bool shown(QQuickItem* item) { return item && item->isVisible(); }

    // Looked up as a plain object and read through properties, since a popup is not a QQuickItem.
    static QObject* sheet(QQuickItem* view) { return view->findChild<QObject*>(u"serverSheet"_s); }

    // The form inside the sheet, while it is loaded.
    static QQuickItem* sheetForm(QQuickItem* view)
    {
        // The content of the sheet is a loader, and its item is null until the form has been
        // loaded. Tests fetch the form again after each opening instead of keeping the old
        // pointer.
        auto* loader = sheet(view)->property("contentItem").value<QQuickItem*>();
        return loader ? loader->property("item").value<QQuickItem*>() : nullptr;
    }

private Q_SLOTS:
    void init()
    {
        // The theme is a single shared instance, and loadsWithoutWarnings() may have left it dark.
        Theme::instance()->setAppearance(Theme::Appearance::Light);
        m_container = std::make_unique<Container>();
        m_effects = std::make_unique<Effects>();
        m_store = std::make_unique<Store>(m_effects->options());
        m_store->setPhase(Store::Phase::SignedOut);
        m_qml = std::make_unique<QmlHarness>();
    }

    void cleanup()
    {
        // The view goes first because its controller still points to the store. The rest follows
        // in the reverse order of init().
        m_qml.reset();
        m_store.reset();
        m_effects.reset();
        m_container.reset();
    }

    void loadsWithoutWarnings_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<Theme::Appearance>("appearance");
        // Two appearances times two components give four rows.
        for (const auto appearance : {Theme::Appearance::Light, Theme::Appearance::Dark}) {
            const char* suffix = appearance == Theme::Appearance::Light ? "light" : "dark";
            QTest::addRow("sign-in screen, %s", suffix)
                << QByteArray("LoginView { width: 640; height: 480 }") << appearance;
            QTest::addRow("server form, %s", suffix)
                << QByteArray("ServerForm { width: 480; height: 400 }") << appearance;
        }
    }

    void loadsWithoutWarnings()
    {
        QFETCH(QByteArray, source);
        QFETCH(Theme::Appearance, appearance);
        // Set before the component is created, so its bindings are evaluated with this appearance
        // from the start.
        Theme::instance()->setAppearance(appearance);
        // Created directly and not through createScreen(), so the sign-in screen also has to load
        // without a store.
        QVERIFY(m_qml->create("import QtQuick\nimport Velnor\n" + source));
        QVERIFY(m_qml->show());
        // Gives the event loop 50 ms after showing, so that warnings raised late by layout or
        // delayed bindings are caught as well.
        QTest::qWait(50);
        VERIFY_NO_QML_WARNINGS();
    }

    void showsTheStateOfEachStep()
    {
        QQuickItem* view = createScreen();
        QVERIFY(view);
        QVERIFY(m_qml->show());
        LoginController* controller = login(view);

        QVERIFY(shown(item(view, "emailField")));
        QVERIFY(!shown(item(view, "codeField")));
        QVERIFY(!shown(item(view, "anotherEmailButton")));
        QVERIFY(!shown(item(view, "errorText")));
        QCOMPARE(item(view, "prompt")->property("text").toString(), u"We’ll email you a sign-in code."_s);
        // No test code has set an address here, so this is the default one that a fresh container
        // yields.
        QCOMPARE(item(view, "serverButton")->property("label").toString(), u"Server: 127.0.0.1:8765"_s);

        controller->setEmail(u"ana@example.com"_s);
        QCOMPARE(item(view, "emailField")->property("text").toString(), u"ana@example.com"_s);
        // The controller is told the outcome directly, so the test needs no server. The failure
        // that follows must leave the code in its field and the step unchanged.
        controller->codeRequested(u"48210937"_s);
        controller->requestFailed(LoginController::Failure::InvalidCode);

        QVERIFY(!shown(item(view, "emailField")));
        QVERIFY(shown(item(view, "codeField")));
        QCOMPARE(item(view, "codeField")->property("text").toString(), u"48210937"_s);
        QVERIFY(shown(item(view, "anotherEmailButton")));
        QVERIFY(shown(item(view, "errorText")));
        QCOMPARE(item(view, "errorText")->property("text").toString(), u"That code is wrong or expired."_s);
        QCOMPARE(item(view, "prompt")->property("text").toString(), u"Enter the code sent to ana@example.com."_s);
        QVERIFY(item(view, "submitButton")->isEnabled());

        // Emits the button's signal without a mouse. Going back has to keep the address and clear
        // the message.
        QMetaObject::invokeMethod(item(view, "anotherEmailButton"), "clicked");
        QVERIFY(shown(item(view, "emailField")));
        QCOMPARE(item(view, "emailField")->property("text").toString(), u"ana@example.com"_s);
        QVERIFY(!shown(item(view, "errorText")));
        VERIFY_NO_QML_WARNINGS();
    }

    void serverSheet_savedAddressShowsWhenItCloses()
    {
        QQuickItem* view = createScreen();
        QVERIFY(view);
        QVERIFY(m_qml->show());
        LoginController* controller = login(view);

        QMetaObject::invokeMethod(item(view, "serverButton"), "clicked");
        QVERIFY(controller->showServer());
        // The controller's flag flips at once, but "opened" turns true when the sheet has finished
        // opening, so it is polled. The form is fetched after that.
        QTRY_VERIFY(sheet(view)->property("opened").toBool());
        QQuickItem* form = sheetForm(view);
        QVERIFY(form);
        auto* server = qobject_cast<ServerFormController*>(form->property("controller").value<QObject*>());
        QVERIFY(server);
        QCOMPARE(server->url(), u"http://127.0.0.1:8765/"_s);

        server->setUrl(u"https://tasks.example.com/"_s);
        QQuickItem* save = form->findChild<QQuickItem*>(u"saveButton"_s);
        QVERIFY(save);
        QVERIFY(QMetaObject::invokeMethod(save, "clicked"));

        // Saving clears the flag at once, while the sheet may take some time to disappear. The
        // button's label is read after it has gone.
        QVERIFY(!controller->showServer());
        QTRY_VERIFY(!sheet(view)->property("visible").toBool());
        QCOMPARE(item(view, "serverButton")->property("label").toString(), u"Server: tasks.example.com"_s);

        // Opened again, the form starts from the stored address; Escape leaves it without storing.
        controller->showServerForm();
        QTRY_VERIFY(sheet(view)->property("opened").toBool());
        // Fetched again, with its controller, because the objects of the first opening may no
        // longer exist.
        form = sheetForm(view);
        QVERIFY(form);
        server = qobject_cast<ServerFormController*>(form->property("controller").value<QObject*>());
        QCOMPARE(server->url(), u"https://tasks.example.com/"_s);
        // Changes the form's text only. The checks after Escape and after Cancel show that
        // AppGroup keeps the saved address.
        server->setUrl(u"https://elsewhere.example.com/"_s);
        QTest::keyClick(&m_qml->window(), Qt::Key_Escape);
        QTRY_VERIFY(!controller->showServer());
        QCOMPARE(AppGroup::serverURL().toString(), u"https://tasks.example.com/"_s);

        // Cancel, beside Save, leaves it without storing too.
        QTRY_VERIFY(!sheet(view)->property("visible").toBool());
        controller->showServerForm();
        QTRY_VERIFY(sheet(view)->property("opened").toBool());
        form = sheetForm(view);
        QVERIFY(form);
        server = qobject_cast<ServerFormController*>(form->property("controller").value<QObject*>());
        server->setUrl(u"https://elsewhere.example.com/"_s);
        QQuickItem* cancel = form->findChild<QQuickItem*>(u"cancelButton"_s);
        QVERIFY(cancel && cancel->isVisible());
        save = form->findChild<QQuickItem*>(u"saveButton"_s);
        // Compares the vertical centres in scene coordinates, so the buttons may differ in height
        // and still count as one row.
        QCOMPARE(cancel->mapToScene({0, cancel->height() / 2}).y(), save->mapToScene({0, save->height() / 2}).y());
        // A real click at the centre of the button, not an emitted signal, so the button also has
        // to be reachable at that place in the window.
        QTest::mouseClick(&m_qml->window(), Qt::LeftButton, {},
            cancel->mapToScene({cancel->width() / 2, cancel->height() / 2}).toPoint());
        QTRY_VERIFY(!controller->showServer());
        QTRY_VERIFY(!sheet(view)->property("visible").toBool());
        QCOMPARE(AppGroup::serverURL().toString(), u"https://tasks.example.com/"_s);
        VERIFY_NO_QML_WARNINGS();
    }

    void signInThroughTheScreen()
    {
        ServerProcess server;
        QVERIFY2(server.launch(), qPrintable(server.errorText()));
        // Set before the screen is created, so that the view starts with the address of this
        // test's server.
        AppGroup::setServerURL(server.baseUrl());
        QQuickItem* view = createScreen();
        QVERIFY(view);
        QVERIFY(m_qml->show());
        m_qml->window().requestActivate();
        // Focus and key events depend on an active window, so typing has to wait for this.
        QVERIFY(QTest::qWaitForWindowActive(&m_qml->window()));
        QQuickItem* emailField = item(view, "emailField");
        QTRY_COMPARE(m_qml->window().activeFocusItem(), emailField);

        // The leading space stays in the controller's email, as checked below, but the account the
        // store ends up with has the trimmed address.
        for (const char c : std::string_view(" ana@example.com"))
            QTest::keyClick(&m_qml->window(), c);
        QTest::keyClick(&m_qml->window(), Qt::Key_Return);

        QQuickItem* codeField = item(view, "codeField");
        QTRY_VERIFY(shown(codeField));
        QVERIFY(QRegularExpression(u"^\\d{8}$"_s).match(codeField->property("text").toString()).hasMatch());
        // The focus has to move by itself, because the next Return goes to whichever item has it.
        QTRY_COMPARE(m_qml->window().activeFocusItem(), codeField);
        QCOMPARE(login(view)->email(), u" ana@example.com"_s);

        QTest::keyClick(&m_qml->window(), Qt::Key_Return);

        QTRY_COMPARE(m_store->phase(), Store::Phase::Ready);
        QCOMPARE(m_store->me()->email, u"ana@example.com"_s);
        // Polled separately, since the phase turns ready while the controller is still busy.
        QTRY_VERIFY(!login(view)->busy());
        VERIFY_NO_QML_WARNINGS();
    }
};

// The full application class is needed here because these tests open windows and send input to
// them.
QTEST_MAIN(LoginViewTest)
#include "loginviewtest.moc"
