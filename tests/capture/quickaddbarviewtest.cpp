// test-labels: qml
#include "capture/quickaddbarcontroller.h"
#include "design/caretblink.h"
#include "design/theme.h"
#include "model/environment.h"
#include "testlib/qmlharness.h"

#include <QQuickItem>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <qcorotimer.h>

Q_IMPORT_QML_PLUGIN(VelnorPlugin)

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Beside the bar, a window shortcut on Ctrl+Return stands in for the task detail's complete
// button, which binds the same keys.
const QByteArray scene = R"(
import QtQuick
import Velnor

Item {
    width: 640
    height: 320
    property int completions: 0

    Shortcut {
        sequence: "Ctrl+Return"
        onActivated: completions++
    }
    Rectangle {
        objectName: "elsewhere"
        width: 40
        height: 40
        activeFocusOnTab: true
    }
    QuickAddBar {
        objectName: "bar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
    }
}
)";

QCoro::Task<QString> reply(QString message)
{
    co_return message;
}

// Longer than any test: the toast stays for the test to read.
QCoro::Task<> never()
{
    co_await QCoro::sleepFor(std::chrono::hours(1));
}

} // namespace

// The bar as QML: the keys of its field, the remove button of a chip, and that it loads cleanly
// in both appearances.
class QuickAddBarViewTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<Environment::Pin> m_pin;
    std::unique_ptr<QmlHarness> m_qml;
    QQuickItem* m_root = nullptr;
    QuickAddBarController* m_bar = nullptr;
    QQuickItem* m_field = nullptr;
    QStringList m_sent;

    QQuickItem* item(const QString& name) const { return QmlHarness::findItem(m_root, name); }

    int completions() const { return m_root->property("completions").toInt(); }

    void type(const QString& text)
    {
        for (const QChar c : text)
            QTest::keyClick(&m_qml->window(), c.toLatin1());
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(&m_qml->window(), key, modifiers); }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_pin = std::make_unique<Environment::Pin>(
            QDateTime(QDate(2025, 3, 13), QTime(18, 30), Qt::UTC), QTimeZone("Europe/Paris"));
    }

    void init()
    {
        Theme::instance()->setAppearance(Theme::Appearance::Light);
        m_sent.clear();
        m_qml = std::make_unique<QmlHarness>();
        m_root = m_qml->create(scene);
        QVERIFY2(m_root, qPrintable(QmlHarness::warnings().join(u'\n')));
        m_bar = qobject_cast<QuickAddBarController*>(item(u"bar"_s)->property("controller").value<QObject*>());
        QVERIFY(m_bar);
        m_bar->setCapturer([this](QuickAddBarController::Capture capture) {
            m_sent.append(capture.text);
            return reply(u"Added “%1”."_s.arg(capture.text));
        });
        m_bar->setWaiter([](std::chrono::milliseconds) { return never(); });
        m_field = item(u"quickAddField"_s);
        QVERIFY(m_field);
        QVERIFY(m_qml->show());
        m_qml->window().requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&m_qml->window()));
        m_field->forceActiveFocus();
        QTRY_VERIFY(m_bar->focused());
    }

    void cleanup()
    {
        m_bar = nullptr;
        m_field = nullptr;
        m_root = nullptr;
        m_qml.reset();
    }

    // A caret left in the field blinks a while after the last key, then stays lit, and the window
    // stops redrawing; the next key wakes it, and it follows the text meanwhile.
    void caretStopsBlinkingWhenLeft()
    {
        CaretBlink::setDefaultTimeout(1200ms);
        const auto restore = qScopeGuard([] { CaretBlink::setDefaultTimeout(CaretBlink::desktopTimeout); });
        int frames = 0;
        connect(&m_qml->window(), &QQuickWindow::frameSwapped, this, [&frames] { ++frames; });
        QQuickItem* caret = QmlHarness::findItem(m_field, u"blinkingCaret"_s);
        QVERIFY(caret);

        type(u"a"_s);
        // Past the timeout, and past the bar's own animations for the new text.
        QTest::qWait(1800);
        frames = 0;
        QTest::qWait(1500);
        QCOMPARE(frames, 0);
        QVERIFY(caret->isVisible());
        QCOMPARE(caret->opacity(), 1.0);

        const qreal before = caret->x();
        type(u"b"_s);
        QTRY_VERIFY(caret->x() > before);
        // Blinking again: off and on within a flash time.
        QTRY_COMPARE_WITH_TIMEOUT(caret->opacity(), 0.0, 1000);
        QTRY_COMPARE_WITH_TIMEOUT(caret->opacity(), 1.0, 1000);
    }

    void loadsInBothAppearances()
    {
        type(u"Send the deck by Friday every day"_s);
        QTRY_VERIFY(item(u"chipRow"_s)->isVisible());
        Theme::instance()->setAppearance(Theme::Appearance::Dark);
        QTest::qWait(50);
        VERIFY_NO_QML_WARNINGS();
    }

    void returnAddsShiftReturnBreaksTheLine()
    {
        type(u"Buy milk"_s);
        QCOMPARE(m_bar->text(), u"Buy milk"_s);
        press(Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(m_bar->text(), u"Buy milk\n"_s);
        QVERIFY(m_sent.isEmpty());
        type(u"and eggs"_s);
        press(Qt::Key_Return);
        QCOMPARE(m_sent, QStringList{u"Buy milk\nand eggs"_s});
        QCOMPARE(m_bar->text(), QString());
        QCOMPARE(m_field->property("text").toString(), QString());
        QTRY_VERIFY(item(u"toastRow"_s)->isVisible());
        // The field keeps the focus for the next sentence.
        QVERIFY(m_field->hasActiveFocus());
        press(Qt::Key_Enter);
        QCOMPARE(m_sent.size(), 1);
        VERIFY_NO_QML_WARNINGS();
    }

    // Tab leaves the field for the window's next control instead of typing a tab into the title,
    // and Shift+Tab comes back.
    void tabMovesOn()
    {
        type(u"Call"_s);
        press(Qt::Key_Tab);
        QCOMPARE(m_bar->text(), u"Call"_s);
        QTRY_VERIFY(!m_field->hasActiveFocus());
        QVERIFY(m_qml->window().activeFocusItem());
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_VERIFY(m_field->hasActiveFocus());
        QCOMPARE(m_bar->text(), u"Call"_s);
    }

    // Ctrl+Return belongs to the bar only while its field has the focus and the add button shows;
    // otherwise the window's own binding gets it.
    void ctrlReturnHasOneOwner()
    {
        press(Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(m_sent.isEmpty());
        QCOMPARE(completions(), 1);

        type(u"Call Ada"_s);
        QVERIFY(m_bar->ownsAddShortcut());
        press(Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(m_sent, QStringList{u"Call Ada"_s});
        QCOMPARE(completions(), 1);

        type(u"Call Bo"_s);
        item(u"elsewhere"_s)->forceActiveFocus();
        QTRY_VERIFY(!m_bar->ownsAddShortcut());
        press(Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(m_sent.size(), 1);
        QCOMPARE(completions(), 2);
        VERIFY_NO_QML_WARNINGS();
    }

    void removeButtonDropsThePart()
    {
        type(u"Call at 9am"_s);
        QQuickItem* chip = nullptr;
        QTRY_VERIFY((chip = item(u"chip"_s)) && chip->isVisible());
        QQuickItem* remove = nullptr;
        for (QQuickItem* candidate : chip->findChildren<QQuickItem*>()) {
            if (candidate->inherits("QQuickAbstractButton") && candidate->isVisible())
                remove = candidate;
        }
        QVERIFY(remove);
        QTRY_VERIFY(chip->opacity() > 0 && item(u"chipRow"_s)->opacity() > 0.99);
        const QPointF centre = remove->mapToScene(QPointF(remove->width() / 2, remove->height() / 2));
        QTest::mouseClick(&m_qml->window(), Qt::LeftButton, {}, centre.toPoint());
        QTRY_VERIFY(m_bar->ignoreReminder());
        QCOMPARE(m_bar->chips()->count(), 0);
        VERIFY_NO_QML_WARNINGS();
    }

    void dictateButtonWhileBlank()
    {
        QVERIFY(item(u"dictateButton"_s)->isVisible());
        QVERIFY(!item(u"addButton"_s)->isVisible());
        type(u"  "_s);
        QVERIFY(item(u"dictateButton"_s)->isVisible());
        type(u"x"_s);
        QVERIFY(item(u"addButton"_s)->isVisible());
    }
};

QTEST_MAIN(QuickAddBarViewTest)
#include "quickaddbarviewtest.moc"
