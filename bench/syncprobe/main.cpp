// The task list pane while a page of the server's changes lands: the All list of a large account,
// scrolled to its middle, takes a page that renames `page` tasks spread over the account and flips
// the flag of every seventh (as bench/e2e's sync does). Reports the GUI thread's time from the
// page's merge to the laid-out list, the longest stretch of it without a return to the event loop
// (the model may show the rows at a later turn), the time to the next frame, and whether the list
// kept its place (the same task at the top, the same scroll position).
//
// Pages above the model's operation limit used to reset the list. "before" puts a stand-in
// between the model and the list that turns the model's layout change back into that reset, so
// both are measured in one run, alternating. Run under xvfb-run.
//
// Arguments: task count (50000), page size (10000), repetitions per side (7).
//
// With `--pages N [count] [pageSize]` it lands N successive pages instead, with the list shown as
// it is, and reports the GUI thread's stretches turn by turn of the event loop (the merge, then
// each turn until the rows are shown): median and max of each, and of all of them.

#include "api/appgroup.h"
#include "forwardingmodel.h"
#include "lists/shownlistmodel.h"
#include "model/environment.h"
#include "model/syncpage.h"
#include "panewindow.h"
#include "store/preparedpage.h"
#include "store/store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQuickView>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cstdio>
#include <vector>

Q_IMPORT_QML_PLUGIN(VelnorPlugin)

