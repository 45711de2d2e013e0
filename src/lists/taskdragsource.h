#pragma once

#include <QImage>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

/// Starts the system drag of task rows: plain text holding the ids joined with ",", offered as a
/// copy only (a drop target in another application that sees a move accepted would delete the
/// text on its side), with a card of the first title and a "+n" badge as its image.
class TaskDragSource : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit TaskDragSource(QObject* parent = nullptr);

    /// The drag image: the title on a card, with "+<count − 1>" in an accent badge from two tasks.
    static QImage preview(const QString& title, int count, bool dark, qreal devicePixelRatio);

    /// Starts the drag of `ids` from `source` once the current event is handled (the drag runs
    /// its own event loop). Nothing happens for no ids.
    Q_INVOKABLE void start(QQuickItem* source, const QStringList& ids, const QString& title);

Q_SIGNALS:
    /// A drag started here ended, dropped or not. The release of the button that ended it is the
    /// drag's own: the window never sees it.
    void finished();
};
