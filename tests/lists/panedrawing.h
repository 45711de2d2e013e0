#pragma once

// What the main window's list pane draws, read off its row items and the window's pictures: the
// model row each drawn item stands for, where and how opaque it is drawn, whether it shows what
// that row holds, and rows drawn that the list does not hold.

#include "app/mainwindowfixture.h"
#include "lists/shownlistmodel.h"
#include "navigation/router.h"
#include "navigation/splitrootstate.h"
#include "testlib/qmlharness.h"

#include <QElapsedTimer>
#include <QJSValue>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace Qt::StringLiterals;

// What one row of the pane draws: the model row its item stands for, where its content is drawn
// (in the pane's content) and how opaque it is drawn.
struct DrawnRow
{
    int index = -1;
    int kind = -1;
    QString taskId;
    QRectF rect;
    qreal opacity = 1;

    friend bool operator==(const DrawnRow&, const DrawnRow&) = default;
};

/// The main window and what its list pane draws. A test of the pane derives from it.
class PaneDrawing
{
protected:
    MainWindowFixture::Window m_main;

    QQuickItem* pane() const { return QmlHarness::findItem(m_main.root(), u"listPane"_s); }
    ShownListModel* model() const { return qobject_cast<ShownListModel*>(pane()->property("model").value<QObject*>()); }
    SplitRootState* state() const { return m_main.root()->property("windowState").value<SplitRootState*>(); }
    Store& store() const { return *Store::shared(); }
    QQuickWindow& window() { return m_main.window(); }

    QQuickItem* content() const { return pane()->property("contentItem").value<QQuickItem*>(); }

