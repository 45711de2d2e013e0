/*
 * Strokes the tick as a polyline: paint() insets the item's rectangle, trimmed() cuts the path
 * given by points() to length, and the pen draws what is left. A setter that changes its value
 * asks for a repaint. Painting is skipped while the item is hidden and asked for again when it is
 * shown.
 */
#include "checkmark.h"

#include <QLineF>
#include <QPainter>

Checkmark::Checkmark(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

std::array<QPointF, 3> Checkmark::points(const QRectF& rect)
{
    const qreal w = rect.width();
    const qreal h = rect.height();
    return {QPointF(rect.left() + 0.08 * w, rect.center().y() + 0.04 * h),
        QPointF(rect.left() + 0.38 * w, rect.bottom() - 0.14 * h),
        QPointF(rect.right() - 0.04 * w, rect.top() + 0.16 * h)};
}

// In a 100 by 100 rectangle at the origin the points are (8, 54), (38, 86) and (96, 16), so the
// arms measure about 43.9 and 90.9. A trim of 0.5 wants 67.4: the whole short arm, then 23.5 of
// the long one, about 0.26 of its length. An arm of no length takes its start point instead of
// dividing by zero.
QPolygonF Checkmark::trimmed(const QRectF& rect, qreal trim)
{
    const auto p = points(rect);
    const qreal t = qBound(0.0, trim, 1.0);
    if (t <= 0)
        return {};
    const qreal first = QLineF(p[0], p[1]).length();
    const qreal second = QLineF(p[1], p[2]).length();
    const qreal wanted = t * (first + second);
    if (wanted <= first)
        return {p[0], QLineF(p[0], p[1]).pointAt(first > 0 ? wanted / first : 0)};
    return {p[0], p[1], QLineF(p[1], p[2]).pointAt(second > 0 ? (wanted - first) / second : 0)};
}

void Checkmark::setTrim(qreal trim)
{
    if (qFuzzyCompare(m_trim, trim))
        return;
    m_trim = trim;
    Q_EMIT trimChanged();
    update();
}

void Checkmark::setColor(const QColor& color)
{
    if (m_color == color)
        return;
    m_color = color;
    Q_EMIT colorChanged();
    update();
}

void Checkmark::setLineWidth(qreal width)
{
    if (qFuzzyCompare(m_lineWidth, width))
        return;
    m_lineWidth = width;
    Q_EMIT lineWidthChanged();
    update();
}

void Checkmark::paint(QPainter* painter)
{
    const QRectF frame = QRectF(0, 0, width(), height()).adjusted(m_lineWidth, m_lineWidth, -m_lineWidth, -m_lineWidth);
    const QPolygonF line = trimmed(frame, m_trim);
    // A trim of 0 gives an empty polygon.
    if (line.size() < 2)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    QPen pen(m_color, m_lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    painter->setPen(pen);
    painter->drawPolyline(line);
}

QSGNode* Checkmark::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data)
{
    // Every open task's circle holds a hidden tick: each painted would be a picture of its own.
    // Painted once shown, as soft shapes are.
    if (!isVisible())
        return oldNode;
    return QQuickPaintedItem::updatePaintNode(oldNode, data);
}

void Checkmark::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickPaintedItem::itemChange(change, value);
    // Changes made while hidden were not painted, so becoming visible needs an update of its own.
    if (change == ItemVisibleHasChanged && value.boolValue)
        update();
}
