// test-labels: qml integration
#include "model/environment.h"
#include "navigation/router.h"
#include "navigation/splitrootstate.h"
#include "store/storetesting.h"
#include "testlib/qmlharness.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Imports the statically linked plugin of the QML module, which "import Velnor" in header() needs
// in order to resolve.
Q_IMPORT_QML_PLUGIN(VelnorPlugin)

using namespace Qt::StringLiterals;
using namespace StoreTesting;

namespace {

// 09:30 UTC is 10:30 in Paris, so the date is 14 March in both zones and a task with "dueDate"
// 2025-03-14 is due today whichever zone the day is taken from.
const QDateTime pinnedNow(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC);

// Builds a task from a full set of default fields. `overrides` is merged last as a JSON merge
// patch, so it wins over the defaults and even over `id` and `title`, and a null in it removes the
// field. The default "{}" changes nothing, which leaves a task without a due date.
TaskItem task(const QString& id, const QString& title, const QByteArray& overrides = "{}")
{
    Json json = Json::parse(R"({"ownerId": "u-1", "notes": "", "status": "open", "bucket": "inbox",
        "important": false, "source": "manual", "sortKey": "m",
        "createdAt": "2025-03-01T08:00:00.000Z", "updatedAt": "2025-03-01T08:00:00.000Z"})");
    json["id"] = id.toStdString();
    json["title"] = title.toStdString();
    json.merge_patch(JsonCodec::parse(overrides));
    return TaskItem::fromJson(json);
}

// Sixty unread mentions of "t-1" by Bea, a minute apart, "n-59" the newest.
QHash<QString, AppNotification> sixtyMentions()
{
    QHash<QString, AppNotification> notifications;
    for (int i = 0; i < 60; ++i) {
        Json json = Json::parse(R"({"kind": "mention", "taskId": "t-1", "actorId": "u-2", "body": "@Ada look"})");
        // Two digits with a leading zero, "n-07" for 7, keep the ids in the same order as text and
        // as numbers.
        json["id"] = u"n-%1"_s.arg(i, 2, 10, QChar(u'0')).toStdString();
        // Entry 0 lies 60 minutes before the pinned time and entry 59 one minute before it, so no
        // entry is dated now or later.
        json["createdAt"] = pinnedNow.addSecs(-60 * (60 - i)).toString(Qt::ISODateWithMs).toStdString();
        const AppNotification notification = AppNotification::fromJson(json);
        notifications.insert(notification.id, notification);
    }
    return notifications;
}

// One notification of `kind` about "t-1" by `actorId`, two minutes old: the panel's only row.
QHash<QString, AppNotification> oneNotification(const char* kind, const QString& actorId, const QString& body)
{
    Json json = Json::parse(R"({"id": "n-1", "taskId": "t-1"})");
    json["kind"] = kind;
    json["actorId"] = actorId.toStdString();
    json["body"] = body.toStdString();
    // Written from the pinned time in UTC with milliseconds, the same form as the timestamps in
    // task().
    json["createdAt"] = pinnedNow.addSecs(-120).toString(Qt::ISODateWithMs).toStdString();
    const AppNotification notification = AppNotification::fromJson(json);
    return {{notification.id, notification}};
}

// Every item named `name` below `parent` in the visual tree: rows of a view are no child objects.
QList<QQuickItem*> itemsNamed(QQuickItem* parent, const QString& name)
{
    // Walks depth first and lists an item before its descendants. `parent` itself is not tested,
    // the search goes on below a match, and hidden items are returned too, so callers that count
    // what the user sees must check visibility themselves.
    QList<QQuickItem*> found;
    for (QQuickItem* child : parent->childItems()) {
        if (child->objectName() == name)
            found.append(child);
        found += itemsNamed(child, name);
    }
    return found;
}

// Tells an unread row by the opacity of its dot, because the dot item stays in the tree when its
// row has been read. Counting the items alone would give the same number before and after.
int unreadDots(const QList<QQuickItem*>& dots)
{
    return int(std::count_if(dots.cbegin(), dots.cend(), [](QQuickItem* dot) { return dot->opacity() > 0.5; }));
}

} // namespace

// The bell in the list header and its panel, with the application's shared store.
class NotificationsViewTest : public QObject
{
    Q_OBJECT

