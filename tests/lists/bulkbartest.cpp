// test-labels: unit
#include "lists/core/bulkbar.h"

#include "../store/storetesting.h"
#include "lists/bulkbarcontroller.h"
#include "model/environment.h"
#include "navigation/router.h"
#include "navigation/splitrootstate.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace StoreTesting;

namespace {

// A Friday, 10:30 in Paris.
const QDateTime pinnedNow(QDate(2025, 3, 14), QTime(9, 30, 15), Qt::UTC);

// Flattens a menu to its titles, with a divider as "--", so that one list comparison checks
// entries, order and dividers together.
QStringList titles(const QList<ActionItem>& items)
{
    QStringList result;
    for (const ActionItem& item : items)
        result.append(item.kind == ActionItem::Kind::Separator ? u"--"_s : item.title);
    return result;
}

// Patches are compared as parsed objects, so spacing in the literals doesn't matter.
JSONObject object(const QByteArray& json)
{
    return JSONValue::objectFromJson(JsonCodec::parse(json));
}

} // namespace

class BulkBarTest : public QObject
{
    Q_OBJECT

    Environment::Pin m_pin{pinnedNow, QTimeZone("Europe/Paris")};

    // Three open tasks picked out of order, with a fourth id whose task is gone.
    struct Fixture
    {
        // The member order matters: the store is built from effects.options(), so effects must be
        // constructed before it and destroyed after it.
        Container container;
        Effects effects;
        Store store{effects.options()};
        // A set has no order of its own, so the id order seen in the queue has to come from the
        // bulk action. "t-gone" has no task in the store and must be passed over.
        QSet<QString> picked{u"t-c"_s, u"t-gone"_s, u"t-a"_s, u"t-b"_s};

        // The flags go to t-a, t-b and t-c by position; a shorter list leaves the remaining tasks
        // unflagged, since value() gives false past its end.
        explicit Fixture(const QList<bool>& important = {false, false, false})
        {
            store.setMe(userWithRole(u"owner"_s));
            TaskMap tasks;
            const QStringList ids{u"t-a"_s, u"t-b"_s, u"t-c"_s};
            for (qsizetype i = 0; i < ids.size(); ++i) {
                // The tasks start with an area and a reminder, so the rows that clear the tag or
                // the reminder have something to remove.
                TaskItem task = budgetTask(R"({"area": "perso", "remindAt": "2025-03-20T08:00:00.000Z"})");
                task.id = ids.at(i);
                task.important = important.value(i);
                tasks.insert(task.id, task);
            }
            store.setTasks(tasks);
        }
    };

private Q_SLOTS:
    // Points the standard paths at test locations, away from the user's own settings and data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Every action runs over the existing picked tasks in id order, as one change of the tasks
    // and of the queue; the time values are the presets' at the pinned clock.
    void actions_data()
    {
        // "patch" is what is queued for each existing picked task, and "ends" is the value run()
        // must return: true for complete and delete, false for the other rows.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QByteArray>("patch");
        QTest::addColumn<bool>("ends");

        QTest::newRow("complete") << u"complete"_s << u"upsert"_s << QByteArray(R"({"status": "done"})") << true;
        // The clock stands at 10:30:15 in Paris, one hour ahead of UTC on that date, so the next
        // whole hour is 11:00 there and 10:00 UTC.
        QTest::newRow("today: the next whole hour")
            << u"today"_s << u"upsert"_s << QByteArray(R"({"remindAt": "2025-03-14T10:00:00.000Z"})") << false;
        // The number is a position in the reminder presets, counted from 0: "In 3 hours" is 0 and
        // "Tonight (7 PM)" is 1. 19:00 in Paris is 18:00 UTC.
        QTest::newRow("tonight") << u"remind:1"_s << u"upsert"_s
                                 << QByteArray(R"({"remindAt": "2025-03-14T18:00:00.000Z"})") << false;
        QTest::newRow("remove reminder") << u"remind:remove"_s << u"upsert"_s << QByteArray(R"({"remindAt": null})")
                                         << false;
        // Position 1 of the deadline presets is "Tomorrow". A deadline is stored as a plain date,
        // with no time or zone.
        QTest::newRow("deadline tomorrow")
            << u"deadline:1"_s << u"upsert"_s << QByteArray(R"({"dueDate": "2025-03-15"})") << false;
        QTest::newRow("remove deadline") << u"deadline:remove"_s << u"upsert"_s << QByteArray(R"({"dueDate": null})")
                                         << false;
        QTest::newRow("work") << u"tag:work"_s << u"upsert"_s << QByteArray(R"({"area": "work"})") << false;
        QTest::newRow("no tag") << u"tag:none"_s << u"upsert"_s << QByteArray(R"({"area": null})") << false;
        QTest::newRow("weekly") << u"repeat:weekly"_s << u"upsert"_s
                                << QByteArray(R"({"repeat": {"freq": "weekly", "interval": 1}})") << false;
        QTest::newRow("never") << u"repeat:never"_s << u"upsert"_s << QByteArray(R"({"repeat": null})") << false;
        QTest::newRow("delegate") << u"delegate:u-2"_s << u"upsert"_s << QByteArray(R"({"assigneeId": "u-2"})")
                                  << false;
        // With nothing after the colon the assignee is cleared: the patch holds null, not an empty
        // string.
        QTest::newRow("nobody") << u"delegate:"_s << u"upsert"_s << QByteArray(R"({"assigneeId": null})") << false;
        // The fixture flags no task by default, so the opposite of "all flagged" is true.
        QTest::newRow("flag") << u"flag"_s << u"upsert"_s << QByteArray(R"({"important": true})") << false;
        // A deletion is told apart by its op and carries an empty patch.
        QTest::newRow("delete") << u"delete"_s << u"delete"_s << QByteArray("{}") << true;
    }

