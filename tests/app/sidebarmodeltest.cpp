// test-labels: unit
#include "app/sidebarmodel.h"

#include "app/sidebarfooter.h"
#include "mainwindowfixture.h"
#include "model/connection.h"
#include "store/store.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A minimal task owned by u-me, the id the tests sign in with. The timestamps are fixed, and
// whatever a test cares about, such as origin or importance, is set on the result.
TaskItem task(const QString& id)
{
    TaskItem item;
    item.id = id;
    item.ownerId = u"u-me"_s;
    item.title = id;
    item.createdAt = u"2025-03-01T10:00:00.000Z"_s;
    item.updatedAt = item.createdAt;
    return item;
}

Member member(const QString& id, const QString& name, const QString& role)
{
    Member result;
    result.id = id;
    result.name = name;
    result.role = role;
    return result;
}

// Reduces the rows to their identities, so that one comparison checks which rows exist and in what
// order.
QStringList identities(const QList<SidebarModel::Row>& rows)
{
    QStringList result;
    for (const SidebarModel::Row& row : rows)
        result.append(row.identity);
    return result;
}

// The fixed lists in sidebar order. Their positions also give the expected row numbers in
// rowsOfTheFixture(): today is at 0 and gets 1, while an identity missing here has index -1 and so
// gets 0, no number.
const QStringList lists{u"today"_s, u"all"_s, u"work"_s, u"perso"_s, u"flagged"_s, u"repeating"_s, u"reading"_s};

} // namespace

// Checks the sidebar in three layers: the static functions that compute rows, texts and colours
// from a store or a filter, the footer that reports user and sync state, and the live model that
// must pass store changes on with the right signals.
class SidebarModelTest : public QObject
{
    Q_OBJECT

private:
    // Kept until the test object goes, so that every test sees the same pinned time.
    std::unique_ptr<Environment::Pin> m_pin;

private Q_SLOTS:
    void initTestCase() { m_pin = MainWindowFixture::pinClock(); }

    // Each expected list is the fixed head, then the rows that depend on the case, then the fixed
    // tail. The Connected header is expected even when no source stands under it.
    void rowsFollowTheUserAndTheSources_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("assistants");
        QTest::addColumn<QString>("sources");
        QTest::addColumn<QStringList>("expected");

        const QStringList head = QStringList{u"header:Lists"_s} + lists;
        const QStringList tail{u"calendar"_s, u"review"_s};
        const QString connected = u"header:Connected"_s;
        const QString tobias = uR"(delegated("u-tobias"))"_s;
        const QString ines = uR"(delegated("u-ines"))"_s;

