// test-labels: qml integration
#include "testlib/qmlharness.h"
#include "app/rootsettings.h"
#include "firstrunsupport.h"

#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VelnorPlugin)

using namespace Qt::StringLiterals;
using namespace FirstRun;

// A first run with a sign-in token already in the keyring: the first-run pages still come first,
// a window closed half-way starts them again, and finishing them shows the main window at once.
class FirstRunSignedInTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Installation> m_installation;
    std::unique_ptr<QmlHarness> m_qml;

    static OnboardingController* onboardingOf(QQuickWindow* window)
    {
        QQuickItem* loader = findVisible(window, u"onboarding"_s);
        QQuickItem* onboarding = loader ? loader->property("item").value<QQuickItem*>() : nullptr;
        return onboarding ? onboarding->property("controller").value<OnboardingController*>() : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_installation = std::make_unique<Installation>();
        QVERIFY2(m_installation->setUp(u"FirstRunSignedInTest"_s), qPrintable(m_installation->error));
        m_installation->keychain->entries.insert(u"token"_s, m_installation->token);
        m_qml = std::make_unique<QmlHarness>();
    }

    void cleanupTestCase()
    {
        m_qml.reset();
        m_installation.reset();
    }

    void onboardingComesBeforeTheMainWindow()
    {
        VelnorApp app(m_installation->services());
        QQuickWindow* first = app.openWindow();
        QVERIFY(first);
        first->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(first));
        QTRY_COMPARE(Store::shared()->phase(), Store::Phase::Ready);
        QTRY_VERIFY(shownOnboardingPage(first));
        QVERIFY(!findVisible(first, u"listPane"_s));

        // Gone on the notifications page: the next window starts over on the welcome page.
        QTest::keyClick(first, Qt::Key_Return);
        QCOMPARE(onboardingOf(first)->page(), 1);
        delete first;
        QQuickWindow* window = app.createWindow();
        QVERIFY(window);
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTRY_VERIFY(shownOnboardingPage(window));
        QCOMPARE(onboardingOf(window)->page(), 0);
        QVERIFY(!RootSettings::instance()->onboarded());

        // Continue, then "Not now" twice: no permission is asked, and the main window follows.
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(shownOnboardingPage(window) && onboardingOf(window)->page() == 1);
        const int registrations = m_installation->push->registrations;
        click(window, child(shownOnboardingPage(window), u"secondaryButton"_s));
        QTRY_VERIFY(shownOnboardingPage(window) && onboardingOf(window)->page() == 2);
        click(window, child(shownOnboardingPage(window), u"secondaryButton"_s));
        QTRY_VERIFY(RootSettings::instance()->onboarded());
        QCOMPARE(m_installation->push->registrations, registrations);

        QTRY_COMPARE_WITH_TIMEOUT(listedTitles(window).size(), seededTitles.size(), 20000);
        QVERIFY(!findVisible(window, u"emailField"_s));
        QTRY_VERIFY(!findVisible(window, u"onboarding"_s));
        QTest::qWait(100);
        VERIFY_NO_QML_WARNINGS();
    }
};

QTEST_MAIN(FirstRunSignedInTest)
#include "firstrunsignedintest.moc"