    void actions()
    {
        QFETCH(QString, action);
        QFETCH(QString, op);
        QFETCH(QByteArray, patch);
        QFETCH(bool, ends);

        Fixture fixture;
        // The spies are attached after the fixture has filled the store, so they count only what
        // the action emits.
        QSignalSpy tasksChanged(&fixture.store, &Store::tasksChanged);
        QSignalSpy queueChanged(&fixture.store, &Store::queueChanged);

        QCOMPARE(BulkBar::run(fixture.store, fixture.picked, action), ends);

        // Three tasks change but one signal is expected from each spy: the edits must go through
        // as a single batch, not one by one.
        QCOMPARE(tasksChanged.size(), 1);
        QCOMPARE(queueChanged.size(), 1);
        QList<Mutation> expected;
        // One mutation per task that exists, in id order; the fourth picked id must leave no
        // entry.
        for (const QString& id : {u"t-a"_s, u"t-b"_s, u"t-c"_s})
            expected.append(Mutation{u"task"_s, id, op, object(patch)});
        QCOMPARE(fixture.store.queue(), expected);
    }

    void unknownActionChangesNothing()
    {
        Fixture fixture;
        QSignalSpy tasksChanged(&fixture.store, &Store::tasksChanged);
        // The first id has a known prefix but a position beyond the four reminder presets (0 to
        // 3); the second is no bulk action at all. Both must return false and queue nothing.
        QVERIFY(!BulkBar::run(fixture.store, fixture.picked, u"remind:9"_s));
        QVERIFY(!BulkBar::run(fixture.store, fixture.picked, u"readLater"_s));
        QVERIFY(fixture.store.queue().isEmpty());
        QCOMPARE(tasksChanged.size(), 0);
    }

    // Complete sets done whatever the status: a done task is never reopened.
    void completeNeverReopens()
    {
        Fixture fixture;
        // One task is done beforehand. An action that toggled the status would turn t-b back to
        // open while completing the other two.
        fixture.store.update(u"t-b"_s, object(R"({"status": "done"})"));
        BulkBar::run(fixture.store, fixture.picked, u"complete"_s);
        for (const QString& id : {u"t-a"_s, u"t-b"_s, u"t-c"_s})
            QCOMPARE(fixture.store.tasks().value(id).status, TaskStatus::Done);
    }

    // Flag sets the opposite of "all flagged" computed at the click; the tile follows.
    void flagFollowsTheWholeSelection()
    {
        // A mixed start, with t-a unflagged, is the case that tells "flag them all" from inverting
        // each task, which would give true, false, false.
        Fixture fixture({false, true, true});
        const auto flags = [&] {
            QList<bool> result;
            for (const QString& id : {u"t-a"_s, u"t-b"_s, u"t-c"_s})
                result.append(fixture.store.tasks().value(id).important);
            return result;
        };
        // Tile 5 is the flag tile, after Complete, Today, Remind, Deadline and Tag. The title is
        // computed afresh at each call from the tasks as they then stand.
        const auto flagTitle = [&] {
            return BulkBar::tiles(fixture.store.me(), {}, BulkBar::allImportant(fixture.store, fixture.picked))
                .at(5)
                .title;
        };
        QCOMPARE(flagTitle(), u"Flag"_s);
        // Not all are flagged, so the first run sets all three; the second finds all flagged and
        // clears all three.
        BulkBar::run(fixture.store, fixture.picked, u"flag"_s);
        QCOMPARE(flags(), (QList<bool>{true, true, true}));
        QCOMPARE(flagTitle(), u"Unflag"_s);
        BulkBar::run(fixture.store, fixture.picked, u"flag"_s);
        QCOMPARE(flags(), (QList<bool>{false, false, false}));

        // Nothing picked exists any more: never "all flagged".
        QVERIFY(!BulkBar::allImportant(fixture.store, {u"t-gone"_s}));
        // Picked ids without a task are dropped, so this selection comes out empty.
        QVERIFY(BulkBar::pickedIds(fixture.store, {u"t-gone"_s}).isEmpty());
    }

