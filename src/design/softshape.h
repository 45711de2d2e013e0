#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

/// A soft-edged copy of a rounded shape: the drop shadows, inner shadows and faded highlight
/// strokes of the cards, wells, chips, glass and controls. The shape is the item's rectangle shrunk
/// by `extent` on every side (what the drawing needs beyond the shape), so callers fill their
/// target and set `anchors.margins: -extent`. Painted on the CPU, so it looks the same under every
/// scene-graph backend, the software one of offscreen tests included.
class SoftShape : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT

    /// Corner radius of the shape; negative for a capsule (half the shorter side).
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY shapeChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY shapeChanged)
    /// 0 fills the shape; otherwise its outline is stroked at this width, centred on the edge.
    Q_PROPERTY(qreal strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY shapeChanged)
    /// Gaussian blur, given like a shadow radius: its standard deviation in points.
    Q_PROPERTY(qreal blur READ blur WRITE setBlur NOTIFY shapeChanged)
    Q_PROPERTY(qreal offsetX READ offsetX WRITE setOffsetX NOTIFY shapeChanged)
    Q_PROPERTY(qreal offsetY READ offsetY WRITE setOffsetY NOTIFY shapeChanged)
    /// Keeps only what falls inside the (unmoved) shape: inner shadows and inner lines.
    Q_PROPERTY(bool clipToShape READ clipToShape WRITE setClipToShape NOTIFY shapeChanged)
    /// Clears the shape's own area: a shadow under a translucent fill does not darken it.
    Q_PROPERTY(bool knockout READ knockout WRITE setKnockout NOTIFY shapeChanged)
    /// Opaque at the shape's top edge, fading to nothing at its vertical centre.
    Q_PROPERTY(bool fadeToCentre READ fadeToCentre WRITE setFadeToCentre NOTIFY shapeChanged)
    Q_PROPERTY(qreal extent READ extent NOTIFY shapeChanged)

public:
    explicit SoftShape(QQuickItem* parent = nullptr);

    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    qreal strokeWidth() const { return m_strokeWidth; }
    void setStrokeWidth(qreal width);
    qreal blur() const { return m_blur; }
    void setBlur(qreal blur);
    qreal offsetX() const { return m_offsetX; }
    void setOffsetX(qreal offset);
    qreal offsetY() const { return m_offsetY; }
    void setOffsetY(qreal offset);
    bool clipToShape() const { return m_clipToShape; }
    void setClipToShape(bool clip);
    bool knockout() const { return m_knockout; }
    void setKnockout(bool knockout);
    bool fadeToCentre() const { return m_fadeToCentre; }
    void setFadeToCentre(bool fade);
    qreal extent() const;

    /// The rendered image at `devicePixelRatio` (exposed for tests).
    QImage render(qreal devicePixelRatio) const;
    /// The rendered image of the shape at another size.
    QImage renderAt(const QSizeF& size, qreal devicePixelRatio) const;
    /// Whether the item draws a shared small picture stretched (big enough for its look).
    bool stretches() const;
    /// A Gaussian blur of a premultiplied image (three box passes), transparent beyond its edges.
    static void blurImage(QImage& image, qreal sigma);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void shapeChanged();

private:
    template <typename T> void assign(T& member, const T& value);
    qreal patchCorner() const;
    QImage sharedPatch(qreal devicePixelRatio) const;

    qreal m_radius = 0;
    QColor m_color = Qt::black;
    qreal m_strokeWidth = 0;
    qreal m_blur = 0;
    qreal m_offsetX = 0;
    qreal m_offsetY = 0;
    bool m_clipToShape = false;
    bool m_knockout = false;
    bool m_fadeToCentre = false;
    mutable QImage m_cache;
    mutable bool m_dirty = true;
};
