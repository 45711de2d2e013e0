// test-labels: qml integration
#include "detail/taskdetailcontroller.h"
#include "detailfixtures.h"
#include "lists/shownlistmodel.h"
#include "lists/taskdragsource.h"
#include "model/environment.h"
#include "model/layouttext.h"
#include "model/morningbrief.h"
#include "navigation/router.h"
#include "navigation/splitrootstate.h"
#include "notifications/core/panelrows.h"
#include "planning/calendarcontroller.h"
#include "planning/core/briefcontent.h"
#include "testlib/coro.h"
#include "testlib/qmlharness.h"
#include "testlib/repeatedtext.h"

#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VelnorPlugin)

using namespace Qt::StringLiterals;
using namespace DetailFixtures;

namespace {

// Friday 14 March 2025, 10:30 in Paris.
const QDateTime pinnedNow(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC);
const QString longId = u"t-long"_s;

} // namespace

// A task whose title is ten megabytes arrives by a sync page. Every view that lays a title out
// gets at most what it can show, and the task detail pages through the rest: an edit of one
// page reaches the server with every other character of the title as it was.
class LongTitleTest : public QObject
{
    Q_OBJECT

    Environment::Pin m_pin{pinnedNow, QTimeZone("Europe/Paris")};
    StoreTesting::Container m_container;
    ServerProcess m_server;
    StoreTesting::Account m_account;
    QString m_title;
    QString m_notes;
    std::unique_ptr<QmlHarness> m_qml;

    static Store* store() { return Store::shared(); }

    TaskItem serverTask() const { return StoreTesting::serverTasks(m_server, m_account.token).value(longId); }

