// test-labels: qml
#include "account/connectionscontroller.h"
#include "account/invitecontroller.h"
#include "account/onboardingfakes.h"
#include "account/serverformcontroller.h"
#include "account/settingscontroller.h"
#include "design/theme.h"
#include "model/environment.h"
#include "navigation/router.h"
#include "store/storetesting.h"
#include "testlib/qmlharness.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Drives the settings sheet as a user would and checks what it shows, which controllers it reaches
// and what ends up stored. A test usually signs a user into the shared store first and then builds
// the view, so the QML finds its data already in place. Items are found by name and buttons are
// fired through their clicked signal; effects are read back from the settings, the router, the
// store or the navigation stack. Store, router, theme and settings outlive a single test, so
// init() and cleanup() bring them to a known state around each one.
Q_IMPORT_QML_PLUGIN(VelnorPlugin)

using namespace Qt::StringLiterals;
using namespace StoreTesting;

namespace {
// Relative times are measured from this fixed moment. signIn() sets the last fetch 120 seconds
// before it, which is why the view can be compared with the exact text "Synced 2 minutes ago".
const QDateTime pinnedNow(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC);

Member member(const QString& id, const QString& name, const QString& role)
{
    Member result;
    result.id = id;
    result.name = name;
    result.email = id + u"@example.com"_s;
    result.role = role;
    return result;
}
} // namespace

// The settings sheet as QML on the shared store, as the main window shows it: it loads without a
// warning for an owner and an assistant in both appearances, shows the sections the role allows,
// and its rows reach the controllers, the router and the navigation stack.
class SettingsViewTest : public QObject
{
    Q_OBJECT

    Environment::Pin m_pin{pinnedNow, QTimeZone("Europe/Paris")};
    // Container and harness are built anew for each test. cleanup() drops the harness first, so no
    // live binding watches the store while it is signed out.
    std::unique_ptr<Container> m_container;
    std::unique_ptr<QmlHarness> m_qml;

    static Store* store() { return Store::shared(); }

    // Puts the store in the state of a signed-in user with three members and one Gmail connection.
    // Of the members, two are assistants and one is an owner, so a list of assistants has to show
    // 2 rows, not 3.
    void signIn(const QString& role)
    {
        store()->setMe(userWithRole(role, role == u"owner"_s ? std::nullopt : std::optional(u"u-0"_s)));
        store()->setMembers({{u"u-2"_s, member(u"u-2"_s, u"Zelvie"_s, u"assistant"_s)},
            {u"u-1"_s, member(u"u-1"_s, u"Ada"_s, u"owner"_s)}, {u"u-3"_s, member(u"u-3"_s, u"Bo"_s, u"assistant"_s)}});
        Connection gmail;
        gmail.id = u"c-1"_s;
        gmail.provider = Origin::Provider::Gmail;
        gmail.account = u"ada@example.com"_s;
        gmail.lastSyncAt = pinnedNow.addSecs(-120).toString(Qt::ISODate);
        store()->setConnections({gmail});
        // The phase comes last: whatever reacts to Ready then finds the user, the members and the
        // connections already there.
        store()->setPhase(Store::Phase::Ready);
    }

    // Returns null when the QML could not be created, so callers check the result before use. The
    // window takes the same 480 by 640 as the view, which keeps the layout the same from test to
    // test.
    QQuickItem* createView()
    {
        QQuickItem* view = m_qml->create("import QtQuick\nimport Velnor\nSettingsView { width: 480; height: 640 }");
        if (view)
            m_qml->window().resize(480, 640);
        return view;
    }

    // A missing item is named in the log, because the check that fails afterwards would only
    // report false. Where an item has to be absent, the test calls findItem() itself and avoids
    // this warning.
    static QQuickItem* item(QQuickItem* view, const char* name)
    {
        QQuickItem* found = QmlHarness::findItem(view, QLatin1StringView(name));
        if (!found)
            qWarning("no item %s", name);
        return found;
    }

