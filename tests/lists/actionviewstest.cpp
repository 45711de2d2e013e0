// test-labels: qml
#include "../app/mainwindowfixture.h"
#include "design/theme.h"
#include "lists/swipecontroller.h"
#include "lists/taskdragsource.h"
#include "model/jsoncodec.h"
#include "testlib/qmlharness.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QWheelEvent>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VelnorPlugin)

using namespace Qt::StringLiterals;

// The views that act on tasks, against the main window's fixture (an owner with two assistants):
// the task menu as it lays out, the multi-selection bar in the main window, the swipe fed with
// real wheel events, and the drag image.
class ActionViewsTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Environment::Pin> m_pin;

    static const TaskItem& task(const QString& id) { return *Store::shared()->tasks().task(id); }

    // With natural scrolling: the deltas follow the fingers.
    static QWheelEvent wheelEvent(QPoint angleDelta, Qt::ScrollPhase phase, QPointF pixelDelta = {})
    {
        return QWheelEvent(QPointF(10, 10), QPointF(10, 10), pixelDelta.toPoint(), angleDelta, Qt::NoButton,
            Qt::NoModifier, phase, true);
    }

    static QQuickItem* menuItemAt(QObject* menu, int index)
    {
        QQuickItem* item = nullptr;
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, index));
        return item;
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
        Theme::instance()->setAppearance(Theme::Appearance::Light);
    }

    // The menu holds only the items that apply, one under the other without gaps, and its
    // items run on the task.
    void taskMenuLaysOutWithoutGaps()
    {
        QmlHarness qml;
        QQuickItem* host = qml.create("import QtQuick\nimport Velnor\nItem { width: 640; height: 480\n"
                                      "property alias menu: menu\nTaskMenu { id: menu; store: Store } }");
        QVERIFY2(host, qPrintable(QmlHarness::warnings().join(u'\n')));
        QVERIFY(qml.show());
        QObject* menu = host->property("menu").value<QObject*>();
        QMetaObject::invokeMethod(menu, "openFor", Q_ARG(QVariant, u"t-03"_s),
            Q_ARG(QVariant, QVariant::fromValue(host)), Q_ARG(QVariant, 20), Q_ARG(QVariant, 20));
        QTRY_VERIFY(menu->property("opened").toBool());

        // Tag, Flag, —, Move to Today, Remind me, Deadline, —, Delegate, Delete.
        QCOMPARE(menu->property("count").toInt(), 9);
        const auto itemAt = [menu](int index) { return menuItemAt(menu, index); };
        QTRY_VERIFY(itemAt(8) && itemAt(8)->y() > 0); // laid out
        qreal bottom = -1;
        for (int i = 0; i < 9; ++i) {
            QQuickItem* item = itemAt(i);
            QVERIFY(item);
            if (bottom >= 0)
                QCOMPARE(item->y(), bottom);
            bottom = item->y() + item->height();
        }
        QQuickItem* flag = QmlHarness::findItem(
            qobject_cast<QQuickItem*>(menu->property("contentItem").value<QObject*>()), u"action:flag"_s);
        QVERIFY(flag);
        QMetaObject::invokeMethod(flag, "triggered");
        QVERIFY(task(u"t-03"_s).important);
        VERIFY_NO_QML_WARNINGS();
    }

    // A submenu opens beside its parent, where nothing covers it: after the parent when there is
    // room, before it near the window's right edge; never over or under it, and inside the window.
    void taskSubmenuBesideItsParent_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<bool>("after");
        QTest::newRow("room on the right") << 20 << true;
        QTest::newRow("in the middle") << 420 << true;
        QTest::newRow("near the right edge") << 880 << false;
    }

    void taskSubmenuBesideItsParent()
    {
        QFETCH(int, x);
        QFETCH(bool, after);
        QmlHarness qml;
        // The main window's smallest width.
        qml.window().resize(922, 560);
        QQuickItem* host = qml.create("import QtQuick\nimport Velnor\nItem { width: 922; height: 560\n"
                                      "property alias menu: menu\nTaskMenu { id: menu; store: Store } }");
        QVERIFY2(host, qPrintable(QmlHarness::warnings().join(u'\n')));
        QVERIFY(qml.show());
        QObject* menu = host->property("menu").value<QObject*>();
        QMetaObject::invokeMethod(menu, "openFor", Q_ARG(QVariant, u"t-03"_s),
            Q_ARG(QVariant, QVariant::fromValue(host)), Q_ARG(QVariant, x), Q_ARG(QVariant, 40));
        QTRY_VERIFY(menu->property("opened").toBool());
        QQuickItem* remind = nullptr;
        for (int i = 0; i < menu->property("count").toInt() && !remind; ++i) {
            QQuickItem* item = menuItemAt(menu, i);
            QObject* submenu = item ? item->property("subMenu").value<QObject*>() : nullptr;
            if (submenu && submenu->property("title").toString() == u"Remind me"_s)
                remind = item;
        }
        QVERIFY(remind);
        QTRY_VERIFY(remind->height() > 0 && remind->isVisible());
        QTest::mouseClick(&qml.window(), Qt::LeftButton, {},
            remind->mapToScene(QPointF(remind->width() / 2, remind->height() / 2)).toPoint());
        QObject* submenu = remind->property("subMenu").value<QObject*>();
        QTRY_VERIFY(submenu->property("opened").toBool());

        const auto frame = [](QObject* popup) {
            auto* surface = popup->property("background").value<QQuickItem*>();
            return surface->mapRectToScene(QRectF(0, 0, surface->width(), surface->height()));
        };
        const QRectF parent = frame(menu);
        const QRectF shown = frame(submenu);
        QVERIFY2(!shown.intersects(parent),
            qPrintable(u"the submenu spans %1 to %2, its parent %3 to %4"_s.arg(shown.left())
                           .arg(shown.right())
                           .arg(parent.left())
                           .arg(parent.right())));
        QCOMPARE(shown.left() >= parent.right(), after);
        QVERIFY(QRectF(0, 0, 922, 560).contains(shown));
        VERIFY_NO_QML_WARNINGS();
    }

    // The bar in the main window: tiles by role, an action over the picked tasks that ends the
    // selection, Select All over the whole list, and Escape.
    void bulkBarInTheMainWindow()
    {
        MainWindowFixture::Window main;
        main.open();
        if (QTest::currentTestFailed())
            return;
        QQuickItem* root = main.root();
        QObject* state = root->property("windowState").value<QObject*>();
        const auto tile = [root](const QString& id) { return QmlHarness::findItem(root, u"bulkTile:"_s + id); };
        const auto click = [&main](QQuickItem* target) {
            QVERIFY(target);
            QTest::mouseClick(&main.window(), Qt::LeftButton, {},
                target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
        };

        state->setProperty("picked", QStringList{u"t-17"_s, u"t-02"_s, u"gone"_s});
        QTRY_COMPARE(QmlHarness::findItem(root, u"bulkCount"_s)->property("text").toString(), u"3 selected"_s);
        QVERIFY(tile(u"delete"_s));
        QVERIFY(tile(u"Delegate"_s));
        QTRY_VERIFY(qFuzzyCompare(QmlHarness::findItem(root, u"bulkBar"_s)->opacity(), 1.0));

        QSignalSpy tasksChanged(Store::shared(), &Store::tasksChanged);
        click(tile(u"complete"_s));
        QCOMPARE(tasksChanged.size(), 1);
        QCOMPARE(task(u"t-02"_s).status, TaskStatus::Done);
        QCOMPARE(task(u"t-17"_s).status, TaskStatus::Done);
        QCOMPARE(JsonCodec::encode(Store::shared()->queue()).size(), 2u);
        QVERIFY(state->property("picked").toStringList().isEmpty());

        // Select All takes the list's tasks (All: the open ones), replacing the set.
        state->setProperty("picked", QStringList{u"t-27"_s});
        QTRY_VERIFY(QmlHarness::findItem(root, u"bulkSelectAll"_s)->isVisible());
        click(QmlHarness::findItem(root, u"bulkSelectAll"_s));
        const QStringList picked = state->property("picked").toStringList();
        QVERIFY(!picked.contains(u"t-27"_s));
        QVERIFY(picked.contains(u"t-18"_s));

        QTest::keyClick(&main.window(), Qt::Key_Escape);
        QTRY_VERIFY(state->property("picked").toStringList().isEmpty());
        VERIFY_NO_QML_WARNINGS();
    }

    // Real wheel events: an X11 scroll past half the row completes the task when it goes idle;
    // a phased scroll to the left that stays short leaves the buttons open.
    void swipeWithWheelEvents()
    {
        SwipeController swipe;
        swipe.setStore(Store::shared());
        swipe.setFilter(ListFilter::all());
        swipe.setTaskId(u"t-18"_s);
        swipe.setWidth(400);
        QSignalSpy full(&swipe, &SwipeController::fullSwipe);
        QSignalSpy tasksChanged(Store::shared(), &Store::tasksChanged);

        QVERIFY(swipe.wheel(wheelEvent(QPoint(960, 0), Qt::NoScrollPhase)));
        QVERIFY(swipe.wheel(wheelEvent(QPoint(960, 0), Qt::NoScrollPhase)));
        QCOMPARE(swipe.offset(), 240.0);
        QCOMPARE(full.size(), 0); // not before the gesture ends
        QTRY_COMPARE(full.size(), 1);
        QCOMPARE(full.at(0).at(0).toString(), u"toggleDone"_s);
        QCOMPARE(task(u"t-18"_s).status, TaskStatus::Done);
        QCOMPARE(tasksChanged.size(), 1);
        QCOMPARE(swipe.offset(), 0.0);

        QVERIFY(!swipe.wheel(wheelEvent(QPoint(0, -120), Qt::NoScrollPhase))); // the list's scroll
        QVERIFY(swipe.wheel(wheelEvent({}, Qt::ScrollUpdate, QPointF(-90, 0))));
        QVERIFY(swipe.wheel(wheelEvent({}, Qt::ScrollEnd)));
        QCOMPARE(full.size(), 1);
        QCOMPARE(swipe.offset(), -3 * SwipeGesture::tileWidth); // Delete, Flag, Work
        swipe.trigger(u"flag"_s);
        QVERIFY(task(u"t-18"_s).important);
        QCOMPARE(swipe.offset(), 0.0);
    }

    // The drag image: the title on a card, with a "+n" badge only for several tasks.
    void dragPreview()
    {
        const QImage one = TaskDragSource::preview(u"Research standing desks"_s, 1, false, 2);
        const QImage three = TaskDragSource::preview(u"Research standing desks"_s, 3, false, 2);
        QCOMPARE(one.devicePixelRatio(), 2.0);
        QVERIFY(three.width() > one.width() + 20);
        const QColor accent = Theme::paletteColor(Theme::PaletteColor::Accent, Theme::Appearance::Light);
        const auto hasAccent = [&accent](const QImage& image) {
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    if (image.pixelColor(x, y) == accent)
                        return true;
                }
            }
            return false;
        };
        QVERIFY(!hasAccent(one));
        QVERIFY(hasAccent(three));
        QVERIFY(TaskDragSource::preview(u"Research standing desks"_s, 1, true, 1).pixelColor(30, 20)
            != TaskDragSource::preview(u"Research standing desks"_s, 1, false, 1).pixelColor(30, 20));
    }

    // The drag image is a raised card like the rows': a shadow fades out below it, and its face
    // goes from the card's top colour to its bottom one.
    void dragPreviewIsACard_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void dragPreviewIsACard()
    {
        QFETCH(bool, dark);
        const QImage image = TaskDragSource::preview(u"Research standing desks"_s, 1, dark, 1);
        const int middle = image.width() / 2;
        // Down the middle: transparent above the card, then its face, then a fading shadow.
        int faceTop = -1;
        int faceBottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixelColor(middle, y).alpha() == 255) {
                faceBottom = y;
                if (faceTop < 0)
                    faceTop = y;
            }
        }
        QVERIFY(faceTop > 0);
        QCOMPARE(image.pixelColor(middle, 0).alpha(), 0);
        QVERIFY(faceBottom < image.height() - 3);
        const int below = image.pixelColor(middle, faceBottom + 2).alpha();
        QVERIFY2(below > 0 && below < 128, qPrintable(QString::number(below)));
        const auto [top, bottom]
            = Theme::cardGradient(dark ? Theme::Appearance::Dark : Theme::Appearance::Light, false, std::nullopt);
        // Away from the title, where only the face shows.
        const QColor nearTop = image.pixelColor(middle, faceTop + 3);
        const QColor nearBottom = image.pixelColor(middle, faceBottom - 2);
        const auto distance = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
        };
        QVERIFY(distance(nearTop, top) <= distance(nearTop, bottom) || top == bottom);
        QVERIFY(distance(nearBottom, bottom) <= distance(nearBottom, top) || top == bottom);
    }
};

QTEST_MAIN(ActionViewsTest)
#include "actionviewstest.moc"
