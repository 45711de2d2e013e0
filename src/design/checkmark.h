#pragma once

#include <QColor>
#include <QPolygonF>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>
#include <array>

/// The tick of the completion circle: an open path from the short arm through the bottom vertex
/// to the tip, drawn up to `trim` (0 draws nothing, 1 the whole tick) with round caps and joins.
/// The tick's frame is the item shrunk by `lineWidth` on every side, which leaves room for the caps.
class Checkmark : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(qreal trim READ trim WRITE setTrim NOTIFY trimChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(qreal lineWidth READ lineWidth WRITE setLineWidth NOTIFY lineWidthChanged)

public:
    explicit Checkmark(QQuickItem* parent = nullptr);

    /// The three points of the tick in `rect`: (x + 0.08w, midY + 0.04h), (x + 0.38w, maxY − 0.14h),
    /// (maxX − 0.04w, y + 0.16h).
    static std::array<QPointF, 3> points(const QRectF& rect);
    /// The drawn part of the tick for a trim in 0...1, measured along the path's length.
    static QPolygonF trimmed(const QRectF& rect, qreal trim);

    qreal trim() const { return m_trim; }
    void setTrim(qreal trim);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    qreal lineWidth() const { return m_lineWidth; }
    void setLineWidth(qreal width);

    void paint(QPainter* painter) override;

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

Q_SIGNALS:
    void trimChanged();
    void colorChanged();
    void lineWidthChanged();

private:
    qreal m_trim = 1;
    QColor m_color = Qt::white;
    qreal m_lineWidth = 2;
};
