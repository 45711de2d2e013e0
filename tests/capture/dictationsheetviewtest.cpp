// test-labels: qml
// The dictation sheet's view over a speech capture of fakes: it loads without warnings, draws
// what the capture does, answers its buttons and Return, and in the main window a late request
// to close from an earlier presentation never closes the sheet opened again.
#include "capture/dictationsheetcontroller.h"
#include "model/environment.h"
#include "navigation/router.h"
#include "store/store.h"
#include "testlib/qmlharness.h"
#include "testlib/voicefakes.h"

#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

// The QML strings in the tests import Velnor, and this reference keeps the linker from dropping a
// statically linked plugin that no C++ here calls.
Q_IMPORT_QML_PLUGIN(VelnorPlugin)

using namespace Qt::StringLiterals;
using namespace VoiceFakes;

// Each test gets its own QML window from init(), while the pinned time and the voice factory last
// for the whole run. The Router is shared by the process, so its flag is reset on both sides of
// each test.
class DictationSheetViewTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Environment::Pin> m_pin;
    std::unique_ptr<QmlHarness> m_qml;
    /// The fakes of every capture the sheets made, newest last.
    QList<std::shared_ptr<FakeVoice>> m_voices;

    // Clicks the middle of an item through the window, so the event takes the normal route and a
    // covered or disabled item does not react. On a null target QVERIFY records the failure but
    // returns only from this helper, and the calling test runs on.
    void click(QQuickItem* target)
    {
        QVERIFY(target);
        const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseClick(&m_qml->window(), Qt::LeftButton, {}, centre);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // A default QSettings finds its store by these two names, so they must be set before the
        // clear below.
        QCoreApplication::setOrganizationName(u"VelnorTests"_s);
        QCoreApplication::setApplicationName(u"dictationsheetviewtest"_s);
        QSettings().clear();
        QSettings().setValue(u"voiceLanguage"_s, u"en"_s);
        // 7:00 UTC is 8:00 in Paris on this date, as summer time has not begun yet.
        m_pin = std::make_unique<Environment::Pin>(
            QDateTime(QDate(2025, 3, 14), QTime(7, 0), Qt::UTC), QTimeZone("Europe/Paris"));
        // Each controller that asks for a capture gets one built on new fakes. The list keeps a
        // share of them, so a test can still make the recogniser speak or the input fail once the
        // capture has its parts.
        DictationSheetController::setVoiceFactory([this] {
            auto fakes = std::make_shared<FakeVoice>();
            m_voices.append(fakes);
            return std::make_unique<VoiceCapture>(fakes->parts());
        });
    }

    // The factory captures this object, so it is taken out before the object goes.
    void cleanupTestCase() { DictationSheetController::setVoiceFactory({}); }

    void init()
    {
        // Tests count the captures made, so the list starts empty for each.
        m_voices.clear();
        Router::shared()->setShowVoice(false);
        m_qml = std::make_unique<QmlHarness>();
        m_qml->window().resize(460, 600);
    }

    void cleanup()
    {
        // The QML goes first, so no view is left to react when the flag drops. This also runs
        // after a test that failed with the sheet still open.
        m_qml.reset();
        Router::shared()->setShowVoice(false);
    }

    void drawsWhatTheCaptureDoes()
    {
        QQuickItem* sheet = m_qml->create("import QtQuick\nimport Velnor\nDictationSheet { width: 460; height: 600 }");
        QVERIFY2(sheet, qPrintable(QmlHarness::warnings().join(u'\n')));
        QVERIFY(m_qml->show());
        auto* controller = sheet->property("controller").value<DictationSheetController*>();
        QVERIFY(controller);
        QCOMPARE(m_voices.size(), 1);
        // The list holds shared pointers, so this reference stays valid even if the list grows.
        FakeVoice& fakes = *m_voices.last();

        // Listening from the start: the bars replace the symbol, and the hint shows.
        QTRY_VERIFY(controller->voice()->isRecording());
        QVERIFY(QmlHarness::findItem(sheet, u"levelBars"_s)->isVisible());
        QVERIFY(!QmlHarness::findItem(sheet, u"micSymbol"_s)->isVisible());
        QVERIFY(QmlHarness::findItem(sheet, u"hint"_s)->isVisible());
        QCOMPARE(QmlHarness::findItem(sheet, u"statusLine"_s)->property("text").toString(), u"Listening… 0:00"_s);
        QVERIFY(!QmlHarness::findItem(sheet, u"addButton"_s)->isEnabled());
        QCOMPARE(QmlHarness::findItem(sheet, u"addButton"_s)->opacity(), 0.55);

        // The fake delivers its words at once, so the checks below need no waiting. The sheet adds
        // the capital and the curly quotes.
        fakes.recognizer->say(u"buy milk tonight"_s);
        QCOMPARE(QmlHarness::findItem(sheet, u"transcript"_s)->property("text").toString(), u"“Buy milk tonight”"_s);
        QVERIFY(!QmlHarness::findItem(sheet, u"hint"_s)->isVisible());
        QVERIFY(QmlHarness::findItem(sheet, u"addButton"_s)->isEnabled());

        // The microphone button stops listening, and starts again.
        click(QmlHarness::findItem(sheet, u"micButton"_s));
        // Stopping takes effect within the click, whereas starting again may need the event loop,
        // hence the QTRY below.
        QVERIFY(!controller->voice()->isRecording());
        QVERIFY(QmlHarness::findItem(sheet, u"micSymbol"_s)->isVisible());
        QCOMPARE(
            QmlHarness::findItem(sheet, u"statusLine"_s)->property("text").toString(), u"Tap the mic to add more"_s);
        click(QmlHarness::findItem(sheet, u"micButton"_s));
        QTRY_VERIFY(controller->voice()->isRecording());

        // A failed start shows its sentence in the status line.
        fakes.input->result = AudioInput::StartResult::NoDevice;
        // The capture is recording at this point: the first click stops it, and the second makes
        // the start that fails.
        click(QmlHarness::findItem(sheet, u"micButton"_s));
        click(QmlHarness::findItem(sheet, u"micButton"_s));
        QTRY_COMPARE(
            QmlHarness::findItem(sheet, u"statusLine"_s)->property("text").toString(), u"No microphone found."_s);
        VERIFY_NO_QML_WARNINGS();
    }

    // Return adds only while Add is shown and enabled; without a user nothing is created and the
    // sheet still asks to close after the pause.
    void returnAddsOnlyWhenAddIsEnabled()
    {
        Store store;
        QQuickItem* sheet = m_qml->create("import QtQuick\nimport Velnor\nDictationSheet { width: 460; height: 600 }");
        QVERIFY(sheet);
        auto* controller = sheet->property("controller").value<DictationSheetController*>();
        controller->setStore(&store);
        QVERIFY(m_qml->show());
        // Key presses reach the focused item only in an active window.
        m_qml->window().requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&m_qml->window()));
        QTRY_VERIFY(controller->voice()->isRecording());
        // The signal is not part of QQuickItem, so the spy has to name it as a string.
        QSignalSpy dismissals(sheet, SIGNAL(dismissRequested()));

        // Nothing has been said yet, so Add is disabled and Return must leave the recording
        // running.
        QTest::keyClick(&m_qml->window(), Qt::Key_Return);
        QVERIFY(controller->voice()->isRecording());
        m_voices.last()->recognizer->say(u"buy milk"_s);
        QTest::keyClick(&m_qml->window(), Qt::Key_Return);
        QVERIFY(!controller->voice()->isRecording());
        QTRY_COMPARE_WITH_TIMEOUT(dismissals.count(), 1, 3000);
        VERIFY_NO_QML_WARNINGS();
    }

    // With a user in the store, Add leads to the card of what was understood, instead of straight
    // to closing.
    void cardAfterAdding()
    {
        Store store;
        Me me;
        me.id = u"u-1"_s;
        me.email = u"ada@example.com"_s;
        me.name = u"Ada"_s;
        me.role = u"owner"_s;
        store.setMe(me);
        QQuickItem* sheet = m_qml->create(
            "import QtQuick\nimport Velnor\nDictationSheet { width: 460; height: 600; area: \"work\" }");
        QVERIFY(sheet);
        auto* controller = sheet->property("controller").value<DictationSheetController*>();
        controller->setStore(&store);
        QVERIFY(m_qml->show());
        QTRY_VERIFY(controller->voice()->isRecording());
        m_voices.last()->recognizer->say(u"call the bank tomorrow at nine am"_s);
        click(QmlHarness::findItem(sheet, u"addButton"_s));
        QTRY_VERIFY(QmlHarness::findItem(sheet, u"understoodCard"_s)->isVisible());
        // The spoken "nine am" becomes "9 am", while "tomorrow" stays in the title.
        QCOMPARE(QmlHarness::findItem(sheet, u"cardTitle"_s)->property("text").toString(),
            u"Call the bank tomorrow at 9 am"_s);
        QVERIFY(!QmlHarness::findItem(sheet, u"addButton"_s)->isVisible());
        QCOMPARE(QmlHarness::findItem(sheet, u"cancelText"_s)->property("text").toString(), u"Close"_s);
        VERIFY_NO_QML_WARNINGS();
    }

    // Cancel, then dictation asked for again at once: the new sheet is a new presentation, and
    // the request to close that the first one sends late closes nothing.
    void aLateCloseNeverClosesTheSheetOpenedAgain()
    {
        QQuickItem* root = m_qml->create("import QtQuick\nimport Velnor\nSplitRoot { width: 1100; height: 720 }");
        QVERIFY2(root, qPrintable(QmlHarness::warnings().join(u'\n')));
        m_qml->window().resize(1100, 720);
        QVERIFY(m_qml->show());
        Router::shared()->setShowVoice(true);
        QObject* popup = nullptr;
        // The assignment is intended: the search repeats until the popup exists.
        QTRY_VERIFY(popup = root->findChild<QObject*>(u"voiceSheet"_s));
        QTRY_VERIFY(popup->property("opened").toBool());
        // The first sheet may be destroyed once dismissed, and the QPointer then turns null.
        QPointer<QObject> first = root->findChild<QObject*>(u"dictationSheet"_s);
        QVERIFY(first);

        // Invoking the signal by name emits it just as the sheet would.
        QMetaObject::invokeMethod(first, "dismissRequested");
        QVERIFY(!Router::shared()->showVoice());
        // No event loop runs between closing and reopening, so the popup may still be on its way
        // out.
        Router::shared()->setShowVoice(true);
        QTRY_VERIFY(popup->property("opened").toBool());
        QObject* second = root->findChild<QObject*>(u"dictationSheet"_s);
        QVERIFY(second && second != first);
        // The second sheet made its own capture, so it is not the first one reused.
        QCOMPARE(m_voices.size(), 2);

        // If the first sheet is already gone, it can send no late request.
        if (first)
            QMetaObject::invokeMethod(first, "dismissRequested");
        // Gives any queued closing time to happen before the checks.
        QTest::qWait(50);
        QVERIFY(Router::shared()->showVoice());
        QVERIFY(popup->property("visible").toBool());

        // The current sheet's own request must still close the popup.
        QMetaObject::invokeMethod(second, "dismissRequested");
        QVERIFY(!Router::shared()->showVoice());
        QTRY_VERIFY(!popup->property("visible").toBool());
        VERIFY_NO_QML_WARNINGS();
    }
};

QTEST_MAIN(DictationSheetViewTest)
#include "dictationsheetviewtest.moc"