    Environment::Pin m_pin{pinnedNow, QTimeZone("Europe/Paris")};
    // Declared after the pin, so it is built when the time is already fixed and destroyed before
    // the pin is released.
    Container m_container;
    Effects m_effects;
    // Made anew by init() and dropped by cleanup(), so each test function and each data row gets
    // its own window, while the shared store lives on through all of them.
    std::unique_ptr<QmlHarness> m_qml;

    // Clicks the bell in `view` and waits for its panel; null when none opens.
    QQuickItem* openPanel(QQuickItem* view)
    {
        QQuickItem* bell = QmlHarness::findItem(view, u"NotificationBell"_s);
        if (!bell)
            return nullptr;
        // The click needs window coordinates, so the bell's centre is mapped from the item to the
        // scene first.
        QTest::mouseClick(
            &m_qml->window(), Qt::LeftButton, {}, bell->mapToScene(bell->boundingRect().center()).toPoint());
        QQuickItem* panel = nullptr;
        // The assignment in the condition is meant: the pointer is both the result and the sign to
        // stop waiting. On a timeout it is still null, which is why the return value of qWaitFor
        // is not looked at. The search starts at the window's root item, so a panel placed outside
        // `view` is found as well.
        QTest::qWaitFor(
            [&] { return (panel = QmlHarness::findItem(m_qml->window().contentItem(), u"NotificationsPanel"_s)); });
        return panel;
    }

    // Creates the list header in a window with room below it for the panel, and shows it. Returns
    // null when the QML does not load or the window does not show, so callers verify the result
    // before using it. Tests fill the store first, so the view starts with their data.
    QQuickItem* header()
    {
        QQuickItem* view = m_qml->create(
            "import QtQuick\nimport Velnor\nListHeader { x: 0; y: 10; width: 560; windowState: SplitRootState {} }");
        m_qml->window().resize(600, 640);
        return view && m_qml->show() ? view : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Comes first so that the standard paths point to the test locations before the store is
        // created.
        QStandardPaths::setTestModeEnabled(true);
        // Passed in before the first call of Store::shared() below, so the store is not asked for
        // until its options are in place.
        Store::setSharedOptions(m_effects.options());
        Store* store = Store::shared();
        store->setMe(userWithRole(u"owner"_s));
        // Bea is "u-2", the actor of sixtyMentions() and of the comment test. A test that replaces
        // the members has to put her back for those that follow.
        store->setMembers({{u"u-2"_s, memberNamed(u"u-2"_s, u"Bea"_s)}});
        store->setClock(pinnedNow);
    }

    void init()
    {
        // The harness is replaced before the warnings are cleared, so VERIFY_NO_QML_WARNINGS at
        // the end of a test reports only what came up during that test.
        m_qml = std::make_unique<QmlHarness>();
        QmlHarness::clearWarnings();
    }

    // Runs after a failed check as well, so the old view is gone before the next test changes the
    // shared store.
    void cleanup() { m_qml.reset(); }

