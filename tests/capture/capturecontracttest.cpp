// test-labels: integration
#include "capture/quickaddbarcontroller.h"
#include "lists/shownlistmodel.h"
#include "model/environment.h"
#include "model/isodates.h"
#include "navigation/router.h"
#include "navigation/splitrootstate.h"
#include "store/storetesting.h"
#include "testlib/coro.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace StoreTesting;

namespace {

// Thursday 13 March 2025, 10:30 in Paris: the next reminder slot is 11:00, Friday is tomorrow.
const QDateTime pinnedNow(QDate(2025, 3, 13), QTime(9, 30), Qt::UTC);

// The capture body without the keys every capture has.
Json fieldsOf(Json body)
{
    body.erase("id");
    body.erase("source");
    return body;
}

// The fields of a task the chips decide, null for those it has not.
Json datesOf(const TaskItem& task)
{
    const Json json = task.toJson();
    Json dates = Json::object();
    for (const char* key : {"title", "remindAt", "dueDate", "repeat", "area"})
        dates[key] = json.contains(key) ? json.at(key) : Json();
    return dates;
}

// A new account of the server, signed in to a store of its own.
struct Session
{
    Container container;
    Effects effects;
    Account account;
    Store store{effects.options()};

    Session(ServerProcess& server, int number)
    {
        AppGroup::setServerURL(server.baseUrl());
        account = signIn(server, u"contract%1@example.com"_s.arg(number));
        container.setToken(account.token);
        store.setMe(account.me);
        store.setPhase(Store::Phase::Ready);
    }

    // Types the sentence in the quick-add bar of `list` ("all", "today" or "work"), removes the
    // chips of `removed` ("reminder", "deadline", "repeat") and adds the task.
    void capture(const QString& list, const QString& sentence, const QStringList& removed)
    {
        QuickAddBarController bar;
        bar.setStore(&store);
        bar.setToday(list == u"today"_s);
        bar.setArea(list == u"work"_s ? std::optional(Area::Work) : std::nullopt);
        bar.setWaiter([](std::chrono::milliseconds) -> QCoro::Task<> { co_return; });
        bar.setText(sentence);
        for (const QString& kind : removed) {
            const CaptureChip::Kind chip = kind == u"reminder"_s ? CaptureChip::Kind::Reminder
                : kind == u"deadline"_s                          ? CaptureChip::Kind::Deadline
                                                                 : CaptureChip::Kind::Repeat;
            bar.removeChip(int(chip));
        }
        bar.startSubmit();
        QTRY_VERIFY_WITH_TIMEOUT(!bar.sending(), 20000);
    }
};

} // namespace

// The road of a typed sentence with chips removed: the quick-add bar, the body the store posts,
// the stand-in server's reading of it, and the task as the store keeps it, the list shows it and
// the server holds it. What the user removed stays removed, and its words stay in the title.
class CaptureContractTest : public QObject
{
    Q_OBJECT

