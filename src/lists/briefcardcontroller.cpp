/*
 * Gives each load a number and hands its answer to take(), which drops it when a later load has
 * begun.
 */
#include "briefcardcontroller.h"

#include "planning/core/screenfetch.h"

#include <QPointer>

namespace {

QCoro::Task<> fetch(QPointer<BriefCardController> card, quint64 generation)
{
    auto fetching
        = ScreenFetch::orNone<MorningBrief>([](const APIClient& client) { return client.morningBrief(false); });
    std::optional<MorningBrief> brief = co_await std::move(fetching);
    // The card may be destroyed during the wait; the pointer is then null and the answer is
    // dropped.
    if (card)
        card->take(generation, std::move(brief));
}

} // namespace

BriefCardController::BriefCardController(QObject* parent)
    : QObject(parent)
{ }

void BriefCardController::load()
{
    fetch(this, ++m_generation);
}

bool BriefCardController::present(const QString& json)
{
    std::optional<MorningBrief> brief = ScreenFetch::decode<MorningBrief>(json);
    // A new number makes a fetch still under way stale: if that was 4, this is 5.
    take(++m_generation, brief);
    return brief.has_value();
}

void BriefCardController::take(quint64 generation, std::optional<MorningBrief> brief)
{
    if (generation == m_generation && brief != m_brief) {
        m_brief = std::move(brief);
        Q_EMIT briefChanged();
    }
    Q_EMIT loadFinished();
}
