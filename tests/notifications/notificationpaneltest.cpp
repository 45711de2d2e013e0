// test-labels: unit
#include "model/environment.h"
#include "navigation/router.h"
#include "notifications/core/notificationrules.h"
#include "notifications/core/panelrows.h"
#include "notifications/notificationbellstate.h"
#include "notifications/notificationspanelmodel.h"
#include "store/storetesting.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <functional>

using namespace Qt::StringLiterals;
using namespace StoreTesting;

namespace {

// In mid-March Paris is one hour ahead of UTC, so the times ending in Z in the JSON below read an
// hour later on the pinned clock: 08:00Z is 09:00.
const QTimeZone paris("Europe/Paris");
// Friday 14 March 2025, 10:30 in Paris.
const QDateTime pinnedNow(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC);

// Tasks from [{"id", ...overrides}], unassigned and open unless told.
TaskMap makeTasks(const QByteArray& list)
{
    // Keyed by id, so every entry in the list must bring its own "id"; when two share one, the
    // later replaces the earlier.
    QHash<QString, TaskItem> tasks;
    for (const Json& overrides : JsonCodec::parse(list)) {
        Json json = Json::parse(R"({"ownerId": "u-1", "title": "Task", "notes": "", "status": "open",
            "bucket": "inbox", "important": false, "source": "manual", "sortKey": "m",
            "createdAt": "2025-03-01T08:00:00.000Z", "updatedAt": "2025-03-01T08:00:00.000Z"})");
        // A merge patch replaces the defaults key by key and adds new keys such as "dueDate". A
        // null in the overrides would remove the default instead of storing a null.
        json.merge_patch(overrides);
        const TaskItem task = TaskItem::fromJson(json);
        tasks.insert(task.id, task);
    }
    return TaskMap(tasks);
}

// Notifications from [{"id", ...overrides}]: a mention of "t-1" by "u-2", unread, this morning.
QHash<QString, AppNotification> makeNotifications(const QByteArray& list)
{
    QHash<QString, AppNotification> notifications;
    for (const Json& overrides : JsonCodec::parse(list)) {
        // The default creation time is exactly two hours before the pinned now of 09:30 UTC, which
        // is where "2 hours ago" in the rows test comes from.
        Json json = Json::parse(R"({"kind": "mention", "taskId": "t-1", "actorId": "u-2", "body": "@Ada look",
            "createdAt": "2025-03-14T07:30:00.000Z"})");
        json.merge_patch(overrides);
        const AppNotification notification = AppNotification::fromJson(json);
        notifications.insert(notification.id, notification);
    }
    return notifications;
}

// `count` unread mentions of "t-1", "n-00" the oldest.
QHash<QString, AppNotification> manyNotifications(int count)
{
    QHash<QString, AppNotification> notifications;
    for (int i = 0; i < count; ++i) {
        // Entries lie one minute apart and end one minute before now. With a count of 60, "n-00"
        // is sixty minutes old and "n-59" one minute.
        const QDateTime created = pinnedNow.addSecs(-60 * (count - i));
        // The index is padded to two digits, so the ids are even in width up to a count of 100.
        // The timestamp is in UTC and so gets its Z from the ISO format.
        const QByteArray entry = u"[{\"id\": \"n-%1\", \"createdAt\": \"%2\"}]"_s.arg(i, 2, 10, QChar(u'0'))
                                     .arg(created.toString(Qt::ISODateWithMs))
                                     .toUtf8();
        notifications.insert(makeNotifications(entry));
    }
    return notifications;
}

// The id must match the default "actorId" in makeNotifications(), otherwise the headlines would
// not find her name.
QHash<QString, Member> bea()
{
    return {{u"u-2"_s, memberNamed(u"u-2"_s, u"Bea"_s)}};
}

// A signed-in store holding the given tasks and notifications, with Bea as a member.
std::unique_ptr<Store> storeWith(
    const Effects& effects, const TaskMap& tasks, const QHash<QString, AppNotification>& notifications = {})
{
    // Everything is set directly, without a sync or an edit, so the mutation queue starts out
    // empty and tests may count what they add. The caller declares `effects` before the store it
    // receives, so the effects outlive it.
    auto store = std::make_unique<Store>(effects.options());
    store->setMe(userWithRole(u"owner"_s));
    store->setMembers(bea());
    store->setTasks(tasks);
    store->setNotifications(notifications);
    // The store keeps a clock of its own. It is set to the pinned time, so a Pin must be in force
    // when this runs.
    store->setClock(Environment::now());
    return store;
}

} // namespace

