#pragma once

// Reads what a window draws, item by item, and reports what a user would see cut: a text shown
// with an ellipsis, a text or control that reaches past the card it sits on, past the window, past
// an item that clips it without scrolling, or past the scrollable extent of the view it scrolls in
// (where no scrolling brings it into view).
//
// "Its card" is the nearest surface drawn behind the item: an ancestor holding a PorcelainCard,
// a Well or a sheet's surface as a child (these are put behind the content, filling it), a
// SheetFrame, or a popup. Cards are decorations: what they draw themselves (shadows reach past
// their edge on purpose) is not read. Only what carries meaning is read: texts, controls, images
// and text fields; a control's own internals (its background, a field's scrolled text) are not.

#include <QElapsedTimer>
#include <QMetaObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QStringList>
#include <QTest>
#include <QWheelEvent>
#include <QtMath>
#include <algorithm>
#include <optional>

struct LayoutFinding
{
    enum class Kind
    {
        /// A text truncated (with an ellipsis or cut at its last line).
        Elided,
        /// A text drawn smaller than its font to fit its width.
        Shrunk,
        /// Past the card it sits on.
        OffCard,
        /// Past the window.
        OffWindow,
        /// Cut by an ancestor that clips without scrolling.
        Clipped,
        /// Outside the extent a scrolling view can show.
        Unreachable,
    };

    Kind kind = Kind::Elided;
    /// The item's path: its components and ids from the window down.
    QString path;
    /// The text shown (the whole text for a truncated one), empty for a control without one.
    QString text;
    /// Where the item draws, in window coordinates.
    QRectF rect;
    /// The bound it crosses (card, window, clip or scroll extent), in window coordinates; for a
    /// truncated text, its width and the width its text needs.
    QRectF bound;
    QString boundPath;

    static QString kindName(Kind kind)
    {
        switch (kind) {
        case Kind::Elided:
            return QStringLiteral("elided");
        case Kind::Shrunk:
            return QStringLiteral("shrunk");
        case Kind::OffCard:
            return QStringLiteral("off-card");
        case Kind::OffWindow:
            return QStringLiteral("off-window");
        case Kind::Clipped:
            return QStringLiteral("clipped");
        case Kind::Unreachable:
            return QStringLiteral("unreachable");
        }
        return {};
    }

    /// "path | text", what the allowed and known lists match their patterns against.
    QString subject() const { return path + QStringLiteral(" | ") + text; }

    QString describe() const
    {
        const auto box = [](const QRectF& r) {
            return QStringLiteral("%1,%2 %3x%4")
                .arg(r.x(), 0, 'f', 1)
                .arg(r.y(), 0, 'f', 1)
                .arg(r.width(), 0, 'f', 1)
                .arg(r.height(), 0, 'f', 1);
        };
        QString line
            = kindName(kind) + QStringLiteral(" ") + path + QStringLiteral(" \"") + text + QStringLiteral("\" ");
        if (kind == Kind::Elided || kind == Kind::Shrunk)
            return line
                + QStringLiteral("at %1 (width %2, needs %3)")
                      .arg(box(rect))
                      .arg(bound.width(), 0, 'f', 1)
                      .arg(bound.height(), 0, 'f', 1);
        return line + QStringLiteral("at %1 beyond %2 %3").arg(box(rect), boundPath, box(bound));
    }
};

class LayoutReader
{
public:
    /// Everything cut in `window` as it is drawn now.
    static QList<LayoutFinding> findings(QQuickWindow* window)
    {
        QList<LayoutFinding> findings;
        QQuickItem* root = window->contentItem();
        const QRectF windowRect(0, 0, window->width(), window->height());
        const Frame frame{{Bound::Window, windowRect, QStringLiteral("window")}, windowRect, std::nullopt,
            {windowRect, false, QString()}};
        for (QQuickItem* child : root->childItems())
            walk(child, QString(), 1.0, frame, findings);
        return findings;
    }

