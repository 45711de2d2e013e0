// test-labels: qml
#include "app/mainwindowfixture.h"
#include "lists/shownlistmodel.h"
#include "model/syncpage.h"
#include "navigation/router.h"
#include "navigation/splitrootstate.h"
#include "testlib/qmlharness.h"

#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>

Q_IMPORT_QML_PLUGIN(VelnorPlugin)

using namespace Qt::StringLiterals;

namespace {

// What one row of the pane draws: the model row its item stands for, where its content is drawn
// (in the pane's content) and how opaque it is drawn.
struct DrawnRow
{
    int index = -1;
    int kind = -1;
    QString taskId;
    QRectF rect;
    qreal opacity = 1;

    friend bool operator==(const DrawnRow&, const DrawnRow&) = default;
};

// The brief as the server sends it: a card several lines high.
const QString brief = uR"({"date": "2025-03-14", "headline": "A full morning, then room to think after lunch.",
    "notes": [], "focus": [{"id": "t-01", "title": "Prepare the quarterly board deck"}],
    "meetings": [{"title": "Standup", "time": "09:00", "minutes": 15}],
    "late": [{"id": "t-02", "title": "Send the revised proposal"}], "waiting": [],
    "inbox": {"emails": 2, "slack": 3}, "written": true})"_s;

} // namespace

