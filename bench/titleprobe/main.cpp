// A task title of 10 MB landing by a sync page while the window shows the All list, then the task
// opened in the detail's editors. Reports, per side: the GUI thread's time from the page's merge to
// the list drawn with the new row, from the editors made to their first frame, the growth of the
// resident memory over the account's, and its peak.
//
// "before" lays the whole title out as the window used to: a stand-in between the list's model and
// the pane hands the row the whole title, and the editors bind the whole title and notes. "after"
// is the window as it is. Each run is a process of its own, so that neither side inherits the
// other's memory; the sides alternate and the medians are printed side by side. Run under xvfb-run.
//
// Arguments: task count (1000), title size in MB (10), runs per side (3), seconds a side may take
// before it is stopped and its undrawn step reported as such (120).

#include "forwardingmodel.h"
#include "lists/shownlistmodel.h"
#include "model/syncpage.h"
#include "panewindow.h"
#include "store/preparedpage.h"
#include "store/store.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QStandardPaths>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

Q_IMPORT_QML_PLUGIN(VelnorPlugin)

namespace {

// Hands every row the task's whole title, as the title role used to.
class WholeTitleModel : public ForwardingModel
{
public:
    using ForwardingModel::ForwardingModel;
    QVariant data(const QModelIndex& at, int role) const override
    {
        if (role == ShownListModel::TitleRole) {
            const QString id = sourceData(at.row(), ShownListModel::TaskIdRole).toString();
            const auto task = Store::shared()->tasks().constFind(id);
            if (task != Store::shared()->tasks().cend())
                return task->title.toString();
        }
        return ForwardingModel::data(at, role);
    }
};

// The detail's editors as they were: the whole title and the whole notes bound to their fields.
const char* wholeEditors = R"(import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velnor
ColumnLayout {
    property TaskDetailController controller
    spacing: 6
    TextArea {
        Layout.fillWidth: true
        text: controller.title
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        font.pixelSize: 24
        font.weight: Font.Black
        font.letterSpacing: -0.5
        padding: 0
        background: null
    }
    ScrollView {
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(notesField.implicitHeight, 200)
        TextArea {
            id: notesField
            text: controller.notes
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            font.pixelSize: 15
            padding: 0
            background: null
        }
    }
}
)";

const char* pagedEditors = R"(import QtQuick
import Velnor
DetailEditors {
}
)";

// What one run measured of one step: its time on the GUI thread, and the growth of the resident
// memory and of its peak over the account's. A step that did not draw within the parent's limit
// has no figures: `drawn` is false.
struct Step
{
    bool drawn = false;
    double ms = 0;
    double rssGrowthMb = 0;
    double peakGrowthMb = 0;
};

// Resident and peak resident memory of a process (this one by default), in MB.
std::pair<double, double> residentMb(const QString& process = QStringLiteral("self"))
{
    QFile status(QStringLiteral("/proc/%1/status").arg(process));
    double rss = 0;
    double peak = 0;
    if (!status.open(QIODevice::ReadOnly))
        return {rss, peak};
    for (const QByteArray& line : status.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() >= 2 && parts[0] == "VmRSS:")
            rss = parts[1].toDouble() / 1024;
        if (parts.size() >= 2 && parts[0] == "VmHWM:")
            peak = parts[1].toDouble() / 1024;
    }
    return {rss, peak};
}

