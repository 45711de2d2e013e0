// Frame times of the task list pane while the All list of 50,000 tasks scrolls: the list is moved
// by a fixed step each frame and the time between frames is recorded. Run under xvfb-run; prints
// the median, the 99th percentile and the worst frame in milliseconds, then what a task row
// costs: its items, and the area its soft shapes fill each frame.

#include "api/appgroup.h"
#include "benchtasks.h"
#include "design/softshape.h"
#include "model/environment.h"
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
#include <cstdio>
#include <vector>

Q_IMPORT_QML_PLUGIN(VelnorPlugin)

namespace {

struct RowCost
{
    int items = 0;
    qreal shapeArea = 0;
};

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
    const QDateTime now = QDateTime::fromString(QStringLiteral("2025-03-12T13:30:00Z"), Qt::ISODate);
    Environment::Pin pin(now, QTimeZone("Europe/Paris"));
    QTemporaryDir dir;
    AppGroup::setContainerOverride(dir.path());

    Store* store = Store::shared();
    Me me;
    me.id = QStringLiteral("u-1");
    me.role = QStringLiteral("owner");
    store->setMe(me);
    store->setTasks(BenchTasks::make(count, now));
    store->setPhase(Store::Phase::Ready);

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(720, 900);
    QQmlComponent component(view.engine());
    component.setData(
        "import QtQuick\nimport Velnor\nSplitRootListPane { windowState: SplitRootState { store: Store } }",
        QUrl(QStringLiteral("qrc:/probe/Probe.qml")));
    auto* pane = qobject_cast<QQuickItem*>(component.create());
    if (!pane) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    pane->setParentItem(view.contentItem());
    pane->setSize(QSizeF(720, 900));
    view.show();

    std::vector<double> times;
    QElapsedTimer clock;
    int frame = -30; // the first frames build the rows and warm the caches
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
        if (frame >= 0 && clock.isValid())
            times.push_back(clock.nsecsElapsed() / 1e6);
        clock.restart();
        if (++frame >= frames) {
            QTimer::singleShot(0, &app, &QGuiApplication::quit);
            return;
        }
        // 37 points a frame: a brisk flick of about 2,200 points a second at 60 frames.
        pane->setProperty("contentY", pane->property("contentY").toReal() + 37);
        view.update();
    });
    app.exec();

    std::sort(times.begin(), times.end());
    if (times.empty())
        return 1;
    const auto at = [&times](double share) { return times[std::min(times.size() - 1, size_t(share * times.size()))]; };
    std::printf("tasks %d frames %zu median %.2f ms p99 %.2f ms worst %.2f ms\n", count, times.size(), at(0.5),
        at(0.99), times.back());

    // The task rows built now, pooled ones left out.
    RowCost total;
    int rows = 0;
    auto* content = pane->property("contentItem").value<QQuickItem*>();
    for (QQuickItem* slot : content->childItems()) {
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