// What the main window's list pane draws once a change has settled: exactly the model's rows, in
// its order, none over another, none left faded, whatever came while an earlier change was still
// animating. Checked on the drawn items, not on the model's signals.
class PaneRowsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<Environment::Pin> m_pin;
    MainWindowFixture::Window m_main;

    QQuickItem* pane() const { return QmlHarness::findItem(m_main.root(), u"listPane"_s); }
    ShownListModel* model() const { return qobject_cast<ShownListModel*>(pane()->property("model").value<QObject*>()); }
    SplitRootState* state() const { return m_main.root()->property("windowState").value<SplitRootState*>(); }
    Store& store() const { return *Store::shared(); }
    QQuickWindow& window() { return m_main.window(); }

    QQuickItem* content() const { return pane()->property("contentItem").value<QQuickItem*>(); }

    // The part of a row item that draws, in the pane's content, and whether any of it lies in the
    // pane's viewport.
    QRectF drawnRect(QQuickItem* item) const
    {
        auto* loaded = item->property("loaded").value<QQuickItem*>();
        if (!loaded)
            return {};
        return loaded->mapRectToItem(content(), QRectF(0, 0, loaded->width(), loaded->height()));
    }
    bool inViewport(const QRectF& rect) const
    {
        const qreal top = pane()->property("contentY").toReal();
        return rect.height() > 0 && rect.bottom() > top && rect.top() < top + pane()->height();
    }
    // The row item the view holds for a model row, or null.
    QQuickItem* itemAt(int row) const
    {
        QQuickItem* item = nullptr;
        QMetaObject::invokeMethod(pane(), "itemAtIndex", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, row));
        return item;
    }

    // The rows the view holds for the model's rows in its viewport, top to bottom.
    QList<DrawnRow> drawnRows() const
    {
        QList<DrawnRow> rows;
        const ShownListModel* shown = model();
        for (int index = 0; index < shown->rowCount(); ++index) {
            QQuickItem* item = itemAt(index);
            if (!item || !item->isVisible())
                continue;
            DrawnRow row;
            row.index = index;
            row.kind = item->property("kind").toInt();
            row.taskId = item->property("taskId").toString();
            row.rect = drawnRect(item);
            if (!inViewport(row.rect))
                continue;
            auto* loaded = item->property("loaded").value<QQuickItem*>();
            for (QQuickItem* up = loaded; up && up != content(); up = up->parentItem())
                row.opacity *= up->opacity();
            rows.append(row);
        }
        return rows;
    }

    // Row items in the viewport that stand for no model row (left over, or in the view's pool):
    // whether the window shows them is seen by hiding them in turn.
    QStringList strayRowsDrawn()
    {
        QSet<QQuickItem*> held;
        for (int index = 0; index < model()->rowCount(); ++index) {
            if (QQuickItem* item = itemAt(index))
                held.insert(item);
        }
        QStringList stray;
        for (QQuickItem* item : content()->childItems()) {
            if (held.contains(item) || !item->property("kind").isValid() || !item->isVisible())
                continue;
            const QRectF rect = drawnRect(item);
            if (!inViewport(rect))
                continue;
            const QRect inWindow = content()->mapRectToScene(rect).toAlignedRect().intersected(
                pane()->mapRectToScene(QRectF(0, 0, pane()->width(), pane()->height())).toAlignedRect());
            const QImage shown = window().grabWindow().copy(inWindow);
            item->setVisible(false);
            const QImage hidden = window().grabWindow().copy(inWindow);
            item->setVisible(true);
            if (shown != hidden)
                stray.append(item->property("taskId").toString() + u'@' + QString::number(rect.top()));
        }
        return stray;
    }

    // The pane as the window draws it, the quick-add bar over its foot left out.
    QImage paneShown()
    {
        const QRectF rect = pane()->mapRectToScene(QRectF(0, 0, pane()->width(), pane()->height() - 100));
        return window().grabWindow().copy(rect.toAlignedRect());
    }

    // Waits until the pane draws the same picture a few times in a row: every animation has
    // ended, rows on their way out included. A window drawn slowly (a software renderer on a busy
    // machine) moves its animations on by the frame, so only the pictures tell.
    void settle()
    {
        QImage last = paneShown();
        int still = 0;
        QElapsedTimer clock;
        clock.start();
        while (still < 3 && clock.elapsed() < 30000) {
            QTest::qWait(150);
            const QImage now = paneShown();
            still = now == last ? still + 1 : 0;
            last = now;
        }
    }

    // Empty when the window draws the model's rows, in order, apart and opaque, and nothing else;
    // else the fault.
    QString drawnFault()
    {
        const ShownListModel* rows = model();
        const QList<DrawnRow> drawn = drawnRows();
        if (drawn.isEmpty() && !rows->isEmpty())
            return u"no row drawn for %1 model rows"_s.arg(rows->rowCount());
        for (qsizetype i = 0; i < drawn.size(); ++i) {
            const DrawnRow& row = drawn.at(i);
            const QString what = u"row %1 (%2)"_s.arg(row.index).arg(row.taskId);
            const QModelIndex at = rows->index(row.index);
            if (rows->data(at, ShownListModel::KindRole).toInt() != row.kind
                || rows->data(at, ShownListModel::TaskIdRole).toString() != row.taskId)
                return what
                    + u" draws another row than the model's %1"_s.arg(
                        rows->data(at, ShownListModel::KeyRole).toString());
            if (!qFuzzyCompare(row.opacity, 1.0))
                return what + u" is faded to %1"_s.arg(row.opacity);
            if (i == 0)
                continue;
            const DrawnRow& above = drawn.at(i - 1);
            if (row.index != above.index + 1)
                return what + u" follows row %1: the rows between are not drawn"_s.arg(above.index);
            if (row.rect.top() < above.rect.bottom() - 0.5)
                return what + u" is drawn over the row above by %1"_s.arg(above.rect.bottom() - row.rect.top());
        }
        if (const QStringList stray = strayRowsDrawn(); !stray.isEmpty())
            return u"rows drawn that the list does not hold: "_s + stray.join(u", ");
        return {};
    }

    QString firstOpenTask() const
    {
        for (const QString& id : model()->orderedIds()) {
            const TaskItem* task = store().tasks().task(id);
            if (task && !task->repeat && task->status == TaskStatus::Open)
                return id;
        }
        return {};
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_pin = MainWindowFixture::pinClock();
    }

    void init()
    {
        MainWindowFixture::fillAfresh(store());
        m_main.open();
        // VELNOR_APPEARANCE=dark and VELNOR_PANE_SHOTS=<folder> keep a picture of each case.
        if (qgetenv("VELNOR_APPEARANCE") == "dark")
            Theme::instance()->setAppearance(Theme::Appearance::Dark);
    }

    void cleanup() { m_main.close(); }

    // Each case starts on a list, lets it settle, then runs its changes as a user or the server
    // would, without waiting for the animations between them.
    void drawsExactlyTheModelRows_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("changes");

        QTest::newRow("Today to All") << u"today"_s << u"all"_s;
        QTest::newRow("All to Completed") << u"all"_s << u"completed"_s;
        QTest::newRow("All to Today with a brief served") << u"all"_s << u"today,brief"_s;
        QTest::newRow("three search letters 50 ms apart") << u"all"_s << u"search:f,search:fr,search:fri"_s;
        QTest::newRow("complete a row, then another list at once") << u"all"_s << u"complete,today"_s;
        QTest::newRow("a three-line task arriving by sync") << u"all"_s << u"long"_s;
        QTest::newRow("a large page during a transition") << u"all"_s << u"complete,large"_s;
    }

    void drawsExactlyTheModelRows()
    {
        QFETCH(QString, start);
        QFETCH(QString, changes);

        state()->setFilter(start == u"today" ? ListFilter::today() : ListFilter::all());
        QTRY_VERIFY(!drawnRows().isEmpty());
        settle();
        QVERIFY2(drawnFault().isEmpty(), qPrintable(u"before the changes: "_s + drawnFault()));

        const QStringList steps = changes.split(u',');
        for (const QString& step : steps) {
            if (step == u"all") {
                state()->setFilter(ListFilter::all());
            } else if (step == u"today") {
                state()->setFilter(ListFilter::today());
            } else if (step == u"completed") {
                state()->setFilter(ListFilter::completed());
            } else if (step == u"brief") {
                // The server's answer comes while the card's row is still arriving.
                QTest::qWait(30);
                pane()->setProperty("briefPreview", brief);
            } else if (step.startsWith(u"search:")) {
                state()->setSearch(step.mid(7));
                QTest::qWait(50);
            } else if (step == u"complete") {
                const QString id = firstOpenTask();
                QVERIFY(!id.isEmpty());
                store().toggleDone(id);
                QTest::qWait(30);
            } else if (step == u"long") {
                TaskItem task = *store().tasks().task(u"t-19"_s);
                // Late, like the task it is copied from: it lands near the top, in view.
                task.id = u"t-99"_s;
                task.title = u"Compare the three standing desks the team shortlisted, with their prices, "
                             "delivery times, warranties and what the reviews say about their motors"_s;
                task.createdAt = u"2025-03-14T09:00:00.000Z"_s;
                task.updatedAt = task.createdAt;
                SyncPage page;
                page.tasks.append(task);
                store().applyPage(page);
            } else if (step == u"large") {
                // Enough rows move for the page to land at once.
                SyncPage page;
                const QStringList ids = model()->orderedIds();
                for (qsizetype i = ids.size() - 1; i >= 0 && page.tasks.size() < 10; i -= 2) {
                    TaskItem task = *store().tasks().task(ids.at(i));
                    if (task.important)
                        continue;
                    task.important = true;
                    page.tasks.append(task);
                }
                store().applyPage(page);
                QVERIFY(!model()->animated());
            }
        }
        settle();
        if (const QString shots = qEnvironmentVariable("VELNOR_PANE_SHOTS"); !shots.isEmpty()) {
            const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
            window().grabWindow().save(
                shots + u'/' + name + u'-' + qEnvironmentVariable("VELNOR_APPEARANCE", u"light"_s) + u".png"_s);
        }
        const QString fault = drawnFault();
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        if (changes.endsWith(u"brief")) {
            const QList<DrawnRow> drawn = drawnRows();
            QVERIFY(!drawn.isEmpty());
            QCOMPARE(drawn.first().kind, int(ShownListModel::BriefRow));
            QVERIFY(drawn.first().rect.height() > 60);
        }
        if (changes == u"long") {
            const QList<DrawnRow> drawn = drawnRows();
            QVERIFY(
                std::any_of(drawn.cbegin(), drawn.cend(), [](const DrawnRow& row) { return row.taskId == u"t-99"; }));
        }
        QVERIFY2(QmlHarness::warnings().isEmpty(), qPrintable(QmlHarness::warnings().join(u'\n')));
    }
};

QTEST_MAIN(PaneRowsTest)
#include "panerowstest.moc"
