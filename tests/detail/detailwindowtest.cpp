// test-labels: qml
#include "app/mainwindowfixture.h"
#include "navigation/router.h"
#include "testlib/qmlharness.h"

#include <QQuickItem>
#include <QStandardPaths>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VelnorPlugin)

using namespace Qt::StringLiterals;

// The task detail in the main window's inspector: every control of it whole at the window's
// smallest and usual sizes, and Ctrl+Return completing the shown task while the quick-add bar
// holds the focus but no text.
class DetailWindowTest : public QObject
{
    Q_OBJECT

    // Types the text key by key into the window's focused item.
    static void typeText(QWindow* window, const QString& text)
    {
        for (const QChar c : text)
            QTest::keyClick(window, c.toLatin1());
    }

    std::unique_ptr<Environment::Pin> m_pin;
    MainWindowFixture::Window m_main;

    QQuickItem* item(const QString& name) const { return QmlHarness::findItem(m_main.root(), name); }

    static QRectF sceneRect(QQuickItem* item)
    {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    }

    // Shows the task in the inspector and waits for its page.
    QQuickItem* openTask(const QString& id)
    {
        Router::shared()->open(u"velnor://task/"_s + id);
        QQuickItem* page = nullptr;
        if (!QTest::qWaitFor([&] { return (page = item(u"taskDetail"_s)) && page->isVisible() && page->width() > 0; }))
            return nullptr;
        return page;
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
        Router::shared()->setOpenTaskId(std::nullopt);
        m_main.open();
    }

    void cleanup()
    {
        m_main.close();
        Router::shared()->setOpenTaskId(std::nullopt);
    }

    // The header's buttons and every button of the action bar lie inside the inspector, and so
    // inside the window.
    void controlsWholeInTheInspector_data()
    {
        QTest::addColumn<bool>("smallest");
        QTest::newRow("smallest window") << true;
        QTest::newRow("usual window") << false;
    }

    void controlsWholeInTheInspector()
    {
        QFETCH(bool, smallest);
        if (smallest) {
            const QSizeF size = m_main.root()->property("minimumSize").toSizeF();
            QVERIFY(size.width() > 0 && size.height() > 0);
            m_main.root()->setSize(size);
            m_main.window().resize(size.toSize());
        }
        QQuickItem* page = openTask(u"t-03"_s);
        QVERIFY(page);
        QQuickItem* inspector = item(u"inspector"_s);
        QTest::qWait(50);
        const QRectF window(0, 0, m_main.window().width(), m_main.window().height());
        const QRectF shown = sceneRect(inspector).intersected(window);
        for (const QString& name : {u"inspectorClose"_s, u"moreActions"_s, u"deleteButton"_s, u"flagButton"_s,
                 u"todayButton"_s, u"assistantButton"_s, u"completeButton"_s}) {
            QQuickItem* control = QmlHarness::findItem(page, name);
            QVERIFY2(control && control->isVisible(), qPrintable(name));
            const QRectF rect = sceneRect(control);
            QVERIFY2(shown.contains(rect),
                qPrintable(u"%1 at %2,%3 %4x%5 in an inspector of %6 to %7"_s.arg(name)
                               .arg(rect.x())
                               .arg(rect.y())
                               .arg(rect.width())
                               .arg(rect.height())
                               .arg(shown.left())
                               .arg(shown.right())));
        }
        // Where the inspector has the room, Complete keeps its word.
        if (!smallest)
            QVERIFY(QmlHarness::findItem(page, u"completeButton"_s)->width() > 48);
        VERIFY_NO_QML_WARNINGS();
    }

    // Ctrl+Return completes the shown task while the quick-add bar is focused but empty, and is
    // the bar's while it holds a sentence.
    void ctrlReturnWithTheBarFocused()
    {
        QQuickItem* page = openTask(u"t-03"_s);
        QVERIFY(page);
        QQuickItem* field = item(u"quickAddField"_s);
        QVERIFY(field);
        field->forceActiveFocus();
        QTRY_VERIFY(field->hasActiveFocus());

        // A sentence in the bar takes the key (pressing it would send the sentence).
        typeText(&m_main.window(), u"Call"_s);
        QVERIFY(!page->property("completeShortcutEnabled").toBool());
        QTest::keyClick(&m_main.window(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&m_main.window(), Qt::Key_Delete);
        QCOMPARE(field->property("text").toString(), QString());
        QVERIFY(field->hasActiveFocus());

        QTest::keyClick(&m_main.window(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(Store::shared()->tasks().value(u"t-03"_s).status, TaskStatus::Done);
        QTRY_VERIFY(!item(u"inspector"_s)->isVisible());
        VERIFY_NO_QML_WARNINGS();
    }
};

QTEST_MAIN(DetailWindowTest)
#include "detailwindowtest.moc"
