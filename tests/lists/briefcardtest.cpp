// test-labels: integration
#include "lists/briefcardcontroller.h"
#include "lists/shownlistmodel.h"
#include "navigation/router.h"
#include "navigation/splitrootstate.h"
#include "planning/planningfixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using StoreTesting::RecordingNetwork;

// The list pane against the stand-in server. The brief card: shown after a fetch, hidden by any
// failure without a sign-out, fetched again at each appearance, never overwritten by an older
// load. The refresh: connected sources first for the e-mail and Slack lists, a sync for the rest.
class BriefCardTest : public QObject
{
    Q_OBJECT

    Environment::Pin m_pin{QDateTime::currentDateTimeUtc(), QTimeZone("Europe/Paris")};
    // One signed-in session and its server serve the whole class: initTestCase starts it once, and
    // what a test changes on the server is still there for the next.
    PlanningFixture::Session m_session;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_session.start(u"brief-card@example.com"_s), qPrintable(m_session.error)); }

    // Faults live on the shared server, so one left armed by a test that stopped early would
    // otherwise hit the next test's requests.
    void cleanup() { m_session.server.clearFaults(); }

    void showsAndRefetches()
    {
        RecordingNetwork network;
        BriefCardController card;
        QVERIFY(!card.shown());
        card.load();
        QTRY_VERIFY(card.shown());
        // The expected figures come from the server itself, asked with the same account's token.
        // This direct request is not part of the recorded count of 2 below, which covers the two
        // card loads alone.
        const auto served
            = m_session.server.request("GET", u"api/brief?kind=morning"_s, QByteArray(), m_session.account.token);
        const MorningBrief expected = MorningBrief::fromJson(served.document());
        QCOMPARE(card.headline(), expected.headline);
        QCOMPARE(card.late(), int(expected.late.size()));
        QCOMPARE(card.inbox(), int(expected.inbox.emails + expected.inbox.slack));

        QSignalSpy finished(&card, &BriefCardController::loadFinished);
        card.load();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(network.matching("GET", u"api/brief"_s).size(), 2);
    }

    // A status of 0 is no HTTP code here: it selects the garbled body instead of a failing answer.
    void failureHidesWithoutSigningOut_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("server error") << 500;
        QTest::newRow("signed out on the server") << 401;
        QTest::newRow("malformed body") << 0;
    }

    void failureHidesWithoutSigningOut()
    {
        QFETCH(int, status);
        BriefCardController card;
        card.load();
        QTRY_VERIFY(card.shown());
        // The fault is armed only once a brief is on screen, so there is something for the failure
        // to hide.
        QVERIFY(status ? m_session.fail(u"api/brief"_s, status) : m_session.garble(u"api/brief"_s));
        QSignalSpy finished(&card, &BriefCardController::loadFinished);
        card.load();
        // The brief shown stays until the answer comes.
        QVERIFY(card.shown());
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(!card.shown());
        // Holds for the 401 row too: a refused brief leaves the store's phase at Ready.
        QCOMPARE(m_session.store->phase(), Store::Phase::Ready);
    }

    void aLateOldReplyDoesNotOverwrite()
    {
        BriefCardController card;
        QSignalSpy finished(&card, &BriefCardController::loadFinished);
        // The first load answers late and fails; the second answers at once.
        QVERIFY(m_session.server.injectFault(
            {{u"path"_s, u"api/brief"_s}, {u"delayMs"_s, 600}, {u"status"_s, 500}, {u"count"_s, 1}}));
        card.load();
        // Lets the first request reach the server and use up the single fault (count 1), so that
        // the second load gets a normal answer.
        QTest::qWait(100);
        card.load();
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(card.shown());
        // The outdated load still emits loadFinished, at about 600 ms. Waiting for that second
        // signal proves the late failure has arrived before the card is checked again.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 5000);
        QVERIFY(card.shown());
    }

    void refreshAsksForSourcesOnlyWhereTheyShow_data()
    {
        QTest::addColumn<ListFilter>("list");
        QTest::addColumn<int>("sourceFetches");
        QTest::newRow("starred e-mails") << ListFilter::email() << 1;
        QTest::newRow("slack") << ListFilter::slack() << 1;
        QTest::newRow("today") << ListFilter::today() << 0;
        QTest::newRow("an assistant's") << ListFilter::delegated(u"m-1"_s) << 0;
    }

    void refreshAsksForSourcesOnlyWhereTheyShow()
    {
        QFETCH(ListFilter, list);
        QFETCH(int, sourceFetches);
        RecordingNetwork network;
        // Declared before the model, which is given its address, so the model is destroyed first.
        SplitRootState state;
        state.setStore(m_session.store);
        state.setFilter(list);
        ShownListModel model;
        model.setWindowState(&state);
        model.refresh();
        // Refreshing must be true as soon as refresh() returns; without this check the wait below
        // could pass before anything had started.
        QVERIFY(model.refreshing());
        QTRY_VERIFY(!model.refreshing());
        QCOMPARE(network.matching("POST", u"api/connections/sync"_s).size(), sourceFetches);
        QVERIFY(!network.pulls().isEmpty());
        if (sourceFetches) {
            // The sources are fetched before the sync reads the tasks.
            const auto firstOf = [&network](const QString& path) {
                // Index of the first recorded exchange whose path starts with the prefix, or -1. A
                // missing sync would give -1 and fail the comparison; a missing source fetch is
                // already ruled out by the count above.
                for (qsizetype i = 0; i < network.exchanges.size(); ++i) {
                    if (network.exchanges[i].path.startsWith(path))
                        return i;
                }
                return qsizetype(-1);
            };
            QVERIFY(firstOf(u"api/connections/sync"_s) < firstOf(u"api/sync"_s));
        }
    }
};

QTEST_GUILESS_MAIN(BriefCardTest)
#include "briefcardtest.moc"
