// test-labels: unit
#include "lists/core/refinemenu.h"

#include "lists/refinemenucontroller.h"
#include "navigation/router.h"
#include "navigation/splitrootstate.h"
#include "store/store.h"

#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Show = ListRefine::Show;

// Builds a refinement from a default ListRefine by passing each filter to setShown in the order
// given, then sets the sort. with({}) therefore means no filter in Smart order, the state the
// "clear" row expects.
ListRefine with(const QList<Show>& shown, ListRefine::Sort sort = ListRefine::Sort::Smart)
{
    ListRefine refine;
    for (const Show filter : shown)
        refine.setShown(filter, true);
    refine.sort = sort;
    return refine;
}

} // namespace

class RefineMenuTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests and points QStandardPaths at its test locations, away from the
    // user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void toggles_data()
    {
        QTest::addColumn<ListRefine>("before");
        QTest::addColumn<QString>("action");
        QTest::addColumn<ListRefine>("after");

        QTest::newRow("no date excludes reminder and deadline")
            << with({Show::Reminder, Show::Deadline}) << u"show:undated"_s << with({Show::Undated});
        QTest::newRow("a deadline turns no date off")
            << with({Show::Undated}) << u"show:deadline"_s << with({Show::Deadline});
        QTest::newRow("reminder and deadline together")
            << with({Show::Reminder}) << u"show:deadline"_s << with({Show::Reminder, Show::Deadline});
        QTest::newRow("flagged keeps the others") << with({Show::Undated, Show::Link}) << u"show:flagged"_s
                                                  << with({Show::Flagged, Show::Undated, Show::Link});
        // Turning off the only filter leaves an empty set but must not reset the order: Messages
        // with Title becomes no filter with Title.
        QTest::newRow("off removes that filter alone, the order stays") << with({Show::Messages},
            ListRefine::Sort::Title) << u"show:messages"_s << with({}, ListRefine::Sort::Title);
        QTest::newRow("sort") << with({Show::Link}) << u"sort:date"_s << with({Show::Link}, ListRefine::Sort::Date);
        // Clearing resets both halves: the Link filter goes and the order falls back from Newest
        // to Smart.
        QTest::newRow("clear") << with({Show::Link}, ListRefine::Sort::Newest) << u"clear"_s << with({});
        // The prefix is known but the name after it is not, so choose must hand back its input
        // unchanged.
        QTest::newRow("unknown changes nothing") << with({Show::Link}) << u"show:nothing"_s << with({Show::Link});
    }

    void toggles()
    {
        QFETCH(ListRefine, before);
        QFETCH(QString, action);
        QFETCH(ListRefine, after);
        QCOMPARE(RefineMenu::choose(before, action), after);
    }

    void items()
    {
        // Flattens the menu to one string so a single comparison covers titles, order, checks and
        // separators. A separator becomes "--" and a checked item gets a leading "*", as in
        // "*Smart order".
        const auto outline = [](const ListRefine& refine) {
            QStringList parts;
            for (const ActionItem& item : RefineMenu::items(refine))
                parts.append(item.kind == ActionItem::Kind::Separator
                        ? u"--"_s
                        : (item.checked ? u"*"_s : QString()) + item.title);
            return parts.join(u'|');
        };
        const QString shows = u"Flagged|With a reminder|With a deadline|No date|With a link|With messages|Repeating"_s;
        // No filter title carries a star, and the menu ends at "Title": with nothing refined there
        // is no separator and no "Clear Filters".
        QCOMPARE(outline(with({})), u"Show only|"_s + shows + u"|Sort by|*Smart order|Date|Recently added|Title"_s);
        // A changed order alone, with no filter on, is enough to add the separator and "Clear
        // Filters". Only the tail is compared, as the rest is covered above.
        QVERIFY(outline(with({}, ListRefine::Sort::Date)).endsWith(u"|*Date|Recently added|Title|--|Clear Filters"_s));
    }

    // Each choice writes the shared refinement once.
    void oneWritePerChoice()
    {
        // Removed before the state is constructed, so that a refinement left by an earlier run
        // cannot become the starting point.
        QSettings().remove(u"listRefine"_s);
        SplitRootState state;
        RefineMenuController controller;
        controller.setWindowState(&state);
        // The spy is attached after setWindowState, so the counts below cover the choices alone.
        QSignalSpy writes(&state, &SplitRootState::refineRawChanged);
        controller.choose(u"show:reminder"_s);
        controller.choose(u"show:undated"_s);
        QCOMPARE(writes.size(), 2);
        // The second choice turned "No date" on and the reminder off, yet it added a single write:
        // two choices, two signals.
        QCOMPARE(ListRefine::decode(state.refineRaw()), with({Show::Undated}));
        QVERIFY(controller.active());
        controller.choose(u"clear"_s);
        QCOMPARE(writes.size(), 3);
        QVERIFY(!controller.active());
    }
};

QTEST_GUILESS_MAIN(RefineMenuTest)
#include "refinemenutest.moc"
