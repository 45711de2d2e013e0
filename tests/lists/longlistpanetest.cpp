// test-labels: qml
#include "app/mainwindowfixture.h"
#include "lists/shownlistmodel.h"
#include "model/isodates.h"
#include "navigation/router.h"
#include "navigation/splitrootstate.h"
#include "store/listfilter.h"
#include "store/storetesting.h"
#include "testlib/qmlharness.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VelnorPlugin)

using namespace Qt::StringLiterals;

namespace {

// More tasks than a list changes row by row: another list, a search or a refinement replaces its
// rows at once.
constexpr int taskCount = 9000;

TaskMap longAccount(const QString& ownerId)
{
    TaskMap tasks;
    const QDateTime now = MainWindowFixture::now();
    for (int i = 0; i < taskCount; ++i) {
        TaskItem task = StoreTesting::budgetTask();
        task.id = u"long-%1"_s.arg(i, 5, 10, QLatin1Char('0'));
        task.ownerId = ownerId;
        task.title = u"Follow up about order %1"_s.arg(i);
        task.createdAt = formatISOFractional(now.addSecs(-60 * i));
        task.area = i % 2 ? Area::Work : Area::Perso;
        // Every seventh is late, so the lists have both sections.
        if (i % 7 == 0)
            task.remindAt = formatISOFractional(now.addSecs(-3600 - i));
        tasks.insert(task.id, task);
    }
    return tasks;
}

} // namespace

// The main window's list pane over an account of thousands of tasks: what a change that replaces
// the rows at once looks like. The view starts again at the top of the new rows, draws them, and
// gets no reset (which would make it build every row item anew).
class LongListPaneTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<Environment::Pin> m_pin;
    MainWindowFixture::Window m_main;

    QQuickItem* pane() const { return QmlHarness::findItem(m_main.root(), u"listPane"_s); }
    ShownListModel* model() const { return qobject_cast<ShownListModel*>(pane()->property("model").value<QObject*>()); }
    SplitRootState* state() const { return m_main.root()->property("windowState").value<SplitRootState*>(); }

    QQuickItem* itemAt(int row) const
    {
        QQuickItem* item = nullptr;
        QMetaObject::invokeMethod(pane(), "itemAtIndex", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, row));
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
        Store& store = *Store::shared();
        MainWindowFixture::fillAfresh(store);
        store.setTasks(longAccount(store.me()->id));
        m_main.open();
        // The refinement is the settings' own: another test's must not stay.
        state()->setRefine(ListRefine());
    }

    void cleanup()
    {
        state()->setRefine(ListRefine());
        m_main.close();
    }

    void startsAtTheTopOfTheNewRows_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("change");

        QTest::newRow("All to Work") << u"all"_s << u"work"_s;
        QTest::newRow("Work to Personal") << u"work"_s << u"perso"_s;
        QTest::newRow("All to Completed and back") << u"all"_s << u"completed,all"_s;
        QTest::newRow("a search") << u"all"_s << u"search"_s;
        QTest::newRow("another order") << u"all"_s << u"title"_s;
    }

    void startsAtTheTopOfTheNewRows()
    {
        QFETCH(QString, start);
        QFETCH(QString, change);
        const auto list = [](const QString& name) {
            return name == u"work"_s     ? ListFilter::work()
                : name == u"perso"_s     ? ListFilter::perso()
                : name == u"completed"_s ? ListFilter::completed()
                                         : ListFilter::all();
        };
        state()->setFilter(list(start));
        QTRY_VERIFY(itemAt(0));
        // Scrolled far down, as a reader of the list would be.
        pane()->setProperty("contentY", pane()->property("contentHeight").toReal() / 2);
        QTRY_VERIFY(!itemAt(0));

        QSignalSpy resets(model(), &QAbstractItemModel::modelReset);
        for (const QString& step : change.split(u',')) {
            if (step == u"search"_s)
                state()->setSearch(u"order 1"_s);
            else if (step == u"title"_s)
                state()->setRefine(ListRefine().sortedBy(ListRefine::Sort::Title));
            else
                state()->setFilter(list(step));
        }
        QVERIFY(model()->rowCount() > 0);
        QTRY_VERIFY(pane()->property("atYBeginning").toBool());
        QTRY_VERIFY(itemAt(0) && itemAt(0)->isVisible());
        QCOMPARE(
            itemAt(0)->property("kind").toInt(), model()->data(model()->index(0), ShownListModel::KindRole).toInt());
        QCOMPARE(resets.size(), 0);
        QVERIFY2(QmlHarness::warnings().isEmpty(), qPrintable(QmlHarness::warnings().join(u'\n')));
    }
};

QTEST_MAIN(LongListPaneTest)
#include "longlistpanetest.moc"
