// What a list switch costs in the task list pane of a large account: the lists of the sidebar are
// chosen in turn, as Ctrl+1 … Ctrl+6 would, and for each switch the probe records the time from the
// choice to the first frame that shows it, the GUI thread's CPU time over that stretch (the rows
// cut and handed over, the row items made and laid out), and the part of it the model took. Between switches it waits
// until the window has not drawn for a while, as a person reading the list would. Run under xvfb-run; prints the
// median, the 99th percentile and the worst switch of each kind, all switches together last.
//
// Arguments: task count, switches (default 140).

#include "api/appgroup.h"
#include "model/environment.h"
#include "navigation/router.h"
#include "navigation/splitrootstate.h"
#include "panewindow.h"
#include "store/listfilter.h"
#include "store/store.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <time.h>
#include <vector>

Q_IMPORT_QML_PLUGIN(VelnorPlugin)

namespace {

// The calling thread's CPU time in milliseconds.
double threadCpuTime()
{
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return time.tv_sec * 1e3 + time.tv_nsec / 1e6;
}

struct Figures
{
    std::vector<double> wall;
    std::vector<double> gui;
    std::vector<double> model;
};

void print(const char* name, Figures figures)
{
    if (figures.wall.empty())
        return;
    const auto summary = [](std::vector<double>& values) {
        std::sort(values.begin(), values.end());
        const auto at = [&values](double share) {
            return values[std::min(values.size() - 1, size_t(share * double(values.size() - 1) + 0.5))];
        };
        return std::array<double, 3>{at(0.5), at(0.99), values.back()};
    };
    const auto wall = summary(figures.wall);
    const auto gui = summary(figures.gui);
    const auto model = summary(figures.model);
    std::printf(
        "%-10s n %3zu  to frame %6.1f / %6.1f / %6.1f ms  GUI CPU %6.1f / %6.1f / %6.1f ms  model CPU %5.1f / %5.1f "
        "/ %5.1f ms\n",
        name, figures.wall.size(), wall[0], wall[1], wall[2], gui[0], gui[1], gui[2], model[0], model[1], model[2]);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 50000;
    const int switches = argc > 2 ? QByteArray(argv[2]).toInt() : 140;
    const PaneWindow::Account account(count);
    QQuickView view;
    QQuickItem* pane = PaneWindow::show(view);
    if (!pane)
        return 1;
    auto* state = pane->property("windowState").value<SplitRootState*>();
    if (!state)
        return 1;
    const QList<ListFilter> lists{ListFilter::today(), ListFilter::all(), ListFilter::work(), ListFilter::perso(),
        ListFilter::flagged(), ListFilter::completed()};
    std::vector<Figures> byList(size_t(lists.size()));
    Figures all;

    // The next switch comes a while after the frame that showed the last one (animations of the
    // rows may still run then, as they would for a person), or a second after a switch that drew
    // nothing. The first round only warms. The frame that shows a switch is the first one whose
    // scene was synced after it: the GUI thread waits while the render thread syncs.
    QTimer next;
    next.setSingleShot(true);
    int done = -int(lists.size());
    std::atomic<int> stage{0}; // 1: chosen, 2: synced since
    std::atomic<qint64> shownAt{0};
    QElapsedTimer sinceChoice;
    double guiAtChoice = 0;
    double modelTook = 0;
    qsizetype current = 0;
    const auto shown = [&] {
        next.start(350);
        if (done < 0)
            return;
        const double wall = double(shownAt.load()) / 1e6;
        const double gui = threadCpuTime() - guiAtChoice;
        for (Figures* figures : {&byList[size_t(current)], &all}) {
            figures->wall.push_back(wall);
            figures->gui.push_back(gui);
            figures->model.push_back(modelTook);
        }
    };
    QObject::connect(
        &view, &QQuickWindow::beforeSynchronizing, &view,
        [&] {
            int chosen = 1;
            stage.compare_exchange_strong(chosen, 2);
        },
        Qt::DirectConnection);
    QObject::connect(
        &view, &QQuickWindow::frameSwapped, &view,
        [&] {
            int synced = 2;
            if (!stage.compare_exchange_strong(synced, 0))
                return;
            shownAt = sinceChoice.nsecsElapsed();
            QMetaObject::invokeMethod(&view, shown, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    QObject::connect(&next, &QTimer::timeout, &view, [&] {
        if (++done > switches) {
            app.quit();
            return;
        }
        current = (current + 1) % lists.size();
        guiAtChoice = threadCpuTime();
        sinceChoice.start();
        stage = 1;
        state->setFilter(lists.at(current));
        modelTook = threadCpuTime() - guiAtChoice;
        next.start(1000);
    });
    next.start(1000);
    app.exec();

    std::printf("tasks %d: median / p99 / worst\n", count);
    for (qsizetype i = 0; i < lists.size(); ++i)
        print(qPrintable(lists.at(i).identity()), byList[size_t(i)]);
    print("all", all);
    return 0;
}
