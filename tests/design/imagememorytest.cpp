/*
 * Checks the image cache, which maps a URL to an image and is bounded both by the number of images
 * and by their total bytes. Inserting may push out the images used longest ago until both limits
 * hold again, and reading an image makes it the most recent. Most tests build a cache of their
 * own, so they share no content; the process-wide one is only asked for its limits and its
 * identity.
 */
#include "design/imagememory.h"

#include "model/environment.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Gives each number its own cache key. Nothing is fetched from it.
QUrl address(int n)
{
    return QUrl(u"https://images.example.com/%1.jpg"_s.arg(n));
}

// The format takes four bytes a pixel, so a 10 × 10 image costs 400, the unit the eviction table
// counts in.
QImage image(int width, int height)
{
    QImage result(width, height, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::red);
    return result;
}
} // namespace

class ImageMemoryTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Environment::Pin> m_pin;

private Q_SLOTS:
    void initTestCase()
    {
        m_pin = std::make_unique<Environment::Pin>(
            QDateTime(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC), QTimeZone("Europe/Paris"));
    }

    void costIsFourBytesAPixel()
    {
        // 360 × 270 = 97200 pixels, times 4 is 388800; below, 1400 × 1050 = 1470000 pixels make
        // 5880000.
        QCOMPARE(ImageMemory::cost(image(360, 270)), qint64(388800));
        QCOMPARE(ImageMemory::cost(image(1400, 1050)), qint64(5880000));
    }

    void theSharedCacheHasTheProcessLimits()
    {
        QCOMPARE(ImageMemory::shared().countLimit(), 300);
        // 64 × 1024 × 1024 bytes, that is 64 MiB.
        QCOMPARE(ImageMemory::shared().costLimit(), qint64(67108864));
        // Two calls must return the same object, or callers would fill separate caches.
        QCOMPARE(&ImageMemory::shared(), &ImageMemory::shared());
    }

    // Eviction under either limit, least recently used first.
    void eviction_data()
    {
        QTest::addColumn<int>("countLimit");
        QTest::addColumn<qint64>("costLimit");
        QTest::addColumn<int>("inserted");
        // The numbers in touched and kept are the ones given to address().
        QTest::addColumn<QList<int>>("touched");
        QTest::addColumn<QList<int>>("kept");
        // Every image is 10 × 10 (cost 400).
        QTest::newRow("under both limits") << 5 << qint64(4000) << 3 << QList<int>() << QList<int>{0, 1, 2};
        QTest::newRow("count: the oldest leaves") << 3 << qint64(1'000'000) << 5 << QList<int>() << QList<int>{2, 3, 4};
        // After three inserts, reading 0 makes the order 1, 2, 0 from oldest to newest. Image 3
        // then pushes out 1, and image 4 pushes out 2.
        QTest::newRow("count: a read keeps an image")
            << 3 << qint64(1'000'000) << 5 << QList<int>{0} << QList<int>{0, 3, 4};
        // 1200 / 400 leaves room for three images, well below the count limit of 100.
        QTest::newRow("cost: the oldest leaves") << 100 << qint64(1200) << 5 << QList<int>() << QList<int>{2, 3, 4};
        // 4 × 400 = 1600 equals the limit. Eviction starts only above it.
        QTest::newRow("cost: exactly at the limit")
            << 100 << qint64(1600) << 4 << QList<int>() << QList<int>{0, 1, 2, 3};
        // Reading 1 makes the order 0, 2, 1, so images 3 and 4 push out 0 and then 2.
        QTest::newRow("cost: a read keeps an image")
            << 100 << qint64(1200) << 5 << QList<int>{1} << QList<int>{1, 3, 4};
    }

    void eviction()
    {
        QFETCH(int, countLimit);
        QFETCH(qint64, costLimit);
        QFETCH(int, inserted);
        QFETCH(QList<int>, touched);
        QFETCH(QList<int>, kept);
        ImageMemory memory(countLimit, costLimit);
        // A read happens after the first images are in, before the later ones push others out.
        for (int n = 0; n < inserted; ++n) {
            memory.insert(address(n), image(10, 10));
            // Three images are in, and no row has limits too small for three, so nothing has been
            // evicted before the reads.
            if (n == 2)
                for (int t : touched)
                    QVERIFY(memory.image(address(t)));
        }
        for (int n = 0; n < inserted; ++n)
            QCOMPARE(memory.contains(address(n)), kept.contains(n));
        QCOMPARE(memory.count(), kept.size());
        // The running total must go down with every eviction, not only up with inserts.
        QCOMPARE(memory.totalCost(), qint64(kept.size()) * 400);
    }

    void processLimits_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("kept");
        // These images cost 64 bytes each, so the count limit is the one that acts.
        QTest::newRow("301 small images") << QSize(4, 4) << 301 << 300;
        // 4 MiB each: sixteen fill 64 MiB.
        QTest::newRow("seventeen 4 MiB images") << QSize(1024, 1024) << 17 << 16;
    }

    void processLimits()
    {
        QFETCH(QSize, size);
        QFETCH(int, inserted);
        QFETCH(int, kept);
        // Made without arguments to test the default limits, on an instance that starts empty.
        ImageMemory memory;
        for (int n = 0; n < inserted; ++n)
            memory.insert(address(n), image(size.width(), size.height()));
        QCOMPARE(memory.count(), kept);
        QVERIFY(!memory.contains(address(0)));
        QVERIFY(memory.contains(address(inserted - 1)));
    }

    // Storing under a known address must take off the old cost: a total of 6268800 would mean that
    // both images were counted.
    void aLaterStoreReplacesTheEarlierOne()
    {
        ImageMemory memory;
        memory.insert(address(1), image(360, 270));
        memory.insert(address(1), image(1400, 1050));
        QCOMPARE(memory.count(), 1);
        QCOMPARE(memory.totalCost(), qint64(5880000));
        QCOMPARE(memory.image(address(1))->size(), QSize(1400, 1050));
    }

    // The first image costs 400 and fits in 1000; the second costs 20 × 20 × 4 = 1600 and could
    // never fit. It has to be refused before eviction starts, since making room for it would empty
    // the cache in vain.
    void anImageCostlierThanTheLimitIsNotKept()
    {
        ImageMemory memory(10, 1000);
        memory.insert(address(1), image(10, 10));
        memory.insert(address(2), image(20, 20));
        QVERIFY(!memory.contains(address(2)));
        QVERIFY2(memory.contains(address(1)), "a rejected image must not push the others out");
    }

    // A null image leaves no entry behind, so a later lookup is a miss and not a hit without a
    // picture.
    void aNullImageIsNotStored()
    {
        ImageMemory memory;
        memory.insert(address(1), QImage());
        QCOMPARE(memory.count(), 0);
        QVERIFY(!memory.image(address(1)));
    }
};

QTEST_MAIN(ImageMemoryTest)
#include "imagememorytest.moc"
