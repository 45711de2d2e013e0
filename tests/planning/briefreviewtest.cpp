// test-labels: integration
#include "navigation/router.h"
#include "planning/briefcontroller.h"
#include "planning/reviewcontroller.h"
#include "planningfixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using StoreTesting::RecordingNetwork;

// The morning brief and the period review against the stand-in server: what they fetch, when, and
// what a failure does to what they show.
class BriefReviewTest : public QObject
{
    Q_OBJECT

    Environment::Pin m_pin{QDateTime::currentDateTimeUtc(), QTimeZone("Europe/Paris")};
    // Declared after the pin, so the clock and zone are already fixed when the session is
    // constructed. Every test in the class uses this one session, so a fault left armed on its
    // server would reach the next test; cleanup() clears them.
    PlanningFixture::Session m_session;

    // The brief and the review ask the same endpoint and differ in the `kind` parameter, so this
    // one filter serves both. The paths keep their query and the order of the requests.
    static QStringList paths(const RecordingNetwork& network)
    {
        QStringList result;
        for (const auto& exchange : network.matching("GET", u"api/brief"_s))
            result.append(exchange.path);
        return result;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_session.start(u"planning-brief@example.com"_s), qPrintable(m_session.error)); }

    void cleanup() { m_session.server.clearFaults(); }

    void briefLoadsAndRefreshes()
    {
        RecordingNetwork network;
        BriefController brief;
        brief.start();
        QVERIFY(!brief.hasBrief());
        QVERIFY(!brief.refreshing());
        QTRY_VERIFY(brief.hasBrief());
        // Asked directly through the test server, so this request does not show up in `network`,
        // whose list at the end holds just the controller's own two.
        const auto served
            = m_session.server.request("GET", u"api/brief?kind=morning"_s, QByteArray(), m_session.account.token);
        QCOMPARE(brief.brief(), MorningBrief::fromJson(served.document()));
        QVERIFY(!brief.headline().isEmpty());
        QCOMPARE(brief.sections().size() >= 2, true);

        brief.startRefresh();
        QVERIFY(brief.refreshing());
        QTRY_VERIFY(!brief.refreshing());
        QVERIFY(brief.hasBrief());
        QCOMPARE(paths(network), (QStringList{u"api/brief?kind=morning"_s, u"api/brief?kind=morning&refresh=1"_s}));
    }

    // Any failure takes the brief away (the progress indicator returns) and frees Refresh.
    void briefFailure_data()
    {
        // 0 is not an HTTP status here: it selects garble() in place of fail() in the test body.
        QTest::addColumn<int>("status");
        QTest::newRow("server error") << 500;
        QTest::newRow("malformed body") << 0;
        QTest::newRow("signed out on the server") << 401;
    }

    void briefFailure()
    {
        QFETCH(int, status);
        BriefController brief;
        brief.start();
        QTRY_VERIFY(brief.hasBrief());

        // Armed only after the first load has succeeded, so it is the refresh that meets the
        // fault.
        QVERIFY(status ? m_session.fail(u"api/brief"_s, status) : m_session.garble(u"api/brief"_s));
        // Created once the brief is there, so the single signal counted is the change from a brief
        // to none.
        QSignalSpy changed(&brief, &BriefController::briefChanged);
        brief.startRefresh();
        QTRY_VERIFY(!brief.refreshing());
        QVERIFY(!brief.hasBrief());
        QCOMPARE(changed.count(), 1);
        // Not a sign-out: the store keeps its user.
        QCOMPARE(m_session.store->phase(), Store::Phase::Ready);

        // The first fetch fails the same way and leaves `refreshing` alone.
        QVERIFY(status ? m_session.fail(u"api/brief"_s, status) : m_session.garble(u"api/brief"_s));
        // A new controller has no brief to lose. Its load() is awaited directly, without
        // startRefresh(), so `refreshing` has no reason to turn true.
        BriefController again;
        Coro::waitFor(again.load());
        QVERIFY(!again.hasBrief());
        QVERIFY(!again.refreshing());
    }

    void briefRowClosesThenOpensTheTask()
    {
        Router router(nullptr);
        BriefController brief;
        brief.setRouter(&router);
        QSignalSpy dismissed(&brief, &BriefController::dismissRequested);
        QSignalSpy opened(&router, &Router::openTaskIdChanged);
        // The dismissal comes within the call, the task only once the event loop runs: right after
        // the call the router still has no open task. Opening it at once would break the order the
        // test's name asks for.
        brief.openTask(u"t-9"_s);
        QCOMPARE(dismissed.count(), 1);
        QCOMPARE(router.openTaskId(), std::nullopt);
        QVERIFY(opened.wait(2000));
        QCOMPARE(router.openTaskId(), std::optional(u"t-9"_s));
    }

    // Opening fetches the week; a period fetches only when it really changes; Refresh asks anew.
    void reviewFetchesByPeriod()
    {
        RecordingNetwork network;
        ReviewController review;
        QSignalSpy loading(&review, &ReviewController::loadingChanged);
        review.start();
        QVERIFY(review.loading());
        QTRY_VERIFY(review.hasReview());
        QTRY_VERIFY(!review.loading());
        QCOMPARE(review.review()->kind, u"week"_s);
        QCOMPARE(review.tiles().size(), 6);

        review.setPeriod(u"month"_s);
        QTRY_COMPARE(review.review()->kind, u"month"_s);
        QTRY_VERIFY(!review.loading());
        // Choosing the month again must send nothing: the list of paths below has `kind=month`
        // once.
        review.setPeriod(u"month"_s);
        review.setPeriod(u"semester"_s);
        QTRY_COMPARE(review.review()->kind, u"semester"_s);
        QTRY_VERIFY(!review.loading());
        review.startRefresh();
        QVERIFY(review.loading());
        QTRY_VERIFY(!review.loading());
        QCOMPARE(paths(network),
            (QStringList{u"api/brief?kind=week"_s, u"api/brief?kind=month"_s, u"api/brief?kind=semester"_s,
                u"api/brief?kind=semester&refresh=1"_s}));
    }

    // Once a review is shown, no failure takes it away.
    void reviewFailureKeepsTheReview_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("server error") << 500;
        QTest::newRow("malformed body") << 0;
    }

    void reviewFailureKeepsTheReview()
    {
        QFETCH(int, status);
        ReviewController review;
        review.start();
        QTRY_VERIFY(review.hasReview());
        QTRY_VERIFY(!review.loading());
        // A copy, so that the later comparisons are against the value shown before the failures
        // and not against whatever the controller holds by then.
        const PeriodReview shown = *review.review();

        QVERIFY(status ? m_session.fail(u"api/brief"_s, status) : m_session.garble(u"api/brief"_s));
        review.startRefresh();
        QTRY_VERIFY(!review.loading());
        QCOMPARE(review.review(), std::optional(shown));

        // A period whose fetch fails keeps the previous review too.
        QVERIFY(status ? m_session.fail(u"api/brief"_s, status) : m_session.garble(u"api/brief"_s));
        // The chosen period and the shown review part ways here: the month is selected, but the
        // review stays the one start() fetched.
        review.setPeriod(u"month"_s);
        QVERIFY(review.loading());
        QTRY_VERIFY(!review.loading());
        QCOMPARE(review.review(), std::optional(shown));
    }

    // The week's answer comes after the month was chosen: it would show under the wrong segment.
    void lateAnswerOfALeftPeriodIsDropped()
    {
        QVERIFY(m_session.delay(u"api/brief"_s, 700));
        ReviewController review;
        review.start();
        // Gives the week's request time to leave before the period changes; otherwise there might
        // be no late answer to drop.
        QTest::qWait(50);
        review.setPeriod(u"month"_s);
        QTRY_COMPARE_WITH_TIMEOUT(review.review().has_value(), true, 5000);
        QCOMPARE(review.review()->kind, u"month"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!review.loading(), 5000);
        // Checked a second time after loading has ended, so that a week's answer replacing the
        // month's in between would be noticed.
        QCOMPARE(review.review()->kind, u"month"_s);
    }
};

QTEST_GUILESS_MAIN(BriefReviewTest)
#include "briefreviewtest.moc"
