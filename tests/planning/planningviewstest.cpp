// test-labels: qml integration
#include "design/theme.h"
#include "planning/briefcontroller.h"
#include "planning/calendarcontroller.h"
#include "planning/plansheetcontroller.h"
#include "planning/readercontroller.h"
#include "planning/reviewcontroller.h"
#include "planningfixture.h"
#include "platform/urlopener.h"
#include "testlib/qmlharness.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <functional>

// Loads the planning screens from QML source and drives them with real mouse and key events,
// checking both what is drawn and what the C++ controller behind each view reports. The session
// starts once for the whole class and holds the server, account and shared store; a new QML window
// is made for each test. A test creates its view, reads the controller from it, waits for the
// server's answer with the QTRY macros, acts, and ends by asserting that QML raised no warning.
// The plugin import links in the module that the `import Velnor` line in create() needs.
Q_IMPORT_QML_PLUGIN(VelnorPlugin)

using namespace Qt::StringLiterals;

// The planning screens loaded as the main window loads them, against the stand-in server: each
// builds without a warning in both appearances, shows what the server sent, and its controls act.
class PlanningViewsTest : public QObject
{
    Q_OBJECT

    Environment::Pin m_pin{QDateTime::currentDateTimeUtc(), QTimeZone("Europe/Paris")};
    // One server, account and store serve every test here, so what a test changes on the server is
    // still there for those that run after it.
    PlanningFixture::Session m_session;
    // Declared after the session, so it is destroyed before the server and the store the views
    // work with.
    std::unique_ptr<QmlHarness> m_qml;

    // Depth-first search by objectName through the visual tree. It looks only below `parent`,
    // never at `parent` itself, and with duplicate names returns the first in child order. Popups
    // and other objects that are not visual children have to be looked up with findChild()
    // instead.
    static QQuickItem* find(QQuickItem* parent, const QString& name)
    {
        for (QQuickItem* child : parent->childItems()) {
            if (child->objectName() == name)
                return child;
            if (QQuickItem* found = find(child, name))
                return found;
        }
        return nullptr;
    }

    // Null counts as not shown, so the result of find() can be passed straight in. It also means
    // that `!shown(find(...))` holds for an item that was never created as well as for a hidden
    // one.
    static bool shown(QQuickItem* item)
    {
        for (QQuickItem* it = item; it; it = it->parentItem()) {
            if (!it->isVisible())
                return false;
        }
        return item != nullptr;
    }

    void click(QQuickItem* target)
    {
        QVERIFY(target);
        // mouseClick() takes window coordinates, so the item's centre is mapped to the scene
        // first. An item 100 by 40 at scene position (10, 20) is clicked at (60, 40).
        const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseClick(&m_qml->window(), Qt::LeftButton, {}, centre);
    }

    QQuickItem* create(const QByteArray& source)
    {
        // The imports are put in front here, so callers pass just the root object. The result is
        // null when the source does not load, which callers check before they use it.
        QQuickItem* root = m_qml->create("import QtQuick\nimport Velnor\n" + source);
        if (root) {
            // The root gets the window's size, as a screen filling the window would, and this
            // replaces a width or height set in the source. A test that wants another window size
            // must resize before calling create(), and one that needs a fixed item size wraps the
            // item in a plain root or sets the size afterwards.
            root->setSize(QSizeF(m_qml->window().size()));
        }
        return root;
    }

    void bothAppearances()
    {
        // Each wait runs the event loop, so bindings re-evaluate and any warning they raise is
        // recorded before the caller checks for warnings. Light comes last, which is also what
        // init() sets.
        Theme::instance()->setAppearance(Theme::Appearance::Dark);
        QTest::qWait(50);
        Theme::instance()->setAppearance(Theme::Appearance::Light);
        QTest::qWait(50);
    }

