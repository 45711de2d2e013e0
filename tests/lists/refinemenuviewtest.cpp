// test-labels: qml
#include "store/listrefine.h"
#include "navigation/router.h"
#include "navigation/splitrootstate.h"
#include "store/store.h"
#include "testlib/qmlharness.h"

#include <QQuickItem>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Links the statically built QML module into the test, so that "import Velnor" in the source below
// can resolve.
Q_IMPORT_QML_PLUGIN(VelnorPlugin)

using namespace Qt::StringLiterals;

// The refine button makes its menu on the first click: the menu opens then, its choices write
// the refinement, and later clicks open the same menu with the choice shown.
class RefineMenuViewTest : public QObject
{
    Q_OBJECT

private:
    // Finds a menu entry by its object name, "action:" followed by the action, searching down from
    // the popup's content item. The result is null while the menu has no content item.
    static QQuickItem* menuItem(QObject* menu, const QString& action)
    {
        const auto* content = menu->property("contentItem").value<QQuickItem*>();
        return content ? QmlHarness::findItem(const_cast<QQuickItem*>(content), u"action:"_s + action) : nullptr;
    }

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void madeOnFirstClickThenKept()
    {
        QSettings().remove(u"listRefine"_s);
        QmlHarness qml;
        // The alias exposes the same SplitRootState that the button is given as windowState, so
        // the test can read what the menu writes.
        QQuickItem* host
            = qml.create("import QtQuick\nimport Velnor\nItem { width: 640; height: 480\n"
                         "property alias navigation: navigation\nSplitRootState { id: navigation }\n"
                         "RefineMenu { objectName: \"button\"; x: 500; y: 20; windowState: navigation } }");
        QVERIFY2(host, qPrintable(QmlHarness::warnings().join(u'\n')));
        QVERIFY(qml.show());
        QQuickItem* button = QmlHarness::findItem(host, u"button"_s);
        QVERIFY(button);
        // No popup may exist before the first click, which shows that loading the button does not
        // build the menu.
        QVERIFY(!button->findChild<QObject*>(u"refineMenuPopup"_s));

        // The centre of the button is mapped to the scene because mouseClick expects window
        // coordinates, and the button sits at 500, 20.
        const auto click = [&qml, button] {
            QTest::mouseClick(&qml.window(), Qt::LeftButton, {},
                button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
        };
        click();
        // The popup must exist as soon as the click returns; only its opening is waited for.
        QObject* menu = button->findChild<QObject*>(u"refineMenuPopup"_s);
        QVERIFY(menu);
        QTRY_VERIFY(menu->property("opened").toBool());
        QQuickItem* byTitle = menuItem(menu, u"sort:title"_s);
        QVERIFY(byTitle);
        // Emits the entry's signal directly instead of clicking it, so the test closes the menu
        // itself further down.
        QMetaObject::invokeMethod(byTitle, "triggered");
        auto* state = host->property("navigation").value<SplitRootState*>();
        QCOMPARE(state->refine().sort, ListRefine::Sort::Title);
        QMetaObject::invokeMethod(menu, "close");
        // The popup has to be gone before the next click, or that click would meet a menu still on
        // screen.
        QTRY_VERIFY(!menu->property("visible").toBool());

        click();
        // Counts the popups under the button: a second one would mean that the click built a new
        // menu instead of reusing the first.
        QCOMPARE(button->findChildren<QObject*>(u"refineMenuPopup"_s).size(), 1);
        QTRY_VERIFY(menu->property("opened").toBool());
        // Rebuilt from the new refinement: the chosen order is checked, and "Clear Filters" is there.
        QVERIFY(menuItem(menu, u"sort:title"_s)->property("entry").toMap().value(u"checked"_s).toBool());
        // No filter was chosen, so the entry is there because of the Title order alone.
        QVERIFY(menuItem(menu, u"clear"_s));
        VERIFY_NO_QML_WARNINGS();
    }
};

QTEST_MAIN(RefineMenuViewTest)
#include "refinemenuviewtest.moc"