bool waitFrame(QQuickView& view)
{
    QEventLoop loop;
    bool swapped = false;
    QObject::connect(&view, &QQuickWindow::frameSwapped, &loop, [&] {
        swapped = true;
        loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    view.update();
    loop.exec();
    return swapped;
}

void waitFrames(QQuickView& view, int frames)
{
    for (int i = 0; i < frames; ++i)
        waitFrame(view);
}

// One run of one side, in this process.
int runSide(bool before, int count, qsizetype titleSize)
{
    const PaneWindow::Account account(count);
    Store* store = Store::shared();
    QQuickView view;
    QQuickItem* pane = PaneWindow::show(view);
    if (!pane)
        return 1;
    view.resize(1140, 900);
    waitFrames(view, 10);

    auto* shown = pane->property("model").value<QAbstractItemModel*>();
    auto* shownModel = qobject_cast<ShownListModel*>(shown);
    WholeTitleModel whole(shown);
    if (before) {
        pane->setProperty("model", QVariant::fromValue<QObject*>(&whole));
        waitFrames(view, 3);
    }
    // The first row of the list: it is drawn when the page lands.
    const QString id = shownModel->orderedIds().value(0);
    TaskItem task = account.tasks.value(id);
    QString title;
    title.reserve(titleSize + 64);
    while (title.size() < titleSize)
        title += QStringLiteral("Quarterly budget review with the finance team ");
    task.title = title.first(titleSize);
    title.clear();
    SyncPage page;
    page.tasks.append(task);
    page.cursor = 1;
    // The page is decoded and prepared off the GUI thread in the app: not on the clock.
    const PreparedPage prepared = PreparedPage::prepare(page, store->pageBasis());
    page = SyncPage();
    task = TaskItem();
    waitFrames(view, 3);

    const double baseline = residentMb().first;
    std::printf("baseline %.1f\n", baseline);
    std::fflush(stdout);
    // Each step's figures as soon as it is drawn: a step that never draws is stopped by the parent.
    const auto report = [&](const char* step, double ms) {
        const auto [rss, peak] = residentMb();
        std::printf("%s %.1f %.1f %.1f\n", step, ms, rss - baseline, std::max(0.0, peak - baseline));
        std::fflush(stdout);
    };
    QElapsedTimer clock;
    clock.start();
    store->applyPage(prepared);
    QMetaObject::invokeMethod(pane, "forceLayout");
    while (shownModel->rowsPending()) {
        QCoreApplication::processEvents();
        QMetaObject::invokeMethod(pane, "forceLayout");
    }
    waitFrame(view);
    report("land", clock.nsecsElapsed() / 1e6);
    waitFrames(view, 3);

    QQmlComponent component(view.engine());
    component.setData(before ? wholeEditors : pagedEditors, QUrl(QStringLiteral("qrc:/probe/Editors.qml")));
    QQmlComponent controllerComponent(view.engine());
    controllerComponent.setData(
        "import Velnor\nTaskDetailController { store: Store }", QUrl(QStringLiteral("qrc:/probe/Controller.qml")));
    QObject* detail = controllerComponent.create();
    if (!detail) {
        std::fprintf(stderr, "%s\n", qPrintable(controllerComponent.errorString()));
        return 1;
    }
    clock.restart();
    detail->setProperty("taskId", id);
    QObject* created
        = component.createWithInitialProperties({{QStringLiteral("controller"), QVariant::fromValue(detail)}});
    auto* editors = qobject_cast<QQuickItem*>(created);
    if (!editors) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    editors->setParentItem(view.contentItem());
    editors->setX(720);
    editors->setWidth(420);
    waitFrame(view);
    report("open", clock.nsecsElapsed() / 1e6);
    delete editors;
    delete detail;
    return 0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const bool child = !arguments.isEmpty() && arguments.first() == QStringLiteral("--side");
    if (child) {
        QGuiApplication app(argc, argv);
        QStandardPaths::setTestModeEnabled(true);
        return runSide(arguments.value(1) == QStringLiteral("before"), arguments.value(2).toInt(),
            qsizetype(arguments.value(3).toDouble() * 1024 * 1024));
    }

    QCoreApplication app(argc, argv);
    const int count = arguments.size() > 0 ? arguments.at(0).toInt() : 1000;
    const double megabytes = arguments.size() > 1 ? arguments.at(1).toDouble() : 10;
    const int runs = arguments.size() > 2 ? arguments.at(2).toInt() : 3;
    // A side that has not drawn a step by then is stopped: the step is reported as not drawn.
    const int limitSeconds = arguments.size() > 3 ? arguments.at(3).toInt() : 120;
    const char* sideNames[2] = {"before", "after"};
    const char* stepNames[2] = {"land", "open"};
    std::vector<Step> steps[2][2];
    for (int run = 0; run < runs; ++run) {
        for (int side = 0; side < 2; ++side) {
            QProcess process;
            process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--side"), QString::fromLatin1(sideNames[side]), QString::number(count),
                    QString::number(megabytes)});
            // Memory at the stop of a run that did not finish: what it held by then, at least.
            std::optional<std::pair<double, double>> atStop;
            if (!process.waitForFinished(limitSeconds * 1000)) {
                atStop = residentMb(QString::number(process.processId()));
                process.kill();
                process.waitForFinished();
            }
            Step found[2];
            double baseline = 0;
            for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
                const QList<QByteArray> words = line.split(' ');
                if (words.size() == 2 && words[0] == "baseline")
                    baseline = words[1].toDouble();
                for (int step = 0; step < 2; ++step) {
                    if (words.size() == 4 && words[0] == stepNames[step])
                        found[step] = {true, words[1].toDouble(), words[2].toDouble(), words[3].toDouble()};
                }
            }
            for (int step = 0; step < 2; ++step) {
                if (!found[step].drawn && atStop) {
                    found[step].rssGrowthMb = atStop->first - baseline;
                    found[step].peakGrowthMb = atStop->second - baseline;
                }
                steps[side][step].push_back(found[step]);
            }
        }
    }

    std::printf("A %.0f MB title landing by a sync page in the All list of %d tasks (\"land\": the page's merge to the "
                "list drawn), then the task opened in the detail's editors (\"open\": the editors made to their "
                "first frame); medians of %d runs, memory as growth over the account's:\n",
        megabytes, count, runs);
    std::printf("  %-7s %-5s %12s %20s %16s\n", "", "step", "GUI thread ms", "resident growth MB", "peak growth MB");
    for (int side = 0; side < 2; ++side) {
        for (int step = 0; step < 2; ++step) {
            std::vector<double> ms;
            std::vector<double> rss;
            std::vector<double> peak;
            std::vector<double> peakAtStop;
            int undrawn = 0;
            for (const Step& one : steps[side][step]) {
                if (!one.drawn) {
                    ++undrawn;
                    peakAtStop.push_back(one.peakGrowthMb);
                    continue;
                }
                ms.push_back(one.ms);
                rss.push_back(one.rssGrowthMb);
                peak.push_back(one.peakGrowthMb);
            }
            if (ms.empty()) {
                std::printf("  %-7s %-5s not drawn within %d s in any run; peak growth by the stop %.1f MB\n",
                    sideNames[side], stepNames[step], limitSeconds, median(peakAtStop));
                continue;
            }
            std::printf("  %-7s %-5s %12.1f %20.1f %16.1f", sideNames[side], stepNames[step], median(ms), median(rss),
                median(peak));
            if (undrawn > 0)
                std::printf("   (%d of %d runs not drawn within %d s)", undrawn, runs, limitSeconds);
            std::printf("\n");
        }
    }
    return 0;
}
