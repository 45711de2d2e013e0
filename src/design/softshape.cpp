#include "softshape.h"

#include "sharedpicture.h"

#include <QHash>
#include <QLinearGradient>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

QPainterPath shapePath(const QRectF& rect, qreal radius)
{
    const qreal r
        = radius < 0 ? qMin(rect.width(), rect.height()) / 2 : qMin(radius, qMin(rect.width(), rect.height()) / 2);
    QPainterPath path;
    path.addRoundedRect(rect, r, r);
    return path;
}

// Box widths whose three passes approximate a Gaussian of standard deviation sigma.
std::vector<int> boxesForGauss(qreal sigma, int passes)
{
    const qreal ideal = std::sqrt(12 * sigma * sigma / passes + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const qreal mIdeal
        = (12 * sigma * sigma - passes * lower * lower - 4 * passes * lower - 3 * passes) / (-4 * lower - 4);
    const int m = int(std::lround(mIdeal));
    std::vector<int> sizes;
    for (int i = 0; i < passes; ++i)
        sizes.push_back(i < m ? lower : upper);
    return sizes;
}

// One box pass along a line of `count` pixels, `step` bytes apart; zero beyond both ends.
void boxLine(uchar* line, int count, int step, int radius, std::vector<int>& sums)
{
    sums.assign(std::size_t(count + 1) * 4, 0);
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < 4; ++c)
            sums[std::size_t(i + 1) * 4 + c] = sums[std::size_t(i) * 4 + c] + line[i * step + c];
    const int width = 2 * radius + 1;
    for (int i = 0; i < count; ++i) {
        const int from = qMax(0, i - radius);
        const int to = qMin(count, i + radius + 1);
        for (int c = 0; c < 4; ++c) {
            const int sum = sums[std::size_t(to) * 4 + c] - sums[std::size_t(from) * 4 + c];
            line[i * step + c] = uchar((sum + width / 2) / width);
        }
    }
}

// Keeps what is drawn at full strength at the shape's top edge, fading it to nothing at its
// vertical centre.
void fadeDownToCentre(QPainter& painter, const QRectF& shape, const QSizeF& size)
{
    QLinearGradient fade(0, shape.top(), 0, shape.center().y());
    fade.setColorAt(0, Qt::black);
    fade.setColorAt(1, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.fillRect(QRectF(QPointF(0, 0), size), fade);
}

} // namespace

SoftShape::SoftShape(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
    connect(this, &SoftShape::shapeChanged, this, &QQuickItem::update);
}

template <typename T> void SoftShape::assign(T& member, const T& value)
{
    if (member == value)
        return;
    member = value;
    Q_EMIT shapeChanged();
}

void SoftShape::setRadius(qreal radius)
{
    assign(m_radius, radius);
}
void SoftShape::setColor(const QColor& color)
{
    assign(m_color, color);
}
void SoftShape::setStrokeWidth(qreal width)
{
    assign(m_strokeWidth, width);
}
void SoftShape::setBlur(qreal blur)
{
    assign(m_blur, blur);
}
void SoftShape::setOffsetX(qreal offset)
{
    assign(m_offsetX, offset);
}
void SoftShape::setOffsetY(qreal offset)
{
    assign(m_offsetY, offset);
}
void SoftShape::setClipToShape(bool clip)
{
    assign(m_clipToShape, clip);
}
void SoftShape::setKnockout(bool knockout)
{
    assign(m_knockout, knockout);
}
void SoftShape::setFadeToCentre(bool fade)
{
    assign(m_fadeToCentre, fade);
}
void SoftShape::setContactColor(const QColor& color)
{
    assign(m_contactColor, color);
}
void SoftShape::setContactBlur(qreal blur)
{
    assign(m_contactBlur, blur);
}
void SoftShape::setContactOffsetY(qreal offset)
{
    assign(m_contactOffsetY, offset);
}

