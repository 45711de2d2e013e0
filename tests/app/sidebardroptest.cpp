// test-labels: qml
#include "mainwindowfixture.h"
#include "model/jsoncodec.h"
#include "store/listfilter.h"
#include "testlib/qmlharness.h"

#include <QDropEvent>
#include <QMimeData>
#include <QQuickItem>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Makes the linker keep the QML plugin when it is built as a static library.
Q_IMPORT_QML_PLUGIN(VelnorPlugin)

using namespace Qt::StringLiterals;

// Task ids dropped as plain text on the sidebar's list rows of the main window, as a drag from
// this or another application delivers them: what each list does to the tasks, which rows refuse,
// and that a drop is only ever accepted as a copy.
class SidebarDropTest : public QObject
{
    Q_OBJECT

private:
    // Held for the whole life of the test object, because the reminder times expected in
    // effects_data() depend on the pinned clock.
    std::unique_ptr<Environment::Pin> m_pin;
    MainWindowFixture::Window m_main;

    // Finds a row by the prefix sidebarRow: plus its identity. centreOf() uses the result
    // directly, so the identity must belong to a row that is shown.
    QQuickItem* row(const QString& identity) const
    {
        return QmlHarness::findItem(m_main.root(), u"sidebarRow:"_s + identity);
    }
    // Reads the highlighted row from the window's state object. An empty string means that no row
    // is the target.
    QString hovered() const
    {
        return m_main.root()->property("windowState").value<QObject*>()->property("dropTargetIdentity").toString();
    }
    // Drag events sent to the window carry window positions, so the middle of the row is mapped
    // from item to scene coordinates.
    QPoint centreOf(const QString& identity) const
    {
        QQuickItem* target = row(identity);
        return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    }

    // The drag comes from elsewhere and offers a move as well: the drop must still be a copy.
    static constexpr Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;

    // sendEvent() delivers synchronously: when it returns, the handlers have run and the event on
    // the caller's stack holds their answer.
    void send(QEvent& event) { QCoreApplication::sendEvent(&m_main.window(), &event); }

    // The row the drag hovered just before its last drop.
    QString m_hoveredAtDrop;

    // Enters the window over the row and drops the text there; returns the drop's answer.
    std::pair<bool, Qt::DropAction> drop(const QString& identity, const QString& text)
    {
        // The events keep only a pointer to the mime data, so it is declared before them and
        // outlives all three.
        QMimeData mime;
        mime.setText(text);
        const QPoint at = centreOf(identity);
        QDragEnterEvent enter(at, offered, &mime, Qt::LeftButton, {});
        send(enter);
        QDragMoveEvent move(at, offered, &mime, Qt::LeftButton, {});
        send(move);
        // Read between the move and the drop, since a drop clears the highlight, as effects()
        // checks.
        m_hoveredAtDrop = hovered();
        QDropEvent dropped(at, offered, &mime, Qt::LeftButton, {});
        send(dropped);
        return {dropped.isAccepted(), dropped.dropAction()};
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Points the standard paths at test locations before any window opens, so the user's own
        // files stay untouched.
        QStandardPaths::setTestModeEnabled(true);
        m_pin = MainWindowFixture::pinClock();
    }

    // Runs before each data row as well. The store is shared by the whole process, so it is filled
    // again here, and before the window opens on it.
    void init()
    {
        MainWindowFixture::fillAfresh(*Store::shared());
        m_main.open();
    }

    void cleanup() { m_main.close(); }

