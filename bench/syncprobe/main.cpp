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

#include "api/appgroup.h"
#include "lists/shownlistmodel.h"
#include "model/environment.h"
#include "model/syncpage.h"
#include "panewindow.h"
#include "store/preparedpage.h"
#include "store/store.h"

#include <QAbstractListModel>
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

// Passes a model through, except that a layout change reaches the view as a reset.
class ResettingModel : public QAbstractListModel
{
public:
    explicit ResettingModel(QAbstractItemModel* source)
        : m_source(source)
    {
        using M = QAbstractItemModel;
        connect(source, &M::rowsAboutToBeInserted, this,
            [this](const QModelIndex&, int first, int last) { beginInsertRows({}, first, last); });
        connect(source, &M::rowsInserted, this, [this] { endInsertRows(); });
        connect(source, &M::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) { beginRemoveRows({}, first, last); });
        connect(source, &M::rowsRemoved, this, [this] { endRemoveRows(); });
        connect(source, &M::rowsAboutToBeMoved, this,
            [this](const QModelIndex&, int first, int last, const QModelIndex&, int to) {
                beginMoveRows({}, first, last, {}, to);
            });
        connect(source, &M::rowsMoved, this, [this] { endMoveRows(); });
        connect(source, &M::modelAboutToBeReset, this, [this] { beginResetModel(); });
        connect(source, &M::modelReset, this, [this] { endResetModel(); });
        connect(source, &M::layoutAboutToBeChanged, this, [this] { beginResetModel(); });
        connect(source, &M::layoutChanged, this, [this] { endResetModel(); });
        connect(source, &M::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                Q_EMIT dataChanged(index(from.row()), index(to.row()), roles);
            });
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_source->rowCount(); }
    QVariant data(const QModelIndex& at, int role) const override
    {
        return m_source->data(m_source->index(at.row(), 0), role);
    }
    QHash<int, QByteArray> roleNames() const override { return m_source->roleNames(); }

private:
    QAbstractItemModel* m_source;
};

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

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 50000;
    const int pageSize = argc > 2 ? QByteArray(argv[2]).toInt() : 10000;
    const int repetitions = argc > 3 ? QByteArray(argv[3]).toInt() : 7;
    const PaneWindow::Account account(count);
    const TaskMap& stored = account.tasks;
    Store* store = Store::shared();
    QQuickView view;
    QQuickItem* pane = PaneWindow::show(view);
    if (!pane)
        return 1;
    waitFrames(view, 10);

    auto* shown = pane->property("model").value<QAbstractItemModel*>();
    ResettingModel resetting(shown);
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
    const auto* shownModel = qobject_cast<const ShownListModel*>(shown);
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