void SoftShape::setBottomColor(const QColor& color)
{
    assign(m_bottomColor, color);
}
void SoftShape::setBorderColor(const QColor& color)
{
    assign(m_borderColor, color);
}
void SoftShape::setFillColor(const QColor& color)
{
    assign(m_fillColor, color);
}
void SoftShape::setHighlightColor(const QColor& color)
{
    assign(m_highlightColor, color);
}

bool SoftShape::hasContact() const
{
    return m_contactColor.alpha() > 0;
}

bool SoftShape::hasGradient() const
{
    return m_bottomColor.isValid() && m_strokeWidth <= 0;
}

qreal SoftShape::blurReach() const
{
    const qreal reach = 3 * m_blur + qMax(qAbs(m_offsetX), qAbs(m_offsetY));
    return hasContact() ? qMax(reach, 3 * m_contactBlur + qAbs(m_contactOffsetY)) : reach;
}

qreal SoftShape::extent() const
{
    if (m_clipToShape)
        return 0;
    qreal reach = 3 * m_blur + m_strokeWidth / 2 + qMax(qAbs(m_offsetX), qAbs(m_offsetY));
    if (hasContact())
        reach = qMax(reach, 3 * m_contactBlur + qAbs(m_contactOffsetY));
    // The highlight's outer half lies beyond the edge.
    if (m_highlightColor.alpha() > 0)
        reach = qMax<qreal>(reach, 0.5);
    return std::ceil(reach);
}

QImage SoftShape::render(qreal devicePixelRatio) const
{
    return renderAt(QSizeF(width(), height()), devicePixelRatio);
}

QImage SoftShape::layer(const QSizeF& size, qreal devicePixelRatio, const QBrush& brush, qreal strokeWidth, qreal blur,
    const QPointF& offset) const
{
    const QSize pixels(qCeil(size.width() * devicePixelRatio), qCeil(size.height() * devicePixelRatio));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    const qreal margin = extent();
    const QRectF shape = QRectF(QPointF(0, 0), size).adjusted(margin, margin, -margin, -margin);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QRectF filled = shape.translated(offset);
        qreal radius = m_radius;
        if (m_borderColor.alpha() > 0 && strokeWidth <= 0) {
            // A translucent border shows what lies behind the shape, not the fill, as a
            // rectangle's border does: the fill stops where the border begins.
            filled.adjust(1, 1, -1, -1);
            radius = m_radius < 0 ? m_radius : qMax<qreal>(0, m_radius - 1);
        }
        const QPainterPath moved = shapePath(filled, radius);
        if (strokeWidth > 0)
            painter.strokePath(moved, QPen(brush, strokeWidth));
        else
            painter.fillPath(moved, brush);
    }
    blurImage(image, blur * devicePixelRatio);
    return image;
}