    static QString planWithLongTitle()
    {
        // Three items, the count checkPlanRows() expects. The first title is long enough to put
        // pressure on the row's height, and the two-digit hours make for wide start times.
        return uR"({"date": "2025-03-14", "freeMinutes": 0, "unplaced": [], "items": [
            {"taskId": "a", "title": "Write the quarterly report for the board with every figure checked twice",
             "start": "2025-03-14T10:15:00", "end": "2025-03-14T10:45:00", "minutes": 30},
            {"taskId": "b", "title": "Call the bank", "start": "2025-03-14T11:45:00",
             "end": "2025-03-14T12:15:00", "minutes": 30},
            {"taskId": "c", "title": "Answer the mail", "start": "2025-03-14T16:00:00",
             "end": "2025-03-14T16:30:00", "minutes": 30}]})"_s;
    }

    // Every row of the plan as tall as its texts, below the one before it, its start time whole.
    static void checkPlanRows(QQuickItem* sheet)
    {
        QList<QQuickItem*> rows;
        // Collects at every depth, since the rows need not be direct children of the sheet. Hidden
        // rows are left out.
        const std::function<void(QQuickItem*)> collect = [&](QQuickItem* parent) {
            for (QQuickItem* child : parent->childItems()) {
                if (child->objectName() == u"planItem"_s && shown(child))
                    rows.append(child);
                collect(child);
            }
        };
        collect(sheet);
        QCOMPARE(rows.size(), 3);
        // Child order need not be the order on screen, so the rows are sorted by their top edge in
        // the scene; the overlap check below compares neighbours.
        std::sort(rows.begin(), rows.end(),
            [](QQuickItem* a, QQuickItem* b) { return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y(); });
        // Starts just above the scene's top edge, so a first row at 0 passes. After a row that
        // spans 100 to 140, the next one must start at 139.5 or lower; the half point absorbs
        // rounding in the layout.
        qreal previousBottom = -1;
        for (QQuickItem* row : rows) {
            const QRectF box = row->mapRectToScene(QRectF(0, 0, row->width(), row->height()));
            QVERIFY2(box.top() >= previousBottom - 0.5, "a row overlaps the one above it");
            previousBottom = box.bottom();
            for (const QString& name : {u"planTime"_s, u"planTitle"_s, u"planLength"_s}) {
                QQuickItem* text = find(row, name);
                QVERIFY(text);
                const QRectF drawn = text->mapRectToScene(QRectF(0, 0, text->width(), text->height()));
                QVERIFY2(drawn.top() >= box.top() - 0.5 && drawn.bottom() <= box.bottom() + 0.5,
                    qPrintable(name + u" lies outside its row"_s));
            }
        }
        // `truncated` reports text that was elided, while comparing the implicit width with the
        // real one catches text that is wider than its item without being elided.
        for (QQuickItem* row : rows) {
            QQuickItem* time = find(row, u"planTime"_s);
            QVERIFY2(!time->property("truncated").toBool() && time->implicitWidth() <= time->width() + 0.5,
                qPrintable(u"the start time is cut: "_s + time->property("text").toString()));
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The views take the application's shared store, so the session has to be started with
        // Which::Shared before the first view is created. The captures below need the token this
        // sign-in yields.
        QVERIFY2(m_session.start(u"planning-views@example.com"_s, PlanningFixture::Session::Which::Shared),
            qPrintable(m_session.error));
        QVERIFY(m_session.capture(u"t-slides"_s, u"Prepare the slides today"_s));
        // The reader test opens this task by its id, and planSheetReturn() plans the one above.
        QVERIFY(m_session.capture(u"t-read"_s, u"Read https://example.com/notes/focus"_s));
        // Links opened during the tests end in this function, which reports success and starts no
        // browser.
        UrlOpener::shared()->setLauncher([](const QUrl&) { return true; });
    }

    void cleanupTestCase() { UrlOpener::shared()->setLauncher(nullptr); }

    void init()
    {
        Theme::instance()->setAppearance(Theme::Appearance::Light);
        m_qml = std::make_unique<QmlHarness>();
        // The default size for a test. The window is new each time, so a test that resizes it does
        // not affect the next one.
        m_qml->window().resize(760, 900);
        QVERIFY(m_qml->show());
    }

    void cleanup()
    {
        // QtTest calls this after a failed test too. Dropping the window here means the old one is
        // gone before init() builds the next, and clearing the faults keeps one that no request
        // used up from hitting a later test.
        m_qml.reset();
        m_session.server.clearFaults();
    }

    void brief()
    {
        QQuickItem* view = create("BriefView {}");
        QVERIFY2(view, qPrintable(QmlHarness::warnings().join(u'\n')));
        // This is the view's own controller, so the test follows the very load that the screen
        // displays.
        auto* brief = view->property("controller").value<BriefController*>();
        // Checked without waiting: the indicator has to be there before the answer arrives. The
        // QTRY lines after it run the event loop and let the reply in.
        QVERIFY(shown(find(view, u"progress"_s)));
        QTRY_VERIFY(brief->hasBrief());
        QTRY_VERIFY(shown(find(view, u"section:focus"_s)));
        QVERIFY(shown(find(view, u"section:meetings"_s)));
        QVERIFY(!shown(find(view, u"progress"_s)));
        bothAppearances();

        // The string form of SIGNAL is needed because the signal is not a member of QQuickItem,
        // the type the test holds. The spy must exist before the click, or the emission would be
        // missed.
        QSignalSpy dismissed(view, SIGNAL(dismissRequested()));
        QQuickItem* row = find(find(view, u"section:focus"_s), u"briefRow"_s);
        if (shown(row)) {
            click(row);
            QCOMPARE(dismissed.count(), 1);
        }
        // A failed refresh brings the progress indicator back.
        QVERIFY(m_session.fail(u"api/brief"_s, 500));
        // The fault is armed before this click so that the refresh runs into it. fail() uses a
        // count of 1 by default, so the 500 is meant for a single request.
        click(find(view, u"refreshButton"_s));
        QTRY_VERIFY(!brief->refreshing());
        QTRY_VERIFY(shown(find(view, u"progress"_s)));
        VERIFY_NO_QML_WARNINGS();
    }

    void review()
    {
        QQuickItem* view = create("ReviewView {}");
        QVERIFY2(view, qPrintable(QmlHarness::warnings().join(u'\n')));
        auto* review = view->property("controller").value<ReviewController*>();
        QTRY_VERIFY(review->hasReview());
        QTRY_VERIFY(shown(find(view, u"statsGrid"_s)));
        bothAppearances();

        // The segment writes the period; the month's review follows.
        QQuickItem* control = find(view, u"periodControl"_s);
        QVERIFY(control);
        // The press lands in the middle of the control, and that point has to belong to the month
        // segment. Adding or reordering segments changes what this click selects.
        click(control);
        QTRY_COMPARE(review->period(), u"month"_s);
        // The period is the user's choice and the review is the server's answer to it, so they are
        // waited for one after the other.
        QTRY_COMPARE(review->review()->kind, u"month"_s);
        VERIFY_NO_QML_WARNINGS();
    }

    void calendarAndPlanSheet()
    {
        // Must come before create(), which copies the window's size to the view.
        m_qml->window().resize(900, 800);
        QQuickItem* view = create("CalendarView {}");
        QVERIFY2(view, qPrintable(QmlHarness::warnings().join(u'\n')));
        auto* calendar = view->property("controller").value<CalendarController*>();
        QTRY_VERIFY(!calendar->loading());
        // A positive width means the layout has run; the positions read further down depend on
        // that.
        QTRY_VERIFY(calendar->gridWidth() > 0);
        QVERIFY(shown(find(view, u"weekNavigator"_s)));
        QVERIFY(!shown(find(view, u"reconnectBanner"_s)));
        bothAppearances();

        // Scrolled to the top, the first hour's label shows whole.
        QQuickItem* hours = find(view, u"hourGrid"_s);
        QVERIFY(hours);
        hours->setProperty("contentY", 0);
        QQuickItem* firstLabel = find(hours, u"hourLabel"_s);
        QVERIFY(firstLabel);
        // The position is relative to the grid's viewport, so with contentY at 0 a label that
        // begins 6 points above the edge gives -6 and fails.
        QVERIFY2(firstLabel->mapToItem(hours, QPointF()).y() >= 0, "the first hour's label is cut at the top");

        // "Plan my day" brings up the plan sheet; Apply closes it again.
        QQuickItem* planButton = find(view, u"planButton"_s);
        // Planning is tried only while the controller allows it; otherwise the test goes straight
        // on to the past week.
        if (calendar->canPlan()) {
            click(planButton);
            QTRY_VERIFY(calendar->hasPlan());
            // Looked up as a QObject child, because find() sees only visual child items.
            QObject* sheet = view->findChild<QObject*>(u"planSheet"_s);
            QVERIFY(sheet);
            QTRY_VERIFY(sheet->property("opened").toBool());
            QTest::qWait(100);
            VERIFY_NO_QML_WARNINGS();
            // Escape closes the sheet without applying, and the controller must let go of its plan
            // as well.
            QTest::keyClick(&m_qml->window(), Qt::Key_Escape);
            QTRY_VERIFY(!calendar->hasPlan());
        }

        // Back a week: a past day cannot be planned.
        click(find(view, u"previousWeek"_s));
        QVERIFY(!calendar->canPlan());
        QVERIFY(!planButton->isEnabled());
        QTest::qWait(100);
        VERIFY_NO_QML_WARNINGS();
    }

    void reader()
    {
        QQuickItem* view = create("ReaderView { taskId: \"t-read\" }");
        QVERIFY2(view, qPrintable(QmlHarness::warnings().join(u'\n')));
        auto* reader = view->property("controller").value<ReaderController*>();
        // Has to hold straight after creation, before the event loop has delivered the article.
        QVERIFY(shown(find(view, u"loadingView"_s)));
        QTRY_COMPARE(reader->phase(), ReaderController::Phase::Loaded);
        QTRY_VERIFY(shown(find(view, u"articleView"_s)));
        QCOMPARE(find(view, u"articleTitle"_s)->property("text").toString(), reader->title());
        QVERIFY(shown(find(view, u"actionBar"_s)));
        bothAppearances();

        // A right-click on a passage offers its menu; "Turn into a task" confirms with the toast.
        QQuickItem* passage = find(view, u"blockText"_s);
        QVERIFY(shown(passage));
        // Aims 20 points in from the left edge, where even a short line has text, and at half the
        // height.
        const QPoint centre = passage->mapToScene(QPointF(20, passage->height() / 2)).toPoint();
        QTest::mouseClick(&m_qml->window(), Qt::RightButton, {}, centre);
        // The passage's block is two items up: its row, then the block that holds the menu.
        auto* menu = passage->parentItem()->parentItem()->findChild<QObject*>(u"blockMenu"_s);
        QVERIFY(menu);
        // Waiting for `opened` lets the menu's opening transition finish, so the item clicked
        // below is at its final place.
        QTRY_VERIFY(menu->property("opened").toBool());
        QQuickItem* first = nullptr;
        // itemAt() is called by name through the meta-object, since the test holds the menu as a
        // plain QObject. Index 0 must stay "Turn into a task", or the toast text below will not
        // match.
        QVERIFY(QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, first), Q_ARG(int, 0)));
        click(first);
        QTRY_VERIFY(shown(find(view, u"toast"_s)));
        QCOMPARE(find(view, u"toastText"_s)->property("text").toString(), u"Added to your tasks"_s);
        VERIFY_NO_QML_WARNINGS();
    }

    // Return presses "Apply" only while it can be pressed.
    void planSheetReturn()
    {
        QQuickItem* sheet = create("PlanSheet {}");
        QVERIFY2(sheet, qPrintable(QmlHarness::warnings().join(u'\n')));
        auto* controller = sheet->property("controller").value<PlanSheetController*>();
        // With no items there is nothing to apply, only an unplaced task, so Return must not start
        // a request.
        QVERIFY(controller->present(uR"({"date": "2025-03-14", "freeMinutes": 0, "items": [],
            "unplaced": [{"taskId": "t-slides", "title": "Slides", "minutes": 30}]})"_s));
        QVERIFY(shown(find(sheet, u"emptyText"_s)));
        QVERIFY(shown(find(sheet, u"unplacedHeading"_s)));
        QTest::keyClick(&m_qml->window(), Qt::Key_Return);
        QVERIFY(!controller->applying());

        // Presenting again replaces the plan in the same sheet. This one has an item, for a task
        // that initTestCase() created on the server.
        QVERIFY(controller->present(uR"({"date": "2025-03-14", "freeMinutes": 30, "unplaced": [],
            "items": [{"taskId": "t-slides", "title": "Slides", "start": "2025-03-14T09:00:00",
                       "end": "2025-03-14T09:30:00", "minutes": 30}]})"_s));
        QVERIFY(!shown(find(sheet, u"unplacedHeading"_s)));
        QSignalSpy dismissed(sheet, SIGNAL(dismissRequested()));
        QTest::keyClick(&m_qml->window(), Qt::Key_Return);
        // Checked right after the key press, while the request is still under way. The dismissal
        // that follows marks its success, and by then `applying` must be false again.
        QVERIFY(controller->applying());
        QVERIFY(dismissed.wait(10000));
        QVERIFY(!controller->applying());
        VERIFY_NO_QML_WARNINGS();
    }

    // Presented the way the calendar presents it, the sheet's column starts 0 wide: every row
    // still ends up as tall as its texts, the next row below it, and no start time is cut in a
    // 12-hour locale.
    void planSheetRowsInsideSheet()
    {
        m_qml->window().resize(900, 800);
        // The plan is there when the sheet's content is made, as when the calendar presents it.
        QQuickItem* host = create(R"(Item {
            property alias sheet: popup
            property string plan
            SplitRootSheet {
                id: popup
                sheetSize: Qt.size(480, 640)
                content: PlanSheet {
                    objectName: "planSheetContent"
                    Component.onCompleted: controller.present(plan)
                }
            }
        })");
        QVERIFY2(host, qPrintable(QmlHarness::warnings().join(u'\n')));
        // The plan has to be set before `presented`: the content reads it in
        // Component.onCompleted, which runs once, and would otherwise present an empty string.
        host->setProperty("plan", planWithLongTitle());
        auto* popup = host->property("sheet").value<QObject*>();
        popup->setProperty("presented", true);
        QQuickItem* sheet = nullptr;
        // The search starts at the window's content item because a popup's content is not placed
        // below the host item. The assignment sits inside the macro so that the lookup is repeated
        // until the content exists.
        QTRY_VERIFY((sheet = find(m_qml->window().contentItem(), u"planSheetContent"_s)));
        auto* controller = sheet->property("controller").value<PlanSheetController*>();
        QCOMPARE(controller->items().size(), 3);
        QTRY_VERIFY(popup->property("opened").toBool());
        // Leaves the layout time to settle after opening, so that final positions are measured.
        QTest::qWait(300);

        checkPlanRows(sheet);
        VERIFY_NO_QML_WARNINGS();
    }

    // The sheet's column may be laid out 0 wide before its width arrives: the rows still take the
    // height of their texts at the final width.
    void planSheetRowsAfterWidthArrives()
    {
        QQuickItem* sheet = create("PlanSheet { width: 0; height: 640 }");
        QVERIFY2(sheet, qPrintable(QmlHarness::warnings().join(u'\n')));
        auto* controller = sheet->property("controller").value<PlanSheetController*>();
        QVERIFY(controller->present(planWithLongTitle()));
        // create() has already given the sheet the window's size, so the width goes back to 0
        // here. The wait makes the rows lay out at that width, and only then does the real one
        // arrive; without the wait, the 0-wide layout might never happen.
        sheet->setWidth(0);
        QTest::qWait(100);
        sheet->setWidth(480);
        QTest::qWait(200);
        checkPlanRows(sheet);
        VERIFY_NO_QML_WARNINGS();
    }

    // Meeting times read as the server wrote them, in 12-hour form too, in one column.
    void briefMeetingTimesWhole()
    {
        // The three times differ in length on purpose: "9:00" is far shorter than "10:30 AM", yet
        // all must get the same width.
        QQuickItem* section = create(R"(BriefSection {
            width: 420
            rows: [{kind: "meeting", id: "", number: 0, dot: false, tone: "accent", time: "4:00 PM", title: "Planning", length: "30 min"},
                   {kind: "meeting", id: "", number: 0, dot: false, tone: "accent", time: "10:30 AM", title: "Review", length: "45 min"},
                   {kind: "meeting", id: "", number: 0, dot: false, tone: "accent", time: "9:00", title: "Stand-up", length: "15 min"}]
        })");
        QVERIFY2(section, qPrintable(QmlHarness::warnings().join(u'\n')));
        QList<QQuickItem*> times;
        const std::function<void(QQuickItem*)> collect = [&](QQuickItem* parent) {
            for (QQuickItem* child : parent->childItems()) {
                if (child->objectName() == u"meetingTime"_s)
                    times.append(child);
                collect(child);
            }
        };
        collect(section);
        QCOMPARE(times.size(), 3);
        // The widths are only known once the layout has run, so the first is waited for before the
        // comparisons.
        QTRY_VERIFY(times.constFirst()->width() > 0);
        for (QQuickItem* time : std::as_const(times)) {
            QVERIFY2(!time->property("truncated").toBool(), qPrintable(time->property("text").toString()));
            QVERIFY2(time->implicitWidth() <= time->width() + 0.5, qPrintable(time->property("text").toString()));
            // Equal widths are what make the times one column, so the titles after them can line
            // up.
            QCOMPARE(time->width(), times.constFirst()->width());
        }
        VERIFY_NO_QML_WARNINGS();
    }

    // A card's title sits at its top whatever the card's length, so the strip an overlapping later
    // card leaves uncovered shows it; every card has an edge of its own. A short card shows its
    // title on the lines it has room for, the last one elided, never a line cut through its middle;
    // a quarter hour makes the shortest cards (22 and 26 points).
    void timelineCardTitle_data()
    {
        // The column names and types must match the QFETCH calls in timelineCardTitle(). The title
        // is a byte array because it is pasted into the QML source, inside double quotes, so it
        // must not contain one itself.
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<int>("height");
        QTest::addColumn<QByteArray>("title");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("truncated");
        const QByteArray shortTitle("Design review");
        const QByteArray longTitle("Relire la proposition révisée pour Halvorsen & Co avant l’envoi");
        // Event heights follow 28 points per half hour: 28, then 56 for an hour and 84 for ninety
        // minutes. A quarter hour would come to 14, but its rows use the larger 22 and 26.
        QTest::newRow("half-hour event") << QByteArray("event") << 28 << shortTitle << 1 << false;
        QTest::newRow("ninety-minute event") << QByteArray("event") << 84 << shortTitle << 1 << false;
        QTest::newRow("long event") << QByteArray("event") << 220 << shortTitle << 1 << false;
        QTest::newRow("task block") << QByteArray("task") << 84 << shortTitle << 1 << false;
        QTest::newRow("quarter-hour event, long title") << QByteArray("event") << 22 << longTitle << 1 << true;
        QTest::newRow("quarter-hour task, long title") << QByteArray("task") << 26 << longTitle << 1 << true;
        QTest::newRow("half-hour event, long title") << QByteArray("event") << 28 << longTitle << 1 << true;
        // At 56 points there is room for a second line, and the long title is still elided at the
        // end of it.
        QTest::newRow("hour event, long title") << QByteArray("event") << 56 << longTitle << 2 << true;
    }

    void timelineCardTitle()
    {
        QFETCH(QByteArray, kind);
        QFETCH(int, height);
        QFETCH(QByteArray, title);
        QFETCH(int, lines);
        QFETCH(bool, truncated);
        // The plain Item takes the window size from create(), which leaves the block free to size
        // itself from its entry. The parentheses around the braces make them an object literal;
        // without them QML would read a block of statements.
        QQuickItem* block = create("Item { TimelineBlock { objectName: \"block\"; entry: ({kind: \"" + kind
            + "\", id: \"e1\", title: \"" + title + "\", subtitle: \"Room 4\", accentBar: false, x: 0, y: 0, "
            + "width: 150, height: " + QByteArray::number(height) + "}) } }");
        QVERIFY2(block, qPrintable(QmlHarness::warnings().join(u'\n')));
        QQuickItem* card = find(block, u"block"_s);
        QVERIFY(card);
        QTRY_COMPARE(card->height(), qreal(height));
        QQuickItem* text = find(card, u"blockTitle"_s);
        QVERIFY(text);
        const qreal top = text->mapToItem(card, QPointF()).y();
        // The same 3 to 6 points hold for every height in the table, so a title centred in the
        // 220-point card would fail.
        QVERIFY2(top >= 3 && top <= 6, qPrintable(u"the title starts %1 points down"_s.arg(top)));
        QTRY_COMPARE(text->property("lineCount").toInt(), lines);
        QCOMPARE(text->property("truncated").toBool(), truncated);
        // Uses the height of the laid-out lines rather than that of the text item, since the item
        // may be taller or shorter than what it draws.
        const qreal bottom = text->mapToItem(card, QPointF(0, text->property("contentHeight").toReal())).y();
        QVERIFY2(bottom <= height,
            qPrintable(u"the title's lines end %1 points down a %2-point card"_s.arg(bottom).arg(height)));
        QQuickItem* face = find(card, u"blockCard"_s);
        QVERIFY(face);
        QCOMPARE(face->property("border").value<QObject*>()->property("width").toReal(), 1.0);
        VERIFY_NO_QML_WARNINGS();
    }

    void readerFailure()
    {
        // No task with this id was captured, so the load has to end in the failed phase.
        QQuickItem* view = create("ReaderView { taskId: \"t-missing\" }");
        QVERIFY(view);
        auto* reader = view->property("controller").value<ReaderController*>();
        QTRY_COMPARE(reader->phase(), ReaderController::Phase::Failed);
        QTRY_VERIFY(shown(find(view, u"failedView"_s)));
        // No task, no link: neither "Open the original" shows.
        QVERIFY(!shown(find(view, u"failedOpenOriginal"_s)));
        QVERIFY(!shown(find(view, u"openOriginalButton"_s)));
        bothAppearances();
        VERIFY_NO_QML_WARNINGS();
    }
};

// Runs the private slots, with init() and cleanup() around each test. The class has Q_OBJECT
// inside a .cpp file, which is why the moc output is included after it.
QTEST_MAIN(PlanningViewsTest)
#include "planningviewstest.moc"