    // isVisible() also takes the ancestors into account, so a row inside a hidden section counts
    // as hidden. A null item gives false too, hence a negated check passes both for a hidden and
    // for an absent item.
    static bool shown(QQuickItem* item) { return item && item->isVisible(); }

    // Emits the signal instead of sending a mouse event, so a row scrolled out of sight can be
    // pressed as well. The QVERIFY checks in here record a failure but return from this helper
    // only; the calling test carries on.
    static void press(QQuickItem* row)
    {
        QVERIFY(row);
        // The button spanning the row.
        QQuickItem* button = nullptr;
        // Searches depth first and keeps the first match, since button is set only while it is
        // null. The lambda calls itself, which is why it is held in a std::function.
        std::function<void(QQuickItem*)> find = [&](QQuickItem* parent) {
            for (QQuickItem* child : parent->childItems()) {
                if (!button && child->metaObject()->indexOfSignal("clicked()") >= 0)
                    button = child;
                find(child);
            }
        };
        // The row itself counts as the button only if it has a pressed property besides the
        // signal. An item that merely offers clicked() is searched for the button inside it.
        if (row->metaObject()->indexOfSignal("clicked()") >= 0 && row->metaObject()->indexOfProperty("pressed") >= 0)
            button = row;
        else
            find(row);
        QVERIFY(button);
        QVERIFY(QMetaObject::invokeMethod(button, "clicked"));
    }