    // Each accepting list's effect on the dropped tasks, as one change; unknown ids are skipped.
    void effects_data()
    {
        QTest::addColumn<QString>("identity");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("queue");

        // The ids are separated by commas and the spaces around them are trimmed: " t-18
        // ,t-17,nothing" gives t-18 and t-17, queued in that order, while "nothing" matches no
        // task.
        QTest::newRow("work tags") << u"work"_s << u" t-18 ,t-17,nothing"_s
                                   << QByteArray(R"([{"entity": "task", "id": "t-18", "op": "upsert",
                                          "patch": {"area": "work"}}, {"entity": "task", "id": "t-17",
                                          "op": "upsert", "patch": {"area": "work"}}])");
        QTest::newRow("today: the next reminder slot")
            << u"today"_s << u"t-12"_s << QByteArray(R"([{"entity": "task", "id": "t-12", "op": "upsert",
                   "patch": {"remindAt": "2025-03-14T10:00:00.000Z"}}])");
        QTest::newRow("flagged") << u"flagged"_s << u"t-02"_s
                                 << QByteArray(R"([{"entity": "task", "id": "t-02", "op": "upsert",
                                        "patch": {"important": true}}])");
        // Two tasks are dropped but one change is queued: t-14 already has a rule, and t-18 gets a
        // weekly one together with a reminder.
        QTest::newRow("repeating keeps an existing rule")
            << u"repeating"_s << u"t-14,t-18"_s << QByteArray(R"([{"entity": "task", "id": "t-18", "op": "upsert",
                   "patch": {"repeat": {"freq": "weekly", "interval": 1},
                   "remindAt": "2025-03-15T08:00:00.000Z"}}])");
        // A drop without effect is still accepted. With an empty queue expected, effects() also
        // expects no tasksChanged signal.
        QTest::newRow("read later already saved queues nothing") << u"reading"_s << u"t-20"_s << QByteArray("[]");
        QTest::newRow("completed") << u"completed"_s << u"t-25"_s
                                   << QByteArray(R"([{"entity": "task", "id": "t-25", "op": "upsert",
                                          "patch": {"status": "done"}}])");
        // The identity carries the assistant's id in quotes, and that id becomes the task's
        // assigneeId.
        QTest::newRow("an assistant's list delegates")
            << uR"(delegated("u-ines"))"_s << u"t-18"_s
            << QByteArray(R"([{"entity": "task", "id": "t-18", "op": "upsert", "patch": {"assigneeId": "u-ines"}}])");
        QTest::newRow("text from elsewhere is accepted and changes nothing")
            << u"perso"_s << u"Buy milk\nand eggs"_s << QByteArray("[]");
    }

    void effects()
    {
        QFETCH(QString, identity);
        QFETCH(QString, text);
        QFETCH(QByteArray, queue);

        // Created after init() has filled the store, so it counts only what the drop emits.
        QSignalSpy tasksChanged(Store::shared(), &Store::tasksChanged);
        const auto [accepted, action] = drop(identity, text);
        QCOMPARE(m_hoveredAtDrop, identity);
        QVERIFY(accepted);
        QCOMPARE(action, Qt::CopyAction);
        const Json expected = JsonCodec::parse(queue);
        // Both sides are compared as JSON values: spacing in the literals does not matter, but the
        // order of the queued operations does.
        const Json actual = JsonCodec::encode(Store::shared()->queue());
        QVERIFY2(actual == expected, actual.dump().c_str());
        // One signal covers the whole drop however many tasks it changes: the "work tags" row
        // queues two operations and still expects 1.
        QCOMPARE(tasksChanged.size(), expected.empty() ? 0 : 1);
        QCOMPARE(hovered(), QString());
    }

    void refusingRows_data()
    {
        QTest::addColumn<QString>("identity");
        QTest::newRow("all") << u"all"_s;
        QTest::newRow("starred emails") << u"email"_s;
        QTest::newRow("slack") << u"slack"_s;
    }

    void refusingRows()
    {
        QFETCH(QString, identity);
        const auto [accepted, action] = drop(identity, u"t-18"_s);
        QCOMPARE(m_hoveredAtDrop, QString());
        // Either answer is a refusal: the event is left unaccepted, or it is accepted with an
        // action that does nothing.
        QVERIFY(!accepted || action == Qt::IgnoreAction);
        QVERIFY(Store::shared()->queue().isEmpty());
    }

    // Moving from Work onto Flagged leaves Flagged highlighted; leaving the window clears it.
    void hoverFollowsTheDrag()
    {
        QMimeData mime;
        mime.setText(u"t-18"_s);
        QDragEnterEvent enter(centreOf(u"work"_s), offered, &mime, Qt::LeftButton, {});
        send(enter);
        QDragMoveEvent overWork(centreOf(u"work"_s), offered, &mime, Qt::LeftButton, {});
        send(overWork);
        QCOMPARE(hovered(), u"work"_s);
        // The source offers copy and move, so the row itself must have narrowed the action to a
        // copy while hovering, not just at the drop.
        QCOMPARE(overWork.dropAction(), Qt::CopyAction);
        QDragMoveEvent overFlagged(centreOf(u"flagged"_s), offered, &mime, Qt::LeftButton, {});
        send(overFlagged);
        QCOMPARE(hovered(), u"flagged"_s);
        QDragLeaveEvent leave;
        send(leave);
        QCOMPARE(hovered(), QString());
    }
};

// These tests open a real window, so they need a GUI application object and cannot use the guiless
// main.
QTEST_MAIN(SidebarDropTest)
#include "sidebardroptest.moc"
