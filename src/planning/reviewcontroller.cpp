/*
 * Fetches a written review for a chosen period and exposes it as display values computed on
 * demand. Changing the period or calling start() begins a numbered sheet fetch, startRefresh() an
 * unnumbered one, and both run through fetch(), which decides on arrival whether the answer is
 * still wanted. Fetches may overlap, so loading is a counter and not a flag.
 */
#include "reviewcontroller.h"

#include "briefvariants.h"
#include "model/environment.h"
#include "navigation/router.h"
#include "planning/core/briefcontent.h"
#include "planning/core/screenfetch.h"

using namespace Qt::StringLiterals;

ReviewController::ReviewController(QObject* parent)
    : QObject(parent)
{ }

void ReviewController::setPeriod(const QString& period)
{
    if (m_period == period)
        return;
    m_period = period;
    Q_EMIT periodChanged();
    // Comes after the assignment, because fetch() copies m_period as it begins.
    startSheetFetch();
}

QStringList ReviewController::periods()
{
    return {u"week"_s, u"month"_s, u"semester"_s};
}

void ReviewController::setReview(const std::optional<PeriodReview>& review)
{
    if (m_review == review)
        return;
    m_review = review;
    Q_EMIT reviewChanged();
}

QString ReviewController::headline() const
{
    return m_review ? m_review->headline : QString();
}

QVariantList ReviewController::tiles() const
{
    return m_review ? BriefVariants::tiles(BriefContent::reviewTiles(m_review->stats, Environment::locale()))
                    : QVariantList();
}

QVariantList ReviewController::sections() const
{
    return m_review ? BriefVariants::sections(BriefContent::reviewSections(*m_review)) : QVariantList();
}

QString ReviewController::busiestDayLine() const
{
    return m_review ? BriefContent::busiestDayLine(m_review->stats).value_or(QString()) : QString();
}

Router* ReviewController::router() const
{
    return m_router ? m_router.data() : Router::shared();
}

void ReviewController::setRouter(Router* router)
{
    m_router = router;
}

QString ReviewController::periodTitle(const QString& period)
{
    return BriefContent::periodTitle(period);
}

QCoro::Task<> ReviewController::load(bool refresh)
{
    // Without a run number the answer depends on the period alone, so a later sheet fetch for the
    // same period does not displace it.
    return fetch(refresh, std::nullopt);
}

QCoro::Task<> ReviewController::fetch(bool refresh, std::optional<quint64> sheetRun)
{
    QPointer<ReviewController> self(this);
    const QString period = m_period;
    // Only the step from 0 to 1 is announced, and below the step from 1 to 0: two overlapping
    // fetches give two signals, not four.
    if (m_running++ == 0)
        Q_EMIT loadingChanged();
    auto fetching = ScreenFetch::orNone<PeriodReview>(
        [period, refresh](const APIClient& client) { return client.review(period, refresh); });
    const std::optional<PeriodReview> answer = co_await std::move(fetching);
    if (!self)
        co_return;
    // A review of a period the user has left would show under the wrong segment.
    const bool wanted = period == m_period && (!sheetRun || *sheetRun == m_sheetRun);
    // The run number catches what the period cannot: after week (run 1), month (run 2) and week
    // again (run 3), a late answer to run 1 has the right period but 1 differs from 3, so it is
    // dropped.
    if (answer && wanted)
        setReview(answer);
    // Dropped and failed answers count down too; otherwise loading would stay true.
    if (--m_running == 0)
        Q_EMIT loadingChanged();
}

void ReviewController::startSheetFetch()
{
    fetch(false, ++m_sheetRun);
}

void ReviewController::start()
{
    startSheetFetch();
}

void ReviewController::startRefresh()
{
    load(true);
}

void ReviewController::openTask(const QString& taskId)
{
    // Fetched before the signal, whose listener may destroy this object.
    Router* target = router();
    Q_EMIT dismissRequested();
    target->openTaskSoon(taskId);
}

bool ReviewController::present(const QString& json)
{
    const auto review = ScreenFetch::decode<PeriodReview>(json);
    if (review)
        setReview(review);
    return review.has_value();
}