    // Gives null both when the view has no such property and when the object is of another type,
    // so the callers verify the pointer first.
    template <typename T> static T* controller(QQuickItem* view, const char* property)
    {
        return qobject_cast<T*>(view->property(property).value<QObject*>());
    }

private Q_SLOTS:
    // Runs before any default QSettings is created, because organization and application name
    // decide which file it uses. With the process id in the name, two runs at the same time do not
    // share settings.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(u"VelnorTests"_s);
        QCoreApplication::setApplicationName(
            u"settingsviewtest-"_s + QString::number(QCoreApplication::applicationPid()));
    }

    // The file name contains the process id, so without this each run would leave one more file
    // behind.
    void cleanupTestCase() { QFile::remove(QSettings().fileName()); }

    void init()
    {
        // Cleared before the container and the view exist; otherwise a language or mail client
        // chosen by an earlier test would be taken for the starting choice.
        QSettings().clear();
        Theme::instance()->setAppearance(Theme::Appearance::Light);
        Router::shared()->setShowImportReminders(false);
        m_container = std::make_unique<Container>();
        m_qml = std::make_unique<QmlHarness>();
    }

    void cleanup()
    {
        // The order matters: the view goes first, then the store is signed out, then the container
        // is released.
        m_qml.reset();
        store()->signOut();
        m_container.reset();
        Router::shared()->setShowImportReminders(false);
    }

    void loadsWithoutWarnings_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<Theme::Appearance>("appearance");
        // Two appearances times two roles give four rows, named for example "assistant, dark".
        for (const auto appearance : {Theme::Appearance::Light, Theme::Appearance::Dark}) {
            const char* suffix = appearance == Theme::Appearance::Light ? "light" : "dark";
            QTest::addRow("owner, %s", suffix) << u"owner"_s << appearance;
            QTest::addRow("assistant, %s", suffix) << u"assistant"_s << appearance;
        }
    }

    void loadsWithoutWarnings()
    {
        QFETCH(QString, role);
        QFETCH(Theme::Appearance, appearance);
        // Appearance and user are set before the view is created, so its first bindings are
        // already evaluated with them.
        Theme::instance()->setAppearance(appearance);
        signIn(role);
        QQuickItem* view = createView();
        QVERIFY2(view, qPrintable(QmlHarness::warnings().join(u'\n')));
        QVERIFY(m_qml->show());
        // Gives the event loop time to lay out and draw, as some QML warnings appear only then.
        QTest::qWait(50);
        // Scrolled to the end, every row of the form has been laid out.
        auto* form = qobject_cast<QQuickItem*>(
            view->property("stack").value<QObject*>()->property("currentItem").value<QObject*>());
        QVERIFY(form);
        // The furthest scroll position is content height minus visible height: a form 1500 high in
        // a 600 high viewport ends at 900.
        form->setProperty("contentY", form->property("contentHeight").toReal() - form->height());
        QTest::qWait(50);
        VERIFY_NO_QML_WARNINGS();
    }

    void sectionsFollowTheUser_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("account");
        QTest::addColumn<bool>("owner");
        QTest::newRow("owner") << u"owner"_s << true << true;
        QTest::newRow("assistant") << u"assistant"_s << true << false;
        // The empty role makes the test skip signIn(), so the view is built on a store without a
        // user.
        QTest::newRow("user not known yet") << QString() << false << false;
    }

    void sectionsFollowTheUser()
    {
        QFETCH(QString, role);
        QFETCH(bool, account);
        QFETCH(bool, owner);
        if (!role.isEmpty())
            signIn(role);
        QQuickItem* view = createView();
        QVERIFY(view);
        QVERIFY(m_qml->show());

        QCOMPARE(shown(item(view, "accountSection")), account);
        QCOMPARE(shown(item(view, "teamSection")), owner);
        QCOMPARE(shown(item(view, "connectionsSection")), owner);
        for (const char* always :
            {"voiceSection", "notificationsSection", "importSection", "syncSection", "signOutSection"})
            QVERIFY2(shown(item(view, always)), always);
        if (account) {
            // Several rows contain an item called "value", so the row is found first and the
            // search continues inside it.
            QCOMPARE(item(item(view, "nameRow"), "value")->property("text").toString(), u"Ada"_s);
            QCOMPARE(item(item(view, "emailRow"), "value")->property("text").toString(), u"ada@example.com"_s);
        }
        if (owner) {
            // The assistants by name, then the form; the Gmail account with its fetch time.
            QCOMPARE(item(view, "assistantRows")->property("count").toInt(), 2);
            // This is the one Gmail connection from signIn().
            QCOMPARE(item(view, "connectionRows")->property("count").toInt(), 1);
            QCOMPARE(item(view, "synced")->property("text").toString(), u"Synced 2 minutes ago"_s);
            QVERIFY(shown(item(view, "emailClientPicker")));
            QVERIFY(shown(item(view, "fetchButton")));
        }
        // Until the status is read, notifications offer to be allowed.
        QVERIFY(shown(item(view, "allowNotificationsButton")));
        QVERIFY(!shown(item(view, "testButton")));
        QCOMPARE(item(item(view, "statusRow"), "value")->property("text").toString(), u"Online"_s);
        // Changes the state while the view is open, which shows that the row follows the store and
        // is not just read once. The store is shared, so the value is set back afterwards.
        store()->setOnline(false);
        QCOMPARE(item(item(view, "statusRow"), "value")->property("text").toString(), u"Offline"_s);
        store()->setOnline(true);
        VERIFY_NO_QML_WARNINGS();
    }

    // Without a notification service on the desktop there is no settings pane to send the user
    // to: the section says what is missing and offers no button that would do nothing.
    void notificationsWithoutAServiceSayWhy()
    {
        signIn(u"owner"_s);
        QQuickItem* view = createView();
        QVERIFY(view);
        QVERIFY(m_qml->show());
        auto* settings = controller<SettingsController>(view, "controller");
        QVERIFY(settings);
        QTemporaryDir dir;
        // The directory is declared before the fake, so it still exists when the fake is
        // destroyed.
        OnboardingFakes::FakeCenter center(dir.filePath(u"n.json"_s), std::make_shared<OnboardingFakes::Log>());
        center.status = NotificationAccess::Status::Denied;
        settings->setNotificationAccess({&center, nullptr});
        // appeared() makes the controller look at the notification access. The row is waited for
        // because the answer need not be there when the call returns.
        settings->appeared();
        QTRY_VERIFY(shown(item(view, "notificationsUnavailableRow")));
        QVERIFY(!shown(item(view, "allowNotificationsButton")));
        QVERIFY(!shown(item(view, "testButton")));
        // The button must not exist at all here; being hidden would not be enough.
        QVERIFY(!QmlHarness::findItem(view, u"openNotificationSettingsButton"_s));
        const QString text = item(view, "notificationsUnavailableText")->property("text").toString();
        QVERIFY2(text.contains(u"notification service"_s) && !text.contains(u"Settings →"_s), qPrintable(text));
        VERIFY_NO_QML_WARNINGS();
    }

    void inviteButtonFollowsTheFields()
    {
        signIn(u"owner"_s);
        QQuickItem* view = createView();
        QVERIFY(view);
        QVERIFY(m_qml->show());
        auto* invite = controller<InviteController>(view, "invitation");
        QVERIFY(invite);
        QQuickItem* button = item(view, "inviteButton");
        QCOMPARE(item(view, "inviteNameField")->property("text").toString(), u"Zelvie"_s);
        // The name is already filled in, so the empty address is what keeps the button disabled.
        QVERIFY(!button->isEnabled());

        auto* emailField = item(view, "inviteEmailField")->property("field").value<QQuickItem*>();
        QVERIFY(emailField);
        // The characters go through the window to the focused field. That covers the whole way
        // from the key to the controller, which setting the text property would skip.
        emailField->forceActiveFocus();
        for (const char c : std::string_view("bo@x"))
            QTest::keyClick(&m_qml->window(), c);
        QCOMPARE(invite->email(), u"bo@x"_s);
        QVERIFY(button->isEnabled());
        QVERIFY(!shown(item(view, "inviteResult")));
        VERIFY_NO_QML_WARNINGS();
    }

    void rowsReachTheirActions()
    {
        signIn(u"owner"_s);
        QQuickItem* view = createView();
        QVERIFY(view);
        QVERIFY(m_qml->show());
        auto* settings = controller<SettingsController>(view, "controller");
        auto* connections = controller<ConnectionsController>(view, "connections");
        QVERIFY(settings && connections);

        // The pickers show the stored choices from the start and write through the controllers.
        auto* voice = item(view, "voiceLanguagePicker");
        auto* mail = item(view, "emailClientPicker");
        QCOMPARE(item(voice, "picker")->property("currentText").toString(),
            settings->voiceLanguage() == u"fr"_s ? u"Français"_s : u"English"_s);
        QCOMPARE(item(mail, "picker")->property("currentText").toString(), u"Superhuman"_s);
        // A QML signal parameter without a fixed type arrives as a QVariant, so the argument has
        // to be wrapped as one for the call to match.
        QVERIFY(QMetaObject::invokeMethod(voice, "chosen", Q_ARG(QVariant, u"fr"_s)));
        QCOMPARE(QSettings().value(u"voiceLanguage"_s).toString(), u"fr"_s);
        QCOMPARE(item(voice, "picker")->property("currentText").toString(), u"Français"_s);
        QVERIFY(QMetaObject::invokeMethod(mail, "chosen", Q_ARG(QVariant, u"gmail"_s)));
        QCOMPARE(QSettings().value(u"emailClient"_s).toString(), u"gmail"_s);
        // The list of a picker at the row's end opens towards its leading side, never past the
        // sheet's trailing edge.
        QQuickItem* mailBox = item(mail, "picker");
        auto* list = mailBox->property("popup").value<QObject*>();
        QVERIFY(list && QMetaObject::invokeMethod(list, "open"));
        QTRY_VERIFY(list->property("opened").toBool());
        // x is relative to the box: a list 200 wide under a box 160 wide needs x = -40 to end at
        // 160. Half a point is allowed for rounding.
        const qreal right = list->property("x").toReal() + list->property("width").toReal();
        QVERIFY2(qAbs(right - mailBox->width()) < 0.5,
            qPrintable(u"the list ends %1 points past the box"_s.arg(right - mailBox->width())));
        QVERIFY(QMetaObject::invokeMethod(list, "close"));
        QTRY_VERIFY(!list->property("visible").toBool());

        // Import opens its sheet through the router.
        press(item(view, "importButton"));
        QVERIFY(Router::shared()->showImportReminders());

        // Done closes; Sign out signs out and closes, without asking.
        QSignalSpy dismissed(view, SIGNAL(dismissRequested()));
        press(item(view, "doneButton"));
        QCOMPARE(dismissed.size(), 1);
        press(item(view, "signOutButton"));
        QCOMPARE(dismissed.size(), 2);
        QCOMPARE(store()->phase(), Store::Phase::SignedOut);
        VERIFY_NO_QML_WARNINGS();
    }

    void serverRowPushesTheServerForm()
    {
        signIn(u"assistant"_s);
        QQuickItem* view = createView();
        QVERIFY(view);
        QVERIFY(m_qml->show());
        // Escape is sent as a key later on, and key handling depends on the window being active.
        m_qml->window().requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&m_qml->window()));
        QObject* stack = view->property("stack").value<QObject*>();
        QVERIFY(!shown(item(view, "backButton")));

        press(item(view, "serverButton"));
        QTRY_COMPARE(stack->property("depth").toInt(), 2);
        // A depth of 2 is reached as soon as the push begins; the page is used only once the
        // transition is over.
        QTRY_VERIFY(!stack->property("busy").toBool());
        auto* form = qobject_cast<QQuickItem*>(stack->property("currentItem").value<QObject*>());
        QVERIFY(form);
        QCOMPARE(form->objectName(), u"serverForm"_s);
        QVERIFY(shown(item(view, "backButton")));
        QVERIFY(!shown(item(view, "sheetTitle")));
        auto* server = qobject_cast<ServerFormController*>(form->property("controller").value<QObject*>());
        QVERIFY(server);
        QCOMPARE(server->url(), AppGroup::serverURL().toString());

        // Saving stores the address and goes back to the form.
        server->setUrl(u"https://tasks.example.com/"_s);
        QVERIFY(QMetaObject::invokeMethod(form->findChild<QQuickItem*>(u"saveButton"_s), "clicked"));
        QTRY_COMPARE(stack->property("depth").toInt(), 1);
        QCOMPARE(AppGroup::serverURL().toString(), u"https://tasks.example.com/"_s);

        // Escape, like the back button, goes back without storing.
        press(item(view, "serverButton"));
        QTRY_COMPARE(stack->property("depth").toInt(), 2);
        QTRY_VERIFY(!stack->property("busy").toBool());
        // The page is fetched again because the form from the first visit was popped, and the old
        // pointer may no longer be valid.
        form = qobject_cast<QQuickItem*>(stack->property("currentItem").value<QObject*>());
        qobject_cast<ServerFormController*>(form->property("controller").value<QObject*>())
            ->setUrl(u"https://elsewhere.example.com/"_s);
        // The key goes to the item with focus, so the form needs it before Escape is pressed.
        form->forceActiveFocus();
        QTest::keyClick(&m_qml->window(), Qt::Key_Escape);
        QTRY_COMPARE(stack->property("depth").toInt(), 1);
        press(item(view, "serverButton"));
        QTRY_COMPARE(stack->property("depth").toInt(), 2);
        press(item(view, "backButton"));
        QTRY_COMPARE(stack->property("depth").toInt(), 1);
        // Both ways back, Escape and the button, leave the address saved earlier; the one typed in
        // between was not stored.
        QCOMPARE(AppGroup::serverURL().toString(), u"https://tasks.example.com/"_s);
        VERIFY_NO_QML_WARNINGS();
    }
};

// QML items and a window need a GUI application, which this macro creates.
QTEST_MAIN(SettingsViewTest)
#include "settingsviewtest.moc"
