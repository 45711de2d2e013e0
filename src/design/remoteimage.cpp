/*
 * Fetches an image over HTTP and paints it scaled into the item with optional rounded corners.
 * Once the item is complete, visible and in a window, load takes the image from the memory cache
 * or starts a transfer, whose bytes are decoded on a pool thread. The result returns to the
 * application's thread, enters the cache and is shown if the address is still the same. Leaving
 * the screen or changing the address cancels the transfer; m_reply marks the one in progress.
 */
#include "remoteimage.h"

#include "imagedecoder.h"
#include "imagememory.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace {
// A QPointer turns null when its manager is deleted, and networkAccessManager then falls back to
// the built-in one.
QPointer<QNetworkAccessManager> customManager;

QNetworkAccessManager* builtInManager()
{
    // The application owns the manager and deletes it; the guarded pointer lets a later
    // application object get a new one.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        manager->setTransferTimeout(20000);
        manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    return manager;
}
} // namespace

RemoteImage::RemoteImage(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

RemoteImage::~RemoteImage()
{
    cancel();
}

void RemoteImage::setNetworkAccessManager(QNetworkAccessManager* manager)
{
    customManager = manager;
}

QNetworkAccessManager* RemoteImage::networkAccessManager()
{
    return customManager ? customManager.get() : builtInManager();
}

bool RemoteImage::isFetchable(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

void RemoteImage::setUrl(const QUrl& url)
{
    if (m_url == url)
        return;
    // A new address is a new image: drop the old one rather than show it for the wrong source.
    cancel();
    m_url = url;
    setImage({});
    // Done even while off screen, so a cached image is in place before urlChanged is emitted and
    // before the first paint.
    seedFromCache();
    Q_EMIT urlChanged();
    if (isOnScreen())
        load();
}

void RemoteImage::setMaxPixels(qreal maxPixels)
{
    if (qFuzzyCompare(m_maxPixels, maxPixels))
        return;
    // The new bound applies from the next transfer; an image already shown or on its way keeps the
    // bound it was requested with.
    m_maxPixels = maxPixels;
    Q_EMIT maxPixelsChanged();
}

void RemoteImage::setFillMode(FillMode mode)
{
    if (m_fillMode == mode)
        return;
    m_fillMode = mode;
    Q_EMIT fillModeChanged();
    update();
}

void RemoteImage::setRadius(qreal radius)
{
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    Q_EMIT radiusChanged();
    update();
}

void RemoteImage::componentComplete()
{
    // The base class must finish first, since isOnScreen asks isComponentComplete.
    QQuickPaintedItem::componentComplete();
    if (isOnScreen())
        load();
}

void RemoteImage::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickPaintedItem::itemChange(change, value);
    if (change != ItemSceneChange && change != ItemVisibleHasChanged)
        return;
    if (isOnScreen())
        load();
    else
        cancel();
}

bool RemoteImage::isOnScreen() const
{
    return isComponentComplete() && window() && isVisible();
}

void RemoteImage::seedFromCache()
{
    if (!isFetchable(m_url))
        return;
    if (const auto cached = ImageMemory::shared().image(m_url))
        setImage(*cached);
}

void RemoteImage::load()
{
    // Several events may call this for the same address; these checks keep it to one transfer at a
    // time.
    if (isLoaded() || m_reply || !isFetchable(m_url))
        return;
    if (const auto cached = ImageMemory::shared().image(m_url)) {
        setImage(*cached);
        return;
    }

    QNetworkRequest request(m_url);
    // Set on the request as well, so the policy also holds with a custom manager.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = networkAccessManager()->get(request);
    m_reply = reply;
    // The item may be gone or show another address when the reply finishes, so the handler works
    // on copies and a guarded pointer.
    const QPointer<RemoteImage> self(this);
    const QUrl url = m_url;
    const qreal maxPixels = m_maxPixels;
    // The reply is the context object, not the item, so the handler runs and frees the reply even
    // after the item is destroyed.
    connect(reply, &QNetworkReply::finished, reply, [reply, self, url, maxPixels] {
        reply->deleteLater();
        // A newer transfer may have taken over m_reply, which an older reply must not clear.
        if (self && self->m_reply == reply)
            self->m_reply.clear();
        // Aborted transfers end here too. Nothing is cached, so a later load can try again.
        if (reply->error() != QNetworkReply::NoError)
            return;
        // The decode outlives this item on purpose: it still fills the cache for the next view.
        ImageDecoder::downsampleImage(reply->readAll(), maxPixels)
            .then(QCoreApplication::instance(), [self, url](const std::optional<QImage>& image) {
                if (!image)
                    return;
                // Running this step in the application object's thread is what permits touching
                // the cache and the item, as both belong to the main thread.
                ImageMemory::shared().insert(url, *image);
                if (self && self->m_url == url && !self->isLoaded())
                    self->setImage(*image);
            });
    });
}

void RemoteImage::cancel()
{
    if (QNetworkReply* reply = m_reply.get()) {
        // Cleared before aborting, because abort() emits finished at once and the handler should
        // no longer find this reply as the current one.
        m_reply.clear();
        reply->abort();
    }
}

void RemoteImage::setImage(const QImage& image)
{
    // Clearing an item that has no image would only emit a needless signal.
    if (image.isNull() && m_image.isNull())
        return;
    m_image = image;
    setImplicitSize(image.width(), image.height());
    Q_EMIT loadedChanged();
    update();
}

void RemoteImage::paint(QPainter* painter)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    const QRectF bounds(0, 0, width(), height());
    const QSizeF imageSize = m_image.size();
    // For a 200 × 100 image in a 100 × 100 item, Fill takes the larger ratio, 1, and crops the
    // sides; otherwise the smaller, 0.5, shows it whole at 100 × 50.
    const qreal scale = m_fillMode == FillMode::Fill
        ? qMax(bounds.width() / imageSize.width(), bounds.height() / imageSize.height())
        : qMin(bounds.width() / imageSize.width(), bounds.height() / imageSize.height());
    QRectF target(QPointF(), imageSize * scale);
    target.moveCenter(bounds.center());

    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::Antialiasing);
    // A filling image reaches past the bounds, so a clip is set in both cases.
    if (m_radius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(bounds, m_radius, m_radius);
        painter->setClipPath(clip);
    } else {
        painter->setClipRect(bounds);
    }
    painter->drawImage(target, m_image);
}