        // Tobias is a member here, yet neither his row nor the invite row appears, because both
        // need a signed-in owner. The e-mail row needs no user.
        QTest::newRow("nobody signed in") << QString() << QStringList{u"Tobias"_s} << u"gmail task"_s
                                          << head + QStringList{u"completed"_s, connected, u"email"_s} + tail;
        // The invite row stands in for the assistants' rows: it is expected only for an owner who
        // has none.
        QTest::newRow("owner without assistants") << u"owner"_s << QStringList{} << QString()
                                                  << head + QStringList{u"invite"_s, u"completed"_s, connected} + tail;
        // The names are given as Tobias, Inès but expected as Inès, Tobias, so the order comes
        // from the name and not from the input.
        QTest::newRow("owner with two assistants, by name")
            << u"owner"_s << QStringList{u"Tobias"_s, u"Inès"_s} << QString()
            << head + QStringList{ines, tobias, u"completed"_s, connected} + tail;
        QTest::newRow("assistant sees no team rows") << u"assistant"_s << QStringList{u"Tobias"_s} << QString()
                                                     << head + QStringList{u"completed"_s, connected} + tail;
        // "Owner" with a capital is not the owner role, so the invite row stays away although
        // there are no assistants.
        QTest::newRow("role compared exactly")
            << u"Owner"_s << QStringList{} << QString() << head + QStringList{u"completed"_s, connected} + tail;
        // A single Slack task is enough for the Slack row. The next case reaches the same row from
        // a connection without any Slack task.
        QTest::newRow("slack task without a connection")
            << u"owner"_s << QStringList{u"Tobias"_s} << u"slack task"_s
            << head + QStringList{tobias, u"completed"_s, connected, u"slack"_s} + tail;
        // Slack is named first in the sources and still comes second in the rows.
        QTest::newRow("both sources: e-mail first")
            << u"assistant"_s << QStringList{} << u"slack connection, gmail task"_s
            << head + QStringList{u"completed"_s, connected, u"email"_s, u"slack"_s} + tail;
    }

    void rowsFollowTheUserAndTheSources()
    {
        QFETCH(QString, role);
        QFETCH(QStringList, assistants);
        QFETCH(QString, sources);
        QFETCH(QStringList, expected);

        Store store;
        // An empty role stands for nobody signed in, so the store's user is left unset.
        if (!role.isEmpty()) {
            Me me;
            me.id = u"u-me"_s;
            me.name = u"Maren"_s;
            me.role = role;
            store.setMe(me);
        }
        // The member record of u-me says owner in every case, even where Me has another role. The
        // case of the signed-in assistant therefore shows that the rows follow Me and not the
        // member list.
        QHash<QString, Member> members{{u"u-me"_s, member(u"u-me"_s, u"Maren"_s, u"owner"_s)}};
        for (const QString& name : assistants) {
            // Lowercasing gives u-tobias for Tobias, but would keep the accent of Inès, and the
            // expected identity uses the plain u-ines.
            const QString id = name == u"Inès" ? u"u-ines"_s : u"u-" + name.toLower();
            members.insert(id, member(id, name, u"assistant"_s));
        }
        store.setMembers(members);
        QHash<QString, TaskItem> tasks;
        // The sources are free text searched for phrases, so one string can switch on several:
        // "slack connection, gmail task" matches this check and the connection check, but not
        // "slack task".
        if (sources.contains(u"gmail task")) {
            TaskItem mail = task(u"mail"_s);
            // The origin is optional and must hold a value before its provider can be set through
            // the arrow.
            mail.origin = Origin{};
            mail.origin->provider = Origin::Provider::Gmail;
            mail.status = TaskStatus::Done; // a source whatever the task's status
            tasks.insert(mail.id, mail);
        }
        if (sources.contains(u"slack task")) {
            TaskItem message = task(u"message"_s);
            message.origin = Origin{};
            message.origin->provider = Origin::Provider::Slack;
            tasks.insert(message.id, message);
        }
        store.setTasks(tasks);
        if (sources.contains(u"slack connection")) {
            Connection connection;
            connection.provider = Origin::Provider::Slack;
            store.setConnections({connection});
        }

        QCOMPARE(identities(SidebarModel::rows(&store)), expected);
    }

    // The fixture's tasks are loaded but no user is set, so the zeros come from the missing user
    // and not from an empty store.
    void withoutAUserEveryCountReadsZero()
    {
        Store store;
        store.setTasks(MainWindowFixture::snapshot().tasks);
        for (const SidebarModel::Row& row : SidebarModel::rows(&store)) {
            // Only list rows are checked here; headers and other kinds of row are passed over.
            if (row.kind == SidebarModel::RowKind::List)
                QCOMPARE(SidebarModel::countText(row.count), u"00"_s);
        }
    }

    void rowsOfTheFixture()
    {
        Store store;
        MainWindowFixture::fill(store);
        const QList<SidebarModel::Row> rows = SidebarModel::rows(&store);
        // Looking up a missing identity yields a default row, so an absent row shows up as a
        // failed comparison of its title, logo or symbol.
        QHash<QString, SidebarModel::Row> byIdentity;
        for (const SidebarModel::Row& row : rows)
            byIdentity.insert(row.identity, row);

        // Numbers 1 to 7 go to the fixed lists in order, and to nothing else.
        for (const SidebarModel::Row& row : rows)
            QCOMPARE(row.number, int(lists.indexOf(row.identity)) + 1);

        // An assistant's row shows the first letter of the name in place of a symbol. The e-mail
        // row likewise has a logo and an empty symbol.
        const SidebarModel::Row ines = byIdentity.value(uR"(delegated("u-ines"))"_s);
        QCOMPARE(ines.title, u"Inès Marchand"_s);
        QCOMPARE(ines.initial, u"I"_s);
        QVERIFY(ines.symbol.isEmpty());
        QCOMPARE(byIdentity.value(u"email"_s).logo, u"GmailLogo"_s);
        QCOMPARE(byIdentity.value(u"slack"_s).logo, u"SlackLogo"_s);
        QVERIFY(byIdentity.value(u"email"_s).symbol.isEmpty());
        QCOMPARE(byIdentity.value(u"today"_s).symbol, u"sun.max"_s);
        QCOMPARE(byIdentity.value(u"completed"_s).symbol, u"checkmark"_s);
        QCOMPARE(byIdentity.value(u"calendar"_s).title, u"Calendar"_s);
        QCOMPARE(byIdentity.value(u"review"_s).symbol, u"chart.bar.doc.horizontal"_s);

        // Collects every row with a dot, so the check also fails when a row other than work and
        // perso gains one.
        QStringList dotted;
        for (const SidebarModel::Row& row : rows) {
            if (row.hasDot)
                dotted.append(row.identity);
        }
        QCOMPARE(dotted, (QStringList{u"work"_s, u"perso"_s}));
    }

    // Counts are padded to at least two digits and never shortened: 7 becomes "07", 10 stays "10"
    // and 100 stays "100".
    void countText_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << u"00"_s;
        QTest::newRow("7") << 7 << u"07"_s;
        QTest::newRow("9") << 9 << u"09"_s;
        QTest::newRow("10") << 10 << u"10"_s;
        QTest::newRow("100") << 100 << u"100"_s;
        QTest::newRow("123") << 123 << u"123"_s;
    }

    void countText()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(SidebarModel::countText(count), text);
    }

    // The chip and the row react to selection separately. Among these cases only "all" changes its
    // chip, from Neutral to Solid; Flagged keeps Flag and Completed keeps Neutral, while every
    // selected row becomes Selected.
    void tones_data()
    {
        QTest::addColumn<ListFilter>("filter");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<SidebarModel::ChipTone>("chip");
        QTest::addColumn<SidebarModel::RowTone>("row");
        using Chip = SidebarModel::ChipTone;
        using Row = SidebarModel::RowTone;
        QTest::newRow("all selected") << ListFilter::all() << true << Chip::Solid << Row::Selected;
        QTest::newRow("all") << ListFilter::all() << false << Chip::Neutral << Row::Plain;
        QTest::newRow("flagged selected") << ListFilter::flagged() << true << Chip::Flag << Row::Selected;
        QTest::newRow("flagged") << ListFilter::flagged() << false << Chip::Flag << Row::Plain;
        // Completed is the one muted row in the table, and selection overrides that, as the next
        // case shows.
        QTest::newRow("completed") << ListFilter::completed() << false << Chip::Neutral << Row::Muted;
        QTest::newRow("completed selected") << ListFilter::completed() << true << Chip::Neutral << Row::Selected;
        QTest::newRow("work selected") << ListFilter::work() << true << Chip::Neutral << Row::Selected;
        QTest::newRow("assistant") << ListFilter::delegated(u"u-1"_s) << false << Chip::Neutral << Row::Plain;
    }

    void tones()
    {
        QFETCH(ListFilter, filter);
        QFETCH(bool, selected);
        QFETCH(SidebarModel::ChipTone, chip);
        QFETCH(SidebarModel::RowTone, row);
        QCOMPARE(SidebarModel::chipTone(filter, selected), chip);
        QCOMPARE(SidebarModel::rowTone(filter, selected), row);
    }

    // Work and today are compared with the theme's palette, so they follow a change there.
    // Repeating and Slack have fixed colours, with a separate value for the dark appearance.
    void tintColor_data()
    {
        QTest::addColumn<ListFilter>("filter");
        QTest::addColumn<QColor>("light");
        QTest::addColumn<QColor>("dark");
        const auto palette = [](Theme::PaletteColor name, Theme::Appearance appearance) {
            return Theme::paletteColor(name, appearance);
        };
        QTest::newRow("work") << ListFilter::work() << palette(Theme::PaletteColor::Work, Theme::Appearance::Light)
                              << palette(Theme::PaletteColor::Work, Theme::Appearance::Dark);
        // Today has no colour of its own in this table: it shares the palette's Flag colour.
        QTest::newRow("today") << ListFilter::today() << palette(Theme::PaletteColor::Flag, Theme::Appearance::Light)
                               << palette(Theme::PaletteColor::Flag, Theme::Appearance::Dark);
        QTest::newRow("repeating") << ListFilter::repeating() << QColor(u"#2E8C87"_s) << QColor(u"#5CC4BD"_s);
        QTest::newRow("slack") << ListFilter::slack() << QColor(u"#4A154B"_s) << QColor(u"#C58BC7"_s);
    }

    void tintColor()
    {
        QFETCH(ListFilter, filter);
        QFETCH(QColor, light);
        QFETCH(QColor, dark);
        QCOMPARE(SidebarModel::tintColor(filter, Theme::Appearance::Light), light);
        QCOMPARE(SidebarModel::tintColor(filter, Theme::Appearance::Dark), dark);
        QCOMPARE(SidebarModel::tintColor(filter, Theme::Appearance::Dark).alphaF(), 1.0);
    }

    // The avatar is the first two characters of the name in upper case, not the initials of its
    // words: "Maren Okafor" gives "MA". A character is what a reader sees as one, so the result
    // can be longer than two code units.
    void avatarText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("avatar");
        QTest::newRow("two words") << u"Maren Okafor"_s << u"MA"_s;
        // The space is the second character and is kept, so the text is "J " and not "JS".
        QTest::newRow("one-letter first word keeps the space") << u"J Smith"_s << u"J "_s;
        QTest::newRow("one letter") << u"q"_s << u"Q"_s;
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("accent precomposed") << u"élodie"_s << u"ÉL"_s;
        // The letter e and the combining accent U+0301 count as one character, so the m is the
        // second. Counting code units would stop after the accent and lose the M.
        QTest::newRow("accent combining stays whole") << u"e\u0301mile"_s << u"E\u0301M"_s;
        QTest::newRow("emoji sequence is one character") << u"👩‍💻 Dev"_s << u"👩‍💻 "_s;
        // Upper case turns ß into SS. The two characters are taken first and then converted: ß and
        // a give "SSA", whereas cutting after the conversion would leave "SS".
        QTest::newRow("sharp s grows") << u"ßa"_s << u"SSA"_s;
    }

    void avatarText()
    {
        QFETCH(QString, name);
        QFETCH(QString, avatar);
        QCOMPARE(SidebarFooter::avatarText(name), avatar);
    }

    void footerFollowsTheUserAndTheSync()
    {
        Store store;
        SidebarFooter footer;
        footer.setStore(&store);
        // Attached after setStore(), so the totals below count only later changes of the store.
        QSignalSpy changed(&footer, &SidebarFooter::changed);
        QCOMPARE(footer.name(), QString());
        QCOMPARE(footer.avatarText(), QString());
        QCOMPARE(footer.statusText(), u"synced"_s);

        MainWindowFixture::fill(store);
        QCOMPARE(footer.name(), u"Maren Okafor"_s);
        QCOMPARE(footer.avatarText(), u"MA"_s);

        store.setOnline(false);
        QVERIFY(!footer.online());
        QCOMPARE(footer.statusText(), u"offline"_s);
        store.setOnline(true);
        QCOMPARE(footer.statusText(), u"synced"_s);
        // One signal for each step so far: filling the store, going offline and coming back
        // online. Filling sets many things but may notify only once.
        QCOMPARE(changed.count(), 3);

        // A failing write shows for as long as it lasts; the damaged-data notice until dismissed.
        QCOMPARE(footer.saveProblemText(), QString());
        store.setSaveProblem(Store::SaveProblem::DiskFull);
        QCOMPARE(
            footer.saveProblemText(), u"Can't save changes: the disk is full. They're kept while Velnor is open."_s);
        store.setSaveProblem(Store::SaveProblem::None);
        QCOMPARE(footer.saveProblemText(), QString());
        QCOMPARE(footer.noticeText(), QString());
        store.setLocalDataDamaged(true);
        QVERIFY(!footer.noticeText().isEmpty());
        // Dismissing goes through to the store: the damaged flag itself is cleared, and the empty
        // notice follows from that.
        footer.dismissNotice();
        QVERIFY(!store.localDataDamaged());
        QCOMPARE(footer.noticeText(), QString());
        // Four more than the 3 before: the save problem set and cleared, the damage reported and
        // dismissed.
        QCOMPARE(changed.count(), 7);
    }

    void modelFollowsTheStore()
    {
        Store store;
        MainWindowFixture::fill(store);
        SidebarModel model;
        // Stays attached for the whole test and checks the model's indexes and signals at each
        // change, reporting a broken rule as a test failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setStore(&store);

        // Searches again on every call, because row positions shift when rows come and go. The
        // result -1 means the row is not there.
        const auto rowOf = [&model](const QString& identity) {
            for (int row = 0; row < model.rowCount(); ++row) {
                if (model.index(row).data(SidebarModel::IdentityRole).toString() == identity)
                    return row;
            }
            return -1;
        };
        const int flagged = rowOf(u"flagged"_s);
        // The first row is a header, so a valid position for Flagged is above 0.
        QVERIFY(flagged > 0);
        const QString before = model.index(flagged).data(SidebarModel::CountTextRole).toString();

        // A count changes in place.
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        // Both spies start after setStore(), which keeps the initial filling of the model out of
        // their counts.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // setTasks() takes the whole set, so the new task is added to a copy of the present one.
        // Only the count of Flagged may then grow by one.
        QHash<QString, TaskItem> tasks = store.tasks().toHash();
        TaskItem flaggedTask = task(u"new-flag"_s);
        flaggedTask.important = true;
        tasks.insert(flaggedTask.id, flaggedTask);
        store.setTasks(tasks);
        QCOMPARE(reset.count(), 0);
        QVERIFY(changed.count() > 0);
        // Compared as numbers because the text is padded: "09" must be followed by "10".
        QCOMPARE(model.index(flagged).data(SidebarModel::CountTextRole).toString().toInt(), before.toInt() + 1);

        // A row that comes or goes rebuilds the rows.
        QHash<QString, Member> members = store.members();
        members.insert(u"u-ada"_s, member(u"u-ada"_s, u"Ada Byron"_s, u"assistant"_s));
        store.setMembers(members);
        QCOMPARE(reset.count(), 1);
        // Ada Byron sorts directly before Inès Marchand, so her row is expected exactly one
        // position above.
        QCOMPARE(rowOf(uR"(delegated("u-ada"))"_s), rowOf(uR"(delegated("u-ines"))"_s) - 1);

        // Signing out leaves the fixed rows at zero.
        store.setMe(std::nullopt);
        // Without a user both kinds of team row are gone. The invite row must not come back just
        // because no assistant is listed any more.
        QCOMPARE(rowOf(u"invite"_s), -1);
        QCOMPARE(rowOf(uR"(delegated("u-ada"))"_s), -1);
        QCOMPARE(model.index(rowOf(u"all"_s)).data(SidebarModel::CountTextRole).toString(), u"00"_s);
    }
};

QTEST_GUILESS_MAIN(SidebarModelTest)
#include "sidebarmodeltest.moc"
