/*
 * Draws soft shapes off screen and checks the resulting pixels: shadows, strokes, gradient faces,
 * an empty circle's face and the blur itself. Most comparisons set render(), which gives the shape
 * whole, against either paint(), which assembles it from a shared picture, or separate layers
 * drawn over each other with QPainter. Where a shape reaches past its outline, the test reads
 * extent() once the blur, stroke and offset are set, and only then calls setSize() with that
 * margin on both sides. Small differences of one or two levels are accepted, while areas that must
 * stay clear are held to exactly zero alpha.
 */
#include "design/softshape.h"

#include "design/emptycircleface.h"
#include "model/environment.h"

#include <QPainter>
#include <QPainterPath>
#include <QTest>
#include <algorithm>

namespace {
// Takes a point in the shape's own units and scales it by the ratio stored in the image: (100,
// 1.5) reads pixel (200, 3) at 2x. toPoint() rounds, so at 1x the same point reads row 2. The
// scaled point must lie inside the image.
int alphaAt(const QImage& image, QPointF point)
{
    const qreal dpr = image.devicePixelRatio();
    return qAlpha(image.pixel((point * dpr).toPoint()));
}

// Both ends are included, as QRect::bottom() and right() name the last row and column inside the
// rectangle. An empty rectangle gives false.
bool inkedWithin(const QImage& image, const QRect& area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

// The largest difference of any channel between two pictures of one size.
int worstChannel(const QImage& a, const QImage& b)
{
    // Only the bounds of the first picture are walked, so the second must be at least as large.
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            // pixel() returns colour with the alpha divided out. On faint pixels a small step in
            // the stored value therefore counts for more: one level at alpha 20 becomes about 13.
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            worst = std::max({worst, qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)), qAbs(qBlue(p) - qBlue(q)),
                qAbs(qAlpha(p) - qAlpha(q))});
        }
    }
    return worst;
}

// The shape as the scene graph shows it: its shared picture, cut and stretched.
QImage painted(const SoftShape& shape)
{
    // render() is called here only for its size, so that the result can be compared pixel by pixel
    // with a whole picture.
    QImage image(shape.render(1).size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and paint() need not touch all of them.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    shape.paint(&painter);
    return image;
}
} // namespace

class SoftShapeTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Environment::Pin> m_pin;

