// test-labels: unit
#include "navigation/splitrootstate.h"

#include "app/mainwindowfixture.h"
#include "navigation/router.h"
#include "store/store.h"

#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

// Tests the window state both alone and joined to a Router or a Store. The slots run in one
// process, and the refinement text is shared through QSettings, so the slots that change it set it
// back to the empty text at their end. A new slot that writes it has to do the same, or later ones
// start from its value.
class SplitRootStateTest : public QObject
{
    Q_OBJECT

private:
    // Held as a member so that it lasts through all the slots. A local variable in initTestCase
    // would be gone before the first test ran.
    std::unique_ptr<Environment::Pin> m_pin;

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // A default-constructed QSettings finds its storage by these two names, so they have to be
        // set before the first one is created.
        QCoreApplication::setOrganizationName(u"VelnorTests"_s);
        QCoreApplication::setApplicationName(u"splitrootstatetest"_s);
        // Drops what an earlier run left behind, so that each run begins with no stored
        // refinement.
        QSettings().clear();
        m_pin = MainWindowFixture::pinClock();
    }

    void startsOnAllWithNothingOpen()
    {
        SplitRootState state;
        QCOMPARE(state.filter(), ListFilter::all());
        QCOMPARE(state.selectedIdentity(), u"all"_s);
        QVERIFY(!state.selection());
        QCOMPARE(state.search(), QString());
        QVERIFY(!state.showCalendar());
        QVERIFY(!state.showSettings());
        QVERIFY(!state.showNotifications());
        QVERIFY(state.picked().isEmpty());
        QVERIFY(!state.dropTarget());
        // The size assumed until the window reports its own; the rows called "unmeasured" below
        // use it.
        QCOMPARE(state.windowSize(), QSizeF(1200, 800));
    }

    // The rows fit one rule. Width is at most the window's less 80, height at most the window's
    // less 100, and those limits never fall below 320 and 360. A sheet smaller than the limit
    // keeps its preferred size. For a window of 700 by 1000 and a sheet of 760 by 900, the limits
    // are 620 and 900, so the sheet becomes 620 by 900.
    void sheetSize_data()
    {
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<QSizeF>("preferred");
        QTest::addColumn<QSizeF>("size");
        QTest::newRow("unmeasured: dictation as preferred")
            << QSizeF(1200, 800) << QSizeF(460, 600) << QSizeF(460, 600);
        QTest::newRow("unmeasured: settings as preferred") << QSizeF(1200, 800) << QSizeF(480, 640) << QSizeF(480, 640);
        QTest::newRow("unmeasured: brief 700 high") << QSizeF(1200, 800) << QSizeF(560, 900) << QSizeF(560, 700);
        QTest::newRow("unmeasured: reader 700 high") << QSizeF(1200, 800) << QSizeF(760, 900) << QSizeF(760, 700);
        QTest::newRow("unmeasured: review 700 high") << QSizeF(1200, 800) << QSizeF(600, 900) << QSizeF(600, 700);
        QTest::newRow("600 high: brief 500") << QSizeF(1100, 600) << QSizeF(560, 900) << QSizeF(560, 500);
        // 430 less 100 is 330, which is raised to 360.
        QTest::newRow("430 high: at least 360") << QSizeF(1100, 430) << QSizeF(460, 600) << QSizeF(460, 360);
        QTest::newRow("430 high: settings too") << QSizeF(1100, 430) << QSizeF(480, 640) << QSizeF(480, 360);
        QTest::newRow("900 wide: reader 760") << QSizeF(900, 1000) << QSizeF(760, 900) << QSizeF(760, 900);
        QTest::newRow("700 wide: reader 620") << QSizeF(700, 1000) << QSizeF(760, 900) << QSizeF(620, 900);
        QTest::newRow("very narrow: 320 wide") << QSizeF(300, 1000) << QSizeF(760, 900) << QSizeF(320, 900);
        // 200 less 80 is 120, raised to 320. The sheet wants just 250 and keeps it, so 320 is a
        // floor for the limit and not for the sheet itself.
        QTest::newRow("very narrow, small sheet keeps its width")
            << QSizeF(200, 1000) << QSizeF(250, 400) << QSizeF(250, 400);
    }

    void sheetSize()
    {
        QFETCH(QSizeF, window);
        QFETCH(QSizeF, preferred);
        QFETCH(QSizeF, size);
        QCOMPARE(SplitRootState::sheetSize(window, preferred), size);

        SplitRootState state;
        state.setWindowSize(window);
        // The member function has to give the same answer from the size it was told as the static
        // one gives from its arguments.
        QCOMPARE(state.sheetSize(preferred.width(), preferred.height()), size);
    }

    // Beside a detail of at least 360, the side columns keep the widths wanted while there is
    // room, then give way, the inspector first, down to 220 and 340.
    void sideColumnWidths_data()
    {
        QTest::addColumn<qreal>("available");
        QTest::addColumn<qreal>("sidebarWanted");
        QTest::addColumn<qreal>("inspectorWanted");
        QTest::addColumn<bool>("inspectorShown");
        // A QSizeF serves as a pair here: its width is the sidebar's and its height is the
        // inspector's width.
        QTest::addColumn<QSizeF>("widths");
        QTest::newRow("room for all") << 1200.0 << 240.0 << 390.0 << true << QSizeF(240, 390);
        // 240 + 390 + 360 for the detail is exactly 990, so nothing has to shrink yet.
        QTest::newRow("just enough") << 990.0 << 240.0 << 390.0 << true << QSizeF(240, 390);
        // 960 less 360 leaves 600 for both columns. The sidebar keeps 240 and the inspector gets
        // the other 360.
        QTest::newRow("the inspector gives way first") << 960.0 << 240.0 << 390.0 << true << QSizeF(240, 360);
        // 930 less 360 leaves 570. The inspector stops at 340, so the sidebar has to come down to
        // 230.
        QTest::newRow("then the sidebar") << 930.0 << 240.0 << 390.0 << true << QSizeF(230, 340);
        QTest::newRow("the window's minimum: every column at its own")
            << 920.0 << 240.0 << 390.0 << true << QSizeF(220, 340);
        // Only 340 is left beside the detail, less than the two minimums together. The columns
        // stay at 220 and 340, so the detail can no longer have its 360.
        QTest::newRow("narrower still: no column below its minimum")
            << 700.0 << 240.0 << 390.0 << true << QSizeF(220, 340);
        // A hidden inspector takes no room: 700 less 360 leaves 340, enough for the sidebar's 240.
        // The inspector's wish is still returned, ready for when it is shown.
        QTest::newRow("no inspector: the sidebar keeps its width")
            << 700.0 << 240.0 << 390.0 << false << QSizeF(240, 390);
        // 590 less 360 leaves 230, so the sidebar gives up 40 of the 270 wanted.
        QTest::newRow("no inspector, narrow") << 590.0 << 270.0 << 390.0 << false << QSizeF(230, 390);
        // With plenty of room, wishes are still held to ranges: 220 to 280 for the sidebar and 340
        // to 480 for the inspector.
        QTest::newRow("wishes beyond the bounds") << 2000.0 << 500.0 << 900.0 << true << QSizeF(280, 480);
        QTest::newRow("wishes below the bounds") << 2000.0 << 100.0 << 100.0 << true << QSizeF(220, 340);
    }

    void sideColumnWidths()
    {
        QFETCH(qreal, available);
        QFETCH(qreal, sidebarWanted);
        QFETCH(qreal, inspectorWanted);
        QFETCH(bool, inspectorShown);
        QFETCH(QSizeF, widths);
        QCOMPARE(SplitRootState::sideColumnWidths(available, sidebarWanted, inspectorWanted, inspectorShown), widths);
    }

    void sheetSizesFollowTheWindow()
    {
        SplitRootState state;
        QSignalSpy sizes(&state, &SplitRootState::windowSizeChanged);
        // Read before any size is set, so it comes from 1200 by 800: the limit of 700 cuts the
        // preferred height of 900.
        QCOMPARE(state.sheetSizes().value(u"brief"_s).toSizeF(), QSizeF(560, 700));
        state.setWindowSize({700, 600});
        QCOMPARE(sizes.count(), 1);
        const QVariantMap map = state.sheetSizes();
        QCOMPARE(map.value(u"voice"_s).toSizeF(), QSizeF(460, 500));
        QCOMPARE(map.value(u"settings"_s).toSizeF(), QSizeF(480, 500));
        QCOMPARE(map.value(u"brief"_s).toSizeF(), QSizeF(560, 500));
        // The reader is the one sheet here that meets the width limit of 700 less 80; the others
        // prefer less than 620 and lose height only.
        QCOMPARE(map.value(u"reader"_s).toSizeF(), QSizeF(620, 500));
        QCOMPARE(map.value(u"review"_s).toSizeF(), QSizeF(600, 500));
        state.setWindowSize({700, 600});
        // Setting an equal size emits nothing, so what is bound to the sheet sizes is not
        // recomputed for it.
        QCOMPARE(sizes.count(), 1);
    }

    void newTasks_data()
    {
        QTest::addColumn<ListFilter>("filter");
        // A QVariant, so that "no area" can be expected as an invalid value, distinct from an
        // empty string.
        QTest::addColumn<QVariant>("area");
        QTest::addColumn<bool>("today");
        // The today list is not an area: it sets the flag instead and leaves the area out.
        QTest::newRow("today") << ListFilter::today() << QVariant() << true;
        QTest::newRow("work") << ListFilter::work() << QVariant(u"work"_s) << false;
        QTest::newRow("personal") << ListFilter::perso() << QVariant(u"perso"_s) << false;
        QTest::newRow("flagged") << ListFilter::flagged() << QVariant() << false;
        QTest::newRow("assistant") << ListFilter::delegated(u"u-ines"_s) << QVariant() << false;
        QTest::newRow("all") << ListFilter::all() << QVariant() << false;
    }

    void newTasks()
    {
        QFETCH(ListFilter, filter);
        QFETCH(QVariant, area);
        QFETCH(bool, today);
        SplitRootState state;
        state.setFilter(filter);
        QCOMPARE(state.property("newTaskArea"), area);
        QCOMPARE(state.newTaskToday(), today);
    }

    void openingATaskTwiceClosesIt()
    {
        SplitRootState state;
        state.openTask(u"t-1"_s);
        QCOMPARE(state.selection(), u"t-1"_s);
        // Opening another task replaces the open one. It closes only when the task already open is
        // asked for again.
        state.openTask(u"t-2"_s);
        QCOMPARE(state.selection(), u"t-2"_s);
        state.openTask(u"t-2"_s);
        QVERIFY(!state.selection());
        state.openTask(u"t-3"_s);
        state.closeInspector();
        QVERIFY(!state.selection());
    }

    void choosingAListResetsTheDetailOnly()
    {
        SplitRootState state;
        state.setSearch(u"budget"_s);
        state.setPicked({u"t-1"_s, u"t-2"_s});
        state.setRefineRaw(u"{}"_s);
        state.openTask(u"t-9"_s);
        state.showCalendarPane();
        // While the calendar shows, no list counts as selected, although the filter is still
        // remembered.
        QCOMPARE(state.selectedIdentity(), QString());

        QSignalSpy selected(&state, &SplitRootState::selectedIdentityChanged);
        state.chooseList(ListFilter::work());
        QCOMPARE(state.filter(), ListFilter::work());
        QVERIFY(!state.selection());
        QVERIFY(!state.showCalendar());
        QCOMPARE(state.selectedIdentity(), u"work"_s);
        // One signal, from the empty identity straight to "work". Closing the calendar before the
        // new filter is in place would announce "all" in between and make it two.
        QCOMPARE(selected.count(), 1);
        QCOMPARE(state.search(), u"budget"_s);
        QCOMPARE(state.picked().size(), 2);
        QCOMPARE(state.refineRaw(), u"{}"_s);

        // The chosen list again: the same three steps.
        state.openTask(u"t-9"_s);
        state.showCalendarPane();
        state.chooseList(ListFilter::work());
        QVERIFY(!state.selection());
        QVERIFY(!state.showCalendar());
        // The refinement is shared between states and stored, so it is put back for the slots that
        // follow.
        state.setRefineRaw(QString());
    }

    void calendarKeepsTheChosenList()
    {
        SplitRootState state;
        state.chooseList(ListFilter::perso());
        state.openTask(u"t-1"_s);
        QSignalSpy calendar(&state, &SplitRootState::showCalendarChanged);
        QSignalSpy selection(&state, &SplitRootState::selectionChanged);
        state.showCalendarPane();
        QVERIFY(state.showCalendar());
        QVERIFY(!state.selection());
        // The filter survives although the selected identity is empty, so the two must not be
        // derived from each other.
        QCOMPARE(state.filter(), ListFilter::perso());
        QCOMPARE(state.selectedIdentity(), QString());
        state.showCalendarPane();
        QCOMPARE(calendar.count(), 1);
        // Each changed once, on the first call; showing the calendar again is silent.
        QCOMPARE(selection.count(), 1);
    }

    void requestedTaskOpensOverWhateverShows()
    {
        Router router(nullptr);
        SplitRootState state;
        state.setRouter(&router);
        state.showCalendarPane();
        state.setPicked({u"p-1"_s});
        state.setShowSettings(true);

        // The state has to react to the router's change signal while open() runs, since the
        // selection is checked right after with no event loop in between.
        router.open(u"velnor://task/abc"_s);
        QCOMPARE(state.selection(), u"abc"_s);
        // The state takes the request and clears it in the router. Otherwise a second link to the
        // same task would assign an equal id, which the router stores silently, and the task could
        // not be opened again. This clearing is itself a change to none, so the state must not
        // take that as an order to close the task.
        QVERIFY(!router.openTaskId());
        QVERIFY(state.showCalendar());
        QCOMPARE(state.picked(), QSet<QString>{u"p-1"_s});
        QVERIFY(state.showSettings());

        // Not looked up in the store, and a change to none does nothing.
        router.setOpenTaskId(u"no-such-task"_s);
        QCOMPARE(state.selection(), u"no-such-task"_s);
        router.setOpenTaskId(std::nullopt);
        QCOMPARE(state.selection(), u"no-such-task"_s);
    }

    void requestWaitingBeforeTheWindowStaysThere()
    {
        Router router(nullptr);
        // Set before the state knows the router, so no signal reaches it. Attaching a router must
        // not take over a request already waiting in it.
        router.setOpenTaskId(u"early"_s);
        SplitRootState state;
        state.setRouter(&router);
        QVERIFY(!state.selection());
        QCOMPARE(router.openTaskId(), u"early"_s);
    }

    void reviewAndSheets()
    {
        Router router(nullptr);
        SplitRootState state;
        state.setRouter(&router);
        QSignalSpy review(&router, &Router::showReviewChanged);
        state.openReview();
        state.openReview();
        QVERIFY(router.showReview());
        // The second call finds the review already requested, so the router announces nothing
        // more.
        QCOMPARE(review.count(), 1);

        // All five sheets are requested at once, so that each dismissal below can be seen to clear
        // its own request and no other.
        router.setShowVoice(true);
        router.setShowBrief(true);
        QSignalSpy reader(&state, &SplitRootState::readerShownChanged);
        router.setReaderTaskId(u"article"_s);
        QVERIFY(state.readerShown());
        QCOMPARE(reader.count(), 1);
        state.openSettings();

        state.dismissSheet(SplitRootState::Sheet::Review);
        QVERIFY(!router.showReview());
        // Voice, brief and settings are still wanted after the review has been dismissed.
        QVERIFY(router.showVoice() && router.showBrief() && state.showSettings());
        state.dismissSheet(SplitRootState::Sheet::Voice);
        QVERIFY(!router.showVoice());
        state.dismissSheet(SplitRootState::Sheet::Brief);
        QVERIFY(!router.showBrief());
        state.dismissSheet(SplitRootState::Sheet::Settings);
        QVERIFY(!state.showSettings());
        state.dismissSheet(SplitRootState::Sheet::Reader);
        QVERIFY(!router.readerTaskId());
        QVERIFY(!state.readerShown());
        // One signal when the article was set and one when the reader was dismissed. Dismissing
        // the other four sheets did not add any.
        QCOMPARE(reader.count(), 2);
    }

    void dropTargetFromQml()
    {
        SplitRootState state;
        QSignalSpy changed(&state, &SplitRootState::dropTargetChanged);
        // Written through the property system, as QML would, so the conversion from QVariant is
        // tested along with the setter.
        state.setProperty("dropTarget", QVariant::fromValue(ListFilter::work()));
        QCOMPARE(state.dropTargetIdentity(), u"work"_s);
        state.setProperty("dropTarget", QVariant::fromValue(ListFilter::work()));
        QCOMPARE(changed.count(), 1);
        state.setProperty("dropTarget", QVariant());
        QVERIFY(!state.dropTarget());
        QCOMPARE(state.dropTargetIdentity(), QString());
        // Anything that is not a list clears it.
        state.setDropTarget(ListFilter::perso());
        // "perso" is also the identity of a list, but a string is not a ListFilter and must not be
        // looked up as one.
        state.setProperty("dropTarget", u"perso"_s);
        QVERIFY(!state.dropTarget());
    }

    void notificationsToggle()
    {
        SplitRootState state;
        state.toggleNotifications();
        QVERIFY(state.showNotifications());
        state.toggleNotifications();
        QVERIFY(!state.showNotifications());
    }

    void finishPickingEmptiesTheSelection()
    {
        SplitRootState state;
        // The property takes a list but keeps a set: b, a, a becomes two entries. It has to sort
        // them when read, because a QSet has no fixed order and the comparison below would
        // otherwise vary.
        state.setProperty("picked", QStringList{u"b"_s, u"a"_s, u"a"_s});
        QCOMPARE(state.property("picked").toStringList(), (QStringList{u"a"_s, u"b"_s}));
        state.finishPicking();
        QVERIFY(state.picked().isEmpty());
    }

    void shortcutTableHasEachSequenceOnce()
    {
        QStringList sequences;
        // PortableText spells the keys alike on each platform, where the native form may use
        // symbols or translated names.
        for (const SplitRootState::Shortcut& shortcut : SplitRootState::shortcutTable())
            sequences.append(shortcut.keys.toString(QKeySequence::PortableText));
        // The whole list is compared, so the order of the table is fixed as well, with Ctrl+K
        // between Ctrl+7 and Ctrl+8. A shortcut added or moved has to be entered here and in the
        // rows of the next test.
        QCOMPARE(sequences,
            (QStringList{u"Ctrl+1"_s, u"Ctrl+2"_s, u"Ctrl+3"_s, u"Ctrl+4"_s, u"Ctrl+5"_s, u"Ctrl+6"_s, u"Ctrl+7"_s,
                u"Ctrl+K"_s, u"Ctrl+8"_s, u"Ctrl+9"_s, u"Ctrl+Shift+N"_s}));
    }

    void shortcuts_data()
    {
        QTest::addColumn<QString>("sequence");
        QTest::addColumn<QString>("effect");
        QTest::newRow("Ctrl+1") << u"Ctrl+1"_s << u"list today"_s;
        QTest::newRow("Ctrl+2") << u"Ctrl+2"_s << u"list all"_s;
        QTest::newRow("Ctrl+3") << u"Ctrl+3"_s << u"list work"_s;
        QTest::newRow("Ctrl+4") << u"Ctrl+4"_s << u"list perso"_s;
        QTest::newRow("Ctrl+5") << u"Ctrl+5"_s << u"list flagged"_s;
        QTest::newRow("Ctrl+6") << u"Ctrl+6"_s << u"list repeating"_s;
        QTest::newRow("Ctrl+7") << u"Ctrl+7"_s << u"list reading"_s;
        QTest::newRow("Ctrl+K") << u"Ctrl+K"_s << u"search focused"_s;
        QTest::newRow("Ctrl+8") << u"Ctrl+8"_s << u"calendar"_s;
        QTest::newRow("Ctrl+9") << u"Ctrl+9"_s << u"review"_s;
        QTest::newRow("Ctrl+Shift+N") << u"Ctrl+Shift+N"_s << u"notifications"_s;
    }

    void shortcuts()
    {
        QFETCH(QString, sequence);
        QFETCH(QString, effect);
        Router router(nullptr);
        SplitRootState state;
        state.setRouter(&router);
        // An open task makes the choice of a list visible, since choosing one closes the detail.
        state.openTask(u"t-1"_s);

        int index = -1;
        // The index is looked up through the property, as QML does, rather than taken from the
        // row's position in the data above.
        const QVariantList table = state.property("shortcuts").toList();
        for (const QVariant& entry : table) {
            if (entry.toMap().value(u"sequence"_s).toString() == sequence)
                index = entry.toMap().value(u"index"_s).toInt();
        }
        // Still -1 if no entry has this sequence, which must not be passed on to activateShortcut.
        QVERIFY(index >= 0);
        state.activateShortcut(index);

        QString seen;
        // The order of these checks matters. Showing the calendar closes the detail too, so an
        // empty selection means a chosen list only after the other effects have been ruled out. If
        // the shortcut did nothing, the task stays open and the text stays empty, which matches no
        // row.
        if (state.showCalendar())
            seen = u"calendar"_s;
        else if (router.showReview())
            seen = u"review"_s;
        else if (state.searchFocused())
            seen = u"search focused"_s;
        else if (state.showNotifications())
            seen = u"notifications"_s;
        else if (!state.selection())
            seen = u"list "_s + state.filter().identity();
        QCOMPARE(seen, effect);
    }

    void numberShortcut_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("keys");
        // The column is a plain int, so -1 stands in for no number and is turned into nullopt
        // below.
        QTest::newRow("none") << -1 << QString();
        QTest::newRow("1") << 1 << u"Ctrl+1"_s;
        QTest::newRow("7") << 7 << u"Ctrl+7"_s;
        // 12 gives Ctrl+1: a shortcut takes one digit, so only the first is used.
        QTest::newRow("two digits: the first") << 12 << u"Ctrl+1"_s;
    }

    void numberShortcut()
    {
        QFETCH(int, number);
        QFETCH(QString, keys);
        const auto shortcut = SplitRootState::numberShortcut(number < 0 ? std::nullopt : std::optional<int>(number));
        QCOMPARE(shortcut ? shortcut->toString(QKeySequence::PortableText) : QString(), keys);
    }

    void refinementIsSharedAndKept()
    {
        SplitRootState first;
        SplitRootState second;
        // Watches the second state while the first is written, to show that the change reaches
        // states that already exist.
        QSignalSpy changed(&second, &SplitRootState::refineRawChanged);
        first.setRefineRaw(uR"({"sort":"title"})"_s);
        QCOMPARE(second.refineRaw(), uR"({"sort":"title"})"_s);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(QSettings().value(u"listRefine"_s).toString(), uR"({"sort":"title"})"_s);
        // Created after the change, so it has to pick up the text that is already there.
        SplitRootState later;
        QCOMPARE(later.refineRaw(), uR"({"sort":"title"})"_s);
        // That text lacks "show": every window reads it as the default.
        QCOMPARE(second.refine(), ListRefine());

        ListRefine flagged;
        flagged.setShown(ListRefine::Show::Flagged, true);
        first.setRefine(flagged);
        QCOMPARE(second.refine(), flagged);
        // Setting a ListRefine writes both keys, the sort included, so the text can be read back
        // in full. The later state also follows a change made after its creation.
        QCOMPARE(later.refineRaw(), uR"({"show":["flagged"],"sort":"smart"})"_s);
        // Leaves the shared text empty for the slots that follow.
        first.setRefineRaw(QString());
    }

    void headerTitle()
    {
        // Declared before the state that gets a pointer to it. Locals are destroyed in reverse
        // order, so the store outlives the state.
        Store store;
        MainWindowFixture::fill(store);
        SplitRootState state;
        state.setStore(&store);
        QCOMPARE(state.listTitle(), u"All"_s);
        QSignalSpy title(&state, &SplitRootState::listTitleChanged);
        state.chooseList(ListFilter::delegated(u"u-ines"_s));
        QCOMPARE(state.listTitle(), u"Inès Marchand"_s);
        state.chooseList(ListFilter::delegated(u"u-gone"_s));
        // No member has this id yet, so the title falls back to a general word instead of showing
        // the id.
        QCOMPARE(state.listTitle(), u"Delegated"_s);
        // From "All" to the member's name, then to the fallback: two changes of title.
        QCOMPARE(title.count(), 2);

        Member member;
        member.id = u"u-gone"_s;
        member.name = u"Gösta"_s;
        member.role = u"assistant"_s;
        // Works on a copy with one member added, because setMembers takes the whole table; passing
        // just the new member would drop the others.
        QHash<QString, Member> members = store.members();
        members.insert(member.id, member);
        store.setMembers(members);
        // The filter has not been touched since the fallback, so the title has to follow the
        // store's members as well as the chosen list.
        QCOMPARE(state.listTitle(), u"Gösta"_s);
    }
};

// QKeySequence belongs to Qt GUI, so this test runs with a GUI application object instead of the
// core one the guiless macro creates.
QTEST_MAIN(SplitRootStateTest)
#include "splitrootstatetest.moc"