    /// What a mouse cannot reach: the texts and controls hidden past the edge of a view that
    /// scrolls only sideways, when the wheel over it does not move it (a vertical wheel scrolls the
    /// page behind instead) and it has no scroll bar to drag. Sends a wheel turn over each such
    /// view, then puts every view back where it was.
    static QList<LayoutFinding> wheelReach(QQuickWindow* window)
    {
        QList<LayoutFinding> findings;
        QList<QQuickItem*> flickables;
        collectFlickables(window->contentItem(), flickables);
        for (QQuickItem* strip : std::as_const(flickables)) {
            const qreal contentWidth = strip->property("contentWidth").toReal();
            const qreal contentHeight = strip->property("contentHeight").toReal();
            const bool sideways = contentWidth > strip->width() + 1 && contentHeight <= strip->height() + 1;
            if (!sideways || hasScrollBar(strip))
                continue;
            const QRectF shown = sceneRect(strip);
            const QPointF centre = shown.center();
            if (!QRectF(0, 0, window->width(), window->height()).contains(centre))
                continue;
            QList<std::pair<QQuickItem*, QPointF>> positions;
            for (QQuickItem* flickable : std::as_const(flickables))
                positions.append({flickable,
                    QPointF(flickable->property("contentX").toReal(), flickable->property("contentY").toReal())});
            const qreal before = strip->property("contentX").toReal();
            QWheelEvent wheel(centre, window->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(window, &wheel);
            bool moved = false;
            for (int i = 0; i < 10 && !moved; ++i) {
                QTest::qWait(30);
                moved = std::abs(strip->property("contentX").toReal() - before) > 0.5;
            }
            for (const auto& [flickable, position] : std::as_const(positions)) {
                QMetaObject::invokeMethod(flickable, "cancelFlick");
                flickable->setProperty("contentX", position.x());
                flickable->setProperty("contentY", position.y());
            }
            if (moved)
                continue;
            const QString stripPath = typeName(strip)
                + (strip->objectName().isEmpty() ? QString()
                                                 : QStringLiteral("[") + strip->objectName() + QStringLiteral("]"));
            hiddenPast(strip, shown, stripPath, stripPath, findings);
        }
        return findings;
    }

    /// A signature of where every read item is, to tell when animations and layouts have settled.
    static QString signature(QQuickWindow* window)
    {
        QString out;
        signatureOf(window->contentItem(), out);
        return out;
    }

    /// Waits until what the window draws stays put for a while (animations and late layouts
    /// done), at most `timeoutMs`. False when it never settled.
    static bool waitUntilSettled(QQuickWindow* window, int timeoutMs = 5000)
    {
        QTest::qWait(250);
        QString last = signature(window);
        int steady = 0;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            QTest::qWait(60);
            const QString now = signature(window);
            steady = now == last ? steady + 1 : 0;
            last = now;
            if (steady >= 4)
                return true;
        }
        return false;
    }

    /// The QML component name of `object` ("Text", "TaskRow", "PressStyle"), its C++ class when
    /// it has none.
    static QString typeName(const QObject* object)
    {
        QString name = QString::fromLatin1(object->metaObject()->className());
        for (const auto marker : {QStringLiteral("_QMLTYPE_"), QStringLiteral("_QML_")}) {
            const qsizetype at = name.indexOf(marker);
            if (at > 0)
                name.truncate(at);
        }
        if (name.startsWith(QStringLiteral("QQuick")))
            name.remove(0, 6);
        return name;
    }

    /// Whether `object` is of the component `component` or one built on it.
    static bool isA(const QObject* object, const char* component)
    {
        const qsizetype length = qsizetype(qstrlen(component));
        for (const QMetaObject* meta = object->metaObject(); meta; meta = meta->superClass()) {
            const char* name = meta->className();
            if (qstrncmp(name, component, size_t(length)) == 0 && (name[length] == '\0' || name[length] == '_'))
                return true;
        }
        return false;
    }

private:
    struct Bound
    {
        enum Kind
        {
            Window,
            Card,
            Scroll
        } kind;
        QRectF rect;
        QString path;
    };
    struct Clip
    {
        QRectF rect;
        /// The innermost clip scrolls: what it cuts can be scrolled into view.
        bool scrolls;
        QString path;
    };