    // The bar is rebuilt from the store only while tasks are picked, and is right once they are.
    void barFollowsTheStoreWhilePicking()
    {
        // The order of declaration matters: the state is given the store's address and the bar the
        // state's, so each is destroyed before what it points to.
        Fixture fixture;
        SplitRootState state;
        state.setStore(&fixture.store);
        BulkBarController bar;
        bar.setWindowState(&state);
        const auto flagTitle = [&] { return bar.tiles().at(5).toMap().value(u"title"_s).toString(); };

        // Changed while nothing is picked. The pick that follows must still show the new value, so
        // starting a selection has to rebuild the tiles.
        fixture.store.update(u"t-a"_s, {{u"important"_s, true}});
        state.setPicked({u"t-a"_s});
        QCOMPARE(flagTitle(), u"Unflag"_s);
        fixture.store.update(u"t-a"_s, {{u"important"_s, false}});
        QCOMPARE(flagTitle(), u"Flag"_s);
        state.setPicked({});
        // Again changed with no selection. The next pick holds t-a, flagged, and t-b, not flagged,
        // so the title is "Flag" until t-b is flagged as well.
        fixture.store.update(u"t-a"_s, {{u"important"_s, true}});
        state.setPicked({u"t-a"_s, u"t-b"_s});
        QCOMPARE(flagTitle(), u"Flag"_s);
        fixture.store.update(u"t-b"_s, {{u"important"_s, true}});
        QCOMPARE(flagTitle(), u"Unflag"_s);
    }

    void countText()
    {
        QCOMPARE(BulkBar::countText(1), u"1 selected"_s);
        QCOMPARE(BulkBar::countText(3), u"3 selected"_s);
    }

    // Seven tiles for an assistant, eight for an owner without assistants, nine with them.
    void tilesByRole_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("assistants");
        QTest::addColumn<QStringList>("expected");

        const QStringList common{
            u"Complete"_s, u"Today"_s, u"Remind"_s, u"Deadline"_s, u"Tag"_s, u"Flag"_s, u"Repeat"_s};
        // Members are passed here too, so it is the role that withholds Delegate and Delete, not
        // an empty list.
        QTest::newRow("assistant") << u"assistant"_s << true << common;
        QTest::newRow("owner alone") << u"owner"_s << false << (common + QStringList{u"Delete"_s});
        QTest::newRow("owner with assistants")
            << u"owner"_s << true << (common + QStringList{u"Delegate"_s, u"Delete"_s});
        // A capital letter makes it another role, and the tiles are then those of a non-owner.
        QTest::newRow("role compared exactly") << u"Owner"_s << true << common;
    }

    void tilesByRole()
    {
        QFETCH(QString, role);
        QFETCH(bool, assistants);
        QFETCH(QStringList, expected);
        // The ids run against the names (u-3 is Bea, u-2 is Zoe), so a menu sorted by id would
        // show up in the menu test, which uses the same pair.
        const QList<Member> members = assistants
            ? QList<Member>{memberNamed(u"u-3"_s, u"Bea"_s), memberNamed(u"u-2"_s, u"Zoe"_s)}
            : QList<Member>{};
        QCOMPARE(titles(BulkBar::tiles(userWithRole(role), members, false)), expected);
    }

    // The bar's menus differ from the row's: removal always listed after a divider, "No tag"
    // last, "Nobody" after the assistants.
    void menus()
    {
        const QList<ActionItem> tiles = BulkBar::tiles(
            userWithRole(u"owner"_s), {memberNamed(u"u-3"_s, u"Bea"_s), memberNamed(u"u-2"_s, u"Zoe"_s)}, false);
        // The positions in these lists are the numbers used in action ids such as "remind:1" and
        // "deadline:1". Moving or inserting a preset changes what those ids mean.
        QCOMPARE(titles(tiles.at(2).children),
            (QStringList{u"In 3 hours"_s, u"Tonight (7 PM)"_s, u"Tomorrow morning (9 AM)"_s, u"Next Monday (9 AM)"_s,
                u"--"_s, u"Remove reminder"_s}));
        QVERIFY(tiles.at(2).children.last().destructive);
        QCOMPARE(titles(tiles.at(3).children),
            (QStringList{
                u"Today"_s, u"Tomorrow"_s, u"This Friday"_s, u"Next Monday"_s, u"--"_s, u"Remove deadline"_s}));
        QCOMPARE(titles(tiles.at(4).children), (QStringList{u"Work"_s, u"Personal"_s, u"No tag"_s}));
        QCOMPARE(tiles.at(6).children.size(), 12);
        QCOMPARE(tiles.at(6).children.last().title, u"Never"_s);
        QCOMPARE(titles(tiles.at(7).children), (QStringList{u"Bea"_s, u"Zoe"_s, u"Nobody"_s}));
        // The child ids are the very strings run() takes: "delegate:" and a member id assigns,
        // while the bare prefix of "Nobody" clears the assignee.
        QCOMPARE(tiles.at(7).children.at(0).id, u"delegate:u-3"_s);
        QCOMPARE(tiles.at(7).children.at(2).id, u"delegate:"_s);
    }
};

QTEST_GUILESS_MAIN(BulkBarTest)
#include "bulkbartest.moc"