    // The part of a row item that draws, in the pane's content, and whether any of it lies in the
    // pane's viewport.
    QRectF drawnRect(QQuickItem* item) const
    {
        auto* loaded = item->property("loaded").value<QQuickItem*>();
        if (!loaded)
            return {};
        return loaded->mapRectToItem(content(), QRectF(0, 0, loaded->width(), loaded->height()));
    }
    bool inViewport(const QRectF& rect) const
    {
        const qreal top = pane()->property("contentY").toReal();
        return rect.height() > 0 && rect.bottom() > top && rect.top() < top + pane()->height();
    }
    // The row item the view holds for a model row, or null.
    QQuickItem* itemAt(int row) const
    {
        QQuickItem* item = nullptr;
        QMetaObject::invokeMethod(pane(), "itemAtIndex", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, row));
        return item;
    }

    // The rows the view holds for the model's rows in its viewport, top to bottom.
    QList<DrawnRow> drawnRows() const
    {
        QList<DrawnRow> rows;
        const ShownListModel* shown = model();
        for (int index = 0; index < shown->rowCount(); ++index) {
            QQuickItem* item = itemAt(index);
            if (!item || !item->isVisible())
                continue;
            DrawnRow row;
            row.index = index;
            row.kind = item->property("kind").toInt();
            row.taskId = item->property("taskId").toString();
            row.rect = drawnRect(item);
            if (!inViewport(row.rect))
                continue;
            auto* loaded = item->property("loaded").value<QQuickItem*>();
            for (QQuickItem* up = loaded; up && up != content(); up = up->parentItem())
                row.opacity *= up->opacity();
            rows.append(row);
        }
        return rows;
    }

    // Row items in the viewport that stand for no model row (left over, or in the view's pool):
    // whether the window shows them is seen by hiding them in turn.
    QStringList strayRowsDrawn()
    {
        QSet<QQuickItem*> held;
        for (int index = 0; index < model()->rowCount(); ++index) {
            if (QQuickItem* item = itemAt(index))
                held.insert(item);
        }
        QStringList stray;
        for (QQuickItem* item : content()->childItems()) {
            if (held.contains(item) || !item->property("kind").isValid() || !item->isVisible())
                continue;
            const QRectF rect = drawnRect(item);
            if (!inViewport(rect))
                continue;
            const QRect inWindow = content()->mapRectToScene(rect).toAlignedRect().intersected(
                pane()->mapRectToScene(QRectF(0, 0, pane()->width(), pane()->height())).toAlignedRect());
            const QImage shown = window().grabWindow().copy(inWindow);
            item->setVisible(false);
            const QImage hidden = window().grabWindow().copy(inWindow);
            item->setVisible(true);
            if (shown != hidden)
                stray.append(item->property("taskId").toString() + u'@' + QString::number(rect.top()));
        }
        return stray;
    }

    // The pane as the window draws it, the quick-add bar over its foot left out.
    QImage paneShown()
    {
        const QRectF rect = pane()->mapRectToScene(QRectF(0, 0, pane()->width(), pane()->height() - 100));
        return window().grabWindow().copy(rect.toAlignedRect());
    }

    // Waits until the pane draws the same picture a few times in a row: every animation has
    // ended, rows on their way out included. A window drawn slowly (a software renderer on a busy
    // machine) moves its animations on by the frame, so only the pictures tell.
    void settle()
    {
        QImage last = paneShown();
        int still = 0;
        QElapsedTimer clock;
        clock.start();
        while (still < 3 && clock.elapsed() < 30000) {
            QTest::qWait(150);
            const QImage now = paneShown();
            still = now == last ? still + 1 : 0;
            last = now;
        }
    }

    // The first property of a row item that shows something else than its model row holds (the
    // view hands row items from row to row, and each takes its row's roles as properties), or
    // empty.
    QString staleProperty(QQuickItem* item, int row) const
    {
        const ShownListModel* rows = model();
        const QHash<int, QByteArray> names = rows->roleNames();
        for (auto name = names.cbegin(); name != names.cend(); ++name) {
            if (item->metaObject()->indexOfProperty(name.value().constData()) < 0)
                continue;
            const QVariant held = rows->data(rows->index(row), name.key());
            QVariant shown = item->property(name.value().constData());
            if (shown.metaType() == QMetaType::fromType<QJSValue>())
                shown = shown.value<QJSValue>().toVariant();
            // A role without a value is no value, or its type's empty one.
            const bool same
                = held.isValid() ? held == shown : (!shown.isValid() || shown == QVariant(shown.metaType()));
            if (!same) {
                return u"%1 shows %2 where the model holds %3"_s.arg(
                    QString::fromLatin1(name.value()), shown.toString(), held.toString());
            }
        }
        return {};
    }

    // Empty when the window draws the model's rows, in order, apart and opaque, each showing what
    // its model row holds, and nothing else; else the fault.
    QString drawnFault()
    {
        const ShownListModel* rows = model();
        const QList<DrawnRow> drawn = drawnRows();
        if (drawn.isEmpty() && !rows->isEmpty())
            return u"no row drawn for %1 model rows"_s.arg(rows->rowCount());
        for (qsizetype i = 0; i < drawn.size(); ++i) {
            const DrawnRow& row = drawn.at(i);
            const QString what = u"row %1 (%2)"_s.arg(row.index).arg(row.taskId);
            const QModelIndex at = rows->index(row.index);
            if (rows->data(at, ShownListModel::KindRole).toInt() != row.kind
                || rows->data(at, ShownListModel::TaskIdRole).toString() != row.taskId)
                return what
                    + u" draws another row than the model's %1"_s.arg(
                        rows->data(at, ShownListModel::KeyRole).toString());
            if (!qFuzzyCompare(row.opacity, 1.0))
                return what + u" is faded to %1"_s.arg(row.opacity);
            if (const QString stale = staleProperty(itemAt(row.index), row.index); !stale.isEmpty())
                return what + u": "_s + stale;
            if (i == 0)
                continue;
            const DrawnRow& above = drawn.at(i - 1);
            if (row.index != above.index + 1)
                return what + u" follows row %1: the rows between are not drawn"_s.arg(above.index);
            if (row.rect.top() < above.rect.bottom() - 0.5)
                return what + u" is drawn over the row above by %1"_s.arg(above.rect.bottom() - row.rect.top());
        }
        if (const QStringList stray = strayRowsDrawn(); !stray.isEmpty())
            return u"rows drawn that the list does not hold: "_s + stray.join(u", ");
        for (QQuickItem* item : content()->childItems()) {
            if (item->objectName() == u"leavingRow" && item->isVisible())
                return u"a row that left is still drawn at %1"_s.arg(item->y());
        }
        return {};
    }

    // The first open task of the pane that does not repeat.
    QString firstOpenTask() const
    {
        for (const QString& id : model()->orderedIds()) {
            const TaskItem* task = store().tasks().task(id);
            if (task && !task->repeat && task->status == TaskStatus::Open)
                return id;
        }
        return {};
    }
};
