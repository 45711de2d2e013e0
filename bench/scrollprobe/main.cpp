// How long a fresh window of the task list pane takes to its first frame (the rows made, the scene
// synced, drawn), then frame times while the All list of 50,000 tasks scrolls: the list is moved
// by a fixed step each frame and the time between frames is recorded. Run under xvfb-run; prints
// the median, the 99th percentile and the worst frame in milliseconds, then how much of a frame
// the GUI thread spends moving the list (making and reusing rows), then what a task row costs:
// its items, and the area its soft shapes fill each frame.
//
// Arguments: task count, frames, and optionally a QML file whose root item stands in for the
// pane (a copy of it to try a change on without a rebuild). VELNOR_PROBE_GRAB=<file.png> saves
// the last frame.

#include "api/appgroup.h"
#include "design/softshape.h"
#include "model/environment.h"
#include "panewindow.h"
#include "store/store.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <sys/resource.h>
#include <time.h>
#include <vector>

Q_IMPORT_QML_PLUGIN(VelnorPlugin)

namespace {

struct RowCost
{
    int items = 0;
    qreal shapeArea = 0;
};

// The calling thread's CPU time in milliseconds.
double threadCpuTime()
{
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return time.tv_sec * 1e3 + time.tv_nsec / 1e6;
}

RowCost costOf(QQuickItem* item)
{
    RowCost cost{1, 0};
    if (auto* shape = qobject_cast<SoftShape*>(item); shape && shape->isVisible())
        cost.shapeArea = shape->drawnArea();
    for (QQuickItem* child : item->childItems()) {
        const RowCost inner = costOf(child);
        cost.items += inner.items;
        cost.shapeArea += inner.shapeArea;
    }
    return cost;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 50000;
    const int frames = argc > 2 ? QByteArray(argv[2]).toInt() : 600;
    const PaneWindow::Account account(count);
    QQuickView view;
    // The first frame of a fresh window, as a start draws it: the rows are made on the GUI thread,
    // then the render thread syncs them into its scene (their pictures and glyphs) and draws.
    // Each thread's CPU time is steadier than the wall clock on a loaded machine.
    QElapsedTimer sinceShow;
    std::atomic<qint64> syncStart{-1};
    std::atomic<qint64> syncEnd{-1};
    std::atomic<double> guiCpuAtSync{-1};
    std::atomic<double> renderCpuAtSync{-1};
    std::atomic<double> renderCpuAtSwap{-1};
    const auto once = [](auto& slot, auto value) {
        auto unset = decltype(value)(-1);
        slot.compare_exchange_strong(unset, value);
    };
    QObject::connect(
        &view, &QQuickWindow::afterAnimating, &view, [&] { once(guiCpuAtSync, threadCpuTime()); },
        Qt::DirectConnection);
    QObject::connect(
        &view, &QQuickWindow::beforeSynchronizing, &view,
        [&] {
            once(syncStart, sinceShow.nsecsElapsed());
            once(renderCpuAtSync, threadCpuTime());
        },
        Qt::DirectConnection);
    QObject::connect(
        &view, &QQuickWindow::afterSynchronizing, &view, [&] { once(syncEnd, sinceShow.nsecsElapsed()); },
        Qt::DirectConnection);
    QObject::connect(
        &view, &QQuickWindow::frameSwapped, &view, [&] { once(renderCpuAtSwap, threadCpuTime()); },
        Qt::DirectConnection);
    const double guiCpuAtStart = threadCpuTime();
    sinceShow.start();
    QQuickItem* pane = PaneWindow::show(view, argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString());
    if (!pane)
        return 1;
    const qint64 built = sinceShow.nsecsElapsed();
    bool firstShown = false;

    std::vector<double> times;
    std::vector<double> steps;
    QElapsedTimer clock;
    QElapsedTimer step;
    // The CPU time of the measured frames, rasteriser threads included: steadier than frame times
    // on a loaded machine.
    const auto cpuTime = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
            + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    };
    double cpuAtStart = 0;
    double cpuAtEnd = 0;
    int frame = -30; // the first frames build the rows and warm the caches
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
        if (!firstShown) {
            firstShown = true;
            std::printf("first frame %.1f ms: pane made %.1f, scene synced %.1f to %.1f ms; CPU: GUI thread %.1f ms "
                        "until the sync, render thread %.1f ms from the sync to the swap\n",
                sinceShow.nsecsElapsed() / 1e6, built / 1e6, syncStart / 1e6, syncEnd / 1e6,
                guiCpuAtSync - guiCpuAtStart, renderCpuAtSwap - renderCpuAtSync);
        }
        if (frame >= 0 && clock.isValid())
            times.push_back(clock.nsecsElapsed() / 1e6);
        if (frame == -1)
            cpuAtStart = cpuTime();
        clock.restart();
        if (++frame >= frames) {
            cpuAtEnd = cpuTime();
            if (const QByteArray grab = qgetenv("VELNOR_PROBE_GRAB"); !grab.isEmpty())
                view.grabWindow().save(QString::fromLocal8Bit(grab));
            QTimer::singleShot(0, &app, &QGuiApplication::quit);
            return;
        }
        // 37 points a frame: a brisk flick of about 2,200 points a second at 60 frames.
        step.start();
        pane->setProperty("contentY", pane->property("contentY").toReal() + 37);
        if (frame >= 0)
            steps.push_back(step.nsecsElapsed() / 1e6);
        view.update();
    });
    app.exec();

    if (times.empty() || steps.empty())
        return 1;
    std::sort(times.begin(), times.end());
    std::sort(steps.begin(), steps.end());
    const auto at = [](const std::vector<double>& sorted, double share) {
        return sorted[std::min(sorted.size() - 1, size_t(share * sorted.size()))];
    };
    std::printf("tasks %d frames %zu median %.2f ms p99 %.2f ms worst %.2f ms\n", count, times.size(), at(times, 0.5),
        at(times, 0.99), times.back());
    std::printf("moving the list (GUI thread): median %.2f ms p99 %.2f ms worst %.2f ms\n", at(steps, 0.5),
        at(steps, 0.99), steps.back());
    std::printf("CPU per frame (this process, all threads): %.2f ms\n", (cpuAtEnd - cpuAtStart) / times.size());

    // The task rows built now, pooled ones left out.
    RowCost total;
    int rows = 0;
    auto* content = pane->property("contentItem").value<QQuickItem*>();
    // A stand-in without rows (a whole main view) has none to count.
    const QList<QQuickItem*> rowItems = content ? content->childItems() : QList<QQuickItem*>();
    for (QQuickItem* slot : rowItems) {
        if (!slot->isVisible() || slot->property("taskId").toString().isEmpty())
            continue;
        const RowCost cost = costOf(slot);
        total.items += cost.items;
        total.shapeArea += cost.shapeArea;
        ++rows;
    }
    if (rows > 0)
        std::printf("task rows %d, per row: items %.1f, soft-shape area %.0f points\n", rows,
            double(total.items) / rows, total.shapeArea / rows);
    return 0;
}
