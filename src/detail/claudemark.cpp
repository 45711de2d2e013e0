/*
 * Paints the mark as stroked rays scaled to the item's actual width and height; the size property
 * only sets the implicit size.
 */
#include "claudemark.h"

#include "detail/core/assistanthandoff.h"

#include <QPainter>

ClaudeMark::ClaudeMark(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitSize(m_size, m_size);
}

void ClaudeMark::setMarkSize(qreal size)
{
    // An unchanged size stops here, so writing the same value again causes neither a repaint nor a
    // signal.
    if (qFuzzyCompare(m_size, size))
        return;
    m_size = size;
    setImplicitSize(size, size);
    update();
    Q_EMIT sizeChanged();
}

void ClaudeMark::paint(QPainter* painter)
{
    const QSizeF canvas(width(), height());
    if (canvas.isEmpty())
        return;
    QPen pen(color(), AssistantHandoff::markLineWidth(canvas), Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(pen);
    painter->drawLines(AssistantHandoff::markRays(canvas));
}
