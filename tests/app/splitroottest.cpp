// test-labels: qml
#include "design/theme.h"
#include "import/remindersfixtures.h"
#include "lists/shownlistmodel.h"
#include "mainwindowfixture.h"
#include "navigation/router.h"
#include "store/listfilter.h"
#include "testlib/qmlharness.h"

#include <QQuickItem>
#include <QStandardPaths>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Drives a real main window with clicks, key presses, `windowState` properties and router calls,
// then reads the results back from QML items found by object name. The shared store is filled once
// under a pinned clock, and the exact counts in the tests rest on that one filling. Each test gets
// a newly opened window, with the shared router cleared before it opens and again after it closes.
// Changes that may take a turn of the event loop or an animation are awaited with the QTRY macros,
// while plain comparisons require the value to be there at once.
Q_IMPORT_QML_PLUGIN(VelnorPlugin)

using namespace Qt::StringLiterals;

// The main window against the shared store filled from the fixture: what the sidebar counts, and
// what choosing a list, the shortcuts and the router's requests do to the window.
class SplitRootTest : public QObject
{
    Q_OBJECT

private:
    // Held as a member so that the clock stays pinned through all the tests: which tasks count as
    // today's or late depends on it.
    std::unique_ptr<Environment::Pin> m_pin;
    MainWindowFixture::Window m_main;

    QQuickItem* item(const QString& name) const { return QmlHarness::findItem(m_main.root(), name); }

    // Its properties are reached by name through the meta-object, so a renamed one gives an
    // invalid QVariant at run time instead of a compile error.
    QObject* windowState() const { return m_main.root()->property("windowState").value<QObject*>(); }

    // A failed QVERIFY in here returns from this helper only; the calling test runs on to its next
    // check.
    void click(QQuickItem* target)
    {
        QVERIFY(target);
        // Mouse events take window coordinates, so the centre is mapped from the item's own: for a
        // row of 200 by 40 the point (100, 20) is mapped to the scene.
        const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseClick(&m_main.window(), Qt::LeftButton, {}, centre);
    }

    // The task rows of the pane, headers and the brief card aside.
    int paneRows() const
    {
        // Gives -1 when the pane's model is of another type, a value no expected count can equal,
        // so a wrong model is not taken for an empty list.
        const auto* model = qobject_cast<ShownListModel*>(item(u"listPane"_s)->property("model").value<QObject*>());
        return model ? int(model->orderedIds().size()) : -1;
    }

    QString headerTitle() const { return item(u"listTitle"_s)->property("text").toString(); }

    // The router is shared by the whole process and outlives each window, so a request left set by
    // one test would reach the window of the next.
    static void resetRouter()
    {
        Router* router = Router::shared();
        router->setShowVoice(false);
        router->setShowBrief(false);
        router->setShowReview(false);
        router->setShowImportReminders(false);
        router->setOpenTaskId(std::nullopt);
        router->setReaderTaskId(std::nullopt);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Has to come before the first use of the shared store, so that standard paths already
        // lead to the test locations and not to the user's own data.
        QStandardPaths::setTestModeEnabled(true);
        m_pin = MainWindowFixture::pinClock();
        MainWindowFixture::fill(*Store::shared());
    }

    void init()
    {
        // The reset comes before the window opens, because a new window acts on requests that are
        // already set, as the brief sheet's test shows.
        resetRouter();
        m_main.open();
    }

    void cleanup()
    {
        // The window closes first, so the reset below does not play out in it as a series of
        // closing sheets.
        m_main.close();
        resetRouter();
    }

    void loadsWithoutWarnings()
    {
        // Runs the event loop for a moment, so that warnings raised after loading, by late
        // bindings or first frames, are in before the check. The same is done after the change of
        // appearance.
        QTest::qWait(100);
        Theme::instance()->setAppearance(Theme::Appearance::Dark);
        QTest::qWait(100);
        VERIFY_NO_QML_WARNINGS();
    }

