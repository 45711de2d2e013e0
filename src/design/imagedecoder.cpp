/*
 * Turns the bytes of an image file into a thumbnail of bounded size. downsampleImage runs
 * decodeThumbnail on a pool thread, and that asks thumbnailSize twice: before reading, to scale
 * during the decode, and afterwards, to catch whatever is still too large.
 */
#include "imagedecoder.h"

#include <QBuffer>
#include <QImageReader>
#include <QtConcurrent>
#include <cmath>

QSize ImageDecoder::thumbnailSize(const QSize& source, qreal maxPixels)
{
    if (source.isEmpty() || maxPixels < 1)
        return {};
    const int longer = qMax(source.width(), source.height());
    if (longer <= maxPixels)
        return source;
    // With a limit of 1000, 4000 × 3000 becomes 1000 × 750. With a limit of 100, 5000 × 2 would
    // round to a height of 0, which qMax lifts to 1.
    const qreal scale = maxPixels / longer;
    return {qMax(1, int(std::lround(source.width() * scale))), qMax(1, int(std::lround(source.height() * scale)))};
}

std::optional<QImage> ImageDecoder::decodeThumbnail(const QByteArray& data, qreal maxPixels)
{
    if (maxPixels < 1)
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // The stored size is before the orientation transform; the longer side is the same either way.
    const QSize stored = reader.size();
    if (stored.isValid()) {
        const QSize target = thumbnailSize(stored, maxPixels);
        if (target.isEmpty())
            return std::nullopt;
        reader.setScaledSize(target);
    }
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    // A format that cannot tell its size up front is decoded first and scaled afterwards.
    if (const QSize target = thumbnailSize(image.size(), maxPixels); target != image.size())
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

QFuture<std::optional<QImage>> ImageDecoder::downsampleImage(const QByteArray& data, qreal maxPixels)
{
    // The bytes are captured by value, so the caller may let go of its own copy before the decode
    // runs.
    return QtConcurrent::run([data, maxPixels] { return decodeThumbnail(data, maxPixels); });
}