QImage SoftShape::renderAt(const QSizeF& size, qreal devicePixelRatio) const
{
    const QSize pixels(qCeil(size.width() * devicePixelRatio), qCeil(size.height() * devicePixelRatio));
    if (pixels.isEmpty())
        return {};
    const qreal margin = extent();
    const QRectF shape = QRectF(QPointF(0, 0), size).adjusted(margin, margin, -margin, -margin);
    if (shape.isEmpty()) {
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(devicePixelRatio);
        image.fill(Qt::transparent);
        return image;
    }
    QBrush brush(m_color);
    if (hasGradient()) {
        QLinearGradient gradient(0, shape.top() + m_offsetY, 0, shape.bottom() + m_offsetY);
        gradient.setColorAt(0, m_color);
        gradient.setColorAt(1, m_bottomColor);
        brush = QBrush(gradient);
    }
    QImage image = layer(size, devicePixelRatio, brush, m_strokeWidth, m_blur, QPointF(m_offsetX, m_offsetY));
    if (m_clipToShape || m_knockout || m_fadeToCentre || hasContact() || m_borderColor.alpha() > 0
        || m_highlightColor.alpha() > 0 || m_fillColor.alpha() > 0) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPainterPath unmoved = shapePath(shape, m_radius);
        if (m_clipToShape) {
            // Through a full-size mask: a path fill would leave the pixels it does not cover untouched.
            QImage mask(image.size(), QImage::Format_ARGB32_Premultiplied);
            mask.setDevicePixelRatio(devicePixelRatio);
            mask.fill(Qt::transparent);
            QPainter maskPainter(&mask);
            maskPainter.setRenderHint(QPainter::Antialiasing);
            maskPainter.fillPath(unmoved, Qt::black);
            maskPainter.end();
            painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            painter.drawImage(QPointF(0, 0), mask);
        }
        if (m_fillColor.alpha() > 0) {
            painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
            painter.fillPath(unmoved, m_fillColor);
        }
        if (m_knockout) {
            painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
            painter.fillPath(unmoved, Qt::black);
        }
        if (hasContact()) {
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.drawImage(QPointF(0, 0),
                layer(size, devicePixelRatio, m_contactColor, 0, m_contactBlur, QPointF(0, m_contactOffsetY)));
            // The card lies over the rest: its hairline border and antialiased edge show what is
            // under them, its inside does not.
            const qreal covered = 2;
            painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
            painter.fillPath(shapePath(shape.adjusted(covered, covered, -covered, -covered),
                                 m_radius < 0 ? m_radius : qMax<qreal>(0, m_radius - covered)),
                Qt::black);
        }
        if (m_borderColor.alpha() > 0) {
            // Inside the edge, around the fill, as a rectangle's border lies.
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.strokePath(shapePath(shape.adjusted(0.5, 0.5, -0.5, -0.5),
                                   m_radius < 0 ? m_radius : qMax<qreal>(0, m_radius - 0.5)),
                QPen(m_borderColor, 1));
        }
        if (m_highlightColor.alpha() > 0) {
            // Stroked apart and faded, then laid over: a pen with a gradient antialiases the curves
            // differently.
            QImage highlight = layer(size, devicePixelRatio, m_highlightColor, 1, 0, {});
            QPainter highlightPainter(&highlight);
            fadeDownToCentre(highlightPainter, shape, size);
            highlightPainter.end();
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.drawImage(QPointF(0, 0), highlight);
        }
        if (m_fadeToCentre)
            fadeDownToCentre(painter, shape, size);
    }
    return image;
}

void SoftShape::blurImage(QImage& image, qreal sigma)
{
    if (sigma < 0.25 || image.isNull())
        return;
    Q_ASSERT(image.format() == QImage::Format_ARGB32_Premultiplied);
    const int w = image.width();
    const int h = image.height();
    std::vector<int> sums;
    for (const int size : boxesForGauss(sigma, 3)) {
        const int radius = (size - 1) / 2;
        if (radius <= 0)
            continue;
        for (int y = 0; y < h; ++y)
            boxLine(image.scanLine(y), w, 4, radius, sums);
        uchar* bits = image.bits();
        const int stride = int(image.bytesPerLine());
        for (int x = 0; x < w; ++x)
            boxLine(bits + x * 4, h, stride, radius, sums);
    }
}

qreal SoftShape::patchCorner() const
{
    // Beyond this from each side, the picture no longer changes along that side: the corner, its
    // blur and its offset all lie within it. A capsule's corner is half its shorter side.
    const qreal radius = m_radius < 0 ? qMin(width(), height()) / 2 : m_radius;
    return std::ceil(extent() + radius + blurReach() + 1);
}

bool SoftShape::stretchesAcross() const
{
    // A capsule keeps its ends only while its width stays the longer side.
    return width() > 2 * patchCorner() + 1 && (m_radius >= 0 || width() >= height());
}

bool SoftShape::stretchesDown() const
{
    // A fade or a gradient follows the height: those are drawn at their own height.
    return !m_fadeToCentre && !hasGradient() && m_highlightColor.alpha() == 0 && height() > 2 * patchCorner() + 1
        && (m_radius >= 0 || height() >= width());
}

bool SoftShape::stretches() const
{
    return stretchesAcross() || stretchesDown();
}

