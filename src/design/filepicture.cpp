/*
 * Shows a picture file through a texture shared by source and source size. A setter drops the
 * remembered picture size and schedules a paint; updatePaintNode then reads the size from the
 * file, works out where the picture goes and passes render as the callback that supplies the
 * pixels. render and pictureSize both set up their reader through prepare, which keeps the
 * announced size and the drawn one in step.
 */
#include "filepicture.h"

#include "sharedpicture.h"

#include <QFileInfo>
#include <QImageReader>
#include <QQmlFile>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

FilePicture::FilePicture(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void FilePicture::setSource(const QUrl& source)
{
    if (source == m_source)
        return;
    m_source = source;
    // The remembered size belongs to the old file; the next visible paint reads the new one.
    m_pictureSize.reset();
    update();
    Q_EMIT sourceChanged();
}

void FilePicture::setSourceSize(const QSize& size)
{
    if (size == m_sourceSize)
        return;
    m_sourceSize = size;
    m_pictureSize.reset();
    update();
    Q_EMIT sourceSizeChanged();
}

namespace {

// Sets the reader to the file, drawn to fit `sourceSize`; false for a source that is no file.
bool prepare(QImageReader& reader, const QUrl& source, const QSize& sourceSize)
{
    const QString path = QQmlFile::urlToLocalFileOrQrc(source);
    if (path.isEmpty())
        return false;
    reader.setFileName(path);
    // Named by its suffix, the reader loads that one format's plugin instead of asking them all.
    reader.setFormat(QFileInfo(path).suffix().toLower().toLatin1());
    const QSize own = reader.size();
    // A 200 × 100 file in a 64 × 64 box is read at 64 × 32, and a smaller file is scaled up the
    // same way. When the format cannot tell its size, the picture is read unscaled.
    if (!sourceSize.isEmpty() && own.isValid())
        reader.setScaledSize(own.scaled(sourceSize, Qt::KeepAspectRatio));
    // True only means the source names a path; a missing or broken file shows up when the reader
    // is used.
    return true;
}

} // namespace

QImage FilePicture::render(const QUrl& source, const QSize& sourceSize)
{
    QImageReader reader;
    if (!prepare(reader, source, sourceSize))
        return {};
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QSize FilePicture::pictureSize(const QUrl& source, const QSize& sourceSize)
{
    QImageReader reader;
    if (!prepare(reader, source, sourceSize))
        return {};
    // The scaled size is valid only when prepare set one; otherwise the file's own size counts.
    const QSize size = reader.scaledSize().isValid() ? reader.scaledSize() : reader.size();
    return size.isValid() ? size : QSize();
}

QRectF FilePicture::fitted(const QSizeF& picture, const QRectF& bounds)
{
    if (picture.isEmpty() || bounds.isEmpty())
        return {};
    const QSizeF shown = picture.scaled(bounds.size(), Qt::KeepAspectRatio);
    // A 64 × 32 picture in a 20 × 20 box is shown at 20 × 10, starting at (0, 5).
    return QRectF(bounds.center() - QPointF(shown.width() / 2, shown.height() / 2), shown);
}

QSGNode* FilePicture::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    // Hidden, it neither reads its file nor draws: drawn once shown, as soft shapes are.
    if (!isVisible())
        return oldNode;
    // An unreadable file is remembered too, as an empty size, so it is not opened again on each
    // paint until a setter resets it.
    if (!m_pictureSize)
        m_pictureSize = pictureSize(m_source, m_sourceSize);
    const QRectF target = fitted(QSizeF(*m_pictureSize), boundingRect());
    if (target.isEmpty()) {
        delete oldNode;
        return nullptr;
    }
    // The item's own size stays out of the key: items of different sizes use the same texture,
    // each with its own target.
    const QString key
        = u"file %1 %2x%3"_s.arg(m_source.toString()).arg(m_sourceSize.width()).arg(m_sourceSize.height());
    return SharedPicture::updateNode(window(), oldNode, key, [this] { return render(m_source, m_sourceSize); },
        {{target, QRectF(QPointF(), QSizeF(*m_pictureSize))}});
}

void FilePicture::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

void FilePicture::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    // Catches up on the paint that was skipped while hidden.
    if (change == ItemVisibleHasChanged && value.boolValue)
        update();
}
