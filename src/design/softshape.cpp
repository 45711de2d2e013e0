#include "softshape.h"

#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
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

} // namespace

SoftShape::SoftShape(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &SoftShape::shapeChanged, this, [this] {
        m_dirty = true;
        update();
    });
    connect(this, &QQuickItem::widthChanged, this, [this] {
        m_dirty = true;
        update();
    });
    connect(this, &QQuickItem::heightChanged, this, [this] {
        m_dirty = true;
        update();
    });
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

qreal SoftShape::extent() const
{
    if (m_clipToShape)
        return 0;
    return std::ceil(3 * m_blur + m_strokeWidth / 2 + qMax(qAbs(m_offsetX), qAbs(m_offsetY)));
}

QImage SoftShape::render(qreal devicePixelRatio) const
{
    return renderAt(QSizeF(width(), height()), devicePixelRatio);
}

QImage SoftShape::renderAt(const QSizeF& size, qreal devicePixelRatio) const
{
    const QSize pixels(qCeil(size.width() * devicePixelRatio), qCeil(size.height() * devicePixelRatio));
    if (pixels.isEmpty())
        return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);

    const qreal margin = extent();
    const QRectF shape = QRectF(QPointF(0, 0), size).adjusted(margin, margin, -margin, -margin);
    if (shape.isEmpty())
        return image;
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPainterPath moved = shapePath(shape.translated(m_offsetX, m_offsetY), m_radius);
        if (m_strokeWidth > 0)
            painter.strokePath(moved, QPen(m_color, m_strokeWidth));
        else
            painter.fillPath(moved, m_color);
    }
    blurImage(image, m_blur * devicePixelRatio);
    if (m_clipToShape || m_knockout || m_fadeToCentre) {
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
        if (m_knockout) {
            painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
            painter.fillPath(unmoved, Qt::black);
        }
        if (m_fadeToCentre) {
            QLinearGradient fade(0, shape.top(), 0, shape.center().y());
            fade.setColorAt(0, Qt::black);
            fade.setColorAt(1, Qt::transparent);
            painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            painter.fillRect(QRectF(0, 0, width(), height()), fade);
        }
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
    // blur and its offset all lie within it.
    return std::ceil(extent() + qMax<qreal>(m_radius, 0) + 3 * m_blur + qMax(qAbs(m_offsetX), qAbs(m_offsetY)) + 1);
}

bool SoftShape::stretches() const
{
    // A capsule's radius follows its size and a fade follows its height: those are drawn whole.
    const qreal side = 2 * patchCorner() + 1;
    return !m_fadeToCentre && m_radius >= 0 && width() > side && height() > side;
}

QImage SoftShape::sharedPatch(qreal devicePixelRatio) const
{
    // One small picture per look and scale, shared by every item that has that look: rows of a
    // list, however many and however wide, draw it stretched instead of blurring their own.
    static QHash<QString, QImage> patches;
    const QString key = QString::asprintf("%g %08x %g %g %g %g %d %d %g", m_radius, m_color.rgba(), m_strokeWidth,
        m_blur, m_offsetX, m_offsetY, int(m_clipToShape), int(m_knockout), devicePixelRatio);
    const auto found = patches.constFind(key);
    if (found != patches.cend())
        return *found;
    if (patches.size() > 512)
        patches.clear();
    const qreal side = 2 * patchCorner() + 1;
    return *patches.insert(key, renderAt(QSizeF(side, side), devicePixelRatio));
}

void SoftShape::paint(QPainter* painter)
{
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    if (stretches()) {
        m_cache = QImage();
        const QImage patch = sharedPatch(dpr);
        const qreal c = patchCorner();
        const qreal w = width();
        const qreal h = height();
        // Three columns and three rows: corners as drawn, the one-point middle stripes stretched.
        const qreal targetX[] = {0, c, w - c, w};
        const qreal targetY[] = {0, c, h - c, h};
        const qreal sourceX[] = {0, c, c + 1, 2 * c + 1};
        for (int column = 0; column < 3; ++column) {
            for (int row = 0; row < 3; ++row) {
                const QRectF target(
                    QPointF(targetX[column], targetY[row]), QPointF(targetX[column + 1], targetY[row + 1]));
                const QRectF source(QPointF(sourceX[column] * dpr, sourceX[row] * dpr),
                    QPointF(sourceX[column + 1] * dpr, sourceX[row + 1] * dpr));
                painter->drawImage(target, patch, source);
            }
        }
        return;
    }
    if (m_dirty || m_cache.devicePixelRatio() != dpr) {
        m_cache = render(dpr);
        m_dirty = false;
    }
    if (!m_cache.isNull())
        painter->drawImage(QRectF(0, 0, width(), height()), m_cache);
}
