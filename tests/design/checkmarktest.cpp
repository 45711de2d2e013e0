/*
 * Checks the geometry of a tick made of two strokes, from a start over a vertex to a tip, and the
 * part of it that remains when only a share of its length is drawn. The points() test pins the
 * three corners with literal numbers. The trim() test derives its expected ends from
 * Checkmark::points(), so when both fail, look at the corners first.
 */
#include "design/checkmark.h"

#include "model/environment.h"

#include <QTest>

class CheckmarkTest : public QObject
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

    void points_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QPointF>("start");
        QTest::addColumn<QPointF>("vertex");
        QTest::addColumn<QPointF>("tip");
        // Size 24: the tick's frame is 0.46 × 24 = 11.04 square.
        QTest::newRow("row button") << QRectF(0, 0, 11.04, 11.04) << QPointF(0.8832, 5.9616) << QPointF(4.1952, 9.4944)
                                    << QPointF(10.5984, 1.7664);
        // Width and height scale separately and the offset is added. The start lies at 0.08 of the
        // width and 0.54 of the height: 10 + 0.08 × 100 = 18 and 20 + 0.54 × 50 = 47.
        QTest::newRow("offset, not square")
            << QRectF(10, 20, 100, 50) << QPointF(18, 47) << QPointF(48, 63) << QPointF(106, 28);
    }

    void points()
    {
        QFETCH(QRectF, rect);
        QFETCH(QPointF, start);
        QFETCH(QPointF, vertex);
        QFETCH(QPointF, tip);
        const auto p = Checkmark::points(rect);
        QCOMPARE(p[0], start);
        QCOMPARE(p[1], vertex);
        QCOMPARE(p[2], tip);
    }

    void trim_data()
    {
        QTest::addColumn<qreal>("trim");
        QTest::addColumn<int>("pointCount");
        QTest::addColumn<QPointF>("end");
        // In a 100 × 100 frame: the short arm is 50 long, the long arm 90.5 (total 140.5).
        const QRectF frame(0, 0, 100, 100);
        const auto p = Checkmark::points(frame);
        const qreal shortArm = QLineF(p[0], p[1]).length();
        const qreal longArm = QLineF(p[1], p[2]).length();
        const qreal total = shortArm + longArm;
        // A trim of 0 gives an empty line, not a single point, so there is no end to compare.
        QTest::newRow("nothing drawn") << 0.0 << 0 << QPointF();
        // The trim is a share of the whole length, not of one arm, hence the division by total.
        QTest::newRow("half of the short arm") << shortArm / 2 / total << 2 << QLineF(p[0], p[1]).pointAt(0.5);
        // Ending exactly at the vertex gives two points: the long arm must not add a second one of
        // zero length.
        QTest::newRow("up to the vertex") << shortArm / total << 2 << p[1];
        QTest::newRow("into the long arm") << (shortArm + longArm / 4) / total << 3 << QLineF(p[1], p[2]).pointAt(0.25);
        QTest::newRow("whole tick") << 1.0 << 3 << p[2];
        QTest::newRow("beyond 1 is the whole tick") << 1.5 << 3 << p[2];
    }

    void trim()
    {
        QFETCH(qreal, trim);
        QFETCH(int, pointCount);
        QFETCH(QPointF, end);
        const QPolygonF line = Checkmark::trimmed(QRectF(0, 0, 100, 100), trim);
        QCOMPARE(line.size(), pointCount);
        if (pointCount > 0) {
            QCOMPARE(line.first(), Checkmark::points(QRectF(0, 0, 100, 100))[0]);
            // The end is found by dividing lengths, so it is compared by distance with a small
            // tolerance.
            QVERIFY(QLineF(line.last(), end).length() < 1e-9);
        }
    }
};

QTEST_MAIN(CheckmarkTest)
#include "checkmarktest.moc"