qreal SoftShape::edgeBand() const
{
    // Along a straight edge, the picture farther in than this is the shape's inside, all alike.
    return std::ceil(extent() + blurReach() + m_strokeWidth / 2 + 1);
}

SoftShape::Cut SoftShape::cut(qreal length, bool stretch) const
{
    // From each end: just inside the shape's edge (a knocked-out inside is clear from the edge,
    // a covered one from two points in), where the edge band ends, and where the corner ends.
    const qreal c = patchCorner();
    const qreal end = stretch ? c : length / 2;
    QVarLengthArray<qreal, 3> ends;
    for (const qreal at : {extent() + 3, qMin(edgeBand(), c), c}) {
        if (at > (ends.isEmpty() ? 0 : ends.last()) && (at < end || (stretch && at == c)))
            ends.append(at);
    }
    Cut cut;
    cut.patch = stretch ? 2 * c + 1 : length;
    int i = 0;
    cut.target[i] = cut.source[i] = 0;
    for (const qreal at : ends) {
        ++i;
        cut.target[i] = cut.source[i] = at;
    }
    // Between the corners: the picture as is, or its one-point middle stripe stretched.
    for (auto at = ends.crbegin(); at != ends.crend(); ++at) {
        ++i;
        cut.target[i] = length - *at;
        cut.source[i] = cut.patch - *at;
    }
    ++i;
    cut.target[i] = length;
    cut.source[i] = cut.patch;
    cut.pieces = i;
    return cut;
}

QString SoftShape::patchKey(const QSizeF& patch, qreal devicePixelRatio) const
{
    return QString::asprintf("%g %08x %g %g %g %g %d %d %d %08x %g %g %08x %08x %08x %08x %g %g %g", m_radius,
        m_color.rgba(), m_strokeWidth, m_blur, m_offsetX, m_offsetY, int(m_clipToShape), int(m_knockout),
        int(m_fadeToCentre), m_contactColor.rgba(), m_contactBlur, m_contactOffsetY,
        hasGradient() ? m_bottomColor.rgba() : 0u, m_borderColor.rgba(), m_highlightColor.rgba(), m_fillColor.rgba(),
        patch.width(), patch.height(), devicePixelRatio);
}

namespace {

// The pixels within `area` that hold any colour: their bounding box, empty for none.
QRect inkedWithin(const QImage& image, const QRectF& area)
{
    const QRect pixels = QRect(QPoint(int(std::floor(area.left())), int(std::floor(area.top()))),
        QPoint(int(std::ceil(area.right())) - 1, int(std::ceil(area.bottom())) - 1))
                             .intersected(image.rect());
    QRect inked;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int x = pixels.left();
        while (x <= pixels.right() && qAlpha(line[x]) == 0)
            ++x;
        if (x > pixels.right())
            continue;
        int last = pixels.right();
        while (qAlpha(line[last]) == 0)
            --last;
        inked |= QRect(QPoint(x, y), QPoint(last, y));
    }
    return inked;
}

// One side of a piece: where it is drawn, in points, and what it shows of the picture, in pixels.
struct Span
{
    qreal targetFrom;
    qreal targetTo;
    qreal sourceFrom;
    qreal sourceTo;
};

// The span narrowed to the pixels from `inkedFrom` to `inkedTo`, drawn where they were. A
// stretched span keeps its length: its pixels are not drawn one for one.
Span trimmed(const Span& span, int inkedFrom, int inkedTo, qreal devicePixelRatio)
{
    if (qAbs((span.targetTo - span.targetFrom) * devicePixelRatio - (span.sourceTo - span.sourceFrom)) > 1e-6)
        return span;
    const qreal from = qMax<qreal>(span.sourceFrom, inkedFrom);
    const qreal to = qMin<qreal>(span.sourceTo, inkedTo + 1);
    return {span.targetFrom + (from - span.sourceFrom) / devicePixelRatio,
        span.targetTo - (span.sourceTo - to) / devicePixelRatio, from, to};
}

} // namespace

