#pragma once

#include "lists/core/swipegesture.h"
#include "store/listfilter.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QWheelEvent;
class Store;

/// The swipe of one task row: fed with the row's horizontal wheel events (a `WheelHandler`) and
/// touch drags, it moves the row (`offset`), leaves an edge's buttons open, or runs the edge's
/// first button when a full swipe ends. A phaseless wheel gesture (X11) ends after an idle time.
class SwipeController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Store* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString taskId READ taskId WRITE setTaskId NOTIFY taskIdChanged)
    Q_PROPERTY(ListFilter filter READ filter WRITE setFilter NOTIFY filterChanged)
    Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY widthChanged)
    /// How far the row is moved: positive to the right (the leading buttons show).
    Q_PROPERTY(qreal offset READ offset NOTIFY offsetChanged)
    /// Whether a gesture is under way (the row follows it without animation).
    Q_PROPERTY(bool active READ active NOTIFY offsetChanged)
    Q_PROPERTY(QVariantList leading READ leading NOTIFY actionsChanged)
    Q_PROPERTY(QVariantList trailing READ trailing NOTIFY actionsChanged)

public:
    explicit SwipeController(QObject* parent = nullptr);

    Store* store() const { return m_store; }
    void setStore(Store* store);
    QString taskId() const { return m_taskId; }
    void setTaskId(const QString& id);
    ListFilter filter() const { return m_filter; }
    void setFilter(const ListFilter& filter);
    qreal width() const { return m_gesture.width(); }
    void setWidth(qreal width);
    qreal offset() const { return m_gesture.offset(); }
    bool active() const { return m_gesture.isActive(); }
    QVariantList leading() const { return m_leading; }
    QVariantList trailing() const { return m_trailing; }

    /// A wheel event's deltas, `Qt::ScrollPhase` and whether its deltas are inverted (natural
    /// scrolling); returns whether the swipe took it. The row follows the fingers either way.
    Q_INVOKABLE bool wheel(QPointF pixelDelta, QPoint angleDelta, int phase, bool inverted);
    bool wheel(const QWheelEvent& event);
    Q_INVOKABLE void touchPressed(qreal x);
    /// Returns whether the touch now swipes (the list must not scroll with it).
    Q_INVOKABLE bool touchMoved(qreal x);
    Q_INVOKABLE void touchReleased();
    /// Closes the open buttons (Escape, a click elsewhere).
    Q_INVOKABLE void close();
    /// A button was clicked: runs it and closes the row.
    Q_INVOKABLE void trigger(const QString& action);

Q_SIGNALS:
    void storeChanged();
    void taskIdChanged();
    void filterChanged();
    void widthChanged();
    void offsetChanged();
    void actionsChanged();
    /// A full swipe ran this action.
    void fullSwipe(const QString& action);

private:
    void rebuild();
    void settle(SwipeGesture::Outcome outcome);

    QPointer<Store> m_store;
    QString m_taskId;
    ListFilter m_filter = ListFilter::all();
    SwipeGesture m_gesture;
    QTimer m_idle;
    QVariantList m_leading;
    QVariantList m_trailing;
};
