/*
 * Tests points against a circle by comparing squared distances, which needs no square root; a
 * point exactly on the edge counts as inside.
 */
#include "circlemask.h"

CircleMask::CircleMask(QObject* parent)
    : QObject(parent)
{ }

void CircleMask::setCentre(const QPointF& centre)
{
    if (m_centre == centre)
        return;
    m_centre = centre;
    Q_EMIT changed();
}

void CircleMask::setRadius(qreal radius)
{
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    Q_EMIT changed();
}

bool CircleMask::contains(const QPointF& point) const
{
    const QPointF d = point - m_centre;
    return QPointF::dotProduct(d, d) <= m_radius * m_radius;
}