SoftShape::Patch SoftShape::sharedPatch(const Cut& across, const Cut& down, qreal devicePixelRatio, QString* key) const
{
    // One picture per look, size and scale, shared by every item that has that look: rows of a
    // list, however many and however wide, draw it stretched instead of blurring their own. Items
    // of every window render theirs while the GUI thread waits, but a lock costs nothing here.
    static QMutex lock;
    static QHash<QString, Patch> patches;
    *key = patchKey(QSizeF(across.patch, down.patch), devicePixelRatio);
    const QMutexLocker locker(&lock);
    const auto found = patches.constFind(*key);
    if (found != patches.cend())
        return *found;
    if (patches.size() > 512)
        patches.clear();
    Patch patch;
    patch.image = renderAt(QSizeF(across.patch, down.patch), devicePixelRatio);
    for (int column = 0; column < across.pieces; ++column)
        for (int row = 0; row < down.pieces; ++row)
            patch.inked.append(patch.image.isNull()
                    ? QRect()
                    : inkedWithin(patch.image,
                        QRectF(QPointF(across.source[column], down.source[row]) * devicePixelRatio,
                            QPointF(across.source[column + 1], down.source[row + 1]) * devicePixelRatio)));
    return *patches.insert(*key, patch);
}

SoftShape::Drawing SoftShape::drawing(qreal devicePixelRatio) const
{
    const Cut across = cut(width(), stretchesAcross());
    const Cut down = cut(height(), stretchesDown());
    Drawing drawing;
    drawing.image = sharedPatch(across, down, devicePixelRatio, &drawing.key);
    int index = 0;
    // Each piece is drawn only over the pixels of it that hold colour: a shadow's soft edge fades
    // to nothing well before the picture ends.
    for (int column = 0; column < across.pieces; ++column) {
        for (int row = 0; row < down.pieces; ++row) {
            const QRect inked = drawing.image.inked.value(index++);
            if (inked.isEmpty())
                continue;
            const qreal dpr = devicePixelRatio;
            const Span x = trimmed({across.target[column], across.target[column + 1], across.source[column] * dpr,
                                       across.source[column + 1] * dpr},
                inked.left(), inked.right(), dpr);
            const Span y
                = trimmed({down.target[row], down.target[row + 1], down.source[row] * dpr, down.source[row + 1] * dpr},
                    inked.top(), inked.bottom(), dpr);
            drawing.pieces.append({QRectF(QPointF(x.targetFrom, y.targetFrom), QPointF(x.targetTo, y.targetTo)),
                QRectF(QPointF(x.sourceFrom, y.sourceFrom), QPointF(x.sourceTo, y.sourceTo))});
        }
    }
    return drawing;
}

qreal SoftShape::drawnArea() const
{
    qreal area = 0;
    for (const Piece& piece : drawing(window() ? window()->effectiveDevicePixelRatio() : 1.0).pieces)
        area += piece.target.width() * piece.target.height();
    return area;
}

QList<QRectF> SoftShape::drawnPieces() const
{
    QList<QRectF> pieces;
    for (const Piece& piece : drawing(window() ? window()->effectiveDevicePixelRatio() : 1.0).pieces)
        pieces.append(piece.target);
    return pieces;
}

void SoftShape::paint(QPainter* painter) const
{
    const Drawing shown = drawing(window() ? window()->effectiveDevicePixelRatio() : 1.0);
    for (const Piece& piece : shown.pieces)
        painter->drawImage(piece.target, shown.image.image, piece.source);
}

QSGNode* SoftShape::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    // The scene graph asks hidden items too: a row's selection glow, a circle's other face. Drawn
    // once shown (see itemChange).
    if (!isVisible())
        return oldNode;
    const Drawing shown = drawing(window()->effectiveDevicePixelRatio());
    return SharedPicture::updateNode(
        window(), oldNode, shown.key, [&] { return shown.image.image; }, shown.pieces);
}

void SoftShape::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

void SoftShape::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemDevicePixelRatioHasChanged || (change == ItemVisibleHasChanged && value.boolValue))
        update();
}
