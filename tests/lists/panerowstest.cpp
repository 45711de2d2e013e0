// test-labels: qml
#include "lists/panedrawing.h"
#include "model/syncpage.h"

#include <QStandardPaths>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <tuple>

Q_IMPORT_QML_PLUGIN(VelnorPlugin)

using namespace Qt::StringLiterals;

namespace {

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
class PaneRowsTest : public QObject, protected PaneDrawing
{
    Q_OBJECT

    std::unique_ptr<Environment::Pin> m_pin;
    // The task a case took away, to bring back.
    TaskItem m_gone;

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_pin = MainWindowFixture::pinClock();
    }

    void init()
    {
        // The sample account in the usual window, a person's own at the window's smallest size.
        const bool varied = QString::fromLatin1(QTest::currentDataTag()).startsWith(u"varied");
        MainWindowFixture::fillAfresh(
            store(), varied ? MainWindowFixture::variedAccount : MainWindowFixture::sampleAccount);
        m_main.open();
        if (varied)
            m_main.resize(m_main.minimumSize());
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

        const QList<std::tuple<const char*, QString, QString>> cases{
            {"Today to All", u"today"_s, u"all"_s},
            {"All to Completed", u"all"_s, u"completed"_s},
            {"All to Today with a brief served", u"all"_s, u"today,brief"_s},
            {"three search letters 50 ms apart", u"all"_s, u"search:f,search:fr,search:fri"_s},
            {"complete a row, then another list at once", u"all"_s, u"complete,today"_s},
            {"a three-line task arriving by sync", u"all"_s, u"long"_s},
            {"a large page during a transition", u"all"_s, u"complete,large"_s},
            {"a task that goes and comes back while its row fades", u"all"_s, u"gone,back"_s},
            {"a large page while a row fades", u"all"_s, u"gone,large"_s},
            {"rows scrolled out of view and back", u"all"_s, u"bottom,top"_s},
        };
        for (const char* account : {"sample", "varied"}) {
            for (const auto& [name, start, changes] : cases)
                QTest::addRow("%s: %s", account, name) << start << changes;
        }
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
                // Late, like the task it is copied from: it lands near the top, in view.
                TaskItem task = *store().tasks().task(model()->orderedIds().value(1));
                task.id = u"t-99"_s;
                task.title = u"Compare the three standing desks the team shortlisted, with their prices, "
                             "delivery times, warranties and what the reviews say about their motors"_s;
                task.createdAt = u"2025-03-14T09:00:00.000Z"_s;
                task.updatedAt = task.createdAt;
                SyncPage page;
                page.tasks.append(task);
                store().applyPage(page);
            } else if (step == u"gone" || step == u"back") {
                // The server deletes a task in view, then brings it back.
                if (step == u"gone")
                    m_gone = *store().tasks().task(model()->orderedIds().value(2));
                TaskItem task = m_gone;
                const QString when = step == u"gone" ? u"2025-03-14T09:31:00.000Z"_s : u"2025-03-14T09:32:00.000Z"_s;
                task.updatedAt = when;
                if (step == u"gone")
                    task.deletedAt = when;
                SyncPage page;
                page.tasks.append(task);
                store().applyPage(page);
                QTest::qWait(30);
            } else if (step == u"bottom") {
                QMetaObject::invokeMethod(pane(), "positionViewAtEnd");
                settle();
            } else if (step == u"top") {
                QMetaObject::invokeMethod(pane(), "positionViewAtBeginning");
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
        if (changes.endsWith(u"back")) {
            const QList<DrawnRow> drawn = drawnRows();
            const QString back = m_gone.id;
            QVERIFY(std::any_of(drawn.cbegin(), drawn.cend(), [&](const DrawnRow& row) { return row.taskId == back; }));
        }
        if (changes.endsWith(u"top")) {
            const QList<DrawnRow> drawn = drawnRows();
            QVERIFY(!drawn.isEmpty());
            QCOMPARE(drawn.first().index, 0);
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
