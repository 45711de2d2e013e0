/*
 * Paints the empty circle into one image and hands it to the shared-texture helper under a key
 * built from the values the picture depends on. Colour setters and size changes bring the private
 * shadow shape up to date and ask for a repaint; the scene graph then calls updatePaintNode, which
 * passes the key with render as a callback. The shadow keeps its own colour and measures, so these
 * must change together with the item's.
 */
#include "emptycircleface.h"

#include "sharedpicture.h"
#include "softshape.h"

#include <QLinearGradient>
#include <QPainter>
#include <QQuickWindow>
#include <cmath>

EmptyCircleFace::EmptyCircleFace(QQuickItem* parent)
    : QQuickItem(parent)
    , m_shadow(std::make_unique<SoftShape>())
{
    // Without this flag Qt Quick would not call updatePaintNode at all.
    setFlag(ItemHasContents);
    m_shadow->setRadius(-1);
    m_shadow->setColor(m_shadowColor);
    m_shadow->setClipToShape(true);
    m_shadow->setFadeToCentre(true);
    // The item has no width yet, so the three measures start at zero; geometryChange sets the real
    // ones.
    shapeShadow();
    // One connection repaints for every colour, so the setters need no update() of their own.
    connect(this, &EmptyCircleFace::lookChanged, this, &QQuickItem::update);
}

EmptyCircleFace::~EmptyCircleFace() = default;

void EmptyCircleFace::assign(QColor& member, const QColor& value)
{
    if (member == value)
        return;
    member = value;
    Q_EMIT lookChanged();
}

void EmptyCircleFace::setTopColor(const QColor& color)
{
    assign(m_topColor, color);
}
void EmptyCircleFace::setBottomColor(const QColor& color)
{
    assign(m_bottomColor, color);
}
void EmptyCircleFace::setShadowColor(const QColor& color)
{
    // The shadow holds its own copy of the colour and gets it first, so whoever reacts to
    // lookChanged finds both in agreement.
    m_shadow->setColor(color);
    assign(m_shadowColor, color);
}
void EmptyCircleFace::setRimColor(const QColor& color)
{
    assign(m_rimColor, color);
}
void EmptyCircleFace::setBorderColor(const QColor& color)
{
    assign(m_borderColor, color);
}

void EmptyCircleFace::shapeShadow()
{
    // Its strength follows the circle's size.
    const qreal diameter = width();
    // A circle 24 points wide gets a stroke of 3, a blur of 1.584 and an offset of 1.5.
    m_shadow->setStrokeWidth(diameter * 0.125);
    m_shadow->setBlur(diameter * 0.066);
    m_shadow->setOffsetY(diameter * 0.0625);
}

QImage EmptyCircleFace::render(qreal devicePixelRatio) const
{
    const QSizeF size(width(), height());
    // The extra point of height holds the rim. Rounding up keeps a partly covered last pixel: 22 ×
    // 22 points at ratio 1.25 need 27.5 × 28.75 pixels and get 28 × 29.
    const QSize pixels(qCeil(size.width() * devicePixelRatio), qCeil((size.height() + 1) * devicePixelRatio));
    if (size.isEmpty())
        return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // From here on the painter measures in points, not pixels.
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF circle(QPointF(0, 0), size);
    // The rim: the circle one point lower, seen as a crescent under the lower edge.
    painter.setBrush(m_rimColor);
    // Drawn first, so the face painted over it leaves only the crescent.
    painter.drawEllipse(circle.translated(0, 1));
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0, m_topColor);
    gradient.setColorAt(1, m_bottomColor);
    painter.setBrush(gradient);
    painter.drawEllipse(circle);
    if (m_shadowColor.alpha() > 0)
        painter.drawImage(QPointF(0, 0), m_shadow->renderAt(size, devicePixelRatio));
    if (m_borderColor.alpha() > 0) {
        // Half a point inside the edge, widened by the half pixel of smoothing Qt Quick gives a
        // thin rectangle border, so it looks as the circle's border drawn as a rectangle did.
        const qreal width = 0.5 + 0.5 / devicePixelRatio;
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(m_borderColor, width));
        // The pen straddles its path, so the path moves in by half the pen's width to keep the
        // line inside the circle: at ratio 2 the pen is 0.75 and the inset 0.375.
        painter.drawEllipse(circle.adjusted(width / 2, width / 2, -width / 2, -width / 2));
    }
    return image;
}

QString EmptyCircleFace::key(qreal devicePixelRatio) const
{
    // Whatever changes the pixels must be part of the key, or two different circles would share
    // one texture.
    return QString::asprintf("empty circle %08x %08x %08x %08x %08x %g %g %g", m_topColor.rgba(), m_bottomColor.rgba(),
        m_shadowColor.rgba(), m_rimColor.rgba(), m_borderColor.rgba(), width(), height(), devicePixelRatio);
}

QSGNode* EmptyCircleFace::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    // A done circle hides this face: drawn once shown, as soft shapes are.
    if (!isVisible())
        return oldNode;
    const qreal devicePixelRatio = window()->effectiveDevicePixelRatio();
    const QSize pixels(qCeil(width() * devicePixelRatio), qCeil((height() + 1) * devicePixelRatio));
    // Because of the rim's point the pixel height is above zero even for an item of no height, so
    // the height needs its own check.
    if (pixels.isEmpty() || height() <= 0) {
        delete oldNode;
        return nullptr;
    }
    // The target comes from the rounded-up pixel size, not the item's size, so each picture pixel
    // covers one device pixel: 28 pixels at 1.25 span 22.4 points for a 22-point item.
    const SharedPicture::Piece whole{
        QRectF(QPointF(0, 0), QSizeF(pixels) / devicePixelRatio), QRectF(QPointF(0, 0), QSizeF(pixels))};
    return SharedPicture::updateNode(
        window(), oldNode, key(devicePixelRatio), [&] { return render(devicePixelRatio); }, {whole});
}

void EmptyCircleFace::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A mere move keeps the picture; only a new size changes the shadow and the key.
    if (newGeometry.size() != oldGeometry.size()) {
        shapeShadow();
        update();
    }
}

void EmptyCircleFace::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    // Changes made while hidden were skipped by updatePaintNode, so becoming visible has to ask
    // for a paint.
    if (change == ItemDevicePixelRatioHasChanged || (change == ItemVisibleHasChanged && value.boolValue))
        update();
}
