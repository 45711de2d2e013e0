#pragma once

#include "sharedpicture.h"

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QPainter;

/// A soft-edged copy of a rounded shape: the drop shadows, inner shadows and faded highlight
/// strokes of the cards, wells, chips, glass and controls. The shape is the item's rectangle shrunk
/// by `extent` on every side (what the drawing needs beyond the shape), so callers fill their
/// target and set `anchors.margins: -extent`. Rendered on the CPU, so it looks the same under every
/// scene-graph backend, the software one of offscreen tests included; every item with the same
/// look draws one shared picture, stretched along the sides where the picture does not change.
class SoftShape : public QQuickItem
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
    /// A second, tighter drop shadow drawn in the same picture over the first (transparent for
    /// none). It belongs to an opaque card with a hairline border: from two points inside the
    /// shape's edge the card covers everything, so nothing is drawn there.
    Q_PROPERTY(QColor contactColor READ contactColor WRITE setContactColor NOTIFY shapeChanged)
    Q_PROPERTY(qreal contactBlur READ contactBlur WRITE setContactBlur NOTIFY shapeChanged)
    Q_PROPERTY(qreal contactOffsetY READ contactOffsetY WRITE setContactOffsetY NOTIFY shapeChanged)
    /// A filled shape's colour at its bottom edge, from `color` at its top (invalid for a flat fill).
    /// The picture then keeps its height: a stretched middle would flatten the gradient.
    Q_PROPERTY(QColor bottomColor READ bottomColor WRITE setBottomColor NOTIFY shapeChanged)
    /// A one-point line just inside the shape's edge, over the fill (transparent for none).
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor NOTIFY shapeChanged)
    /// The shape filled under the rest of the picture, unmoved (transparent for none): a chip's
    /// capsule under its inner line.
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor NOTIFY shapeChanged)
    /// A one-point line centred on the shape's edge, over the fill and the border, fading from the
    /// top edge to nothing at the vertical centre (transparent for none): a raised face's highlight.
    Q_PROPERTY(QColor highlightColor READ highlightColor WRITE setHighlightColor NOTIFY shapeChanged)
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
    QColor contactColor() const { return m_contactColor; }
    void setContactColor(const QColor& color);
    qreal contactBlur() const { return m_contactBlur; }
    void setContactBlur(qreal blur);
    qreal contactOffsetY() const { return m_contactOffsetY; }
    void setContactOffsetY(qreal offset);
    QColor bottomColor() const { return m_bottomColor; }
    void setBottomColor(const QColor& color);
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor& color);
    QColor fillColor() const { return m_fillColor; }
    void setFillColor(const QColor& color);
    QColor highlightColor() const { return m_highlightColor; }
    void setHighlightColor(const QColor& color);
    qreal extent() const;

    /// The rendered image at `devicePixelRatio` (exposed for tests).
    QImage render(qreal devicePixelRatio) const;
    /// The rendered image of the shape at another size.
    QImage renderAt(const QSizeF& size, qreal devicePixelRatio) const;
    /// Whether the item draws its shared picture stretched along at least one side.
    bool stretches() const;
    /// Draws the item as the scene graph shows it: the shared picture, stretched.
    void paint(QPainter* painter) const;
    /// The area, in points, that the pieces of the shared picture cover: what the item costs to
    /// fill each frame.
    qreal drawnArea() const;
    /// Where the pieces of the shared picture are drawn, in the item's points.
    QList<QRectF> drawnPieces() const;
    /// A Gaussian blur of a premultiplied image (three box passes), transparent beyond its edges.
    static void blurImage(QImage& image, qreal sigma);

Q_SIGNALS:
    void shapeChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* node, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    /// How one side is cut: the ends as drawn and, when the side stretches, the one-point middle
    /// stripe stretched. The ends are cut again just inside the shape's edge and where the edge
    /// band ends, so the parts of the picture that hold no colour (inside a stroke, under a
    /// knocked-out or covered shadow) are not drawn.
    struct Cut
    {
        static constexpr int maxPieces = 7;
        int pieces = 1;
        qreal target[maxPieces + 1] = {};
        qreal source[maxPieces + 1] = {};
        /// The length of the shared picture along this side.
        qreal patch = 0;
    };
    /// The shared picture and, piece by piece (column by column), the pixels of it that hold
    /// any colour (empty for none).
    struct Patch
    {
        QImage image;
        QList<QRect> inked;
    };

    template <typename T> void assign(T& member, const T& value);
    bool hasContact() const;
    bool hasGradient() const;
    /// How far the blur and the offset of the shadows carry colour from the shape's edge.
    qreal blurReach() const;
    /// One layer of the picture: the shape, moved, filled or stroked, and blurred.
    QImage layer(const QSizeF& size, qreal devicePixelRatio, const QBrush& brush, qreal strokeWidth, qreal blur,
        const QPointF& offset) const;
    qreal patchCorner() const;
    qreal edgeBand() const;
    Cut cut(qreal length, bool stretch) const;
    bool stretchesAcross() const;
    bool stretchesDown() const;
    QString patchKey(const QSizeF& patch, qreal devicePixelRatio) const;
    /// The shared picture for the cuts, and its key.
    Patch sharedPatch(const Cut& across, const Cut& down, qreal devicePixelRatio, QString* key) const;
    using Piece = SharedPicture::Piece;
    /// What the item draws at its size: the shared picture and the pieces of it that hold colour.
    struct Drawing
    {
        Patch image;
        QString key;
        QList<Piece> pieces;
    };
    Drawing drawing(qreal devicePixelRatio) const;

    qreal m_radius = 0;
    QColor m_color = Qt::black;
    qreal m_strokeWidth = 0;
    qreal m_blur = 0;
    qreal m_offsetX = 0;
    qreal m_offsetY = 0;
    bool m_clipToShape = false;
    bool m_knockout = false;
    bool m_fadeToCentre = false;
    QColor m_contactColor = Qt::transparent;
    qreal m_contactBlur = 0;
    qreal m_contactOffsetY = 0;
    QColor m_bottomColor;
    QColor m_borderColor = Qt::transparent;
    QColor m_fillColor = Qt::transparent;
    QColor m_highlightColor = Qt::transparent;
};