    void sidebarCounts()
    {
        // Counts are compared as text padded to two digits: 6 reads "06" and 16 reads "16". The
        // identities of delegated lists contain quotation marks, hence the raw strings.
        const QList<std::pair<QString, QString>> expected{
            {u"today"_s, u"06"_s},
            {u"all"_s, u"16"_s},
            {u"work"_s, u"08"_s},
            {u"perso"_s, u"05"_s},
            {u"flagged"_s, u"04"_s},
            {u"repeating"_s, u"03"_s},
            {u"reading"_s, u"03"_s},
            {uR"(delegated("u-ines"))"_s, u"01"_s},
            {uR"(delegated("u-tobias"))"_s, u"02"_s},
            {u"completed"_s, u"04"_s},
            {u"email"_s, u"02"_s},
            {u"slack"_s, u"02"_s},
        };
        for (const auto& [identity, count] : expected) {
            QQuickItem* row = item(u"sidebarRow:"_s + identity);
            // The identity is the failure message, since the line number alone would not tell
            // which turn of the loop failed.
            QVERIFY2(row, qPrintable(identity));
            QCOMPARE(row->property("countText").toString(), count);
        }
        // The lookup gives null for a name it cannot find, so this checks that the row does not
        // exist at all, not just that it is hidden.
        QVERIFY(!item(u"sidebarRow:invite"_s));
        QCOMPARE(headerTitle(), u"All"_s);
        QCOMPARE(item(u"summaryLate"_s)->property("text").toString(), u"3 late"_s);
        QVERIFY(item(u"summaryLate"_s)->isVisible());
        // The header's number is the sidebar's "16" for the same list, with words in place of
        // padding.
        QCOMPARE(item(u"summaryTotal"_s)->property("text").toString(), u"16 to do"_s);

        click(item(u"sidebarRow:completed"_s));
        // Waiting for the new total first makes sure the list has changed before the late count is
        // expected to be hidden.
        QTRY_COMPARE(item(u"summaryTotal"_s)->property("text").toString(), u"4 completed"_s);
        QVERIFY(!item(u"summaryLate"_s)->isVisible());
        VERIFY_NO_QML_WARNINGS();
    }

    void choosingAListChangesThePane()
    {
        // The window opens on All, so the pane starts with the 16 tasks the sidebar counts for it.
        QCOMPARE(paneRows(), 16);

        click(item(u"sidebarRow:work"_s));
        QTRY_COMPARE(paneRows(), 8);
        QCOMPARE(headerTitle(), u"Work"_s);

        click(item(u"sidebarRow:"_s + uR"(delegated("u-tobias"))"_s));
        QTRY_COMPARE(paneRows(), 2);
        // The title is checked beside the count because counts repeat: this list, email and slack
        // each have two tasks, so 2 rows alone would not prove the right one.
        QCOMPARE(headerTitle(), u"Tobias Lind"_s);

        QTest::keyClick(&m_main.window(), Qt::Key_5, Qt::ControlModifier);
        QTRY_COMPARE(paneRows(), 4);
        QCOMPARE(headerTitle(), u"Flagged"_s);

        // The calendar replaces the list; no list row shows selected until one is chosen again.
        QTest::keyClick(&m_main.window(), Qt::Key_8, Qt::ControlModifier);
        // The lookup is repeated at each try and tested for null before use, as the view does not
        // exist until the shortcut has taken effect.
        QTRY_VERIFY(item(u"CalendarView"_s) && item(u"CalendarView"_s)->isVisible());
        QCOMPARE(windowState()->property("selectedIdentity").toString(), QString());
        // This is the list that was chosen before the calendar; with the selection now empty,
        // choosing it again must still bring the list back.
        click(item(u"sidebarRow:flagged"_s));
        // The calendar goes away with its state: the next one starts again on today.
        QTRY_VERIFY(!item(u"CalendarView"_s));
        QCOMPARE(windowState()->property("selectedIdentity").toString(), u"flagged"_s);

        // A sidebar row reached by the keyboard opens with Return, as with Space.
        for (const auto& [identity, key] :
            {std::pair{u"work"_s, Qt::Key_Return}, std::pair{u"perso"_s, Qt::Key_Space}}) {
            // The named sidebar item wraps the control that takes the keys, which is its `item`
            // property; focus has to go to that inner one.
            auto* row = item(u"sidebarRow:"_s + identity)->property("item").value<QQuickItem*>();
            QVERIFY(row);
            row->forceActiveFocus(Qt::TabFocusReason);
            QTest::keyClick(&m_main.window(), key);
            // Each key has to change the selection, from flagged to work with Return and then to
            // perso with Space, so neither check can pass on the value left by the step before.
            QTRY_COMPARE(windowState()->property("selectedIdentity").toString(), identity);
        }
        VERIFY_NO_QML_WARNINGS();
    }

