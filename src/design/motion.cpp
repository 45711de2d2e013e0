/*
 * Converts a spring's response time and damping fraction into SpringAnimation's units.
 */
#include "motion.h"

#include <QtMath>
#include <cmath>

Motion::Motion(QObject* parent)
    : QObject(parent)
{ }

Motion::Spring Motion::fromResponse(qreal response, qreal dampingFraction)
{
    const qreal omega = 2 * M_PI / response;
    const qreal settleSeconds = std::log(100.0) / (dampingFraction * omega);
    // Response 0.5 with damping 0.85 gives about 2.53, 0.34 and 431.
    return {omega * omega * StepSeconds, 2 * dampingFraction * omega * StepSeconds, qRound(settleSeconds * 1000)};
}