    Environment::Pin m_pin{pinnedNow, QTimeZone("Europe/Paris")};
    ServerProcess m_server;
    int m_accounts = 0;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.launch(), qPrintable(m_server.errorText()));
        QVERIFY(m_server.setClock(pinnedNow));
    }

    void removedChipsStayRemoved_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QStringList>("removed");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("task");

        const QStringList none;
        const QStringList reminder{u"reminder"_s};
        QTest::newRow("deadline kept")
            << u"all"_s << u"Send the deck by Friday"_s << none
            << QByteArray(R"({"text": "Send the deck by Friday", "dueDate": "2025-03-14"})")
            << QByteArray(R"({"title": "Send the deck", "remindAt": null, "dueDate": "2025-03-14", "repeat": null,
                   "area": null})");
        QTest::newRow("deadline removed")
            << u"all"_s << u"Send the deck by Friday"_s << QStringList{u"deadline"_s}
            << QByteArray(R"({"text": "Send the deck by Friday"})")
            << QByteArray(R"({"title": "Send the deck by Friday", "remindAt": null, "dueDate": null, "repeat": null,
                   "area": null})");
        QTest::newRow("deadline removed in Work")
            << u"work"_s << u"Send the deck by Friday"_s << QStringList{u"deadline"_s}
            << QByteArray(R"({"text": "Send the deck by Friday", "area": "work"})")
            << QByteArray(R"({"title": "Send the deck by Friday", "remindAt": null, "dueDate": null, "repeat": null,
                   "area": "work"})");
        QTest::newRow("reminder kept")
            << u"all"_s << u"Call the plumber tomorrow at 3pm"_s << none
            << QByteArray(R"({"text": "Call the plumber tomorrow at 3pm", "remindAt": "2025-03-14T14:00:00Z"})")
            << QByteArray(R"({"title": "Call the plumber", "remindAt": "2025-03-14T14:00:00Z", "dueDate": null,
                   "repeat": null, "area": null})");
        QTest::newRow("reminder removed")
            << u"all"_s << u"Call the plumber tomorrow at 3pm"_s << reminder
            << QByteArray(R"({"text": "Call the plumber tomorrow at 3pm"})")
            << QByteArray(R"({"title": "Call the plumber tomorrow at 3pm", "remindAt": null, "dueDate": null,
                   "repeat": null, "area": null})");
        // Today gives a removed reminder the next free slot: the words were not read, so they stay.
        QTest::newRow("reminder removed in Today")
            << u"today"_s << u"Call the plumber tomorrow at 3pm"_s << reminder
            << QByteArray(R"({"text": "Call the plumber tomorrow at 3pm", "remindAt": "2025-03-13T10:00:00Z"})")
            << QByteArray(R"({"title": "Call the plumber tomorrow at 3pm", "remindAt": "2025-03-13T10:00:00Z",
                   "dueDate": null, "repeat": null, "area": null})");
        QTest::newRow("repeat kept")
            << u"all"_s << u"Water the plants every day"_s << none
            << QByteArray(R"({"text": "Water the plants every day", "remindAt": "2025-03-14T08:00:00Z",
                   "repeat": {"freq": "daily", "interval": 1}})")
            << QByteArray(R"({"title": "Water the plants", "remindAt": "2025-03-14T08:00:00Z", "dueDate": null,
                   "repeat": {"freq": "daily", "interval": 1}, "area": null})");
        QTest::newRow("repeat removed")
            << u"all"_s << u"Water the plants every day"_s << QStringList{u"repeat"_s}
            << QByteArray(R"({"text": "Water the plants every day", "remindAt": "2025-03-14T08:00:00Z"})")
            << QByteArray(R"({"title": "Water the plants every day", "remindAt": "2025-03-14T08:00:00Z",
                   "dueDate": null, "repeat": null, "area": null})");
        QTest::newRow("reminder removed, deadline kept")
            << u"all"_s << u"Send the deck by Friday at 3pm"_s << reminder
            << QByteArray(R"({"text": "Send the deck by Friday at 3pm", "dueDate": "2025-03-14"})")
            << QByteArray(R"({"title": "Send the deck at 3pm", "remindAt": null, "dueDate": "2025-03-14",
                   "repeat": null, "area": null})");
    }

    void removedChipsStayRemoved()
    {
        QFETCH(QString, list);
        QFETCH(QString, sentence);
        QFETCH(QStringList, removed);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, task);

        Session session(m_server, ++m_accounts);
        QVERIFY(!session.account.token.isEmpty());
        RecordingNetwork network;
        session.capture(list, sentence, removed);

        const auto posted = network.matching("POST", u"api/capture"_s);
        QCOMPARE(posted.size(), 1);
        QCOMPARE(posted.first().status, 200);
        QCOMPARE(fieldsOf(posted.first().json()).dump(), JsonCodec::parse(body).dump());

        QCOMPARE(session.store.tasks().size(), 1);
        const TaskItem kept = *session.store.tasks().cbegin();
        const Json expected = JsonCodec::parse(task);
        QCOMPARE(datesOf(kept).dump(), expected.dump());
        QCOMPARE(serverTasks(m_server, session.account.token).value(kept.id), kept);

        Router router(nullptr);
        SplitRootState window;
        window.setStore(&session.store);
        window.setRouter(&router);
        // A repeating task is listed under Repeating only.
        window.setFilter(kept.repeat ? ListFilter::repeating() : ListFilter::all());
        ShownListModel rows;
        rows.setWindowState(&window);
        QStringList titles;
        for (int row = 0; row < rows.rowCount(); ++row) {
            if (rows.data(rows.index(row), ShownListModel::TaskIdRole).toString() == kept.id)
                titles.append(rows.data(rows.index(row), ShownListModel::TitleRole).toString());
        }
        QCOMPARE(titles, QStringList{QString::fromStdString(expected.at("title").get<std::string>())});
    }

    // Saved offline, the capture is queued as the task the user confirmed, titled with the whole
    // sentence; the sync brings that task to the server as it is, the removed part still out.
    void removedChipsStayRemovedOffline()
    {
        Session session(m_server, ++m_accounts);
        QVERIFY(!session.account.token.isEmpty());
        QVERIFY(m_server.injectFault({{u"path"_s, u"api/capture"_s}, {u"status"_s, 503}}));
        session.capture(u"all"_s, u"Send the deck by Friday at 3pm"_s, {u"deadline"_s});
        QVERIFY(m_server.clearFaults());
        QCOMPARE(session.store.queue().size(), 1);
        const TaskItem kept = *session.store.tasks().cbegin();
        QCOMPARE(datesOf(kept).dump(),
            JsonCodec::parse(R"({"title": "Send the deck by Friday at 3pm", "remindAt": "2025-03-14T14:00:00.000Z",
                "dueDate": null, "repeat": null, "area": null})")
                .dump());

        Coro::waitFor(session.store.sync());
        QVERIFY(session.store.queue().isEmpty());
        const TaskItem onServer = serverTasks(m_server, session.account.token).value(kept.id);
        QCOMPARE(datesOf(onServer).dump(), datesOf(kept).dump());
    }
};

QTEST_GUILESS_MAIN(CaptureContractTest)
#include "capturecontracttest.moc"
