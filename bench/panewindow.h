#pragma once

// The task list pane of a large account in a window of its own, for the probes run under
// xvfb-run.

#include "api/appgroup.h"
#include "benchtasks.h"
#include "model/environment.h"
#include "store/store.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTimeZone>
#include <cstdio>

namespace PaneWindow {

// Signs the owner in to the shared store, with `count` bench tasks made at `now`; returns them.
inline TaskMap fillSharedStore(int count, const QDateTime& now)
{
    Store* store = Store::shared();
    store->setMe(BenchTasks::owner());
    TaskMap tasks = BenchTasks::make(count, now);
    store->setTasks(tasks);
    store->setPhase(Store::Phase::Ready);
    return tasks;
}

// A probe's account: the shared store filled with `count` bench tasks, on a clock pinned to one
// instant in Paris, its files in a folder of its own, for as long as it lives.
struct Account
{
    explicit Account(int count)
    {
        AppGroup::setContainerOverride(folder.path());
        tasks = fillSharedStore(count, now);
    }

    const QDateTime now = QDateTime::fromString(QStringLiteral("2025-03-12T13:30:00Z"), Qt::ISODate);
    const Environment::Pin pin{now, QTimeZone("Europe/Paris")};
    QTemporaryDir folder;
    TaskMap tasks;
};

// Shows the list pane over the shared store in `view`, 720 × 900 points; a QML file's root item
// stands in for the pane when `file` is given. Null, with the error printed, when it fails to load.
inline QQuickItem* show(QQuickView& view, const QString& file = {})
{
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(720, 900);
    auto* component = new QQmlComponent(view.engine(), &view);
    if (!file.isEmpty())
        component->loadUrl(QUrl::fromLocalFile(file));
    else
        component->setData(
            "import QtQuick\nimport Velnor\nSplitRootListPane { windowState: SplitRootState { store: Store } }",
            QUrl(QStringLiteral("qrc:/probe/Probe.qml")));
    auto* pane = qobject_cast<QQuickItem*>(component->create());
    if (!pane) {
        std::fprintf(stderr, "%s\n", qPrintable(component->errorString()));
        return nullptr;
    }
    pane->setParentItem(view.contentItem());
    pane->setSize(QSizeF(720, 900));
    view.show();
    return pane;
}

} // namespace PaneWindow
