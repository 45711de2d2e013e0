// test-labels: qml
#include "account/onboardingcontroller.h"
#include "design/theme.h"
#include "model/environment.h"
#include "onboardingfakes.h"
#include "testlib/qmlharness.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtMath>
#include <QtQml/qqmlextensionplugin.h>

// Shows the onboarding view in a window and drives it through its controller, key presses and
// mouse clicks, while fake system services record what it asks for. The plugin import makes the
// `Velnor` QML module available to the snippet that createOnboarding() loads. Before each test
// init() builds a fresh log, fakes and QML harness; the tests then find items by walking the
// visual tree and wait for settled() before they look at a page. cleanup() destroys the harness
// before it withdraws the services, so the view never outlives them.
Q_IMPORT_QML_PLUGIN(VelnorPlugin)

using namespace Qt::StringLiterals;
using namespace OnboardingFakes;

class OnboardingViewTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Environment::Pin> m_pin;
    std::unique_ptr<QmlHarness> m_qml;
    QTemporaryDir m_dir;
    // Shared by all fakes of one test, so the order of requests across different services can be
    // compared.
    std::shared_ptr<Log> m_log;
    // Owned here and passed to the controller as a raw pointer, so it has to outlive the view.
    std::unique_ptr<FakeCenter> m_center;
    std::shared_ptr<FakeMicrophone> m_microphone;

    QQuickItem* createOnboarding()
    {
        m_qml->window().resize(1100, 720);
        QQuickItem* item = m_qml->create("import QtQuick\nimport Velnor\nOnboarding { width: 1100; height: 720 }");
        return item;
    }

    // The item and every item below it in the visual tree, depth first.
    static QList<QQuickItem*> allItems(QQuickItem* root)
    {
        QList<QQuickItem*> items{root};
        for (QQuickItem* child : root->childItems())
            items += allItems(child);
        return items;
    }

    static OnboardingController* controllerOf(QQuickItem* onboarding)
    {
        return onboarding->property("controller").value<OnboardingController*>();
    }

    // The page view of a page number: the one whose place is in the middle.
    static QQuickItem* shownPage(QQuickItem* onboarding)
    {
        // The walk goes parent before child, so the outermost item with offset 0 wins.
        for (QQuickItem* item : allItems(onboarding)) {
            // An item without the property yields an invalid QVariant, whose toInt() is also 0.
            // Without the isValid() test the root itself would match.
            if (item->property("offset").isValid() && item->property("offset").toInt() == 0)
                return item;
        }
        return nullptr;
    }

    // Searches below any item, not just a page: the tests also use it for the page dots and for
    // the spinner inside a button. Returns null when no object has the name.
    static QQuickItem* button(QQuickItem* page, const char* name)
    {
        for (QQuickItem* item : allItems(page)) {
            if (item->objectName() == QLatin1StringView(name))
                return item;
        }
        return nullptr;
    }

    // True once only the shown page is still drawn: the replaced one has slid out and faded.
    static bool settled(QQuickItem* onboarding)
    {
        int drawn = 0;
        for (QQuickItem* item : allItems(onboarding)) {
            if (item->property("offset").isValid() && item->isVisible())
                ++drawn;
        }
        QQuickItem* page = shownPage(onboarding);
        // While pages change, two of them are visible, so `drawn` is 2. Position and opacity are
        // checked as well, because the old page may be gone before the new one has come to rest.
        return drawn == 1 && page && qFuzzyIsNull(page->x()) && qFuzzyCompare(page->opacity(), 1.0);
    }

    // Sends the click through the window at the item's centre, so that a disabled or covered item
    // reacts as it would to a user. The item must not be null.
    void click(QQuickItem* item)
    {
        const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(&m_qml->window(), Qt::LeftButton, {}, centre);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_pin = std::make_unique<Environment::Pin>(
            QDateTime(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC), QTimeZone("Europe/Paris"));
    }

    void init()
    {
        // The theme is a singleton and everyPageLoadsWithoutWarnings() leaves it dark, so each
        // test sets it back.
        Theme::instance()->setAppearance(Theme::Appearance::Light);
        m_log = std::make_shared<Log>();
        m_center = std::make_unique<FakeCenter>(m_dir.filePath(u"Notifications.json"_s), m_log);
        m_microphone = std::make_shared<FakeMicrophone>(m_log);
        OnboardingController::setDefaultServices(
            {m_center.get(), std::make_shared<FakePush>(m_log), m_microphone, std::make_shared<FakeSpeech>(m_log)});
        m_qml = std::make_unique<QmlHarness>();
    }

    void cleanup()
    {
        // The view goes first, while m_center is still alive. The defaults are emptied next,
        // because the following init() replaces m_center and would leave them with a dangling
        // pointer.
        m_qml.reset();
        OnboardingController::setDefaultServices({});
    }

    void everyPageLoadsWithoutWarnings_data()
    {
        // `page` is also the number of advance() calls needed to get there from the first page.
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("primary");
        QTest::addColumn<bool>("notNow");
        QTest::newRow("welcome") << 0 << u"Continue"_s << false;
        QTest::newRow("notifications") << 1 << u"Allow notifications"_s << true;
        QTest::newRow("dictation") << 2 << u"Allow the microphone"_s << true;
    }

    void everyPageLoadsWithoutWarnings()
    {
        QFETCH(int, page);
        QFETCH(QString, primary);
        QFETCH(bool, notNow);
        QQuickItem* onboarding = createOnboarding();
        QVERIFY2(onboarding, qPrintable(QmlHarness::warnings().join(u'\n')));
        QVERIFY(m_qml->show());
        for (int i = 0; i < page; ++i)
            controllerOf(onboarding)->advance();
        QTRY_VERIFY(settled(onboarding));

        QQuickItem* shown = shownPage(onboarding);
        QCOMPARE(button(shown, "primaryButton")->property("text").toString(), primary);
        // The button is looked up on the welcome page too, so it must exist there and merely be
        // hidden.
        QCOMPARE(button(shown, "secondaryButton")->isVisible(), notNow);
        Theme::instance()->setAppearance(Theme::Appearance::Dark);
        // Runs the event loop for a moment, so warnings caused by the change to dark are collected
        // before the check.
        QTest::qWait(50);
        VERIFY_NO_QML_WARNINGS();
    }

    // In a window of the pages' minimum size each page shows whole with its buttons and the page
    // dots, nothing to scroll to.
    void minimumSizeKeepsEveryPageWhole()
    {
        QQuickItem* onboarding = createOnboarding();
        QVERIFY(onboarding);
        QVERIFY(m_qml->show());
        const QSizeF minimum = onboarding->property("minimumSize").toSizeF();
        // Smaller than the window's default size, large enough for the column.
        QVERIFY2(
            minimum.width() >= 520 && minimum.width() <= 1100 && minimum.height() >= 300 && minimum.height() <= 720,
            qPrintable(u"%1 x %2"_s.arg(minimum.width()).arg(minimum.height())));
        // Rounded up so that no fraction is cut off: a minimum of 600.2 gives 601. The item needs
        // its own resize, because the QML snippet gave it a fixed size that does not follow the
        // window.
        m_qml->window().resize(qCeil(minimum.width()), qCeil(minimum.height()));
        onboarding->setSize(QSizeF(qCeil(minimum.width()), qCeil(minimum.height())));

        QQuickItem* dots = button(onboarding, "pageDots");
        QVERIFY(dots);
        for (int page = 0; page < 3; ++page) {
            if (page > 0)
                controllerOf(onboarding)->advance();
            QTRY_VERIFY(settled(onboarding));
            QQuickItem* shown = shownPage(onboarding);
            const auto sceneRect
                = [](QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
            // Scene coordinates start at the window's corner, so this rectangle can be compared
            // with the mapped ones as long as the view sits at 0,0.
            const QRectF window(0, 0, onboarding->width(), onboarding->height());
            // Once the page area has followed the page's height on its spring.
            QTRY_VERIFY2(window.contains(sceneRect(shown)) && window.contains(sceneRect(dots))
                    && sceneRect(shown).bottom() <= sceneRect(dots).top(),
                qPrintable(u"page %1 at %2..%3, dots at %4..%5, window %6"_s.arg(page)
                               .arg(sceneRect(shown).top())
                               .arg(sceneRect(shown).bottom())
                               .arg(sceneRect(dots).top())
                               .arg(sceneRect(dots).bottom())
                               .arg(window.height())));
            for (const char* name : {"primaryButton", "secondaryButton"}) {
                QQuickItem* control = button(shown, name);
                // A button that is absent or hidden on this page has no place to check.
                if (control && control->isVisible())
                    QVERIFY2(window.contains(sceneRect(control)), name);
            }
        }
        VERIFY_NO_QML_WARNINGS();
    }

    // The whole flow by keyboard and mouse: Return, "Not now", then Return while the microphone
    // request runs, which must not start a second one.
    void drivenByItsControls()
    {
        // Closed before the view exists, so the microphone request stays pending until the test
        // opens the gate.
        m_microphone->gate.closed = true;
        QQuickItem* onboarding = createOnboarding();
        QVERIFY(onboarding);
        QVERIFY(m_qml->show());
        // The signal belongs to the QML type and QQuickItem has no such member, so it has to be
        // named by its text signature.
        QSignalSpy finishes(onboarding, SIGNAL(finish()));
        OnboardingController* controller = controllerOf(onboarding);

        QTest::keyClick(&m_qml->window(), Qt::Key_Return);
        // The controller changes page at once; only the view needs time to follow.
        QCOMPARE(controller->page(), 1);
        QTRY_VERIFY(settled(onboarding));

        click(button(shownPage(onboarding), "secondaryButton"));
        QCOMPARE(controller->page(), 2);
        // "Not now" moves on without asking for notifications.
        QCOMPARE(m_log->entries, QStringList());
        QTRY_VERIFY(settled(onboarding));

        QQuickItem* allow = button(shownPage(onboarding), "primaryButton");
        // Key_Enter is the keypad key and Key_Return the main one; both must trigger the primary
        // button.
        QTest::keyClick(&m_qml->window(), Qt::Key_Enter);
        QVERIFY(controller->busy());
        QVERIFY(!allow->isEnabled());
        QTest::keyClick(&m_qml->window(), Qt::Key_Return);
        click(button(shownPage(onboarding), "secondaryButton"));
        // One entry shows that neither Return nor "Not now" did anything while the request was
        // running.
        QCOMPARE(m_log->entries, QStringList{u"microphone"_s});
        QCOMPARE(finishes.size(), 0);

        m_microphone->gate.open();
        QTRY_COMPARE(finishes.size(), 1);
        // The speech request follows only after the microphone has answered, and the microphone
        // was asked once.
        QCOMPARE(m_log->entries, (QStringList{u"microphone"_s, u"speech"_s}));
        // Another Return after the end must not emit finish() again.
        QTest::keyClick(&m_qml->window(), Qt::Key_Return);
        QCOMPARE(finishes.size(), 1);
        VERIFY_NO_QML_WARNINGS();
    }

    void primaryButtonShowsTheSpinnerWhileBusy()
    {
        m_center->gate.closed = true;
        QQuickItem* onboarding = createOnboarding();
        QVERIFY(onboarding);
        QVERIFY(m_qml->show());
        controllerOf(onboarding)->advance();
        QTRY_VERIFY(settled(onboarding));
        QQuickItem* allow = button(shownPage(onboarding), "primaryButton");
        const auto spinnerShown = [allow] { return button(allow, "primarySpinner")->isVisible(); };
        // The spinner exists from the start and is only hidden, so the lookup does not return null
        // here.
        QVERIFY(!spinnerShown());

        click(allow);
        QVERIFY(spinnerShown());
        m_center->gate.open();
        QTRY_VERIFY(!controllerOf(onboarding)->busy());
        // The fake centre grants by default, and the answer takes the flow on to the dictation
        // page.
        QCOMPARE(controllerOf(onboarding)->page(), 2);
        VERIFY_NO_QML_WARNINGS();
    }
};

// Unlike the other tests' guiless main, this one creates a GUI application, which a window needs.
QTEST_MAIN(OnboardingViewTest)
#include "onboardingviewtest.moc"
