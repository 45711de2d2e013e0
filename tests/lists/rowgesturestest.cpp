// test-labels: qml
#include "app/mainwindowfixture.h"
#include "lists/shownlistmodel.h"
#include "model/jsoncodec.h"
#include "navigation/router.h"
#include "navigation/splitrootstate.h"
#include "testlib/qmlharness.h"

#include <QPointingDevice>
#include <QQuickItem>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QtQml/qqmlextensionplugin.h>
#include <functional>

Q_IMPORT_QML_PLUGIN(VelnorPlugin)

using namespace Qt::StringLiterals;

// What the main window's list rows do with the pointer and the keyboard beyond a click: the
// swipe from horizontal wheel events, the mouse drag that is never a swipe, the task menu from
// the keyboard, and Escape closing the nearest thing first.
class RowGesturesTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<Environment::Pin> m_pin;
    MainWindowFixture::Window m_main;

    QQuickWindow& window() { return m_main.window(); }
    QQuickItem* pane() const { return QmlHarness::findItem(m_main.root(), u"listPane"_s); }
    ShownListModel* model() const { return qobject_cast<ShownListModel*>(pane()->property("model").value<QObject*>()); }
    SplitRootState* state() const { return m_main.root()->property("windowState").value<SplitRootState*>(); }
    QQuickItem* rowOf(const QString& id) const { return QmlHarness::findItem(pane(), u"taskRow-"_s + id); }
    // The gestures around the row: the card's parent.
    QObject* swipeOf(const QString& id) const
    {
        return rowOf(id)->parentItem()->parentItem()->property("swipe").value<QObject*>();
    }
    qreal offsetOf(const QString& id) const { return swipeOf(id)->property("offset").toReal(); }
    QObject* gesturesOf(const QString& id) const { return rowOf(id)->parentItem()->parentItem(); }
    bool outlined(const QString& id) const
    {
        QQuickItem* row = rowOf(id);
        return row && QmlHarness::findItem(row, u"selectionOutline"_s)->isVisible();
    }
    // The list, or the row the view keeps current in it, has the keyboard's focus.
    bool listHasTheKeys()
    {
        QQuickItem* focused = window().activeFocusItem();
        return focused && (focused == pane() || pane()->isAncestorOf(focused));
    }
    // Gives the list the keyboard's focus, as Tab does.
    void tabIntoTheList()
    {
        pane()->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(&window(), Qt::Key_Shift);
    }
    QPoint titleOf(const QString& id) const
    {
        QQuickItem* title = QmlHarness::findItem(rowOf(id), u"title"_s);
        return title->mapToScene(QPointF(20, title->height() / 2)).toPoint();
    }
    const TaskItem* task(const QString& id) const { return Store::shared()->tasks().task(id); }
    // The task menu of the list: made on its first use.
    QObject* rowMenu() const { return m_main.root()->findChild<QObject*>(u"rowMenu"_s); }
    bool rowMenuOpen() const { return rowMenu() && rowMenu()->property("opened").toBool(); }

    // `inverted`: natural scrolling, where the deltas follow the fingers.
    void wheel(QPoint at, QPoint angle, Qt::ScrollPhase phase = Qt::NoScrollPhase, bool inverted = true)
    {
        QWheelEvent event(at, window().mapToGlobal(at), QPoint(), angle, Qt::NoButton, Qt::NoModifier, phase, inverted,
            Qt::MouseEventNotSynthesized, QPointingDevice::primaryPointingDevice());
        QCoreApplication::sendEvent(&window(), &event);
    }

    // The first task of the All list that does not repeat, with its row built.
    QString firstTask()
    {
        state()->setFilter(ListFilter::all());
        if (!QTest::qWaitFor([this] { return model()->orderedIds().size() > 10; }))
            return {};
        // A repeating task would roll forward instead of staying done.
        QString id;
        for (const QString& candidate : model()->orderedIds()) {
            if (!task(candidate)->repeat) {
                id = candidate;
                break;
            }
        }
        (void)QTest::qWaitFor([this, &id] { return rowOf(id) != nullptr; });
        return rowOf(id) ? id : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_pin = MainWindowFixture::pinClock();
    }

    void init()
    {
        MainWindowFixture::fillAfresh(*Store::shared());
        m_main.open();
    }

    void cleanup() { m_main.close(); }

    // Horizontal wheel events move the row; where the gesture ends decides what happens. X11
    // sends no phases (the gesture ends after an idle time), Wayland begins and ends it. The row
    // follows the fingers: with natural scrolling the deltas do too, otherwise they run against
    // them.
    void wheelSwipe_data()
    {
        QTest::addColumn<int>("steps");
        QTest::addColumn<QPoint>("angle");
        QTest::addColumn<bool>("phased");
        QTest::addColumn<bool>("natural");
        QTest::addColumn<QString>("outcome");

        QTest::newRow("right past half, no phases: completes") << 20 << QPoint(240, 0) << false << true << u"done"_s;
        QTest::newRow("right past half, with phases: completes") << 20 << QPoint(240, 8) << true << true << u"done"_s;
        QTest::newRow("left past half: deletes") << 20 << QPoint(-240, 0) << false << true << u"deleted"_s;
        QTest::newRow("a short scroll right leaves the buttons open")
            << 6 << QPoint(80, 0) << false << true << u"leading"_s;
        QTest::newRow("a short scroll left, with phases") << 6 << QPoint(-80, 0) << true << true << u"trailing"_s;
        QTest::newRow("mostly vertical: the list scrolls") << 6 << QPoint(20, -120) << false << true << u"scrolled"_s;
        QTest::newRow("traditional scrolling, fingers right past half: completes")
            << 20 << QPoint(-240, 0) << false << false << u"done"_s;
        QTest::newRow("traditional scrolling, fingers left past half: deletes")
            << 20 << QPoint(240, 0) << true << false << u"deleted"_s;
        QTest::newRow("traditional scrolling, a short scroll left")
            << 6 << QPoint(80, 0) << false << false << u"trailing"_s;
        QTest::newRow("traditional scrolling, mostly vertical: the list scrolls")
            << 6 << QPoint(-20, -120) << false << false << u"scrolled"_s;
    }

    void wheelSwipe()
    {
        QFETCH(int, steps);
        QFETCH(QPoint, angle);
        QFETCH(bool, phased);
        QFETCH(bool, natural);
        QFETCH(QString, outcome);

        const QString id = firstTask();
        QVERIFY(!id.isEmpty());
        const qreal contentY = pane()->property("contentY").toReal();
        const QPoint at = titleOf(id);
        if (phased)
            wheel(at, {}, Qt::ScrollBegin, natural);
        for (int i = 0; i < steps; ++i) {
            wheel(at, angle, phased ? Qt::ScrollUpdate : Qt::NoScrollPhase, natural);
            if (i == 1 && outcome != u"scrolled")
                QVERIFY(offsetOf(id) != 0);
        }
        // A full swipe runs only when the gesture ends.
        if (outcome == u"done" || outcome == u"deleted")
            QVERIFY(Store::shared()->queue().isEmpty());
        if (phased)
            wheel(at, {}, Qt::ScrollEnd, natural);

        if (outcome == u"done") {
            QTRY_COMPARE(task(id)->status, TaskStatus::Done);
            QCOMPARE(Store::shared()->queue().size(), 1);
        } else if (outcome == u"deleted") {
            QTRY_VERIFY(!task(id));
            QCOMPARE(Store::shared()->queue().size(), 1);
        } else if (outcome == u"scrolled") {
            QTRY_VERIFY(pane()->property("contentY").toReal() > contentY);
            QCOMPARE(offsetOf(id), 0.0);
        } else {
            const bool leading = outcome == u"leading";
            QTRY_VERIFY(leading ? offsetOf(id) >= 2 * 74 : offsetOf(id) <= -3 * 74);
            QTest::qWait(50);
            QVERIFY(Store::shared()->queue().isEmpty());
            // The uncovered buttons run their action; Escape would close the row.
            const QString button = leading ? u"swipeButton:today"_s : u"swipeButton:flag"_s;
            QQuickItem* tile = nullptr;
            QTRY_VERIFY((tile = QmlHarness::findItem(rowOf(id)->parentItem()->parentItem(), button)));
            QTRY_VERIFY(tile->isVisible() && tile->width() > 40);
            QTest::mouseClick(&window(), Qt::LeftButton, {},
                tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 2)).toPoint());
            QTRY_COMPARE(Store::shared()->queue().size(), 1);
            QCOMPARE(offsetOf(id), 0.0);
            if (leading)
                QVERIFY(task(id)->remindAt.has_value());
            else
                QVERIFY(task(id)->important);
        }
        QVERIFY2(QmlHarness::warnings().isEmpty(), qPrintable(QmlHarness::warnings().join(u'\n')));
    }

    void escapeClosesAnOpenRowFirst()
    {
        const QString id = firstTask();
        QVERIFY(!id.isEmpty());
        state()->setPicked({id});
        for (int i = 0; i < 6; ++i)
            wheel(titleOf(id), QPoint(-80, 0));
        QTRY_VERIFY(offsetOf(id) <= -3 * 74);
        QTest::keyClick(&window(), Qt::Key_Escape);
        QCOMPARE(offsetOf(id), 0.0);
        QCOMPARE(state()->picked(), QSet<QString>{id});
        QTest::keyClick(&window(), Qt::Key_Escape);
        QVERIFY(state()->picked().isEmpty());
    }

    // A touch drag sideways swipes the row; one that goes up and down scrolls the list.
    void touchSwipe()
    {
        const QString id = firstTask();
        QVERIFY(!id.isEmpty());
        QPointingDevice* screen = QTest::createTouchDevice();
        const QPoint from = titleOf(id) + QPoint(200, 0);
        QTest::touchEvent(&window(), screen).press(0, from);
        for (int dx = 10; dx <= 120; dx += 10)
            QTest::touchEvent(&window(), screen).move(0, from - QPoint(dx, 0));
        QVERIFY(offsetOf(id) < -60);
        QTest::touchEvent(&window(), screen).release(0, from - QPoint(120, 0));
        // Short of half the row: the trailing buttons stay open, nothing runs.
        QTRY_VERIFY(offsetOf(id) <= -3 * 74);
        QVERIFY(Store::shared()->queue().isEmpty());

        QMetaObject::invokeMethod(swipeOf(id), "close");
        QTest::touchEvent(&window(), screen).press(1, from);
        for (int dy = 10; dy <= 120; dy += 10)
            QTest::touchEvent(&window(), screen).move(1, from - QPoint(2, dy));
        QTest::touchEvent(&window(), screen).release(1, from - QPoint(2, 120));
        QCOMPARE(offsetOf(id), 0.0);
        QVERIFY(Store::shared()->queue().isEmpty());
    }

    // A mouse press-drag carries the task to the sidebar; it never moves the row.
    void mouseDragIsNoSwipe()
    {
        const QString id = firstTask();
        QVERIFY(!id.isEmpty());
        QSignalSpy started(gesturesOf(id), SIGNAL(dragStarted()));
        const QPoint from = titleOf(id);
        // The system drag runs its own loop until the button is let go.
        QTimer::singleShot(
            400, this, [this, from] { QTest::mouseRelease(&window(), Qt::LeftButton, {}, from + QPoint(160, 0)); });
        QTest::mousePress(&window(), Qt::LeftButton, {}, from);
        for (int dx = 10; dx <= 160; dx += 10) {
            QTest::mouseMove(&window(), from + QPoint(dx, 0));
            QCOMPARE(offsetOf(id), 0.0);
        }
        QTest::qWait(600);
        QVERIFY(started.size() > 0);
        QCOMPARE(offsetOf(id), 0.0);
        QVERIFY(Store::shared()->queue().isEmpty());
        QVERIFY(task(id));
    }

    // A mouse drag carries the task whichever way it leaves the row, up and down included: the
    // list keeps still under it, and scrolls again once the drag is over.
    void mouseDragAnyWayCarriesTheTask_data()
    {
        QTest::addColumn<QPoint>("step");
        QTest::newRow("down") << QPoint(0, 8);
        QTest::newRow("up") << QPoint(0, -8);
        QTest::newRow("slanted") << QPoint(5, 7);
    }

    void mouseDragAnyWayCarriesTheTask()
    {
        QFETCH(QPoint, step);
        QVERIFY(!firstTask().isEmpty());
        const QString id = model()->orderedIds().value(3);
        QTRY_VERIFY(rowOf(id));
        QSignalSpy started(gesturesOf(id), SIGNAL(dragStarted()));
        const qreal contentY = pane()->property("contentY").toReal();
        const QPoint from = titleOf(id);
        const QPoint to = from + step * 12;
        QTimer::singleShot(400, this, [this, to] { QTest::mouseRelease(&window(), Qt::LeftButton, {}, to); });
        QTest::mousePress(&window(), Qt::LeftButton, {}, from);
        for (int i = 1; i <= 12; ++i)
            QTest::mouseMove(&window(), from + step * i);
        QTest::qWait(600);
        QVERIFY(started.size() > 0);
        QCOMPARE(pane()->property("contentY").toReal(), contentY);
        QVERIFY(pane()->property("interactive").toBool());
        QVERIFY(Store::shared()->queue().isEmpty());
    }

    // While the mouse holds a row the wheel still scrolls the list, and letting go leaves it as
    // it was: nothing switches the list off.
    void wheelScrollsWhileARowIsHeld()
    {
        QVERIFY(!firstTask().isEmpty());
        const QString id = model()->orderedIds().value(1);
        QTRY_VERIFY(rowOf(id));
        const QPoint at = titleOf(id);
        QTest::mousePress(&window(), Qt::LeftButton, {}, at);
        const qreal before = pane()->property("contentY").toReal();
        for (int i = 0; i < 3; ++i)
            wheel(at, QPoint(0, -120));
        QTRY_VERIFY(pane()->property("contentY").toReal() > before + 20);
        // Let go over whatever row has come under the pointer: no click, nothing opens.
        QTest::mouseRelease(&window(), Qt::LeftButton, {}, at);
        QVERIFY(!state()->hasSelection());
        QVERIFY(pane()->property("interactive").toBool());
        const qreal scrolled = pane()->property("contentY").toReal();
        wheel(at, QPoint(0, -120));
        QTRY_VERIFY(pane()->property("contentY").toReal() > scrolled);
    }

    // The keyboard walks the task rows: the row it is on is outlined and kept in view, Return
    // opens its task, and once a task is open the inspector follows the arrows.
    void arrowsWalkTheRows()
    {
        QVERIFY(!firstTask().isEmpty());
        const QStringList ids = model()->orderedIds();
        QVERIFY(ids.size() > 15);
        const int last = int(ids.size()) - 1;
        tabIntoTheList();
        QTRY_VERIFY(outlined(ids[0]));
        QTest::keyClick(&window(), Qt::Key_Down);
        QTRY_VERIFY(outlined(ids[1]));
        QVERIFY(!outlined(ids[0]));
        QTest::keyClick(&window(), Qt::Key_Up);
        QTest::keyClick(&window(), Qt::Key_Up);
        QTRY_VERIFY(outlined(ids[0]));
        QVERIFY(!state()->hasSelection());

        QTest::keyClick(&window(), Qt::Key_Return);
        QCOMPARE(state()->selection(), std::optional<QString>(ids[0]));
        QTest::keyClick(&window(), Qt::Key_Return);
        QCOMPARE(state()->selection(), std::optional<QString>(ids[0]));
        QTest::keyClick(&window(), Qt::Key_Down);
        QCOMPARE(state()->selection(), std::optional<QString>(ids[1]));

        // Far down the list the row is scrolled into view.
        for (int i = 1; i < last + 3; ++i)
            QTest::keyClick(&window(), Qt::Key_Down);
        QCOMPARE(state()->selection(), std::optional<QString>(ids[last]));
        QTRY_VERIFY(outlined(ids[last]));
        const QRectF shown = rowOf(ids[last])->mapRectToItem(pane(), QRectF(0, 0, 1, rowOf(ids[last])->height()));
        QVERIFY(shown.top() >= 0);
        QVERIFY(shown.bottom() <= pane()->height());
        QVERIFY2(QmlHarness::warnings().isEmpty(), qPrintable(QmlHarness::warnings().join(u'\n')));
    }

    // One row is the keyboard's: the outlined one is the one Space completes and the menu key
    // opens, however the keyboard got there; no button inside a row takes Tab.
    void keysActOnTheOutlinedRow()
    {
        QVERIFY(!firstTask().isEmpty());
        QStringList open;
        for (const QString& id : model()->orderedIds()) {
            if (!task(id)->repeat && task(id)->status == TaskStatus::Open)
                open.append(id);
        }
        QVERIFY(open.size() > 3);
        tabIntoTheList();
        // Tab from the list leaves it: its rows' buttons are no stops.
        QTest::keyClick(&window(), Qt::Key_Tab);
        QVERIFY(!listHasTheKeys());
        QTest::keyClick(&window(), Qt::Key_Backtab);
        QTRY_VERIFY(listHasTheKeys());

        const QStringList ids = model()->orderedIds();
        const int target = int(ids.indexOf(open[2]));
        for (int i = 0; i < target; ++i)
            QTest::keyClick(&window(), Qt::Key_Down);
        QTRY_VERIFY(outlined(open[2]));
        QTest::keyClick(&window(), Qt::Key_Space);
        QTRY_COMPARE(task(open[2]) ? task(open[2])->status : TaskStatus::Open, TaskStatus::Done);
        for (const QString& other : {open[0], open[1], open[3]})
            QCOMPARE(task(other)->status, TaskStatus::Open);
        // Its row gone, the keyboard is on the row that took its place.
        const QString following = ids.value(target + 1);
        QTRY_VERIFY(!model()->orderedIds().contains(open[2]));
        QTRY_VERIFY(outlined(following));
        QCOMPARE(pane()->property("cursorTaskId").toString(), following);

        // A click makes a row the keyboard's, and takes the keys from the field that had them.
        state()->setSearchFocused(true);
        QTRY_VERIFY(window().activeFocusItem() && !pane()->isAncestorOf(window().activeFocusItem()));
        QTest::keyClick(&window(), Qt::Key_A);
        QTRY_COMPARE(state()->search(), u"a"_s);
        state()->setSearch(QString());
        QTRY_VERIFY(rowOf(open[3]));
        QTest::mouseClick(&window(), Qt::LeftButton, {}, titleOf(open[3]));
        QTRY_VERIFY(listHasTheKeys());
        QTest::keyClick(&window(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(state()->search(), QString());
        QTest::keyClick(&window(), Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(rowMenuOpen());
        QCOMPARE(rowMenu()->property("taskId").toString(), open[3]);
        QTest::keyClick(&window(), Qt::Key_Escape);
        QTRY_VERIFY(!rowMenuOpen());
    }

    // A ring shown for the keyboard goes as soon as the mouse is used, and comes back with the
    // keyboard.
    void ringsAreForTheKeyboard()
    {
        QVERIFY(!firstTask().isEmpty());
        const QStringList ids = model()->orderedIds();
        tabIntoTheList();
        QTRY_VERIFY(outlined(ids[0]));
        auto* button = QmlHarness::findItem(m_main.root(), u"sidebarRow:work"_s)->property("item").value<QQuickItem*>();
        QVERIFY(button);
        button->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(&window(), Qt::Key_Shift);
        QQuickItem* ring = QmlHarness::findItem(button, u"focusRing"_s);
        QTRY_VERIFY(ring->isVisible());
        // A press where nothing takes it.
        QTest::mouseClick(&window(), Qt::LeftButton, {}, QPoint(window().width() - 5, window().height() / 2));
        QTRY_VERIFY(!ring->isVisible());
        QTest::keyClick(&window(), Qt::Key_Shift);
        QTRY_VERIFY(ring->isVisible());
    }

    // Tab goes from control to control and always lands on one that is shown, the list among
    // them.
    void tabKeepsTheFocusInTheWindow()
    {
        QVERIFY(!firstTask().isEmpty());
        bool reachedPane = false;
        for (int i = 0; i < 30 && !reachedPane; ++i) {
            QTest::keyClick(&window(), Qt::Key_Tab);
            QQuickItem* focused = window().activeFocusItem();
            QVERIFY2(focused && focused != window().contentItem() && focused->isVisible(),
                qPrintable(u"after Tab %1: %2"_s.arg(i + 1).arg(
                    focused ? QString::fromLatin1(focused->metaObject()->className()) : u"nothing"_s)));
            reachedPane = focused == pane() || pane()->isAncestorOf(focused);
        }
        QVERIFY(reachedPane);
    }

    // The open tiles show their labels whole: the longest ones ("Move to tasks" on a read-later
    // task) wrap instead of being cut.
    void swipeLabelsAreWhole()
    {
        state()->setFilter(ListFilter::reading());
        const QString id = u"t-21"_s;
        QTRY_VERIFY(rowOf(id));
        // The rows arrive with the list: the swipe starts once they stand still.
        QTest::qWait(800);
        const QPoint at = titleOf(id);
        wheel(at, {}, Qt::ScrollBegin);
        for (int i = 0; i < 6; ++i)
            wheel(at, QPoint(-80, 0), Qt::ScrollUpdate);
        wheel(at, {}, Qt::ScrollEnd);
        QTRY_VERIFY(offsetOf(id) <= -3 * 74);
        QQuickItem* gestures = rowOf(id)->parentItem()->parentItem();
        QQuickItem* tile = nullptr;
        QTRY_VERIFY((tile = QmlHarness::findItem(gestures, u"swipeButton:readLater"_s)));
        QTRY_VERIFY(tile->isVisible() && tile->width() >= 60);
        QTest::qWait(600);
        QList<QQuickItem*> labels;
        const std::function<void(QQuickItem*)> collect = [&labels, &collect](QQuickItem* item) {
            if (item->objectName() == u"swipeLabel" && item->isVisible())
                labels.append(item);
            for (QQuickItem* child : item->childItems())
                collect(child);
        };
        collect(gestures);
        for (QQuickItem* label : std::as_const(labels))
            QVERIFY2(!label->property("truncated").toBool(), qPrintable(label->property("text").toString()));
        QVERIFY(labels.size() >= 3);
        QQuickItem* readLater = QmlHarness::findItem(tile, u"swipeLabel"_s);
        QVERIFY(readLater && readLater->isVisible());
    }

    // Shift+F10 and the Menu key open the task menu at the selected task's row. The window makes
    // the menu on the first request, then keeps it.
    void keyboardMenu_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
        QTest::newRow("Menu") << int(Qt::Key_Menu) << int(Qt::NoModifier);
    }

    void keyboardMenu()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QVERIFY(!firstTask().isEmpty());
        const QString id = model()->orderedIds().value(2);
        QVERIFY(!rowMenu());

        // Nothing selected: nothing opens.
        QTest::keyClick(&window(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(!rowMenuOpen());

        state()->setSelection(id);
        QTRY_VERIFY(rowOf(id));
        QTest::keyClick(&window(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY(rowMenuOpen());
        QObject* menu = rowMenu();
        QCOMPARE(menu->property("taskId").toString(), id);
        QCOMPARE(menu->property("parent").value<QQuickItem*>(), rowOf(id));
        QTest::keyClick(&window(), Qt::Key_Escape);
        QTRY_VERIFY(!menu->property("opened").toBool());
        // Escape closed the menu only: the task stays selected.
        QCOMPARE(state()->selection(), std::optional<QString>(id));

        // Opened again, it is the same menu, for the task selected now.
        const QString other = model()->orderedIds().value(3);
        state()->setSelection(other);
        QTRY_VERIFY(rowOf(other));
        QTest::keyClick(&window(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY(menu->property("opened").toBool());
        QCOMPARE(menu->property("taskId").toString(), other);
        QCOMPARE(m_main.root()->findChildren<QObject*>(u"rowMenu"_s).size(), 1);
        QTest::keyClick(&window(), Qt::Key_Escape);
        QTRY_VERIFY(!menu->property("opened").toBool());
    }

    // Escape closes an open menu and keeps the picked tasks; the next one ends the selection.
    void escapeClosesTheMenuBeforeThePicks()
    {
        QVERIFY(!firstTask().isEmpty());
        const QStringList ids = model()->orderedIds().mid(0, 2);
        QCOMPARE(ids.size(), 2);
        state()->setPicked({ids[0], ids[1]});
        QTRY_VERIFY(rowOf(ids[0]));
        QTest::mouseClick(&window(), Qt::RightButton, {}, titleOf(ids[0]));
        QTRY_VERIFY(rowMenuOpen());
        QObject* menu = rowMenu();
        QTest::keyClick(&window(), Qt::Key_Escape);
        QTRY_VERIFY(!menu->property("opened").toBool());
        QCOMPARE(state()->picked(), (QSet<QString>{ids[0], ids[1]}));
        QTest::keyClick(&window(), Qt::Key_Escape);
        QVERIFY(state()->picked().isEmpty());
    }
};

QTEST_MAIN(RowGesturesTest)
#include "rowgesturestest.moc"
