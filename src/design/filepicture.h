#pragma once

#include <QImage>
#include <QQuickItem>
#include <QSize>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <optional>

/// A picture file (a logo's SVG) drawn once at `sourceSize` and shown scaled to fit the item,
/// centred, with smooth filtering, like an `Image` with `PreserveAspectFit`. Unlike an `Image` it
/// never goes into the scene graph's shared texture atlas: the atlas is made as large as the
/// window (2048 × 1024 pixels, 8 MB, for a 1600 × 1000 window) on the first small image it takes,
/// and the sidebar's provider mark would be the only one. Every item of a window showing one file
/// at one size shares one small texture.
class FilePicture : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

    /// A local or qrc file in any format the image readers know; empty shows nothing.
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    /// The box the picture is drawn to fit, in pixels; empty draws it at its own size.
    Q_PROPERTY(QSize sourceSize READ sourceSize WRITE setSourceSize NOTIFY sourceSizeChanged)

public:
    explicit FilePicture(QQuickItem* parent = nullptr);

    QUrl source() const { return m_source; }
    void setSource(const QUrl& source);
    QSize sourceSize() const { return m_sourceSize; }
    void setSourceSize(const QSize& size);

    /// The picture as this item draws it into its texture; null when the file cannot be read.
    static QImage render(const QUrl& source, const QSize& sourceSize);
    /// The size `render` gives, read from the file's header; empty when the file cannot be read.
    static QSize pictureSize(const QUrl& source, const QSize& sourceSize);
    /// Where a picture of `picture` pixels is shown in `bounds`: as large as fits, centred.
    static QRectF fitted(const QSizeF& picture, const QRectF& bounds);

Q_SIGNALS:
    void sourceChanged();
    void sourceSizeChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    QUrl m_source;
    QSize m_sourceSize;
    // `pictureSize()` of the current source, read once it is first shown.
    std::optional<QSize> m_pictureSize;
};