    void searchShortcutKeepsTheText()
    {
        QTest::keyClick(&m_main.window(), Qt::Key_K, Qt::ControlModifier);
        QTRY_VERIFY(windowState()->property("searchFocused").toBool());
        for (const char key : {'b', 'o', 'a', 'r', 'd'})
            QTest::keyClick(&m_main.window(), key);
        QCOMPARE(windowState()->property("search").toString(), u"board"_s);
        // With the cursor at the start, a text field that took Ctrl+K as "delete to the end of the
        // line", as Qt does on some platforms, would lose all of "board". At the end of the text
        // nothing would be deleted and the check below would prove nothing.
        QTest::keyClick(&m_main.window(), Qt::Key_Home);
        QTest::keyClick(&m_main.window(), Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(windowState()->property("search").toString(), u"board"_s);
        VERIFY_NO_QML_WARNINGS();
    }

    void dropHighlightFollowsTheDropTarget()
    {
        // Also false when the row has no inner item, so the true result expected for work is what
        // shows that the lookup itself succeeds.
        const auto highlighted = [this](const QString& identity) {
            auto* row = item(u"sidebarRow:"_s + identity)->property("item").value<QQuickItem*>();
            return row && row->property("dropTargeted").toBool();
        };
        QVERIFY(!highlighted(u"work"_s));
        // The target is set directly on the window's state, without a drag, so only the binding
        // from that state to the rows is tested.
        windowState()->setProperty("dropTarget", QVariant::fromValue(ListFilter::work()));
        QVERIFY(highlighted(u"work"_s));
        QVERIFY(!highlighted(u"perso"_s));
        // An invalid QVariant means no target.
        windowState()->setProperty("dropTarget", QVariant());
        QVERIFY(!highlighted(u"work"_s));
        VERIFY_NO_QML_WARNINGS();
    }

    void bottomBarFollowsThePicking()
    {
        // Any name other than "QuickAddBar" gives the bulk bar. The items are looked up by name at
        // each call.
        const auto slot = [this](const QString& bar) {
            return bar == u"QuickAddBar"_s ? item(u"quickAddBar"_s) : item(u"bulkBar"_s);
        };
        // Full opacity is part of being shown, so waiting on this also waits out a fade: a bar
        // that is visible at opacity 0.4 does not count yet.
        const auto shown = [&slot](const QString& bar) {
            return slot(bar)->isVisible() && qFuzzyCompare(slot(bar)->opacity(), 1.0);
        };
        QTRY_VERIFY(shown(u"QuickAddBar"_s));
        QVERIFY(!slot(u"BulkBar"_s)->isVisible());
        // Two picked ids are enough to swap the bars, and they give the "2 selected" read below.
        windowState()->setProperty("picked", QStringList{u"t-01"_s, u"t-02"_s});
        QTRY_VERIFY(shown(u"BulkBar"_s));
        // Waited for separately, because the outgoing bar may still be visible when the incoming
        // one is fully shown.
        QTRY_VERIFY(!slot(u"QuickAddBar"_s)->isVisible());
        QCOMPARE(item(u"bulkCount"_s)->property("text").toString(), u"2 selected"_s);
        QMetaObject::invokeMethod(windowState(), "finishPicking");
        QTRY_VERIFY(shown(u"QuickAddBar"_s));
        VERIFY_NO_QML_WARNINGS();
    }

    // The bar takes the chosen list's tag and whether it is Today.
    void quickAddFollowsTheList()
    {
        QObject* bar = item(u"quickAddBar"_s)->property("controller").value<QObject*>();
        QVERIFY(bar);
        // The filter is written straight to the state and read back without waiting, so the bar's
        // controller has to follow it in the same call.
        windowState()->setProperty("filter", QVariant::fromValue(ListFilter::work()));
        QCOMPARE(bar->property("area").toString(), u"work"_s);
        QCOMPARE(bar->property("today").toBool(), false);
        windowState()->setProperty("filter", QVariant::fromValue(ListFilter::today()));
        // Today has no tag to give, which the controller reports as an invalid QVariant. Comparing
        // with an empty string would not tell that from a tag that is set but empty.
        QVERIFY(!bar->property("area").isValid());
        QCOMPARE(bar->property("today").toBool(), true);
        VERIFY_NO_QML_WARNINGS();
    }

    void sheetRequestedBeforeTheWindowShowsAtOnce()
    {
        // Set before the second window is created, so no change signal will reach that window: it
        // has to read the request's value as it starts.
        Router::shared()->setShowBrief(true);
        QQuickItem* second = m_main.qml().create(MainWindowFixture::windowSource);
        QVERIFY(second);
        // The search starts at the second window, so a sheet of the first one cannot satisfy it.
        // There is no waiting here: the sheet must exist as soon as the window does.
        QObject* brief = second->findChild<QObject*>(u"briefSheet"_s);
        QVERIFY(brief);
        QTRY_VERIFY(brief->property("opened").toBool());
        QCOMPARE(brief->property("width").toReal(), 560.0);
        QCOMPARE(brief->property("height").toReal(), 620.0);
        VERIFY_NO_QML_WARNINGS();
    }

    // A window opens without its sheets: each is made the first time it is presented, then kept.
    void settingsSheetHoldsTheSettings()
    {
        // None of the sheets may exist before the first request; otherwise finding one later would
        // not show that the request made it.
        for (const QString& name : {u"voiceSheet"_s, u"settingsSheet"_s, u"importRemindersSheet"_s, u"briefSheet"_s,
                 u"readerSheet"_s, u"reviewSheet"_s})
            QVERIFY2(!m_main.root()->findChild<QObject*>(name), qPrintable(name));
        QMetaObject::invokeMethod(windowState(), "openSettings");
        QObject* sheet = nullptr;
        // The assignment is inside the awaited expression, so the search is repeated until it
        // gives a sheet and the pointer is then ready for use.
        QTRY_VERIFY(sheet = m_main.root()->findChild<QObject*>(u"settingsSheet"_s));
        QTRY_VERIFY(sheet->property("opened").toBool());
        QCOMPARE(sheet->property("width").toReal(), 480.0);
        QCOMPARE(sheet->property("height").toReal(), 620.0);
        // The content item holds the settings view in its `item` property, so the view is reached
        // in two steps, each checked for null.
        auto* loader = sheet->property("contentItem").value<QQuickItem*>();
        QVERIFY(loader);
        auto* settings = loader->property("item").value<QQuickItem*>();
        QVERIFY(settings);
        QObject* controller = settings->property("controller").value<QObject*>();
        QVERIFY(controller && controller->inherits("SettingsController"));
        QQuickItem* done = QmlHarness::findItem(settings, u"doneButton"_s);
        QVERIFY(done);
        // Emits the button's signal by name instead of clicking at a position; the QVERIFY fails
        // if the item has no such signal.
        QVERIFY(QMetaObject::invokeMethod(done, "clicked"));
        QTRY_VERIFY(!windowState()->property("showSettings").toBool());
        // The state is cleared first and the sheet goes away after it, so both are awaited before
        // the sheet is opened a second time.
        QTRY_VERIFY(!sheet->property("visible").toBool());

        // Escape closes it too.
        QMetaObject::invokeMethod(windowState(), "openSettings");
        QTRY_VERIFY(sheet->property("opened").toBool());
        // A count of one after the second opening shows that the first sheet was used again and
        // not joined by another.
        QCOMPARE(m_main.root()->findChildren<QObject*>(u"settingsSheet"_s).size(), 1);
        QTest::keyClick(&m_main.window(), Qt::Key_Escape);
        QTRY_VERIFY(!windowState()->property("showSettings").toBool());
        VERIFY_NO_QML_WARNINGS();
    }

    void routerRequestsBecomeWindowState()
    {
        QVERIFY(!item(u"inspector"_s)->isVisible());
        // The id at the end of the link passes from the router to the window, which makes it the
        // selection: ".../t-03" ends as the selection "t-03" with the inspector visible.
        Router::shared()->open(u"velnor://task/t-03"_s);
        QTRY_VERIFY(item(u"inspector"_s)->isVisible());
        QCOMPARE(windowState()->property("selection").toString(), u"t-03"_s);
        // The window clears the request once it has taken it, so the router does not hold on to a
        // task that is already open.
        QVERIFY(!Router::shared()->openTaskId());
        // A task far down the list: its row is brought into view, as a click leaves it.
        const auto* model = qobject_cast<ShownListModel*>(item(u"listPane"_s)->property("model").value<QObject*>());
        const QString last = model->orderedIds().constLast();
        Router::shared()->open(u"velnor://task/"_s + last);
        QTRY_COMPARE(windowState()->property("selection").toString(), last);
        QQuickItem* row = nullptr;
        QTRY_VERIFY(row = item(u"taskRow-"_s + last));
        QTRY_VERIFY(row->isVisible());
        // The row's rectangle is expressed in the pane's coordinates and must fit whole: in a pane
        // 600 high, a row 40 high passes with its top at 560 and fails at 561.
        const QRectF shown = row->mapRectToItem(item(u"listPane"_s), QRectF(0, 0, row->width(), row->height()));
        QVERIFY(shown.top() >= 0);
        QVERIFY(shown.bottom() <= item(u"listPane"_s)->height());
        QCOMPARE(item(u"listPane"_s)->property("cursorTaskId").toString(), last);

        QTest::keyClick(&m_main.window(), Qt::Key_9, Qt::ControlModifier);
        // The shortcut writes to the router at once, while the sheet that follows from it is
        // awaited.
        QVERIFY(Router::shared()->showReview());
        QObject* review = nullptr;
        QTRY_VERIFY(review = m_main.root()->findChild<QObject*>(u"reviewSheet"_s));
        QTRY_VERIFY(review->property("opened").toBool());
        QTest::keyClick(&m_main.window(), Qt::Key_Escape);
        // Closing with Escape must also clear the router's request, not just hide the sheet.
        QTRY_VERIFY(!Router::shared()->showReview());

        // The settings open the import over themselves through the router.
        auto source = std::make_shared<RemindersFixtures::MemoryRemindersStore>();
        // The in-memory store reports no access to the reminders. It is installed before the
        // request, so that the sheet finds it when it is made.
        source->access = false;
        RemindersStore::setSharedOverride(source);
        Router::shared()->setShowImportReminders(true);
        QObject* import = nullptr;
        QTRY_VERIFY(import = m_main.root()->findChild<QObject*>(u"importRemindersSheet"_s));
        QTRY_VERIFY(import->property("opened").toBool());
        QCOMPARE(import->property("width").toReal(), 460.0);
        QCOMPARE(import->property("height").toReal(), 560.0);
        QTest::keyClick(&m_main.window(), Qt::Key_Escape);
        QTRY_VERIFY(!Router::shared()->showImportReminders());
        QTRY_VERIFY(!import->property("visible").toBool());
        // Taken out only when the sheet is no longer visible, so that the open sheet does not lose
        // the store beneath it.
        RemindersStore::setSharedOverride(nullptr);

        Router::shared()->setReaderTaskId(u"t-20"_s);
        QObject* reader = nullptr;
        QTRY_VERIFY(reader = m_main.root()->findChild<QObject*>(u"readerSheet"_s));
        QTRY_VERIFY(reader->property("opened").toBool());
        // This sheet is closed from the router's side: clearing the id has to be enough, without a
        // key press.
        Router::shared()->setReaderTaskId(std::nullopt);
        QTRY_VERIFY(!reader->property("visible").toBool());

        // The popover is made the first time the notifications show, then kept.
        QVERIFY(!m_main.root()->findChild<QObject*>(u"notificationsPopover"_s));
        QTest::keyClick(&m_main.window(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        QObject* popover = nullptr;
        QTRY_VERIFY(popover = m_main.root()->findChild<QObject*>(u"notificationsPopover"_s));
        QTRY_VERIFY(popover->property("opened").toBool());
        // The same shortcut closes the popover again, and the window's state has to follow.
        QTest::keyClick(&m_main.window(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(!popover->property("visible").toBool());
        QVERIFY(!windowState()->property("showNotifications").toBool());
        click(item(u"NotificationBell"_s));
        QTRY_VERIFY(popover->property("opened").toBool());
        // Opened by the shortcut and then by the bell, the popover is still the one object.
        QCOMPARE(m_main.root()->findChildren<QObject*>(u"notificationsPopover"_s).size(), 1);
        QTest::keyClick(&m_main.window(), Qt::Key_Escape);
        QTRY_VERIFY(!windowState()->property("showNotifications").toBool());
        VERIFY_NO_QML_WARNINGS();
    }
};

// The class is declared in this source file, so its moc output has to be included below for the
// meta-object to be linked.
QTEST_MAIN(SplitRootTest)
#include "splitroottest.moc"