private Q_SLOTS:
    void initTestCase()
    {
        // Held by the test object, so the pin outlives the single tests.
        m_pin = std::make_unique<Environment::Pin>(
            QDateTime(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC), QTimeZone("Europe/Paris"));
    }

    // The well's inner shadow: a blurred edge line moved down, kept inside the shape only.
    void anInnerShadowStaysInsideTheShape_data()
    {
        QTest::addColumn<qreal>("devicePixelRatio");
        QTest::newRow("1x") << 1.0;
        QTest::newRow("2x") << 2.0;
    }

    void anInnerShadowStaysInsideTheShape()
    {
        QFETCH(qreal, devicePixelRatio);
        SoftShape well;
        well.setSize(QSizeF(200, 60));
        well.setRadius(16);
        well.setColor(QColor(0, 0, 0, 36));
        well.setStrokeWidth(2);
        well.setBlur(1.5);
        well.setOffsetY(1);
        well.setClipToShape(true);
        // A shadow kept inside the shape needs no margin, so the picture is exactly as large as
        // the shape: 200 by 60, or 400 by 120 at 2x.
        QCOMPARE(well.extent(), 0.0);
        const QImage image = well.render(devicePixelRatio);
        QCOMPARE(image.size(), QSize(200, 60) * devicePixelRatio);

        QPainterPath shape;
        shape.addRoundedRect(QRectF(0, 0, 200, 60), 16, 16);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                // Turns a pixel into its centre in shape units: pixel (10, 4) at 2x becomes (5.25,
                // 2.25). It must be clear only if this centre is outside the shape and a square
                // reaching 0.6 units each way does not touch the shape either.
                const QPointF centre = (QPointF(x, y) + QPointF(0.5, 0.5)) / devicePixelRatio;
                // Half a pixel of antialiasing along the edge is part of the shape.
                if (!shape.contains(centre) && !shape.intersects(QRectF(centre - QPointF(0.6, 0.6), QSizeF(1.2, 1.2))))
                    QVERIFY2(qAlpha(image.pixel(x, y)) == 0,
                        qPrintable(
                            QStringLiteral("pixel %1,%2 alpha %3").arg(x).arg(y).arg(qAlpha(image.pixel(x, y)))));
            }
        // Moved down: the line shows inside the top edge and clears away from the bottom edge.
        QVERIFY(alphaAt(image, QPointF(100, 1.5)) > alphaAt(image, QPointF(100, 58.5)));
        QVERIFY(alphaAt(image, QPointF(100, 1.5)) > 0);
        // The middle is 30 units from the top and bottom edges, far beyond a blur of 1.5, so the
        // shadow must not fill the shape.
        QCOMPARE(alphaAt(image, QPointF(100, 30)), 0);
    }

    void aDropShadowReachesBeyondTheShape()
    {
        // The card's first shadow: radius 6, 4 points down.
        SoftShape shadow;
        shadow.setRadius(22);
        shadow.setColor(QColor(0x1A, 0x20, 0x33, 20));
        shadow.setBlur(6);
        shadow.setOffsetY(4);
        const qreal extent = shadow.extent();
        QCOMPARE(extent, 22.0);
        // The size covers the shape and its margin: 300 by 80 becomes 344 by 124, and the shape
        // itself starts at (22, 22).
        shadow.setSize(QSizeF(300 + 2 * extent, 80 + 2 * extent));
        const QImage image = shadow.render(1);
        const QPointF shapeBottom(extent + 150, extent + 80);
        QVERIFY2(alphaAt(image, shapeBottom + QPointF(0, 6)) > 0, "the shadow shows below the shape");
        // Both points lie 6 units outside the shape, one below and one above. The downward offset
        // must make the lower one darker.
        QVERIFY(alphaAt(image, shapeBottom + QPointF(0, 6)) > alphaAt(image, QPointF(extent + 150, extent - 6)));
        // A clear corner shows that the margin is wide enough there for the blur to fade out
        // before the picture ends.
        QCOMPARE(alphaAt(image, QPointF(0, 0)), 0);
    }

    // Shapes draw one small shared picture, stretched where it does not change and without the
    // pieces that hold no colour; it must look like the shape drawn whole.
    void aSharedPictureMatchesTheWholeOne_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<qreal>("radius");
        QTest::addColumn<qreal>("blur");
        QTest::addColumn<qreal>("strokeWidth");
        QTest::addColumn<bool>("knockout");
        QTest::addColumn<bool>("fade");
        QTest::addColumn<bool>("contact");
        // The value stretches() must report, which tells whether the row really exercises
        // stretching or draws the shape whole.
        QTest::addColumn<bool>("stretches");
        QTest::addColumn<QColor>("fill");
        QTest::newRow("wide card shadow")
            << QSizeF(640, 96) << 22.0 << 6.0 << 0.0 << false << false << false << true << QColor(Qt::transparent);
        QTest::newRow("tall card shadow")
            << QSizeF(200, 400) << 22.0 << 6.0 << 0.0 << false << false << false << true << QColor(Qt::transparent);
        QTest::newRow("knocked-out shadow")
            << QSizeF(640, 96) << 22.0 << 6.0 << 0.0 << true << false << false << true << QColor(Qt::transparent);
        QTest::newRow("card shadow with its contact shadow")
            << QSizeF(640, 96) << 22.0 << 6.0 << 0.0 << true << false << true << true << QColor(Qt::transparent);
        QTest::newRow("capsule, along its length")
            << QSizeF(400, 300) << -1.0 << 2.0 << 0.0 << false << false << false << true << QColor(Qt::transparent);
        QTest::newRow("faded highlight") << QSizeF(640, 96) << 22.0 << 0.0 << 1.0 << false << true << false << true
                                         << QColor(Qt::transparent);
        QTest::newRow("small circle drawn whole")
            << QSizeF(24, 24) << -1.0 << 1.5 << 3.0 << false << false << false << false << QColor(Qt::transparent);
        QTest::newRow("chip line, cut but not stretched down")
            << QSizeF(80, 22) << -1.0 << 0.5 << 1.0 << false << false << false << true << QColor(Qt::transparent);
        // The only row with a visible fill, so the line and the area beneath it have to match
        // together.
        QTest::newRow("chip line over its capsule")
            << QSizeF(80, 22) << -1.0 << 0.5 << 1.0 << false << false << false << true << QColor(0xE8, 0xEA, 0xF0, 200);
    }

    void aSharedPictureMatchesTheWholeOne()
    {
        QFETCH(QSizeF, size);
        QFETCH(qreal, radius);
        QFETCH(qreal, blur);
        QFETCH(qreal, strokeWidth);
        QFETCH(bool, knockout);
        QFETCH(bool, fade);
        QFETCH(bool, contact);
        QFETCH(bool, stretches);
        QFETCH(QColor, fill);
        SoftShape shape;
        shape.setRadius(radius);
        shape.setColor(QColor(0x1A, 0x20, 0x33, 20));
        shape.setBlur(blur);
        // The rows without blur are plain strokes and stay where they are; the blurred ones are
        // moved down by 4.
        shape.setOffsetY(blur > 0 ? 4 : 0);
        shape.setStrokeWidth(strokeWidth);
        shape.setKnockout(knockout);
        shape.setFadeToCentre(fade);
        shape.setFillColor(fill);
        if (contact) {
            shape.setContactColor(QColor(0x1A, 0x20, 0x33, 13));
            shape.setContactBlur(1.5);
            shape.setContactOffsetY(1);
        }
        // Must come after all the settings above, because extent() depends on them and the margin
        // would otherwise not fit the shadow.
        shape.setSize(size + QSizeF(2 * shape.extent(), 2 * shape.extent()));
        QCOMPARE(shape.stretches(), stretches);
        const QImage whole = shape.render(1);
        QImage shared(whole.size(), QImage::Format_ARGB32_Premultiplied);
        shared.fill(Qt::transparent);
        QPainter painter(&shared);
        shape.paint(&painter);
        // Ends the painting before the pixels of the image are read.
        painter.end();
        // Only alpha is compared here. One level of difference is allowed for rounding.
        int worst = 0;
        for (int y = 0; y < whole.height(); ++y) {
            for (int x = 0; x < whole.width(); ++x)
                worst = qMax(worst, qAbs(qAlpha(whole.pixel(x, y)) - qAlpha(shared.pixel(x, y))));
        }
        QVERIFY2(worst <= 1, qPrintable(QString::number(worst)));

        // Each piece is drawn only as far as its picture holds colour: no row or column along
        // its edges is empty.
        const QRect all = whole.rect();
        // At a ratio of 1 the pieces' coordinates are also pixel coordinates. toAlignedRect()
        // widens a fractional piece to whole pixels.
        for (const QRectF& piece : shape.drawnPieces()) {
            const QRect pixels = piece.toAlignedRect();
            QVERIFY(all.contains(pixels));
            const QString where = QStringLiteral("piece %1,%2 %3x%4")
                                      .arg(pixels.x())
                                      .arg(pixels.y())
                                      .arg(pixels.width())
                                      .arg(pixels.height());
            // Tests four strips one pixel thick: top row, bottom row, left column, right column. A
            // strip without colour means that the piece could have been cut smaller. The strips
            // are looked up in the whole picture, which the check above has just shown to match
            // the painted one.
            QVERIFY2(inkedWithin(whole, QRect(pixels.topLeft(), QSize(pixels.width(), 1))), qPrintable(where));
            QVERIFY2(inkedWithin(whole, QRect(pixels.bottomLeft(), QSize(pixels.width(), 1))), qPrintable(where));
            QVERIFY2(inkedWithin(whole, QRect(pixels.topLeft(), QSize(1, pixels.height()))), qPrintable(where));
            QVERIFY2(inkedWithin(whole, QRect(pixels.topRight(), QSize(1, pixels.height()))), qPrintable(where));
        }
    }

    // The card's two shadows in one picture: around the card they look like the two drawn one
    // over the other; under the opaque card, from two points inside its edge, nothing is drawn.
    void aContactShadowJoinsTheShadowAroundTheCard()
    {
        const QSizeF card(640, 96);
        // Leaves the size out, because it depends on extent(), and that is final only after the
        // knockout and contact settings below.
        const auto shadow = [](SoftShape& shape, const QColor& color, qreal blur, qreal offset) {
            shape.setRadius(22);
            shape.setColor(color);
            shape.setBlur(blur);
            shape.setOffsetY(offset);
        };
        const QColor wideColour(0x1A, 0x20, 0x33, 20);
        const QColor tightColour(0x1A, 0x20, 0x33, 13);
        SoftShape wide;
        shadow(wide, wideColour, 6, 4);
        wide.setKnockout(true);
        SoftShape tight;
        shadow(tight, tightColour, 1.5, 1);
        SoftShape both;
        shadow(both, wideColour, 6, 4);
        both.setKnockout(true);
        both.setContactColor(tightColour);
        both.setContactBlur(1.5);
        both.setContactOffsetY(1);
        const qreal extent = both.extent();
        // The contact shadow is tighter than the wide one, so adding it must not widen the margin.
        QCOMPARE(extent, wide.extent());
        // Each shape gets its own margin, so the card starts at a different point in each picture.
        for (SoftShape* shape : {&wide, &tight, &both})
            shape->setSize(card + QSizeF(2 * shape->extent(), 2 * shape->extent()));

        QImage apart = wide.render(1);
        QPainter painter(&apart);
        // The card starts at tight.extent() in this picture and at extent in the wide one. Moving
        // it by the difference lays the two cards exactly over each other.
        painter.drawImage(QPointF(extent - tight.extent(), extent - tight.extent()), tight.render(1));
        painter.end();
        const QImage joined = both.render(1);
        QPainterPath covered;
        // The card moved in by 2 on each side. Its corner radius shrinks by the same 2, from 22 to
        // 20, so the corners stay concentric.
        covered.addRoundedRect(QRectF(QPointF(extent, extent), card).adjusted(2, 2, -2, -2), 20, 20);
        int worst = 0;
        for (int y = 0; y < joined.height(); ++y) {
            for (int x = 0; x < joined.width(); ++x) {
                const QRectF pixel(x, y, 1, 1);
                // Pixels fully inside the inset card must be clear, and pixels fully outside it
                // must match the two separate shadows. Those crossed by its outline are partly
                // covered and are not checked.
                if (covered.contains(pixel))
                    QCOMPARE(qAlpha(joined.pixel(x, y)), 0);
                else if (!covered.intersects(pixel))
                    worst = qMax(worst, qAbs(qAlpha(joined.pixel(x, y)) - qAlpha(apart.pixel(x, y))));
            }
        }
        QVERIFY2(worst <= 1, qPrintable(QString::number(worst)));
        // One row below the card, at the middle of its width. Without this check two empty
        // pictures would pass the comparison.
        QVERIFY(qAlpha(joined.pixel(int(extent + 320), int(extent + 96 + 1))) > 0);

        // What the card covers is not even drawn, away from the corners.
        const qreal inside = (card.width() - 2 * (22 + 3)) * (card.height() - 2 * 3);
        QVERIFY2(
            both.drawnArea() <= both.width() * both.height() - inside, qPrintable(QString::number(both.drawnArea())));
    }

    // The card's face: a vertical gradient under a hairline border, stretched across only, so a
    // tall card keeps its whole gradient instead of a flat middle.
    void aFaceKeepsItsGradientAndBorder_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::newRow("row card") << QSizeF(640, 96);
        QTest::newRow("tall card") << QSizeF(300, 400);
    }

    void aFaceKeepsItsGradientAndBorder()
    {
        QFETCH(QSizeF, size);
        const QColor top(0xF0, 0xF4, 0xFF);
        const QColor bottom(0xFF, 0xFF, 0xFF);
        const QColor border(0x20, 0x20, 0x20);
        SoftShape face;
        face.setRadius(22);
        face.setColor(top);
        face.setBottomColor(bottom);
        face.setBorderColor(border);
        face.setSize(size);
        QVERIFY(face.stretches());

        QImage shared(face.render(1).size(), QImage::Format_ARGB32_Premultiplied);
        shared.fill(Qt::transparent);
        QPainter painter(&shared);
        face.paint(&painter);
        painter.end();
        const QImage whole = face.render(1);
        int worst = 0;
        for (int y = 0; y < whole.height(); ++y) {
            for (int x = 0; x < whole.width(); ++x) {
                const QRgb a = whole.pixel(x, y);
                const QRgb b = shared.pixel(x, y);
                // Green is left out of this comparison; red, blue and alpha may differ by one
                // level.
                worst = std::max(
                    {worst, qAbs(qRed(a) - qRed(b)), qAbs(qBlue(a) - qBlue(b)), qAbs(qAlpha(a) - qAlpha(b))});
            }
        }
        QVERIFY2(worst <= 1, qPrintable(QString::number(worst)));

        const int middle = int(size.width() / 2);
        // Three levels of slack, because the pixels tested lie next to the ends of the gradient
        // and have already moved a little along it.
        const auto near = [](QRgb pixel, const QColor& colour) {
            return qAbs(qRed(pixel) - colour.red()) <= 3 && qAbs(qBlue(pixel) - colour.blue()) <= 3;
        };
        // Row 1 rather than row 0, which belongs to the border. The same holds for the second last
        // row at the bottom.
        QVERIFY(near(whole.pixel(middle, 1), top));
        QVERIFY(near(whole.pixel(middle, int(size.height()) - 2), bottom));
        // Red runs from 240 at the top to 255 at the bottom, so halfway it should be near 247,
        // above the 243 required here. A middle that kept the top colour would fail.
        QVERIFY(qRed(whole.pixel(middle, int(size.height() / 2))) > top.red() + 3);
        QVERIFY(near(whole.pixel(middle, 0), border));
        QVERIFY(near(whole.pixel(0, int(size.height() / 2)), border));
    }

    // The highlight drawn in the face's picture looks as it did over the face, as a shape of its
    // own: its outer half pixel included, translucent or not.
    void aFaceTakesItsHighlightIn_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QColor>("highlight");
        QTest::addColumn<QColor>("border");
        QTest::newRow("light row card") << QSizeF(640, 96) << QColor(Qt::white) << QColor(0x14, 0x19, 0x28, 15);
        QTest::newRow("dark row card") << QSizeF(640, 96) << QColor(255, 255, 255, 20) << QColor(255, 255, 255, 18);
        QTest::newRow("dark tall card") << QSizeF(300, 400) << QColor(255, 255, 255, 20) << QColor(255, 255, 255, 18);
    }

    void aFaceTakesItsHighlightIn()
    {
        QFETCH(QSizeF, size);
        QFETCH(QColor, highlight);
        QFETCH(QColor, border);
        // Shared by the plain and the joined face, so the highlight and the margin it brings are
        // the only differences between them.
        const auto face = [&](SoftShape& shape) {
            shape.setRadius(22);
            shape.setColor(QColor(0x2A, 0x2C, 0x33));
            shape.setBottomColor(QColor(0x22, 0x24, 0x2A));
            shape.setBorderColor(border);
        };
        SoftShape plain;
        face(plain);
        plain.setSize(size);
        SoftShape stroke;
        stroke.setRadius(22);
        stroke.setColor(highlight);
        stroke.setStrokeWidth(1);
        stroke.setFadeToCentre(true);
        const qreal extent = stroke.extent();
        stroke.setSize(size + QSizeF(2 * extent, 2 * extent));
        QImage apart = stroke.render(1);
        // render() provides an image of the right size and format; its content is cleared before
        // the layers are drawn.
        apart.fill(Qt::transparent);
        QPainter painter(&apart);
        // The stroke's picture has a margin and the plain face has none, so the face is moved in
        // by extent. The face must be drawn first, since a translucent highlight blends with the
        // colours below it.
        painter.drawImage(QPointF(extent, extent), plain.render(1));
        painter.drawImage(QPointF(0, 0), stroke.render(1));
        painter.end();

        SoftShape joined;
        face(joined);
        joined.setHighlightColor(highlight);
        // The highlight must give the face the same margin as the separate stroke, or the two
        // pictures would differ in size and could not be compared.
        QCOMPARE(joined.extent(), extent);
        joined.setSize(size + QSizeF(2 * extent, 2 * extent));
        QVERIFY(joined.stretches());
        // The separate layers are each rounded to whole levels when blended, so two levels of
        // difference are accepted.
        const int worst = worstChannel(painted(joined), apart);
        QVERIFY2(worst <= 2, qPrintable(QString::number(worst)));
    }

    void aKnockoutLeavesTheShapeClear()
    {
        SoftShape shadow;
        shadow.setRadius(-1);
        shadow.setColor(Qt::black);
        shadow.setBlur(2.5);
        shadow.setOffsetY(1);
        shadow.setKnockout(true);
        const qreal extent = shadow.extent();
        shadow.setSize(QSizeF(34 + 2 * extent, 34 + 2 * extent));
        const QImage image = shadow.render(1);
        // The centre of the 34 by 34 shape. An opaque black shadow would be dark here if the shape
        // were not cut out of it.
        QCOMPARE(alphaAt(image, QPointF(extent + 17, extent + 17)), 0);
        QVERIFY(alphaAt(image, QPointF(extent + 17, extent + 34 + 2)) > 0);
    }

    void aFadedStrokeEndsAtTheCentre()
    {
        // The card's highlight: full at the top edge, gone from half height down.
        SoftShape highlight;
        highlight.setRadius(20);
        highlight.setColor(Qt::white);
        highlight.setStrokeWidth(1);
        highlight.setFadeToCentre(true);
        const qreal extent = highlight.extent();
        highlight.setSize(QSizeF(200 + 2 * extent, 100 + 2 * extent));
        const QImage image = highlight.render(1);
        // The middle of the top edge, where the stroke is at its strongest.
        QVERIFY(alphaAt(image, QPointF(extent + 100, extent)) > 100);
        // The shape is 100 high, so its middle is at extent + 50. From there down every pixel must
        // be clear, including the side edges and the lower margin.
        for (int y = int(extent + 50); y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                QCOMPARE(qAlpha(image.pixel(x, y)), 0);
        // A quarter of the way down the left edge the stroke is fading but must still be visible,
        // so it may not end too early.
        QVERIFY(alphaAt(image, QPointF(extent, extent + 25)) > 0);
    }

    // The completion circle's empty face in one picture: the rim under its lower edge, the
    // gradient, the inner shadow along the top only, and nothing outside the circle.
    void anEmptyCircleFaceHoldsItsLayers_data()
    {
        QTest::addColumn<qreal>("devicePixelRatio");
        QTest::newRow("1x") << 1.0;
        QTest::newRow("2x") << 2.0;
    }

    void anEmptyCircleFaceHoldsItsLayers()
    {
        QFETCH(qreal, devicePixelRatio);
        const QColor top(0xE4, 0xE7, 0xEE);
        const QColor bottom(0xFF, 0xFF, 0xFF);
        EmptyCircleFace face;
        face.setSize(QSizeF(24, 24));
        face.setTopColor(top);
        face.setBottomColor(bottom);
        // Pure red sets the rim apart from the greyish layers: red without green can only come
        // from it.
        face.setRimColor(QColor(0xFF, 0x00, 0x00));
        face.setBorderColor(QColor(0, 0, 0, 40));
        // Rendered before the shadow colour is set, so flat and shaded differ by the inner shadow
        // alone. The checks below rely on this order.
        const QImage flat = face.render(devicePixelRatio);
        face.setShadowColor(QColor(0, 0, 0, 72));
        const QImage shaded = face.render(devicePixelRatio);
        // One unit taller than the circle, to make room for the rim: 24 by 25, or 48 by 50 at 2x.
        QCOMPARE(shaded.size(), QSize(24, 25) * devicePixelRatio);
        // Cuts the fraction off instead of rounding as alphaAt() does. At 1x the point (23.5,
        // 24.5) must read the last pixel (23, 24); rounding would land outside the image.
        const auto at = [&](const QImage& image, QPointF point) {
            return image.pixel(int(point.x() * devicePixelRatio), int(point.y() * devicePixelRatio));
        };

        QCOMPARE(qAlpha(at(shaded, QPointF(0.5, 0.5))), 0);
        QCOMPARE(qAlpha(at(shaded, QPointF(23.5, 24.5))), 0);
        // The rim shows below the circle, not above it.
        QVERIFY(qRed(at(shaded, QPointF(12, 24.5))) > 0 && qGreen(at(shaded, QPointF(12, 24.5))) == 0);
        // The top colour has less red than green, so red rising above green here would mean that
        // the rim shows at the top.
        QVERIFY(qRed(at(shaded, QPointF(12, 0.6))) <= qGreen(at(shaded, QPointF(12, 0.6))));
        // The gradient runs from the top colour down to the bottom one.
        const QRgb middle = at(flat, QPointF(12, 12));
        QCOMPARE(qAlpha(middle), 255);
        QVERIFY(qBlue(at(flat, QPointF(12, 3))) < qBlue(at(flat, QPointF(12, 21))));
        QVERIFY(qRed(middle) > top.red() && qRed(middle) < bottom.red());
        // The shadow darkens inside the top edge and is gone below the middle.
        QVERIFY(qRed(at(shaded, QPointF(12, 2))) < qRed(at(flat, QPointF(12, 2))));
        // Exact equality: below the middle the shadow may not change even one level.
        QCOMPARE(at(shaded, QPointF(12, 18)), at(flat, QPointF(12, 18)));
        // The border darkens the edge.
        QVERIFY(qRed(at(flat, QPointF(23.75, 12))) < qRed(at(flat, QPointF(22, 12))));
    }

    void blurKeepsTheAmountOfColour()
    {
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // An opaque block of 8 by 8 pixels, 28 away from each edge, so a blur of 3 has room to
        // spread without losing colour at the border.
        for (int y = 28; y < 36; ++y)
            for (int x = 28; x < 36; ++x)
                image.setPixel(x, y, qRgba(0, 0, 0, 255));
        const auto total = [](const QImage& img) {
            qint64 sum = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    sum += qAlpha(img.pixel(x, y));
            return sum;
        };
        const qint64 before = total(image);
        SoftShape::blurImage(image, 3);
        // The block holds 64 * 255 = 16320 levels of alpha, and rounding may change the sum by
        // less than 326, about 2 percent.
        QVERIFY(qAbs(total(image) - before) < before / 50);
        QVERIFY(qAlpha(image.pixel(32, 32)) < 255);
        // Six rows above the block, twice the blur value, colour must have arrived.
        QVERIFY(qAlpha(image.pixel(32, 22)) > 0);
    }
};

QTEST_MAIN(SoftShapeTest)
#include "softshapetest.moc"
