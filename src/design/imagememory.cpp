/*
 * Keeps images in a list ordered by use, with a hash from address to list position. List iterators
 * survive insertions and moves of other entries, which is what lets the hash store them; both must
 * change together.
 */
#include "imagememory.h"

ImageMemory::ImageMemory(int countLimit, qint64 costLimit)
    : m_countLimit(countLimit)
    , m_costLimit(costLimit)
{ }

ImageMemory& ImageMemory::shared()
{
    static ImageMemory memory;
    return memory;
}

qint64 ImageMemory::cost(const QImage& image)
{
    // Widening the first factor makes the whole product 64-bit.
    return qint64(image.width()) * image.height() * 4;
}

std::optional<QImage> ImageMemory::image(const QUrl& url)
{
    const auto found = m_index.constFind(url);
    if (found == m_index.constEnd())
        return std::nullopt;
    // Splicing relinks the node without copying it, so the iterator in the index stays valid.
    m_entries.splice(m_entries.begin(), m_entries, *found);
    return m_entries.front().image;
}

void ImageMemory::insert(const QUrl& url, const QImage& image)
{
    // The old image goes even when the new one is refused below.
    if (const auto found = m_index.constFind(url); found != m_index.constEnd())
        remove(*found);
    const qint64 imageCost = cost(image);
    if (image.isNull() || imageCost > m_costLimit || m_countLimit <= 0)
        return;

    m_entries.push_front({url, image, imageCost});
    m_index.insert(url, m_entries.begin());
    m_totalCost += imageCost;
    // The new entry is at the front and fits both limits alone, so it is never evicted here.
    while (count() > m_countLimit || m_totalCost > m_costLimit)
        remove(std::prev(m_entries.end()));
}

void ImageMemory::clear()
{
    m_entries.clear();
    m_index.clear();
    m_totalCost = 0;
}

void ImageMemory::remove(Entries::iterator it)
{
    m_totalCost -= it->cost;
    m_index.remove(it->url);
    m_entries.erase(it);
}