    static bool isCard(const QQuickItem* item)
    {
        return isA(item, "PorcelainCard") || isA(item, "Well") || isA(item, "SheetBackground")
            || isA(item, "CanvasBackground");
    }
    static bool isFrame(const QQuickItem* item) { return isA(item, "SheetFrame") || isA(item, "QQuickPopupItem"); }
    static bool isControl(const QQuickItem* item) { return isA(item, "QQuickControl"); }
    static bool isText(const QQuickItem* item) { return isA(item, "QQuickText"); }
    static bool isField(const QQuickItem* item) { return isA(item, "QQuickTextInput") || isA(item, "QQuickTextEdit"); }
    static bool isImage(const QQuickItem* item)
    {
        return isA(item, "QQuickImage") || isA(item, "SymbolImage") || isA(item, "QQuickShape");
    }
    static bool isFlickable(const QQuickItem* item) { return isA(item, "QQuickFlickable"); }

    static QRectF sceneRect(const QQuickItem* item, const QRectF& local) { return item->mapRectToScene(local); }
    static QRectF sceneRect(const QQuickItem* item)
    {
        return sceneRect(item, QRectF(0, 0, item->width(), item->height()));
    }

    /// Where a text draws its glyphs: its content box placed by its alignment.
    static QRectF textRect(const QQuickItem* text)
    {
        const qreal contentWidth = text->property("contentWidth").toReal();
        const qreal contentHeight = text->property("contentHeight").toReal();
        const int horizontal = text->property("effectiveHorizontalAlignment").toInt();
        const int vertical = text->property("verticalAlignment").toInt();
        qreal x = 0;
        if (horizontal & Qt::AlignRight)
            x = text->width() - contentWidth;
        else if (horizontal & Qt::AlignHCenter)
            x = (text->width() - contentWidth) / 2;
        qreal y = 0;
        if (vertical & Qt::AlignBottom)
            y = text->height() - contentHeight;
        else if (vertical & Qt::AlignVCenter)
            y = (text->height() - contentHeight) / 2;
        return sceneRect(text, QRectF(x, y, contentWidth, contentHeight));
    }

    /// The item's id in its component; not a property of the context's object that happens to
    /// hold it (a window's activeFocusItem), which would change the path with the focus.
    static QString idOf(const QQuickItem* item)
    {
        const QQmlContext* context = qmlContext(item);
        if (!context)
            return {};
        const QString id = context->nameForObject(const_cast<QQuickItem*>(item));
        const QObject* owner = context->contextObject();
        if (id.isEmpty() || (owner && owner->metaObject()->indexOfProperty(id.toUtf8().constData()) >= 0))
            return {};
        return id;
    }

    static QString segment(const QQuickItem* item)
    {
        QString name = typeName(item);
        if (const QString id = idOf(item); !id.isEmpty())
            name += QStringLiteral("#") + id;
        if (!item->objectName().isEmpty())
            name += QStringLiteral("[") + item->objectName() + QStringLiteral("]");
        return name;
    }

    /// Whether a segment tells the reader something: a component of this app, an id or a name.
    static bool telling(const QQuickItem* item)
    {
        const QByteArray className(item->metaObject()->className());
        return className.contains("_QMLTYPE_") || className.contains("_QML_") || !item->objectName().isEmpty()
            || !idOf(item).isEmpty();
    }

    static bool outside(const QRectF& inner, const QRectF& outer)
    {
        constexpr qreal tolerance = 1.0;
        return inner.left() < outer.left() - tolerance || inner.top() < outer.top() - tolerance
            || inner.right() > outer.right() + tolerance || inner.bottom() > outer.bottom() + tolerance;
    }