    // Sixty entries and a due task: the bell counts them all, the panel lists fifty entries, and
    // "Mark all read" reads every one of the sixty.
    void panelFromTheBell_marksAllRead()
    {
        Store* store = Store::shared();
        // Only "t-2" has a due date, the pinned day, so it alone adds to the bell's count and
        // gives the panel its one due row.
        store->setTasks(TaskMap({{u"t-1"_s, task(u"t-1"_s, u"Budget review"_s)},
            {u"t-2"_s, task(u"t-2"_s, u"Pay rent"_s, R"({"dueDate": "2025-03-14"})")}}));
        store->setNotifications(sixtyMentions());
        QQuickItem* view = header();
        QVERIFY(view);

        QQuickItem* bell = QmlHarness::findItem(view, u"NotificationBell"_s);
        QVERIFY(bell);
        // 60 unread mentions and the one due task make 61. The badge text must be that same
        // number, neither shortened nor capped at the fifty entries that the panel lists.
        QTRY_COMPARE(bell->property("count").toInt(), 61);
        QCOMPARE(QmlHarness::findItem(bell, u"bellBadgeText"_s)->property("text").toString(), u"61"_s);

        QTest::mouseClick(
            &m_qml->window(), Qt::LeftButton, {}, bell->mapToScene(bell->boundingRect().center()).toPoint());
        QQuickItem* panel = nullptr;
        QTRY_VERIFY(panel = QmlHarness::findItem(m_qml->window().contentItem(), u"NotificationsPanel"_s));
        auto* list = QmlHarness::findItem(panel, u"notificationsList"_s);
        QVERIFY(list);
        // One due row and the fifty listed entries make 51. The other ten mentions are counted by
        // the bell but have no row.
        QTRY_COMPARE(list->property("count").toInt(), 51);

        // Scroll through every row so that each is drawn once, and count the entries.
        QSet<QString> feedRows;
        // A list view creates items only for the rows near its visible part, so a single look
        // would miss most of them. The second argument, 0, is ListView.Beginning, which puts row i
        // at the top as far as the end of the list allows.
        for (int i = 0; i < 51; ++i) {
            QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, i), Q_ARG(int, 0));
            for (QQuickItem* row : itemsNamed(list, u"feedRow"_s)) {
                // The same row turns up at several scroll positions, so entries are collected in a
                // set by the object name of the row's parent, which has to differ from entry to
                // entry. The due row must add nothing: 51 positions give 50 names.
                if (row->isVisible())
                    feedRows.insert(row->parentItem()->objectName());
            }
        }
        QCOMPARE(feedRows.size(), 50);

        QQuickItem* markAll = QmlHarness::findItem(panel, u"markAllRead"_s);
        QVERIFY(markAll && markAll->isVisible());
        // The loop left the list at its end. It goes back to the top before the button's position
        // is worked out for the click.
        QMetaObject::invokeMethod(list, "positionViewAtBeginning");
        QTest::mouseClick(
            &m_qml->window(), Qt::LeftButton, {}, markAll->mapToScene(markAll->boundingRect().center()).toPoint());

        // Checked without waiting: the store has to be up to date as soon as the click has been
        // handled. Only the view may follow later, hence the QTRY checks below.
        QCOMPARE(store->unreadCount(), 0);
        int queuedReads = 0;
        // One mutation is queued per notification, and other kinds in the queue are skipped.
        // Sixty, not fifty, shows that the unlisted ten were marked as well.
        for (const Mutation& mutation : store->queue())
            queuedReads += mutation.entity == u"notification" ? 1 : 0;
        QCOMPARE(queuedReads, 60);
        QTRY_VERIFY(!markAll->isVisible());
        // The due task still counts after everything is read, so the bell goes from 61 to 1 and
        // not to 0.
        QTRY_COMPARE(bell->property("count").toInt(), 1);
        // Without this check the zero on the next line would also hold if no dot had been found at
        // all.
        QVERIFY(!itemsNamed(panel, u"unreadDot"_s).isEmpty());
        QTRY_COMPARE(unreadDots(itemsNamed(panel, u"unreadDot"_s)), 0);
        VERIFY_NO_QML_WARNINGS();
    }

    // The minute passing changes the times the rows tell, and the panel stays where it is read.
    void panel_keepsItsPlaceAsTheMinutePasses()
    {
        Store* store = Store::shared();
        store->setTasks(TaskMap({{u"t-1"_s, task(u"t-1"_s, u"Budget review"_s)},
            {u"t-2"_s, task(u"t-2"_s, u"Pay rent"_s, R"({"dueDate": "2025-03-14"})")}}));
        store->setNotifications(sixtyMentions());
        QQuickItem* view = header();
        QVERIFY(view);
        QQuickItem* panel = openPanel(view);
        QVERIFY(panel);
        auto* list = QmlHarness::findItem(panel, u"notificationsList"_s);
        QVERIFY(list);
        QTRY_COMPARE(list->property("count").toInt(), 51);
        // Row 30 is far enough down to be away from both ends of the list.
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, 30), Q_ARG(int, 0));
        const qreal readingAt = list->property("contentY").toReal();
        // At the top the test would prove nothing, since a list that lost its place would also end
        // up there.
        QVERIFY(readingAt > 100);

        auto* rows = panel->property("model").value<QAbstractItemModel*>();
        QVERIFY(rows);
        // Both spies are attached before the tick, so a signal sent during the tick itself is not
        // missed.
        QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(rows, &QAbstractItemModel::modelReset);
        // The pinned time moves first and the tick follows, so the store finds the new minute when
        // it looks at the clock.
        m_pin.setNow(pinnedNow.addSecs(60));
        store->tick();
        // A reset ends the wait too, so a model that resets fails at once on the checks below
        // instead of after a timeout.
        QTRY_VERIFY(!changed.isEmpty() || !reset.isEmpty());
        // Gives the view time to react to the model's signals. Read at once, the position could
        // still be the old one.
        QTest::qWait(50);

        QCOMPARE(list->property("contentY").toReal(), readingAt);
        QCOMPARE(reset.size(), 0);
        // The pin and the store are shared with the tests that follow, which count on 09:30.
        m_pin.setNow(pinnedNow);
        store->setClock(pinnedNow);
        VERIFY_NO_QML_WARNINGS();
    }

    // In the popover's 400 points a long headline wraps and is read whole; the lines below it
    // make room.
    void panel_wrapsALongHeadline()
    {
        Store* store = Store::shared();
        // Replaces the whole member list, so Bea is missing until it is set back at the end of the
        // test.
        store->setMembers({{u"u-3"_s, memberNamed(u"u-3"_s, u"Maximiliane Oberhausen-Featherstone"_s)}});
        store->setTasks(TaskMap({{u"t-1"_s, task(u"t-1"_s, u"Budget review"_s)}}));
        store->setNotifications(oneNotification("assigned", u"u-3"_s, QString()));
        QQuickItem* view = header();
        QVERIFY(view);
        QQuickItem* panel = openPanel(view);
        QVERIFY(panel);
        QQuickItem* headline = nullptr;
        QTRY_VERIFY(headline = QmlHarness::findItem(panel, u"headline"_s));
        QQuickItem* taskLine = QmlHarness::findItem(panel, u"taskLine"_s);
        QVERIFY(taskLine);

        QTRY_VERIFY(headline->property("lineCount").toInt() >= 2);
        QVERIFY(!headline->property("truncated").toBool());
        // The two items may have different parents, so both are compared in scene coordinates: the
        // top edge of the task line against the bottom edge of the headline.
        QVERIFY(taskLine->mapToScene({0, 0}).y() >= headline->mapToScene({0, headline->height()}).y());
        store->setMembers({{u"u-2"_s, memberNamed(u"u-2"_s, u"Bea"_s)}});
        VERIFY_NO_QML_WARNINGS();
    }

    // A comment's preview shows up to two lines, whole within its row; a longer comment ends in
    // an ellipsis on the second line instead of stopping mid-sentence.
    void panel_previewsACommentOnTwoLines_data()
    {
        // "lines" is the number of lines shown, not the number the text would need. A long comment
        // therefore expects 2 together with `truncated`.
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("truncated");
        QTest::newRow("one line") << u"Looks good"_s << 1 << false;
        QTest::newRow("two lines, whole") << u"Could you check the pricing table before it goes out?"_s << 2 << false;
        QTest::newRow("longer: an ellipsis on the second line")
            << u"I went through the conference budget for the spring and the numbers for travel look high to "
               "me, so before we send it to finance could you check the hotel rates again and ask whether "
               "the early booking discount still applies?"_s
            << 2 << true;
        // Three short words would fit on one line. The line breaks alone make three lines, of
        // which the third is cut.
        QTest::newRow("line breaks count as lines") << u"First\nSecond\nThird"_s << 2 << true;
    }

    void panel_previewsACommentOnTwoLines()
    {
        QFETCH(QString, body);
        QFETCH(int, lines);
        QFETCH(bool, truncated);
        Store* store = Store::shared();
        store->setTasks(TaskMap({{u"t-1"_s, task(u"t-1"_s, u"Budget review"_s)}}));
        store->setNotifications(oneNotification("comment", u"u-2"_s, body));
        QQuickItem* view = header();
        QVERIFY(view);
        QQuickItem* panel = openPanel(view);
        QVERIFY(panel);
        QQuickItem* preview = nullptr;
        QTRY_VERIFY(preview = QmlHarness::findItem(panel, u"bodyLine"_s));
        QQuickItem* face = QmlHarness::findItem(panel, u"feedRow"_s);
        QVERIFY(face);

        QTRY_COMPARE(preview->property("lineCount").toInt(), lines);
        QCOMPARE(preview->property("truncated").toBool(), truncated);
        // Every line shown has its room: the row holds the preview's whole height.
        QTRY_COMPARE(preview->height(), preview->implicitHeight());
        // The sizes are the items' own and the corners are mapped to the scene, so the comparison
        // holds however deeply the preview is nested in the row.
        const QRectF shown = preview->mapRectToScene(QRectF(0, 0, preview->width(), preview->height()));
        const QRectF row = face->mapRectToScene(QRectF(0, 0, face->width(), face->height()));
        QVERIFY2(shown.bottom() <= row.bottom() && shown.right() <= row.right(),
            qPrintable(u"the preview reaches %1, %2 in a row ending at %3, %4"_s.arg(shown.right())
                           .arg(shown.bottom())
                           .arg(row.right())
                           .arg(row.bottom())));
        VERIFY_NO_QML_WARNINGS();
    }

    // With nothing due and nothing in the feed the panel says so, and offers nothing to mark.
    void emptyPanel()
    {
        Store* store = Store::shared();
        // An open task without a due date is there on purpose: it must not count for the bell or
        // get a row.
        store->setTasks(TaskMap({{u"t-1"_s, task(u"t-1"_s, u"Budget review"_s)}}));
        store->setNotifications({});
        QQuickItem* view = header();
        QVERIFY(view);
        QQuickItem* bell = QmlHarness::findItem(view, u"NotificationBell"_s);
        QTRY_COMPARE(bell->property("count").toInt(), 0);
        QVERIFY(!QmlHarness::findItem(bell, u"bellBadge"_s)->isVisible());

        QTest::mouseClick(
            &m_qml->window(), Qt::LeftButton, {}, bell->mapToScene(bell->boundingRect().center()).toPoint());
        QQuickItem* panel = nullptr;
        QTRY_VERIFY(panel = QmlHarness::findItem(m_qml->window().contentItem(), u"NotificationsPanel"_s));
        QTRY_VERIFY(QmlHarness::findItem(panel, u"emptyState"_s)->isVisible());
        QVERIFY(!QmlHarness::findItem(panel, u"markAllRead"_s)->isVisible());
        VERIFY_NO_QML_WARNINGS();
    }

    // A due row closes the panel and opens its task a moment later, marking nothing read.
    void dueRow_opensItsTaskAfterThePanelClosed()
    {
        Store* store = Store::shared();
        store->setTasks(TaskMap({{u"t-1"_s, task(u"t-1"_s, u"Budget review"_s)},
            {u"t-2"_s, task(u"t-2"_s, u"Pay rent"_s, R"({"dueDate": "2025-03-14"})")}}));
        store->setNotifications(sixtyMentions());
        // Taken before the click, so the last comparison shows that opening a due task leaves the
        // sixty mentions unread.
        const int unread = store->unreadCount();
        // The router is shared between tests. With a task left open, neither the check for none
        // nor the wait for "t-2" would say anything about this click.
        Router::shared()->setOpenTaskId(std::nullopt);
        QQuickItem* view = header();
        QVERIFY(view);
        QQuickItem* panel = openPanel(view);
        QVERIFY(panel);
        QQuickItem* due = nullptr;
        QTRY_VERIFY(due = QmlHarness::findItem(panel, u"dueRow"_s));

        QTest::mouseClick(
            &m_qml->window(), Qt::LeftButton, {}, due->mapToScene(due->boundingRect().center()).toPoint());

        // Looked up as a child object of the view, unlike the panel, which is searched for in the
        // visual tree.
        QObject* popover = view->findChild<QObject*>(u"notificationsPopover"_s);
        QTRY_VERIFY(!popover->property("visible").toBool());
        // Has to follow the wait for the closed popover directly, since this is the moment between
        // closing and opening. If the task opened before the popover had gone, the check would
        // fail.
        QVERIFY(!Router::shared()->openTaskId());
        QTRY_COMPARE(Router::shared()->openTaskId().value_or(QString()), u"t-2"_s);
        QCOMPARE(store->unreadCount(), unread);
        VERIFY_NO_QML_WARNINGS();
    }
};

// The test shows a window and sends mouse clicks, so it needs a GUI application object and a
// platform to draw on.
QTEST_MAIN(NotificationsViewTest)
#include "notificationsviewtest.moc"
