// test-labels: qml integration
#include "testlib/qmlharness.h"
#include "app/rootsettings.h"
#include "firstrunsupport.h"

#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VelnorPlugin)

using namespace Qt::StringLiterals;
using namespace FirstRun;

// The road from a fresh installation to the main window: the first-run pages driven by keyboard
// and mouse, the sign-in with the code the server sends, and the account's tasks after the first
// sync, in the application's own window.
class FirstRunTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Installation> m_installation;
    std::unique_ptr<QmlHarness> m_qml;

private Q_SLOTS:
    void initTestCase()
    {
        m_installation = std::make_unique<Installation>();
        QVERIFY2(m_installation->setUp(u"FirstRunTest"_s), qPrintable(m_installation->error));
        m_qml = std::make_unique<QmlHarness>();
    }

    void cleanupTestCase()
    {
        m_qml.reset();
        m_installation.reset();
    }

    void fromFreshInstallationToMainWindow()
    {
        VelnorApp app(m_installation->services());
        QQuickWindow* window = app.openWindow();
        QVERIFY2(window, qPrintable(QmlHarness::warnings().join(u'\n')));
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));

        // Welcome: Return presses "Continue".
        QTRY_VERIFY(shownOnboardingPage(window));
        QVERIFY(!RootSettings::instance()->onboarded());
        QTest::keyClick(window, Qt::Key_Return);

        // Notifications: the desktop refuses, the pages move on without a push registration.
        QTRY_VERIFY(shownOnboardingPage(window) && shownOnboardingPage(window)->property("offset").toInt() == 0
            && child(shownOnboardingPage(window), u"secondaryButton"_s)->isVisible());
        // The start-up has made its own registration call by now; the refusal must add none.
        QTRY_COMPARE(Store::shared()->phase(), Store::Phase::SignedOut);
        QTRY_COMPARE(m_installation->push->registrations, 1);
        QQuickItem* allowNotifications = child(shownOnboardingPage(window), u"primaryButton"_s);
        QCOMPARE(allowNotifications->property("text").toString(), u"Allow notifications"_s);
        click(window, allowNotifications);

        // Dictation: Return asks for the microphone and speech recognition, then the pages finish.
        QTRY_VERIFY(shownOnboardingPage(window)
            && child(shownOnboardingPage(window), u"primaryButton"_s)->property("text").toString()
                == u"Allow the microphone"_s);
        QCOMPARE(m_installation->push->registrations, 1);
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(RootSettings::instance()->onboarded());

        // The sign-in screen: the code the server sent fills the code field.
        QTRY_VERIFY(findVisible(window, u"emailField"_s));
        click(window, findVisible(window, u"emailField"_s));
        for (const QChar key : email)
            QTest::keyClick(window, key.toLatin1());
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(findVisible(window, u"codeField"_s));
        QTRY_COMPARE(findVisible(window, u"codeField"_s)->property("text").toString().size(), 8);
        QTest::keyClick(window, Qt::Key_Return);

        // The main window, with the account's tasks after the first sync.
        QTRY_COMPARE(Store::shared()->phase(), Store::Phase::Ready);
        QCOMPARE(Store::shared()->me()->email, email);
        QTRY_VERIFY_WITH_TIMEOUT(findVisible(window, u"listPane"_s), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(listedTitles(window).size(), seededTitles.size(), 20000);
        for (const QString& title : seededTitles)
            QVERIFY2(listedTitles(window).contains(title), qPrintable(title));
        // The first-run pages have faded out for good.
        QTRY_VERIFY(!findVisible(window, u"onboarding"_s));
        QVERIFY(m_installation->keychain->entries.contains(u"token"_s));

        // Finished once: a later window goes straight to the main window.
        QQuickWindow* second = app.createWindow();
        QVERIFY(second);
        QTRY_VERIFY_WITH_TIMEOUT(findVisible(second, u"listPane"_s), 10000);
        QVERIFY(!findVisible(second, u"onboarding"_s));
        QTest::qWait(100);
        VERIFY_NO_QML_WARNINGS();
    }
};

QTEST_MAIN(FirstRunTest)
#include "firstruntest.moc"