    /// Where an item is read: the surface it sits on, the window, the extent of the view it
    /// scrolls in (if any) and what clips it.
    struct Frame
    {
        Bound surface;
        QRectF window;
        std::optional<Bound> scroll;
        Clip clip;
    };

    static void read(const QString& path, const QRectF& rect, const QString& text, const Frame& frame,
        QList<LayoutFinding>& findings)
    {
        // What a clip lets through is what is seen; an item wholly cut away (a row scrolled out
        // of its list) is not seen at all.
        const QRectF seen = frame.clip.path.isEmpty() ? rect : rect.intersected(frame.clip.rect);
        if (seen.isEmpty() && !frame.clip.path.isEmpty())
            return;
        if (frame.scroll && outside(rect, frame.scroll->rect)) {
            findings.append(
                {LayoutFinding::Kind::Unreachable, path, text, rect, frame.scroll->rect, frame.scroll->path});
            return;
        }
        if (outside(seen, frame.surface.rect)) {
            const auto kind
                = frame.surface.kind == Bound::Card ? LayoutFinding::Kind::OffCard : LayoutFinding::Kind::OffWindow;
            findings.append({kind, path, text, seen, frame.surface.rect, frame.surface.path});
            return;
        }
        if (outside(seen, frame.window)) {
            findings.append({LayoutFinding::Kind::OffWindow, path, text, seen, frame.window, QStringLiteral("window")});
            return;
        }
        if (!frame.clip.scrolls && !frame.clip.path.isEmpty() && outside(rect, frame.clip.rect))
            findings.append({LayoutFinding::Kind::Clipped, path, text, rect, frame.clip.rect, frame.clip.path});
    }

    static void walk(
        QQuickItem* item, const QString& parentPath, qreal parentOpacity, Frame frame, QList<LayoutFinding>& findings)
    {
        if (!item->isVisible())
            return;
        const qreal opacity = parentOpacity * item->opacity();
        if (opacity < 0.02 || item->scale() < 0.05)
            return;
        // What a surface draws of itself (shadows reach past its edge on purpose) is not read.
        if (isA(item, "SoftShape"))
            return;

        const QString path = telling(item) || isText(item) || isControl(item) || isField(item)
            ? (parentPath.isEmpty() ? segment(item) : parentPath + QStringLiteral("/") + segment(item))
            : parentPath;
        const QString named = path.isEmpty() ? segment(item) : path;
        const bool sized = item->width() > 0 && item->height() > 0;

        if (isText(item) && sized) {
            const QString text = item->property("text").toString();
            if (!text.trimmed().isEmpty()) {
                read(path, textRect(item), text, frame, findings);
                if (item->property("truncated").toBool()) {
                    findings.append({LayoutFinding::Kind::Elided, path, text, sceneRect(item),
                        QRectF(0, 0, item->width(), item->implicitWidth()), QString()});
                } else if (item->property("fontSizeMode").toInt() != 0 && item->implicitWidth() > item->width() + 1) {
                    // A fitting text's implicit width is the one it has at its own font size.
                    findings.append({LayoutFinding::Kind::Shrunk, path, text, sceneRect(item),
                        QRectF(0, 0, item->width(), item->implicitWidth()), QString()});
                }
            }
            return;
        }
        if ((isControl(item) || isField(item) || isImage(item)) && sized) {
            QString text;
            if (isControl(item))
                text = item->property("text").toString();
            read(path, sceneRect(item), text, frame, findings);
            // A field scrolls its own text; an image's insides are its own.
            if (isField(item) || isImage(item))
                return;
        }

        // The surface this item's content sits on: the item itself when it is one, or a surface
        // put behind its content (most of its area: a card that is only one of its children is
        // content, not a background).
        if (isFrame(item) || isCard(item)) {
            if (sized)
                frame.surface = {Bound::Card, sceneRect(item), named};
        } else {
            const qreal area = item->width() * item->height();
            for (QQuickItem* child : item->childItems()) {
                if (area > 0 && child->isVisible() && isCard(child) && child->width() * child->height() >= 0.5 * area) {
                    frame.surface = {Bound::Card, sceneRect(child), path + QStringLiteral("/") + segment(child)};
                    break;
                }
            }
        }
        if (item->clip() && sized)
            frame.clip = {frame.clip.path.isEmpty() ? sceneRect(item) : frame.clip.rect.intersected(sceneRect(item)),
                isFlickable(item), named};

        QQuickItem* scrolled = isFlickable(item) ? item->property("contentItem").value<QQuickItem*>() : nullptr;
        for (QQuickItem* child : item->childItems()) {
            if (child != scrolled) {
                walk(child, path, opacity, frame, findings);
                continue;
            }
            // What scrolls must lie within what scrolling can reach.
            const qreal originX = item->property("originX").toReal();
            const qreal originY = item->property("originY").toReal();
            const qreal contentWidth = std::max(item->property("contentWidth").toReal(), item->width());
            const qreal contentHeight = std::max(item->property("contentHeight").toReal(), item->height());
            Frame inner = frame;
            inner.scroll
                = Bound{Bound::Scroll, sceneRect(child, QRectF(originX, originY, contentWidth, contentHeight)), named};
            if (!item->clip() && !inner.clip.path.isEmpty())
                inner.clip.scrolls = true;
            walk(child, path, opacity, inner, findings);
        }
    }

