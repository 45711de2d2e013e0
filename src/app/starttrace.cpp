/*
 * Finds out when a window first shows its task list, and passes step names on to `StartMarks`,
 * which keeps them. `watch` hooks two signals of the window's frame cycle: `listShown` inspects
 * the item tree just before a sync, and the following buffer swap reports the result. Two flags
 * shared by the handlers carry it from one to the other.
 */
#include "starttrace.h"

#include "store/startmarks.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Views made by loaders are not the QObject children of the loader: the item tree is searched.
QQuickItem* findItem(QQuickItem* parent, const QString& name)
{
    // Depth first: a child's whole subtree is searched before its next sibling. The parent itself
    // is not tested.
    const QList<QQuickItem*> children = parent->childItems();
    for (QQuickItem* child : children) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

bool StartTrace::enabled()
{
    return StartMarks::enabled();
}

void StartTrace::mark(const char* step)
{
    StartMarks::mark(step);
}

QStringList StartTrace::steps()
{
    return StartMarks::steps();
}

bool StartTrace::listShown(QQuickWindow* window)
{
    QQuickItem* pane = findItem(window->contentItem(), u"listPane"_s);
    if (!pane || !pane->isVisible() || pane->opacity() <= 0)
        return false;
    // A pane without a `count` property also reads as 0 and takes this branch.
    if (pane->property("count").toInt() == 0) {
        const QQuickItem* empty = findItem(pane, u"emptyState"_s);
        return empty && empty->isVisible();
    }
    const auto* content = pane->property("contentItem").value<QQuickItem*>();
    if (!content)
        return false;
    // Items of zero height do not count as rows.
    const QList<QQuickItem*> rows = content->childItems();
    return std::any_of(
        rows.cbegin(), rows.cend(), [](const QQuickItem* row) { return row->isVisible() && row->height() > 0; });
}

void StartTrace::watch(QQuickWindow* window)
{
    if (!enabled() || !window)
        return;
    // The scene is read while the GUI thread waits for its sync, so that what is checked is what
    // the next swapped frame draws.
    auto synced = std::make_shared<std::atomic<bool>>(false);
    // Shared because the handlers outlive this call, atomic because direct connections may run
    // them on the render thread.
    auto done = std::make_shared<std::atomic<bool>>(false);
    QObject::connect(
        window, &QQuickWindow::beforeSynchronizing, window,
        [window, synced, done] {
            // `done` comes first, so that later frames skip the tree search.
            if (!done->load() && !synced->load() && listShown(window)) {
                synced->store(true);
                mark("rows-synced");
            }
        },
        Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [synced, done] {
            mark("first-frame");
            // A first frame without rows marks only "first-frame"; once a sync finds rows, the
            // next swap marks "first-rows", and the exchange keeps that to a single time.
            if (synced->load() && !done->exchange(true))
                mark("first-rows");
        },
        Qt::DirectConnection);
}