    QQuickItem* create(const QByteArray& source, int width, int height)
    {
        m_qml->window().resize(width, height);
        QQuickItem* item = m_qml->create(source);
        if (item) {
            item->setSize(QSizeF(width, height));
            m_qml->show();
        }
        return item;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY2(m_server.launch(), qPrintable(m_server.errorText()));
        QVERIFY(m_server.setClock(pinnedNow));
        m_account = StoreTesting::signIn(m_server, u"long@example.com"_s);
        QVERIFY(!m_account.token.isEmpty());
        AppGroup::setServerURL(m_server.baseUrl());
        m_container.setToken(m_account.token);

        m_title = repeatedText(u"Quarterly budget review with the finance team "_s, 10 * 1024 * 1024);
        m_notes = repeatedText(u"Bring the figures. "_s, 60'000);
        const Json upsert{{"entity", "task"}, {"id", longId.toStdString()}, {"op", "upsert"},
            {"patch",
                {{"title", m_title.toStdString()}, {"notes", m_notes.toStdString()}, {"dueDate", "2025-03-14"},
                    {"remindAt", "2025-03-14T14:00:00.000Z"}}}};
        QCOMPARE(
            m_server.request("POST", u"api/sync"_s, Json{{"mutations", Json::array({upsert})}}, m_account.token).status,
            200);

        store()->setMe(m_account.me);
        store()->setPhase(Store::Phase::Ready);
        Coro::waitFor(store()->sync());
        QVERIFY(store()->online());
        QCOMPARE(store()->tasks().value(longId).title, m_title);
    }

    void init() { m_qml = std::make_unique<QmlHarness>(); }
    void cleanup() { m_qml.reset(); }

    // The list row, the notifications panel, the drag card, the calendar, the brief: each lays out
    // the start of the title, at most `LayoutText::rowLimit` characters and an ellipsis.
    void viewsLayOutWhatTheyShow()
    {
        const TaskItem task = store()->tasks().value(longId);
        QStringList shown;

        Router router(nullptr);
        SplitRootState window;
        window.setStore(store());
        window.setRouter(&router);
        window.setFilter(ListFilter::all());
        ShownListModel rows;
        rows.setWindowState(&window);
        for (int row = 0; row < rows.rowCount(); ++row) {
            if (rows.data(rows.index(row), ShownListModel::TaskIdRole).toString() == longId)
                shown << rows.data(rows.index(row), ShownListModel::TitleRole).toString();
        }
        QCOMPARE(shown.size(), 1);

        QQuickItem* pane = create(
            "import QtQuick\nimport Velnor\nSplitRootListPane { windowState: SplitRootState { store: Store } }", 720,
            900);
        QVERIFY2(pane, qPrintable(m_qml->warnings().join(u'\n')));
        QTRY_VERIFY(!drawnItems(pane, u"title"_s).isEmpty());
        for (QQuickItem* title : drawnItems(pane, u"title"_s))
            shown << title->property("text").toString();
        QCOMPARE(shown.size(), 2);

        AppNotification mention;
        mention.id = u"n-1"_s;
        mention.kind = AppNotification::Kind::Mention;
        mention.taskId = longId;
        mention.actorId = m_account.me.id;
        mention.body = u"Have a look"_s;
        mention.createdAt = u"2025-03-14T09:00:00.000Z"_s;
        const QList<PanelRow> panel = panelRows({task}, {mention}, store()->tasks(), {}, pinnedNow);
        QCOMPARE(panel.size(), 2);
        shown << panel[0].title << panel[1].taskLine;

        CalendarController calendar;
        calendar.setStore(store());
        calendar.setGridWidth(556);
        QVERIFY(calendar.present(u"{\"events\": [], \"needsReconnect\": []}"_s));
        for (const QVariant& item : calendar.allDayItems() + calendar.blocks())
            shown << item.toMap().value(u"title"_s).toString();
        QCOMPARE(shown.size(), 6);

        const auto brief = m_server.request("GET", u"api/brief?kind=morning"_s, QByteArray(), m_account.token);
        QCOMPARE(brief.status, 200);
        for (const BriefContent::Section& section :
            BriefContent::morningSections(MorningBrief::fromJson(brief.document())))
            for (const BriefContent::Row& row : section.rows)
                if (row.id == longId)
                    shown << row.title;
        QCOMPARE(shown.size(), 7);

        const QString cut = LayoutText::bounded(m_title);
        QCOMPARE(cut.size(), LayoutText::rowLimit + 1);
        for (const QString& title : std::as_const(shown))
            QCOMPARE(title, cut);

        // The drag card measures the title it elides: no wider than a card for any title.
        const QImage card = TaskDragSource::preview(task.title, 1, false, 1);
        QVERIFY(card.width() <= 28 + 320 + 16 + 1);
    }

    // The detail's editors show one page each and the way to the rest; an edit of a later page
    // keeps every other character of the title, in the store and on the server.
    void theDetailPagesThroughTheRest()
    {
        QQuickItem* page = create("import QtQuick\nimport Velnor\nTaskDetailView { taskId: \"t-long\" }", 420, 900);
        QVERIFY2(page, qPrintable(m_qml->warnings().join(u'\n')));
        auto* controller = page->property("controller").value<TaskDetailController*>();
        QVERIFY(controller);
        QQuickItem* titleField = drawnItems(page, u"titleField"_s).value(0);
        QQuickItem* notesField = drawnItems(page, u"notesField"_s).value(0);
        QVERIFY(titleField && notesField);

        const QString firstPage = titleField->property("text").toString();
        QVERIFY(firstPage.size() <= TaskDetailController::titlePageSize);
        QVERIFY(m_title.startsWith(firstPage));
        const QString notesPage = notesField->property("text").toString();
        QVERIFY(notesPage.size() <= TaskDetailController::notesPageSize);
        QVERIFY(m_notes.startsWith(notesPage));

        QQuickItem* titleBar = drawnItems(page, u"titlePageBar"_s).value(0);
        QVERIFY(titleBar && titleBar->isVisible());
        QCOMPARE(drawnItems(titleBar, u"pagePosition"_s).value(0)->property("text").toString(),
            u"Characters 1–%1 of 10,485,760"_s.arg(firstPage.size()));
        QQuickItem* next = drawnItems(titleBar, u"nextPage"_s).value(0);
        QVERIFY(next && next->isEnabled());
        QVERIFY(!drawnItems(titleBar, u"previousPage"_s).value(0)->isEnabled());
        // Below the first page, out of the window's sight: pressed as the keyboard would.
        QVERIFY(QMetaObject::invokeMethod(next, "clicked"));
        const QString secondPage = titleField->property("text").toString();
        QCOMPARE(secondPage, m_title.sliced(firstPage.size(), secondPage.size()));

        // Typed at the start of the second page, then saved with Return.
        titleField->forceActiveFocus();
        titleField->setProperty("cursorPosition", 0);
        QTest::keyClick(&m_qml->window(), 'X');
        QTest::keyClick(&m_qml->window(), Qt::Key_Return);
        const QString edited = m_title.first(firstPage.size()) + u'X' + m_title.sliced(firstPage.size());
        QCOMPARE(titleField->property("text").toString(), u'X' + secondPage);
        QCOMPARE(store()->tasks().value(longId).title, edited);
        QCOMPARE(store()->tasks().value(longId).notes, m_notes);

        Coro::waitFor(store()->sync());
        QVERIFY(store()->queue().isEmpty());
        const TaskItem onServer = serverTask();
        QCOMPARE(onServer.title.size(), m_title.size() + 1);
        QCOMPARE(onServer.title, edited);
        QCOMPARE(onServer.notes, m_notes);
        VERIFY_NO_QML_WARNINGS();
    }
};

QTEST_MAIN(LongTitleTest)
#include "longtitletest.moc"
