#pragma once

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QNetworkAccessManager;
class QNetworkReply;

/// An image from the network, decoded off the main thread at `maxPixels` on its longer side and
/// shared through `ImageMemory`. An image already in the cache is drawn in the first frame. While
/// nothing is loaded the item draws nothing, so its children (the placeholder) show through; bind
/// their `visible` to `!loaded`.
///
/// Only http and https addresses are fetched, on a network manager of its own that never carries
/// the sign-in token. Loading starts when the item is on screen and again when `url` changes;
/// leaving the screen or a new `url` cancels the download (a decode already running still fills
/// the cache).
class RemoteImage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
    /// The longest side, in pixels, that the image is decoded at.
    Q_PROPERTY(qreal maxPixels READ maxPixels WRITE setMaxPixels NOTIFY maxPixelsChanged)
    Q_PROPERTY(FillMode fillMode READ fillMode WRITE setFillMode NOTIFY fillModeChanged)
    /// Corner radius the image is clipped to.
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(bool loaded READ isLoaded NOTIFY loadedChanged)
    /// The decoded image's size in pixels (empty while nothing is loaded).
    Q_PROPERTY(QSize imageSize READ imageSize NOTIFY loadedChanged)

public:
    enum class FillMode
    {
        /// The whole image, letterboxed.
        Fit,
        /// Covers the item, cropped (aspect fill).
        Fill
    };
    Q_ENUM(FillMode)

    explicit RemoteImage(QQuickItem* parent = nullptr);
    ~RemoteImage() override;

    /// The network manager image requests go through; nullptr restores the built-in one.
    /// It must never be the API client's manager (that one signs requests).
    static void setNetworkAccessManager(QNetworkAccessManager* manager);
    static QNetworkAccessManager* networkAccessManager();
    static bool isFetchable(const QUrl& url);

    QUrl url() const { return m_url; }
    void setUrl(const QUrl& url);
    qreal maxPixels() const { return m_maxPixels; }
    void setMaxPixels(qreal maxPixels);
    FillMode fillMode() const { return m_fillMode; }
    void setFillMode(FillMode mode);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    bool isLoaded() const { return !m_image.isNull(); }
    QSize imageSize() const { return m_image.size(); }

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void urlChanged();
    void maxPixelsChanged();
    void fillModeChanged();
    void radiusChanged();
    void loadedChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    bool isOnScreen() const;
    void seedFromCache();
    void load();
    void cancel();
    void setImage(const QImage& image);

    QUrl m_url;
    qreal m_maxPixels = 1400;
    FillMode m_fillMode = FillMode::Fill;
    qreal m_radius = 0;
    QImage m_image;
    QPointer<QNetworkReply> m_reply;
};
