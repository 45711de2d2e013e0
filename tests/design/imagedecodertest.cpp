/*
 * Checks how ImageDecoder bounds and decodes pictures: first the size calculation alone, then real
 * encoded bytes, then bytes that are no usable image, and last the asynchronous path. The inputs
 * are made in memory by encode, so no image files are needed. The size tests share one rule, that
 * the longer side is brought down to the limit and the other follows in proportion.
 */
#include "design/imagedecoder.h"

#include "design/imagememory.h"
#include "model/environment.h"

#include <QBuffer>
#include <QImageWriter>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Makes a picture of one flat colour and returns its encoded bytes. The tests compare sizes and
// not pixels, so the content does not matter.
QByteArray encode(const QSize& size, const char* format, QImageIOHandler::Transformations transform = {})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0x6f, 0xa8, 0xdc));
    QByteArray bytes;
    // The buffer writes straight into bytes, which therefore has to be declared first and outlive
    // it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // Must be set before the write. For JPEG it is stored as an orientation tag and the pixels
    // keep their stored layout.
    writer.setTransformation(transform);
    writer.write(image);
    return bytes;
}
} // namespace

class ImageDecoderTest : public QObject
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

    void thumbnailSize_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<qreal>("maxPixels");
        QTest::addColumn<QSize>("expected");
        // The scale is the limit over the longer side: 360 / 4000 = 0.09, and 3000 × 0.09 = 270.
        QTest::newRow("photo in a thumbnail") << QSize(4000, 3000) << 360.0 << QSize(360, 270);
        QTest::newRow("photo in the reader") << QSize(4000, 3000) << 1400.0 << QSize(1400, 1050);
        QTest::newRow("portrait") << QSize(3000, 4000) << 360.0 << QSize(270, 360);
        QTest::newRow("square") << QSize(1000, 1000) << 360.0 << QSize(360, 360);
        // Here the scale would be 360 / 200 = 1.8; anything above 1 leaves the size as it is.
        QTest::newRow("already small: never enlarged") << QSize(200, 100) << 360.0 << QSize(200, 100);
        QTest::newRow("exactly the limit") << QSize(360, 200) << 360.0 << QSize(360, 200);
        // 333 × 0.36 = 119.88, which rounds to 120; cutting off the fraction would give 119.
        QTest::newRow("rounded to whole pixels") << QSize(1000, 333) << 360.0 << QSize(360, 120);
        // 5 × 0.036 = 0.18 would round to 0 and leave an empty image, so a side never falls below
        // 1.
        QTest::newRow("a sliver keeps one pixel") << QSize(10000, 5) << 360.0 << QSize(360, 1);
        QTest::newRow("no image") << QSize() << 360.0 << QSize();
    }

    void thumbnailSize()
    {
        QFETCH(QSize, source);
        QFETCH(qreal, maxPixels);
        QFETCH(QSize, expected);
        QCOMPARE(ImageDecoder::thumbnailSize(source, maxPixels), expected);
    }

    // In the rotated row the stored 800 × 200 becomes 200 × 800 upright, and 400 / 800 halves that
    // to 100 × 400. A decoder that ignored the tag would give 400 × 100.
    void decodesAtTheBoundedSize_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qreal>("maxPixels");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("jpeg photo") << encode(QSize(4000, 3000), "jpeg") << 360.0 << QSize(360, 270);
        QTest::newRow("png") << encode(QSize(800, 400), "png") << 360.0 << QSize(360, 180);
        QTest::newRow("small png") << encode(QSize(40, 30), "png") << 360.0 << QSize(40, 30);
        // A phone photo stored sideways with an orientation tag is shown upright.
        QTest::newRow("rotated jpeg") << encode(QSize(800, 200), "jpeg", QImageIOHandler::TransformationRotate90)
                                      << 400.0 << QSize(100, 400);
    }

    void decodesAtTheBoundedSize()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qreal, maxPixels);
        QFETCH(QSize, expected);
        const auto image = ImageDecoder::decodeThumbnail(bytes, maxPixels);
        QVERIFY(image);
        QCOMPARE(image->size(), expected);
    }

    void undecodableBytesGiveNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("html error page") << QByteArray("<html><body>Not found</body></html>");
        // A PNG signature and header chunk take 33 bytes, so 40 bytes still announce a valid size
        // while the pixels are missing. A readable header alone must not count as success.
        QTest::newRow("truncated png") << encode(QSize(100, 100), "png").left(40);
    }

    void undecodableBytesGiveNothing()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!ImageDecoder::decodeThumbnail(bytes, 360));
    }

    void theAsynchronousDecodeGivesTheThumbnail()
    {
        auto future = ImageDecoder::downsampleImage(encode(QSize(4000, 3000), "jpeg"), 360);
        // Blocks without running this thread's event loop, so the decode must be able to finish
        // without it.
        future.waitForFinished();
        const auto image = future.result();
        QVERIFY(image);
        QCOMPARE(image->size(), QSize(360, 270));
        // 360 × 270 pixels at four bytes each make 388800.
        QCOMPARE(ImageMemory::cost(*image), qint64(388800));
    }
};

QTEST_MAIN(ImageDecoderTest)
#include "imagedecodertest.moc"
