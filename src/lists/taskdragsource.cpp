/*
 * Runs the system drag of task rows in two steps. `start` checks its input, builds the payload and
 * queues the rest; the queued part paints the picture with `preview`, blocks in the drag's event
 * loop and then emits `finished`. `preview` is static and depends only on its arguments and the
 * theme's colours, so it can be called without a drag.
 */
#include "taskdragsource.h"

#include "design/theme.h"
#include "lists/core/taskdrag.h"
#include "model/layouttext.h"

#include <QDrag>
#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

TaskDragSource::TaskDragSource(QObject* parent)
    : QObject(parent)
{ }

// Measures the texts first, since they decide the card's size, then paints from back to front:
// shadow, face, highlight, title, badge. Sizes are in logical units; only the image's allocation
// uses device pixels.
QImage TaskDragSource::preview(const QString& title, int count, bool dark, qreal devicePixelRatio)
{
    const Theme::Appearance appearance = dark ? Theme::Appearance::Dark : Theme::Appearance::Light;
    QFont titleFont;
    titleFont.setPixelSize(14);
    titleFont.setWeight(QFont::DemiBold);
    QFont badgeFont;
    badgeFont.setPixelSize(12);
    badgeFont.setWeight(QFont::Bold);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF badgeMetrics(badgeFont);

    // Eliding measures the whole text: a title of any length is cut to what a card can hold first.
    const QString shownTitle = titleMetrics.elidedText(LayoutText::bounded(title), Qt::ElideRight, 320);
    const qreal titleWidth = titleMetrics.horizontalAdvance(shownTitle);
    // The title stands for the first task, so three tasks give "+2" and a single one gives no
    // badge.
    const QString badge = count >= 2 ? u"+"_s + QString::number(count - 1) : QString();
    const QSizeF badgeSize
        = badge.isEmpty() ? QSizeF() : QSizeF(badgeMetrics.horizontalAdvance(badge) + 14, badgeMetrics.height() + 4);
    const qreal contentHeight = std::max(titleMetrics.height(), badgeSize.height());
    // Margins are 14 at each side and 10 above and below, with a gap of 8 before a badge. A title
    // 100 wide and a badge 30 wide give 28 + 100 + 8 + 30 = 166.
    const QSizeF card(28 + titleWidth + (badge.isEmpty() ? 0 : 8 + badgeSize.width()), 20 + contentHeight);
    // The card is drawn as the list's cards are: its shadow below it, a gradient face, a hairline
    // edge and a highlight along its top. The picture reaches past the card by the shadow.
    const qreal shadowRoom = 8;
    const QSizeF picture(card.width() + 2 * shadowRoom, card.height() + 2 * shadowRoom);

    // A card of 166 by 40 makes a picture of 182 by 56, which at a ratio of 2 is 364 by 112
    // pixels. Setting the ratio on the image lets the painter keep to logical units.
    QImage image((picture * devicePixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    // A new image's pixels are uninitialised until filled.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // From here on the origin is the card's top left corner, not the picture's.
    painter.translate(shadowRoom, shadowRoom);
    const QRectF face(QPointF(0, 0), card);
    const qreal radius = 16;

    // A soft shadow: rings that spread and fade below the card.
    QColor shadow = Theme::paletteColor(Theme::PaletteColor::ShadowTone, appearance);
    painter.setPen(Qt::NoPen);
    // The widest ring comes first and faintest: alpha is 0.018 for ring 6 and 0.108 for ring 1.
    // The rings overlap, so the shadow is densest next to the card. Each sits 3 lower than
    // centred.
    for (int ring = 6; ring >= 1; --ring) {
        shadow.setAlphaF(0.018 * (7 - ring));
        painter.setBrush(shadow);
        painter.drawRoundedRect(face.adjusted(-ring, -ring + 3, ring, ring + 3), radius + ring, radius + ring);
    }

    const auto [top, bottom] = Theme::cardGradient(appearance, false, std::nullopt);
    QLinearGradient fill(face.topLeft(), face.bottomLeft());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    painter.setBrush(fill);
    painter.setPen(QPen(Theme::paletteColor(Theme::PaletteColor::Hairline, appearance), 0.5));
    // The inset is half the pen's width, which keeps the edge line's outer side on the card's
    // bounds.
    painter.drawRoundedRect(face.adjusted(0.25, 0.25, -0.25, -0.25), radius, radius);

    QColor highlight = Theme::paletteColor(Theme::PaletteColor::CardHighlight, appearance);
    QLinearGradient shine(face.topLeft(), QPointF(face.left(), face.center().y()));
    shine.setColorAt(0, highlight);
    // The same colour at zero alpha, so the line fades out by mid-height without changing hue.
    highlight.setAlpha(0);
    shine.setColorAt(1, highlight);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QBrush(shine), 1));
    painter.drawRoundedRect(face.adjusted(1, 1, -1, -1), radius - 1, radius - 1);

    painter.setFont(titleFont);
    painter.setPen(Theme::paletteColor(Theme::PaletteColor::Ink, appearance));
    const QRectF titleRect(14, 10, titleWidth + 1, contentHeight);
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, shownTitle);
    if (!badge.isEmpty()) {
        // The 1 added to the title's width and the 7 here make up the gap of 8 counted in the
        // card's width: for a title 100 wide, 14 + 101 + 7 = 122.
        const QRectF badgeRect(
            QPointF(titleRect.right() + 7, 10 + (contentHeight - badgeSize.height()) / 2), badgeSize);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::paletteColor(Theme::PaletteColor::Accent, appearance));
        painter.drawRoundedRect(badgeRect, badgeSize.height() / 2, badgeSize.height() / 2);
        painter.setFont(badgeFont);
        painter.setPen(Theme::paletteColor(Theme::PaletteColor::Surface, appearance));
        painter.drawText(badgeRect, Qt::AlignCenter, badge);
    }
    return image;
}

void TaskDragSource::start(QQuickItem* source, const QStringList& ids, const QString& title)
{
    // These early returns emit no `finished`, as no drag was queued.
    if (!source || ids.isEmpty())
        return;
    // The row may be destroyed before the queued call runs; the guarded pointer is then null.
    QPointer<QQuickItem> item(source);
    const QString payload = TaskDrag::payload(ids);
    const int count = int(ids.size());
    QMetaObject::invokeMethod(
        this,
        [this, item, payload, count, title] {
            // The drag was already promised to the caller, so its end is still reported.
            if (!item) {
                Q_EMIT finished();
                return;
            }
            auto* mime = new QMimeData;
            mime->setText(payload);
            // The drag takes ownership of the mime data, and Qt disposes of the drag object after
            // `exec`.
            auto* drag = new QDrag(item);
            drag->setMimeData(mime);
            const qreal ratio = item->window() ? item->window()->effectiveDevicePixelRatio() : 1.0;
            const bool dark = Theme::instance()->appearance() == Theme::Appearance::Dark;
            const QImage image = preview(title, count, dark, ratio);
            drag->setPixmap(QPixmap::fromImage(image));
            // The hot spot is in logical units: the middle of the picture, and 20 down, which is
            // 12 below the card's top edge after the shadow's 8.
            drag->setHotSpot(QPoint(int(image.deviceIndependentSize().width() / 2), 20));
            // Blocks until the drag ends, so `finished` comes after it.
            drag->exec(Qt::CopyAction, Qt::CopyAction);
            Q_EMIT finished();
        },
        Qt::QueuedConnection);
}
