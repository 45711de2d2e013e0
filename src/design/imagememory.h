#pragma once

#include <QHash>
#include <QImage>
#include <QUrl>
#include <list>
#include <optional>

/// The process-wide memory cache of decoded remote images, keyed by their address alone (not by
/// the size they were decoded at). Bounded by a number of images and by a total cost of four bytes
/// a pixel; the least recently used images leave first. Nothing is written to disk.
/// Main thread only.
class ImageMemory
{
public:
    static constexpr int DefaultCountLimit = 300;
    static constexpr qint64 DefaultCostLimit = 64LL * 1024 * 1024;

    explicit ImageMemory(int countLimit = DefaultCountLimit, qint64 costLimit = DefaultCostLimit);
    ImageMemory(const ImageMemory&) = delete;
    ImageMemory& operator=(const ImageMemory&) = delete;

    /// The one cache of the process, created on first use.
    static ImageMemory& shared();

    /// width × height × 4.
    static qint64 cost(const QImage& image);

    /// The image stored under `url`, which becomes the most recently used one.
    std::optional<QImage> image(const QUrl& url);
    bool contains(const QUrl& url) const { return m_index.contains(url); }
    /// Stores (or replaces) the image under `url`, then evicts the least recently used images
    /// until both limits hold. An image costlier than the whole limit is not kept.
    void insert(const QUrl& url, const QImage& image);
    void clear();

    int count() const { return int(m_entries.size()); }
    qint64 totalCost() const { return m_totalCost; }
    int countLimit() const { return m_countLimit; }
    qint64 costLimit() const { return m_costLimit; }

private:
    struct Entry
    {
        QUrl url;
        QImage image;
        qint64 cost;
    };
    using Entries = std::list<Entry>;

    void remove(Entries::iterator it);

    int m_countLimit;
    qint64 m_costLimit;
    qint64 m_totalCost = 0;
    Entries m_entries; // most recently used first
    QHash<QUrl, Entries::iterator> m_index;
};
