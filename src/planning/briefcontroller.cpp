/*
 * Holds one optional brief and derives the sheet's texts and sections from it on each read, empty
 * while there is none. `load` and `refresh` both go through `fetch`, whose answer reaches
 * `setBrief`, as does a brief given to `present`.
 */
#include "briefcontroller.h"

#include "briefvariants.h"
#include "navigation/router.h"
#include "planning/core/briefcontent.h"
#include "planning/core/screenfetch.h"

BriefController::BriefController(QObject* parent)
    : QObject(parent)
{ }

void BriefController::setBrief(const std::optional<MorningBrief>& brief)
{
    // An answer equal to the brief shown signals nothing, so the sheet is not built again.
    if (m_brief == brief)
        return;
    m_brief = brief;
    Q_EMIT briefChanged();
}

QString BriefController::headline() const
{
    return m_brief ? m_brief->headline : QString();
}

QStringList BriefController::notes() const
{
    return m_brief ? m_brief->notes : QStringList();
}

QVariantList BriefController::sections() const
{
    return m_brief ? BriefVariants::sections(BriefContent::morningSections(*m_brief)) : QVariantList();
}

QString BriefController::inboxLine() const
{
    return m_brief ? BriefContent::inboxLine(m_brief->inbox).value_or(QString()) : QString();
}

void BriefController::setRefreshing(bool refreshing)
{
    if (m_refreshing == refreshing)
        return;
    m_refreshing = refreshing;
    Q_EMIT refreshingChanged();
}

Router* BriefController::router() const
{
    return m_router ? m_router.data() : Router::shared();
}

void BriefController::setRouter(Router* router)
{
    m_router = router;
}

QCoro::Task<> BriefController::fetch(bool refresh)
{
    // The sheet may close while the request is out. The guard is tested after the await, before a
    // member is touched.
    QPointer<BriefController> self(this);
    auto fetching = ScreenFetch::orNone<MorningBrief>(
        [refresh](const APIClient& client) { return client.morningBrief(refresh); });
    const std::optional<MorningBrief> answer = co_await std::move(fetching);
    if (self)
        setBrief(answer);
}

QCoro::Task<> BriefController::load()
{
    return fetch(false);
}

QCoro::Task<> BriefController::refresh()
{
    QPointer<BriefController> self(this);
    auto fetching = fetch(true);
    co_await std::move(fetching);
    // Tested again here, because the check inside `fetch` only covers `fetch` itself.
    if (self)
        setRefreshing(false);
}

void BriefController::start()
{
    // A QCoro task starts eagerly and runs on when its handle is dropped, so nobody has to await
    // it.
    load();
}

void BriefController::startRefresh()
{
    // Comes first: a fetch that ended without suspending would clear the flag inside `refresh`,
    // and setting it afterwards would leave it on.
    setRefreshing(true);
    refresh();
}

void BriefController::openTask(const QString& taskId)
{
    // Closing may take the sheet and this controller with it.
    Router* target = router();
    Q_EMIT dismissRequested();
    target->openTaskSoon(taskId);
}

bool BriefController::present(const QString& json)
{
    const auto brief = ScreenFetch::decode<MorningBrief>(json);
    if (brief)
        setBrief(brief);
    return brief.has_value();
}