namespace {

void waitFrames(QQuickView& view, int frames)
{
    for (int i = 0; i < frames; ++i) {
        QEventLoop loop;
        QObject::connect(&view, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        view.update();
        loop.exec();
    }
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double maximum(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QStringList arguments = app.arguments().mid(1);
    int pages = 0;
    if (!arguments.isEmpty() && arguments.first() == QStringLiteral("--pages")) {
        pages = arguments.size() > 1 ? arguments.at(1).toInt() : 0;
        arguments = arguments.mid(2);
        if (pages < 1) {
            std::fprintf(stderr, "--pages needs a number of pages\n");
            return 2;
        }
    }
    const int count = arguments.size() > 0 ? arguments.at(0).toInt() : 50000;
    const int pageSize = arguments.size() > 1 ? arguments.at(1).toInt() : 10000;
    const int repetitions = arguments.size() > 2 ? arguments.at(2).toInt() : 7;
    const PaneWindow::Account account(count);
    const TaskMap& stored = account.tasks;
    Store* store = Store::shared();
    QQuickView view;
    QQuickItem* pane = PaneWindow::show(view);
    if (!pane)
        return 1;
    waitFrames(view, 10);

    auto* shown = pane->property("model").value<QAbstractItemModel*>();
    ForwardingModel resetting(shown, ForwardingModel::Layout::AsReset);
    const int keyRole = shown->roleNames().key("key");
    const auto topKey = [&] {
        int row = -1;
        const qreal y = pane->property("contentY").toReal() + 60;
        QMetaObject::invokeMethod(pane, "indexAt", Q_RETURN_ARG(int, row), Q_ARG(qreal, 100), Q_ARG(qreal, y));
        return row < 0 ? QString() : shown->data(shown->index(row, 0), keyRole).toString();
    };

    // Renames spread over the account, every seventh flag flipped.
    const auto page = [&](int revision) {
        SyncPage result;
        for (int i = 0; i < pageSize; ++i) {
            const int n = int((qint64(i) * count / pageSize + revision) % count);
            TaskItem task
                = stored.value(QStringLiteral("3f2b%1-8d2a-4c6f-9b7e-2a1d4e6f8a90").arg(n, 6, 16, QLatin1Char('0')));
            task.title = QStringLiteral("Follow up about order %1 (revision %2)").arg(n).arg(revision);
            if (i % 7 == 0)
                task.important = (i + revision) % 2 == 0;
            result.tasks.append(task);
        }
        result.cursor = revision;
        return result;
    };

    const auto* shownModel = qobject_cast<const ShownListModel*>(shown);
    if (pages > 0) {
        // The middle of the list, as a user scrolled there; the list follows the model itself.
        pane->setProperty("contentY", pane->property("contentHeight").toReal() / 2);
        waitFrames(view, 5);
        // By turn: the merge first, then each turn of the event loop until the rows are shown.
        std::vector<std::vector<double>> turns;
        std::vector<double> all;
        for (int revision = 1; revision <= pages; ++revision) {
            const PreparedPage prepared = PreparedPage::prepare(page(revision), store->pageBasis());
            QElapsedTimer clock;
            clock.start();
            std::vector<double> stretches;
            store->applyPage(prepared);
            QMetaObject::invokeMethod(pane, "forceLayout");
            stretches.push_back(clock.nsecsElapsed() / 1e6);
            while (shownModel && shownModel->rowsPending()) {
                clock.restart();
                QCoreApplication::processEvents();
                QMetaObject::invokeMethod(pane, "forceLayout");
                stretches.push_back(clock.nsecsElapsed() / 1e6);
            }
            if (turns.size() < stretches.size())
                turns.resize(stretches.size());
            for (size_t turn = 0; turn < stretches.size(); ++turn) {
                turns[turn].push_back(stretches[turn]);
                all.push_back(stretches[turn]);
            }
            // The window draws the page, and the next page is made ready meanwhile.
            waitFrames(view, 2);
        }
        std::printf(
            "%d pages of %d into %d, GUI-thread stretches per turn of the event loop:\n", pages, pageSize, count);
        for (size_t turn = 0; turn < turns.size(); ++turn) {
            std::printf("  %-12s median %6.2f ms, max %6.2f ms (%zu pages)\n",
                turn == 0 ? "the merge" : qPrintable(QStringLiteral("turn %1").arg(turn)), median(turns[turn]),
                maximum(turns[turn]), turns[turn].size());
        }
        const auto over = std::count_if(all.begin(), all.end(), [](double ms) { return ms > 16; });
        std::printf("  %-12s median %6.2f ms, max %6.2f ms; %zd of %zu over 16 ms\n", "every turn", median(all),
            maximum(all), over, all.size());
        return 0;
    }

    struct Side
    {
        const char* name;
        std::vector<double> apply;
        std::vector<double> longest;
        std::vector<double> frame;
        int keptTop = 0;
        int keptPosition = 0;
    };
    Side sides[2] = {{"before (reset)", {}, {}, {}}, {"after", {}, {}, {}}};
    int revision = 0;
    for (int repetition = 0; repetition < repetitions; ++repetition) {
        for (int s = 0; s < 2; ++s) {
            Side& side = sides[s];
            pane->setProperty(
                "model", QVariant::fromValue<QObject*>(s == 0 ? static_cast<QObject*>(&resetting) : shown));
            waitFrames(view, 3);
            // The middle of the list.
            pane->setProperty("contentY", pane->property("contentHeight").toReal() / 2);
            waitFrames(view, 5);
            const PreparedPage prepared = PreparedPage::prepare(page(++revision), store->pageBasis());
            const QString top = topKey();
            const qreal position = pane->property("contentY").toReal();

            QElapsedTimer clock;
            clock.start();
            store->applyPage(prepared);
            QMetaObject::invokeMethod(pane, "forceLayout");
            double longest = clock.nsecsElapsed() / 1e6;
            // Rows the model leaves to the next turns of the event loop: each turn is a stretch of
            // its own, the window answers between them.
            while (shownModel && shownModel->rowsPending()) {
                const qint64 turn = clock.nsecsElapsed();
                QCoreApplication::processEvents();
                QMetaObject::invokeMethod(pane, "forceLayout");
                longest = std::max(longest, (clock.nsecsElapsed() - turn) / 1e6);
            }
            side.apply.push_back(clock.nsecsElapsed() / 1e6);
            side.longest.push_back(longest);
            waitFrames(view, 1);
            side.frame.push_back(clock.nsecsElapsed() / 1e6);
            side.keptTop += topKey() == top ? 1 : 0;
            side.keptPosition += qFuzzyCompare(pane->property("contentY").toReal() + 1, position + 1) ? 1 : 0;
        }
    }
    for (const Side& side : sides) {
        std::printf("%-15s page %d into %d: merge to laid-out list median %.2f ms (max %.2f), longest stretch "
                    "of it median %.2f ms (max %.2f), to the next frame median %.2f ms; same top row %d/%d, same "
                    "position %d/%d\n",
            side.name, pageSize, count, median(side.apply), *std::max_element(side.apply.begin(), side.apply.end()),
            median(side.longest), *std::max_element(side.longest.begin(), side.longest.end()), median(side.frame),
            side.keptTop, repetitions, side.keptPosition, repetitions);
    }
    return 0;
}
