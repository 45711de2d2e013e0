#pragma once

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QSize>
#include <optional>

/// Decoding of remote image files at a bounded size: the longer side is brought down to
/// `maxPixels` (never up), so a full-size photo is never held in memory.
class ImageDecoder
{
public:
    /// The size a `source` image is decoded at: unchanged when its longer side is within
    /// `maxPixels`, else scaled down (aspect kept, each side at least 1 pixel).
    static QSize thumbnailSize(const QSize& source, qreal maxPixels);

    /// Decodes the first image of an image file as a thumbnail no larger than `maxPixels` on its
    /// longer side, turned upright by its orientation tag. None when the bytes do not decode.
    static std::optional<QImage> decodeThumbnail(const QByteArray& data, qreal maxPixels);

    /// `decodeThumbnail` on the global thread pool: never on the calling thread.
    static QFuture<std::optional<QImage>> downsampleImage(const QByteArray& data, qreal maxPixels);
};