    /// The words an item shows: its text, or its first text inside (a chip's label).
    static QString shownText(const QQuickItem* item)
    {
        const QString own = item->property("text").toString();
        if (!own.isEmpty() || isText(item))
            return own;
        for (const QQuickItem* child : item->childItems()) {
            if (const QString inside = shownText(child); !inside.isEmpty())
                return inside;
        }
        return {};
    }

    static void collectFlickables(QQuickItem* item, QList<QQuickItem*>& out)
    {
        if (!item->isVisible() || item->opacity() < 0.02)
            return;
        if (isFlickable(item) && item->width() > 0 && item->height() > 0)
            out.append(item);
        for (QQuickItem* child : item->childItems())
            collectFlickables(child, out);
    }

    static bool hasScrollBar(const QQuickItem* flickable)
    {
        for (const QQuickItem* child : flickable->childItems()) {
            if (isA(child, "QQuickScrollBar") && child->isVisible()
                && child->property("orientation").toInt() == Qt::Horizontal)
                return true;
        }
        return false;
    }

    /// Files the texts and controls below `item` that lie past `shown`.
    static void hiddenPast(QQuickItem* item, const QRectF& shown, const QString& path, const QString& stripPath,
        QList<LayoutFinding>& findings)
    {
        for (QQuickItem* child : item->childItems()) {
            if (!child->isVisible() || child->opacity() < 0.02)
                continue;
            const QString childPath = path + QStringLiteral("/") + segment(child);
            if ((isControl(child) || isText(child)) && child->width() > 0) {
                const QRectF rect = sceneRect(child);
                if (outside(rect, shown)) {
                    const QString text = shownText(child);
                    findings.append({LayoutFinding::Kind::Unreachable, childPath, text, rect, shown,
                        stripPath + QStringLiteral(" (no wheel)")});
                }
                continue;
            }
            hiddenPast(child, shown, childPath, stripPath, findings);
        }
    }

    static void signatureOf(const QQuickItem* item, QString& out)
    {
        if (!item->isVisible() || item->opacity() < 0.02)
            return;
        if (isText(item) || isControl(item) || isCard(item)) {
            const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            out += QString::asprintf(
                "%.0f,%.0f,%.0f,%.0f,%d;", r.x(), r.y(), r.width(), r.height(), int(item->opacity() * 20));
        }
        for (const QQuickItem* child : item->childItems())
            signatureOf(child, out);
    }
};