// Tests the panel from the inside out: the bell's text from a bare count, the rows from plain
// lists through panelRows(), then the bell state and the list model bound to a real store. The two
// bound objects follow the store's changes, partly through the event loop, which is why some
// checks poll with QTRY and others look at once.
class NotificationPanelTest : public QObject
{
    Q_OBJECT

    Environment::Pin m_pin{pinnedNow, paris};

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void bell_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("badge");

        QTest::newRow("nothing waits") << 0 << u"bell"_s << QString();
        QTest::newRow("five") << 5 << u"bell.badge"_s << u"5"_s;
        QTest::newRow("ninety-nine") << 99 << u"bell.badge"_s << u"99"_s;
        // The cap cuts the number without marking it, so 140 and 99 show the same badge.
        QTest::newRow("capped without a plus") << 140 << u"bell.badge"_s << u"99"_s;
    }

    void bell()
    {
        QFETCH(int, count);
        QFETCH(QString, symbol);
        QFETCH(QString, badge);
        QCOMPARE(bellSymbol(count), symbol);
        QCOMPARE(bellBadge(count), badge);
    }

    // Unread entries of the feed plus due tasks; entries about tasks the store lacks count not.
    void bellState_followsTheStore()
    {
        Container container;
        Effects effects;
        // Five count. "n-1" and "n-2" are unread, while "n-gone" points at a task the store lacks
        // and "n-read" is read. The three d-tasks add a deadline today, a missed deadline and a
        // reminder that passed at 09:00 Paris time.
        auto store = storeWith(effects,
            makeTasks(R"([{"id": "t-1"}, {"id": "d-1", "dueDate": "2025-03-14"}, {"id": "d-2", "dueDate": "2025-03-10"},
                {"id": "d-3", "remindAt": "2025-03-14T08:00:00.000Z"}])"),
            makeNotifications(R"([{"id": "n-1"}, {"id": "n-2"}, {"id": "n-gone", "taskId": "t-9"},
                {"id": "n-read", "readAt": "2025-03-14T08:00:00.000Z"}])"));
        NotificationBellState bell;
        bell.setStore(store.get());
        QCOMPARE(bell.count(), 5);
        QCOMPARE(bell.badge(), u"5"_s);

        // The spy starts after the first count has settled. Two entries are read in one call, and
        // the step from 5 to 3 must arrive as a single signal, not one for each entry.
        QSignalSpy changes(&bell, &NotificationBellState::countChanged);
        store->markNotificationsRead({u"n-1"_s, u"n-2"_s});
        QTRY_COMPARE(bell.count(), 3);
        QCOMPARE(changes.size(), 1);
        // The three due tasks still wait, so the bell keeps its badge although no unread entry is
        // left.
        QCOMPARE(bell.symbol(), u"bell.badge"_s);
    }

    void rows_data()
    {
        QTest::addColumn<QByteArray>("tasks");
        QTest::addColumn<QByteArray>("notifications");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("actor");
        QTest::addColumn<QString>("taskLine");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("time");
        QTest::addColumn<bool>("unread");

        const QByteArray budget = R"([{"id": "t-1", "title": "Budget review"}])";
        // The row that the others vary: it uses the defaults of makeNotifications() unchanged.
        QTest::newRow("a mention") << budget << QByteArray(R"([{"id": "n-1"}])") << u"<b>Bea</b> mentioned you"_s
                                   << u"Bea"_s << u"Budget review"_s << u"@Ada look"_s << u"2 hours ago"_s << true;
        QTest::newRow("a delegated task, read")
            << budget
            << QByteArray(R"([{"id": "n-1", "kind": "assigned", "body": "", "readAt": "2025-03-14T08:00:00.000Z"}])")
            << u"<b>Bea</b> delegated a task to you"_s << u"Bea"_s << u"Budget review"_s << QString()
            << u"2 hours ago"_s << false;
        // The task line already says "Budget review", so an equal body is dropped rather than
        // shown twice.
        QTest::newRow("a comment that repeats the title shows no body")
            << budget << QByteArray(R"([{"id": "n-1", "kind": "comment", "body": "Budget review"}])")
            << u"<b>Bea</b> wrote"_s << u"Bea"_s << u"Budget review"_s << QString() << u"2 hours ago"_s << true;
        // "u-gone" is not in the member list. The ellipsis stands in for the name in both the
        // headline and the actor, and the row is still shown.
        QTest::newRow("someone no longer a member")
            << budget << QByteArray(R"([{"id": "n-1", "actorId": "u-gone"}])") << u"<b>…</b> mentioned you"_s << u"…"_s
            << u"Budget review"_s << u"@Ada look"_s << u"2 hours ago"_s << true;
        // panelRows() keeps an entry whose task is missing, unlike the bell's count. With no title
        // to compare against, the body is shown as it is.
        QTest::newRow("a missing task leaves its line empty and shows the body")
            << QByteArray("[]") << QByteArray(R"([{"id": "n-1", "taskId": "t-9", "body": "Task"}])")
            << u"<b>Bea</b> mentioned you"_s << u"Bea"_s << QString() << u"Task"_s << u"2 hours ago"_s << true;
        // A creation time that does not parse costs the row only its time text; it is still listed
        // and still unread.
        QTest::newRow("an unreadable time shows none")
            << budget << QByteArray(R"([{"id": "n-1", "createdAt": "yesterday"}])") << u"<b>Bea</b> mentioned you"_s
            << u"Bea"_s << u"Budget review"_s << u"@Ada look"_s << QString() << true;
    }

    void rows()
    {
        QFETCH(QByteArray, tasks);
        QFETCH(QByteArray, notifications);
        QFETCH(QString, headline);
        QFETCH(QString, actor);
        QFETCH(QString, taskLine);
        QFETCH(QString, body);
        QFETCH(QString, time);
        QFETCH(bool, unread);

        // The first argument, the due tasks, stays empty, so the single row can come only from the
        // notification.
        const QList<PanelRow> rows
            = panelRows({}, makeNotifications(notifications).values(), makeTasks(tasks), bea(), pinnedNow);
        QCOMPARE(rows.size(), 1);
        const PanelRow& row = rows.first();
        QCOMPARE(row.headline, headline);
        QCOMPARE(row.actor, actor);
        QCOMPARE(row.taskLine, taskLine);
        QCOMPARE(row.body, body);
        QCOMPARE(row.time, time);
        QCOMPARE(row.unread, unread);
    }

    void headline_escapesTheName()
    {
        // The headline is rich text with its own bold tags, so a name must be escaped before it
        // goes in. Otherwise its angle brackets would be read as markup and part of the name would
        // vanish.
        QCOMPARE(
            feedHeadline(AppNotification::Kind::Comment, u"<img src=x>&"_s), u"<b>&lt;img src=x&gt;&amp;</b> wrote"_s);
    }

    // Clock 10:30 in Paris.
    void dueRows_data()
    {
        QTest::addColumn<QByteArray>("task");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("deadline");
        QTest::addColumn<bool>("reminder");
        QTest::addColumn<bool>("late");

        // The reminder makes this row late: it passed at 09:00, ninety minutes before now, while a
        // deadline today is not late by itself, as the third row shows. The deadline still decides
        // the symbol.
        QTest::newRow("deadline today and a reminder at 09:00")
            << QByteArray(R"({"id": "d", "dueDate": "2025-03-14", "remindAt": "2025-03-14T08:00:00.000Z"})")
            << u"calendar"_s << u"Today"_s << true << true;
        QTest::newRow("a passed reminder alone") << QByteArray(R"({"id": "d", "remindAt": "2025-03-13T08:00:00.000Z"})")
                                                 << u"bell.fill"_s << QString() << true << true;
        QTest::newRow("due today, not late")
            << QByteArray(R"({"id": "d", "dueDate": "2025-03-14"})") << u"calendar"_s << u"Today"_s << false << false;
        // With no readable deadline the symbol falls back to the bell, the subtitle is empty and
        // the row is not late.
        QTest::newRow("an unreadable deadline is no calendar day")
            << QByteArray(R"({"id": "d", "dueDate": "soon"})") << u"bell.fill"_s << QString() << false << false;
    }

    void dueRows()
    {
        QFETCH(QByteArray, task);
        QFETCH(QString, symbol);
        QFETCH(QString, deadline);
        QFETCH(bool, reminder);
        QFETCH(bool, late);

        // makeTasks() reads a list, so the single object is wrapped in brackets. Its id must be
        // "d", because the lookup below is dereferenced unchecked.
        const TaskMap tasks = makeTasks("[" + task + "]");
        const TaskItem& item = *tasks.constFind(u"d"_s);
        const QList<PanelRow> rows = panelRows({item}, {}, tasks, {}, pinnedNow);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().section, PanelRow::Section::Due);
        QCOMPARE(rows.first().symbol, symbol);
        // The expected subtitle is built as the panel should build it: deadline first, then
        // reminder, with the dot only between two parts. The reminder's wording is taken from the
        // task itself, so this test fixes its place and not its text.
        QStringList parts;
        if (!deadline.isEmpty())
            parts.append(deadline);
        if (reminder)
            parts.append(item.reminderLabel().value());
        QCOMPARE(rows.first().subtitle, parts.join(u" · "_s));
        QCOMPARE(rows.first().late, late);
    }

    void sections_data()
    {
        // `sections` names the section of each row, not each section once, so two due tasks give
        // "Due" twice.
        QTest::addColumn<QByteArray>("tasks");
        QTest::addColumn<QByteArray>("notifications");
        QTest::addColumn<QStringList>("sections");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<bool>("canMarkAllRead");

        // The task has neither a deadline nor a reminder, so nothing is due and the model has no
        // rows.
        QTest::newRow("nothing: the empty state")
            << QByteArray(R"([{"id": "t-1"}])") << QByteArray("[]") << QStringList() << true << false;
        QTest::newRow("due tasks only, nothing to mark read")
            << QByteArray(R"([{"id": "t-1", "dueDate": "2025-03-14"}])") << QByteArray("[]") << QStringList{u"Due"_s}
            << false << false;
        // Read entries keep the panel from being empty, but there is nothing left to mark, so the
        // two flags are not opposites of each other.
        QTest::newRow("read entries alone still list")
            << QByteArray(R"([{"id": "t-1"}])")
            << QByteArray(R"([{"id": "n-1", "readAt": "2025-03-14T08:00:00.000Z"}])") << QStringList{u"For you"_s}
            << false << false;
        QTest::newRow("both sections, due first")
            << QByteArray(R"([{"id": "t-1", "dueDate": "2025-03-10"}, {"id": "t-2", "dueDate": "2025-03-14"}])")
            << QByteArray(R"([{"id": "n-1"}])") << QStringList{u"Due"_s, u"Due"_s, u"For you"_s} << false << true;
    }

    void sections()
    {
        QFETCH(QByteArray, tasks);
        QFETCH(QByteArray, notifications);
        QFETCH(QStringList, sections);
        QFETCH(bool, empty);
        QFETCH(bool, canMarkAllRead);

        Container container;
        Effects effects;
        auto store = storeWith(effects, makeTasks(tasks), makeNotifications(notifications));
        NotificationsPanelModel model;
        model.setStore(store.get());

        QStringList titles;
        for (int row = 0; row < model.rowCount(); ++row)
            titles.append(model.index(row).data(NotificationsPanelModel::SectionTitleRole).toString());
        QCOMPARE(titles, sections);
        QCOMPARE(model.empty(), empty);
        QCOMPARE(model.canMarkAllRead(), canMarkAllRead);
        // An empty model has no row 0 to ask, and an invalid index would answer false. Otherwise
        // the first row must open its section and the last row close one.
        if (!titles.isEmpty()) {
            QVERIFY(model.index(0).data(NotificationsPanelModel::FirstInSectionRole).toBool());
            QVERIFY(model.index(model.rowCount() - 1).data(NotificationsPanelModel::LastInSectionRole).toBool());
        }
    }

    // Each store change reaches the panel as the rows it touches, never as a reset: the panel
    // keeps its place while it is read (the minute passing changes the times only).
    void storeChanges_data()
    {
        // Each expected string is a signal with its row range, in the order of arrival. Before the
        // change row 0 is the due task "t-2", row 1 is "n-2" from 09:28 UTC and row 2 is "n-1"
        // from 07:30 UTC.
        QTest::addColumn<std::function<void(Store&, Environment::Pin&)>>("change");
        QTest::addColumn<QStringList>("expected");

        using Change = std::function<void(Store&, Environment::Pin&)>;
        QTest::newRow("a minute passes") << Change([](Store& store, Environment::Pin& pin) {
            // Time moves before the tick, so the store picks up the new minute. "n-2" goes from
            // two to three minutes old and changes its text, while "n-1" at two hours and one
            // minute still reads the same, so only row 1 is reported.
            pin.setNow(pinnedNow.addSecs(60));
            store.tick();
        }) << QStringList{u"data 1-1"_s};
        // The entry below it is no longer the first of its section.
        QTest::newRow("a new entry") << Change([](Store& store, Environment::Pin&) {
            // setNotifications() takes the whole set, so the current one is copied and extended.
            // "n-3" is a minute newer than "n-2" and lands in row 1, below the due task, pushing
            // "n-2" down to row 2.
            auto notifications = store.notifications();
            notifications.insert(makeNotifications(R"([{"id": "n-3", "createdAt": "2025-03-14T09:29:00.000Z"}])"));
            store.setNotifications(notifications);
        }) << QStringList{u"insert 1-1"_s, u"data 2-2"_s};
        QTest::newRow("an entry read") << Change([](Store& store, Environment::Pin&) {
            // "n-1" is the older entry and so sits in row 2; the newer one above it must not be
            // reported.
            store.markNotificationsRead({u"n-1"_s});
        }) << QStringList{u"data 2-2"_s};
        QTest::newRow("the due task is no longer due") << Change([](Store& store, Environment::Pin&) {
            // "t-2" loses its deadline and with it row 0. Both feed entries belong to "t-1", which
            // stays in the list, so they remain and report no change.
            store.setTasks(makeTasks(R"([{"id": "t-1"}, {"id": "t-2"}])"));
        }) << QStringList{u"remove 0-0"_s};
        // The entry below becomes the first of its section.
        QTest::newRow("the newest entry goes") << Change([](Store& store, Environment::Pin&) {
            auto notifications = store.notifications();
            // Row numbers count as they stand when each signal is sent: "n-2" leaves row 1, then
            // "n-1", now itself in row 1, reports its change.
            notifications.remove(u"n-2"_s);
            store.setNotifications(notifications);
        }) << QStringList{u"remove 1-1"_s, u"data 1-1"_s};
        // Setting equal members and sending the signal by hand both wake the model, which must
        // find its rows unchanged and stay silent.
        QTest::newRow("nothing changed") << Change([](Store& store, Environment::Pin&) {
            store.setMembers(bea());
            Q_EMIT store.inboxChanged();
        }) << QStringList();
    }

    void storeChanges()
    {
        QFETCH(std::function<void(Store&, Environment::Pin&)>, change);
        QFETCH(QStringList, expected);

        Container container;
        Effects effects;
        // This pin is local because the change may move it forward. It is declared before the
        // store and the model, so it outlives both.
        Environment::Pin pin(pinnedNow, paris);
        auto store = storeWith(effects, makeTasks(R"([{"id": "t-1"}, {"id": "t-2", "dueDate": "2025-03-14"}])"),
            makeNotifications(R"([{"id": "n-1"}, {"id": "n-2", "createdAt": "2025-03-14T09:28:00.000Z"}])"));
        NotificationsPanelModel model;
        model.setStore(store.get());
        // The tester checks the model's structure whenever the model signals a change, and a
        // broken rule counts as a failure of this test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 3);

        // The listeners are connected only after setStore(), so the first filling of the model is
        // not recorded.
        QStringList seen;
        auto range = [](const QModelIndex& first, const QModelIndex& last) -> QString {
            return QString::number(first.row()) + u'-' + QString::number(last.row());
        };
        connect(&model, &QAbstractItemModel::modelReset, this, [&] { seen.append(u"reset"_s); });
        connect(&model, &QAbstractItemModel::layoutChanged, this, [&] { seen.append(u"layout"_s); });
        connect(&model, &QAbstractItemModel::rowsInserted, this,
            [&](const QModelIndex&, int first, int last) { seen.append(u"insert %1-%2"_s.arg(first).arg(last)); });
        connect(&model, &QAbstractItemModel::rowsRemoved, this,
            [&](const QModelIndex&, int first, int last) { seen.append(u"remove %1-%2"_s.arg(first).arg(last)); });
        connect(&model, &QAbstractItemModel::rowsMoved, this,
            [&](const QModelIndex&, int first, int, const QModelIndex&, int to) {
                seen.append(u"move %1->%2"_s.arg(first).arg(to));
            });
        connect(&model, &QAbstractItemModel::dataChanged, this,
            [&](const QModelIndex& first, const QModelIndex& last) { seen.append(u"data "_s + range(first, last)); });

        change(*store, pin);
        // Brings the model up to date here, so the recorded signals can be compared at once
        // instead of waiting for the event loop.
        model.refresh();
        // Comparing joined text checks the order as well as the content and prints the full
        // sequence on failure. A reset or a layout change would show up as an extra word.
        QCOMPARE(seen.join(u", "), expected.join(u", "));

        // What the rows say is what a panel built afresh says.
        NotificationsPanelModel fresh;
        // The fresh model is built under the same pinned time, so even the relative times must
        // agree. Going through all roles catches a row that was kept in place but not updated in
        // some field.
        fresh.setStore(store.get());
        QCOMPARE(model.rowCount(), fresh.rowCount());
        const QHash<int, QByteArray> roles = model.roleNames();
        for (int row = 0; row < model.rowCount(); ++row) {
            for (auto role = roles.cbegin(); role != roles.cend(); ++role)
                QCOMPARE(model.index(row).data(role.key()), fresh.index(row).data(role.key()));
        }
    }

    // Sixty entries: the fifty newest are listed, all sixty are marked read.
    void markAllRead_takesTheWholeFeed()
    {
        Container container;
        Effects effects;
        auto store = storeWith(effects, makeTasks(R"([{"id": "t-1"}])"), manyNotifications(60));
        NotificationsPanelModel model;
        model.setStore(store.get());

        QCOMPARE(model.rowCount(), 50);
        // The newest comes first: "n-59" in row 0 down to "n-10" in row 49. The ten oldest, "n-00"
        // to "n-09", are in the store but not listed.
        QCOMPARE(model.index(0).data(NotificationsPanelModel::IdRole).toString(), u"n-59"_s);
        QCOMPARE(model.index(49).data(NotificationsPanelModel::IdRole).toString(), u"n-10"_s);
        QVERIFY(model.canMarkAllRead());

        model.markAllRead();

        QCOMPARE(store->unreadCount(), 0);
        // One queued edit for each entry, including the ten that have no row. Marking only what
        // the panel lists would leave 50 here and ten unread.
        QCOMPARE(store->queue().size(), 60);
        // The store changes at once, but the model may follow through the event loop, so this
        // waits. The row below is read only after that.
        QTRY_VERIFY(!model.canMarkAllRead());
        QVERIFY(!model.index(0).data(NotificationsPanelModel::UnreadRole).toBool());
    }

    void open_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("task");
        QTest::addColumn<QStringList>("read");

        QTest::newRow("a due row marks nothing read") << 0 << u"t-2"_s << QStringList();
        // Row 0 is the due task "t-2". Row 1 is "n-2", created at 07:30 UTC by default and so
        // newer than "n-1" at 07:00.
        QTest::newRow("a feed row marks only its entry read") << 1 << u"t-1"_s << QStringList{u"n-2"_s};
    }

    void open()
    {
        QFETCH(int, row);
        QFETCH(QString, task);
        QFETCH(QStringList, read);

        Container container;
        Effects effects;
        auto store = storeWith(effects, makeTasks(R"([{"id": "t-1"}, {"id": "t-2", "dueDate": "2025-03-14"}])"),
            makeNotifications(R"([{"id": "n-1", "createdAt": "2025-03-14T07:00:00.000Z"}, {"id": "n-2"}])"));
        Router router(nullptr);
        NotificationsPanelModel model;
        model.setStore(store.get());
        model.setRouter(&router);

        model.open(row);

        // The read entries are gathered from the whole store, so marking a neighbour by mistake
        // shows up too. The hash has no fixed order, which does not matter while a row expects at
        // most one id.
        QStringList marked;
        for (const AppNotification& notification : store->notifications()) {
            if (notification.readAt)
                marked.append(notification.id);
        }
        QCOMPARE(marked, read);
        // The task opens only once the popover had time to close.
        QVERIFY(!router.openTaskId());
        QTRY_COMPARE(router.openTaskId().value_or(QString()), task);
    }
};

// Unlike the guiless main, this one creates a GUI application when Qt Gui is linked, so the run
// needs a platform plugin.
QTEST_MAIN(NotificationPanelTest)
#include "notificationpaneltest.moc"
