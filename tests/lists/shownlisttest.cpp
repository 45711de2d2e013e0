// test-labels: unit
#include "lists/core/shownlist.h"

#include "store/storetesting.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace ShownList;
using StoreTesting::budgetTask;
using Sort = ListRefine::Sort;
using Show = ListRefine::Show;
using Ids = QList<QString>;

// Test columns carry their values through Qt's meta-type system, so a type used in addColumn and
// QFETCH has to be known there. The macro specialises a Qt template and therefore stands at global
// scope, before the first use of the type.
Q_DECLARE_METATYPE(ShownList::Selection)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Parses the JSON fields through budgetTask and then overwrites the id, so tests control the
// identity of a task whatever the helper put there. The default "{}" adds no fields of its own.
TaskItem taskWith(const QString& id, const QByteArray& fields = "{}")
{
    TaskItem task = budgetTask(fields);
    task.id = id;
    return task;
}

// The rows as "key" or "key=count" for headers, "+" marking a padded rest header.
QString described(const Rows& rows)
{
    // One compact string lets a data row state the whole layout. A brief, a late header for one
    // task and a padded rest header for two come out as "brief header:late=1 late header:rest=2+ b
    // c". The parts are joined by spaces, so test ids must not contain any.
    QStringList parts;
    for (const Row& row : rows) {
        QString part = row.key().toString();
        if (row.kind == RowKind::LateHeader || row.kind == RowKind::RestHeader)
            part += u'=' + QString::number(row.count) + (row.padded ? u"+"_s : QString());
        parts.append(part);
    }
    return parts.join(u' ');
}

// Everything but the sort stays at its default. The tests use this to show that a sort alone
// already counts as refining a list: it removes the brief and the split, and it changes the empty
// state.
ListRefine sortedBy(Sort sort)
{
    ListRefine refine;
    refine.sort = sort;
    return refine;
}

} // namespace

// Each slot ending in _data fills a table, and Qt Test runs the slot of the same name once per row
// of it. Slots without a table run once. Column names must match the QFETCH variable names, and
// the column types must match too, or the fetch fails at run time.
class ShownListTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void search_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("found");
        QTest::newRow("empty text keeps all") << u"Budget"_s << QString() << QString() << true;
        // The needle runs over the space between two words, so the search matches substrings and
        // not whole words.
        QTest::newRow("title") << u"Budget review"_s << QString() << u"get re"_s << true;
        QTest::newRow("notes only") << u"Budget"_s << u"call the bank"_s << u"bank"_s << true;
        QTest::newRow("case aside") << u"Budget"_s << QString() << u"BUDGET"_s << true;
        // Folding removes case only. An accented letter stays different from its base letter, here
        // in the stored text and further down in the needle.
        QTest::newRow("accents count") << u"Résumé"_s << QString() << u"resume"_s << false;
        QTest::newRow("decomposed typed, composed stored")
            << u"R\u00e9sum\u00e9"_s << QString() << u"re\u0301sume\u0301"_s << true;
        // Together with the row before, this requires both sides to be brought to the same
        // composition. Normalising only the typed text or only the stored text would fail one of
        // the two.
        QTest::newRow("composed typed, decomposed stored")
            << u"Re\u0301sume\u0301"_s << QString() << u"r\u00e9sum\u00e9"_s << true;
        // Only an empty needle keeps everything. A single space is a real needle, and "Budget"
        // contains none.
        QTest::newRow("a space searches") << u"Budget"_s << QString() << u" "_s << false;
        QTest::newRow("untrimmed") << u"Budget review"_s << QString() << u"t "_s << true;
        // Letters fold one by one, as in a case-insensitive comparison: no "ss" for "ß".
        QTest::newRow("final sigma") << u"\u039F\u0394\u039F\u03A3"_s << QString() << u"\u03BF\u03B4\u03BF\u03C2"_s
                                     << true;
        QTest::newRow("sharp s is no ss") << u"Stra\u00DFe"_s << QString() << u"STRASSE"_s << false;
        // U+10400 and U+10428 are a case pair stored as surrogate pairs in UTF-16, so folding has
        // to work on whole code points instead of single 16-bit units.
        QTest::newRow("beyond the basic plane") << u"\U00010400bc"_s << QString() << u"\U00010428B"_s << true;
        // Text whose folded form fits in Latin-1 is kept a byte per character, other text as is.
        QTest::newRow("Latin-1 accents, case aside") << u"Budget"_s << u"\u00C7a va"_s << u"\u00E7A"_s << true;
        // Each character of this title fits in Latin-1, so a needle holding U+0109 cannot occur in
        // it.
        QTest::newRow("needle beyond Latin-1 in Latin-1 text")
            << u"Caf\u00E9 cr\u00E8me"_s << QString() << u"\u0109"_s << false;
        // U+00B5 is itself Latin-1 but folds to U+03BC, which is not. The storage width must
        // therefore be chosen after folding, not from the original text.
        QTest::newRow("micro sign folds beyond Latin-1") << u"5 \u00B5g"_s << QString() << u"\u03BCG"_s << true;
        QTest::newRow("micro sign typed") << u"5 \u03BCg"_s << QString() << u"\u00B5"_s << true;
        // The opposite direction: U+0178 lies beyond Latin-1 and folds to U+00FF, which fits.
        QTest::newRow("capital Y with diaeresis folds into Latin-1")
            << u"\u0178ES"_s << QString() << u"\u00FFes"_s << true;
        // The en dash keeps this title wide while the needle would fit in Latin-1, so the
        // comparison has to work between the two widths.
        QTest::newRow("Latin-1 needle in wide text")
            << u"T\u00E2che \u2013 \u00DCn\u00EFcode"_s << QString() << u"\u00FCN\u00CF"_s << true;
        // Title and notes of one task can need different widths. This row and the next put the
        // match in the notes, with each width in turn.
        QTest::newRow("Latin-1 title, wide notes")
            << u"Plain"_s << u"\u0394elta r\u00E9sum\u00E9"_s << u"R\u00C9SUM\u00C9"_s << true;
        QTest::newRow("wide title, Latin-1 notes") << u"\u0394elta"_s << u"plain words"_s << u"WORDS"_s << true;
        // Title and notes are searched as separate texts. Joined without a separator, "Bud" and
        // "get" would wrongly give "budget". The next row repeats this with a wide title.
        QTest::newRow("no match across title and notes") << u"Bud"_s << u"get"_s << u"budget"_s << false;
        QTest::newRow("no match across wide title and notes") << u"\u0394bud"_s << u"get"_s << u"budget"_s << false;
        // The title has 43 characters and the match starts at index 37, the last position where
        // six characters still fit. A scan that stops one position early would miss it.
        QTest::newRow("plain, match at the end of a long title")
            << u"Call the supplier about the delivery WINDOW"_s << QString() << u"window"_s << true;
        // Six characters cannot start anywhere in three. A length difference computed in an
        // unsigned type would wrap around here instead of going negative.
        QTest::newRow("plain, needle longer than the text") << u"Bud"_s << QString() << u"budget"_s << false;
        // In ASCII, "[" and "{" as well as "@" and "`" differ by 0x20, just like the two cases of
        // a letter. Folding by setting that bit without checking for letters would make these
        // texts equal.
        QTest::newRow("plain, only letters change case") << u"a[b@c"_s << QString() << u"a{b`c"_s << false;
        // The first character of the needle has no other case, so a scan that looks for both cases
        // of it must cope with the two being the same.
        QTest::newRow("plain, a needle starting with a sign")
            << u"Order #12 shipped"_s << QString() << u"#12 S"_s << true;
        // At index 0 the first two letters agree and the third does not. The match starts at index
        // 1, inside the stretch already compared, so the scan may advance by only one position
        // after a failure.
        QTest::newRow("plain, a false start before the match") << u"aaab"_s << QString() << u"AAB"_s << true;
        QTest::newRow("plain, accented needle") << u"Resume"_s << QString() << u"r\u00E9sum\u00E9"_s << false;
        // U+212A folds to a plain "k", so a needle typed outside ASCII can become pure ASCII.
        // Whether a needle is plain is only known once it is folded.
        QTest::newRow("Kelvin sign typed finds plain text") << u"Kiosk"_s << QString() << u"\u212Aiosk"_s << true;
        QTest::newRow("Kelvin sign stored is found by plain text")
            << u"\u212Aelvin"_s << QString() << u"KELVIN"_s << true;
        QTest::newRow("long s stored folds to s") << u"Ma\u017Ft"_s << QString() << u"MAST"_s << true;
        // U+FB01 has no one-letter fold to "fi", and canonical normalisation leaves it alone. Only
        // a compatibility form or a full expansion would make this row match.
        QTest::newRow("a ligature is no two letters") << u"file"_s << QString() << u"\uFB01le"_s << false;
        QTest::newRow("plain title, accented notes") << u"Plain"_s << u"Caf\u00E9"_s << u"PLAIN"_s << true;
    }

    void search()
    {
        QFETCH(QString, title);
        QFETCH(QString, notes);
        QFETCH(QString, typed);
        QFETCH(bool, found);
        TaskItem task = taskWith(u"a"_s);
        task.title = title;
        task.notes = notes;
        const TaskItem* rows[] = {&task};
        TaskKeys keys;
        // The list holds a single task, so the size of the result is the answer: 1 when the needle
        // was found and 0 when not.
        QCOMPARE(searched(keys.keyed(rows), searchNeedle(typed)).size(), found ? 1u : 0u);
    }

    void rows_data()
    {
        QTest::addColumn<ListFilter>("list");
        QTest::addColumn<ListRefine>("refine");
        QTest::addColumn<QString>("search");
        QTest::addColumn<Ids>("ids");
        QTest::addColumn<QString>("expected");

        // "late" is overdue, the others are not.
        const Ids mixed{u"late"_s, u"b"_s, u"c"_s};
        // The rest header is padded because a late group stands above it. Its count covers only
        // its own two tasks, not all three.
        QTest::newRow("today: brief, late, padded rest") << ListFilter::today() << ListRefine() << QString() << mixed
                                                         << u"brief header:late=1 late header:rest=2+ b c"_s;
        // The search text only decides whether the brief is shown. These rows do not filter by it,
        // which is why all three ids remain.
        QTest::newRow("today while searching: no brief")
            << ListFilter::today() << ListRefine() << u"x"_s << mixed << u"header:late=1 late header:rest=2+ b c"_s;
        ListRefine flagged;
        flagged.setShown(Show::Flagged, true);
        QTest::newRow("a filter hides the brief, keeps the split")
            << ListFilter::today() << flagged << QString() << mixed << u"header:late=1 late header:rest=2+ b c"_s;
        // With a chosen sort the overdue task is not pulled out, so one header counts all three.
        // The ids stay in the order they were passed in.
        QTest::newRow("a sort alone: no brief, no split")
            << ListFilter::today() << sortedBy(Sort::Newest) << QString() << mixed << u"header:rest=3 late b c"_s;
        // A group without tasks gets no header, not one with a count of zero.
        QTest::newRow("empty today keeps its brief")
            << ListFilter::today() << ListRefine() << QString() << Ids{} << u"brief"_s;
        // The overdue task lands under the rest header, since being late has no meaning in this
        // list.
        QTest::newRow("completed never splits")
            << ListFilter::completed() << ListRefine() << QString() << mixed << u"header:rest=3 late b c"_s;
        QTest::newRow("only late: no rest header")
            << ListFilter::all() << ListRefine() << QString() << Ids{u"late"_s} << u"header:late=1 late"_s;
        QTest::newRow("only rest: rest header unpadded")
            << ListFilter::all() << ListRefine() << QString() << Ids{u"b"_s} << u"header:rest=1 b"_s;
        // Padding depends on a late group above the rest header and not on just any row above it,
        // so the brief alone does not cause it.
        QTest::newRow("brief above rest alone stays unpadded")
            << ListFilter::today() << ListRefine() << QString() << Ids{u"b"_s} << u"brief header:rest=1 b"_s;
    }

    void rows()
    {
        QFETCH(ListFilter, list);
        QFETCH(ListRefine, refine);
        QFETCH(QString, search);
        QFETCH(Ids, ids);
        QFETCH(QString, expected);
        QList<TaskItem> tasks;
        // Only the id "late" gets a due date, far enough back to be overdue whenever the test
        // runs. The other tasks have none and so cannot become overdue.
        for (const QString& id : ids)
            tasks.append(taskWith(id, id == u"late"_s ? R"({"dueDate": "2020-01-01"})" : "{}"));
        // The pointers are taken only after the list is complete, because appending may move its
        // elements and leave earlier pointers dangling.
        std::vector<const TaskItem*> pointers;
        for (const TaskItem& task : tasks)
            pointers.push_back(&task);
        TaskKeys keys;
        // The namespace is spelled out because the slot's own name, rows, hides the free function
        // inside this class.
        const Rows shown = ShownList::rows(
            keys.keyed(pointers), list, showsBrief(list, search, refine), refine, QDateTime::currentDateTimeUtc());
        QCOMPARE(described(shown), expected);
        // Headers and the brief must not show up among the ordered ids, and the tasks must keep
        // the order they came in.
        QCOMPARE(orderedIds(shown), ids);
    }

    void lateFollowsTheClock()
    {
        const TaskItem task = taskWith(u"a"_s, R"({"remindAt": "2025-03-01T09:00:00Z"})");
        const std::vector<const TaskItem*> pointers{&task};
        TaskKeys keys;
        // The keyed tasks are built once and used for both instants, so the change from rest to
        // late has to come from the time passed to rows.
        const Tasks refined = keys.keyed(pointers);
        // The trailing "Z" makes the parsed times UTC, so the result does not depend on the time
        // zone of the machine.
        const auto at
            = [](const char* instant) { return QDateTime::fromString(QLatin1StringView(instant), Qt::ISODate); };
        // One minute before the 09:00 reminder the task is still in the rest group. One minute
        // after, with no due date involved, it is late.
        QCOMPARE(described(ShownList::rows(refined, ListFilter::all(), false, {}, at("2025-03-01T08:59:00Z"))),
            u"header:rest=1 a"_s);
        QCOMPARE(described(ShownList::rows(refined, ListFilter::all(), false, {}, at("2025-03-01T09:01:00Z"))),
            u"header:late=1 a"_s);
    }

    void emptyStates_data()
    {
        // Symbol and title are compared exactly, but for the message only its presence is checked,
        // so its wording can change without touching this table.
        QTest::addColumn<ListFilter>("list");
        QTest::addColumn<ListRefine>("refine");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("hasMessage");
        QTest::newRow("today") << ListFilter::today() << ListRefine() << u"sun.max"_s << u"Nothing for today"_s << true;
        QTest::newRow("all has a checkmark")
            << ListFilter::all() << ListRefine() << u"checkmark"_s << u"All clear"_s << true;
        QTest::newRow("work") << ListFilter::work() << ListRefine() << u"briefcase"_s << u"Nothing here"_s << true;
        QTest::newRow("perso") << ListFilter::perso() << ListRefine() << u"house"_s << u"Nothing here"_s << true;
        QTest::newRow("flagged: no message")
            << ListFilter::flagged() << ListRefine() << u"flag"_s << u"Nothing here"_s << false;
        QTest::newRow("repeating") << ListFilter::repeating() << ListRefine() << u"repeat"_s << u"No repeating tasks"_s
                                   << true;
        QTest::newRow("reading") << ListFilter::reading() << ListRefine() << u"book"_s << u"Nothing to read"_s << true;
        QTest::newRow("email") << ListFilter::email() << ListRefine() << u"envelope"_s << u"No starred emails"_s
                               << true;
        QTest::newRow("slack") << ListFilter::slack() << ListRefine() << u"number"_s << u"Nothing from Slack"_s << true;
        QTest::newRow("assistant: no message")
            << ListFilter::delegated(u"m-1"_s) << ListRefine() << u"person"_s << u"Nothing here"_s << false;
        QTest::newRow("completed: no message")
            << ListFilter::completed() << ListRefine() << u"checkmark"_s << u"Nothing completed yet"_s << false;
        // The same list without a sort gives "All clear" above. Any refinement has to replace
        // that, because an empty result then says nothing about the list itself.
        QTest::newRow("a sort alone means no match") << ListFilter::all() << sortedBy(Sort::Title)
                                                     << u"line.3.horizontal.decrease"_s << u"No tasks match"_s << true;
    }

    void emptyStates()
    {
        QFETCH(ListFilter, list);
        QFETCH(ListRefine, refine);
        QFETCH(QString, symbol);
        QFETCH(QString, title);
        QFETCH(bool, hasMessage);
        const EmptyState state = emptyState(list, refine);
        QCOMPARE(state.symbol, symbol);
        QCOMPARE(state.title, title);
        QCOMPARE(!state.message.isEmpty(), hasMessage);
    }

    void clicks_data()
    {
        using Set = QSet<QString>;
        using Id = std::optional<QString>;
        QTest::addColumn<Selection>("before");
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<Selection>("after");
        QTest::addColumn<Id>("opened");

        // A Selection is written as the selected task, the set of picked tasks and the anchor from
        // which a Shift click measures its range.
        const QString a = u"a"_s, b = u"b"_s, c = u"c"_s, d = u"d"_s;
        // The first Ctrl click turns the single selection into picks: A moves into the set, B
        // joins it, the selection is cleared and B becomes the anchor.
        QTest::newRow("ctrl on B while A is selected")
            << Selection{a, {}, {}} << b << Qt::KeyboardModifiers(Qt::ControlModifier) << Selection{{}, Set{a, b}, b}
            << Id();
        // A first moves into the set and is then toggled out of it, leaving no picks. The anchor
        // is still set to A.
        QTest::newRow("ctrl on the selected task picks nothing")
            << Selection{a, {}, {}} << a << Qt::KeyboardModifiers(Qt::ControlModifier) << Selection{{}, Set{}, a}
            << Id();
        QTest::newRow("shift from the anchor A to D")
            << Selection{{}, {}, a} << d << Qt::KeyboardModifiers(Qt::ShiftModifier)
            << Selection{{}, Set{a, b, c, d}, d} << Id();
        // The range from D up to B adds b, c and d, while a lies outside it and stays picked. With
        // both modifiers held, the range wins over the toggle.
        QTest::newRow("shift upwards adds, removes nothing")
            << Selection{{}, Set{a}, d} << b << Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::ControlModifier)
            << Selection{{}, Set{a, b, c, d}, b} << Id();
        QTest::newRow("shift without an anchor toggles")
            << Selection{{}, Set{b}, {}} << b << Qt::KeyboardModifiers(Qt::ShiftModifier) << Selection{{}, Set{}, b}
            << Id();
        // An anchor that is not in the current order gives no range, so the click acts as a toggle
        // and sets a new anchor.
        QTest::newRow("shift with a vanished anchor toggles")
            << Selection{{}, {}, u"gone"_s} << c << Qt::KeyboardModifiers(Qt::ShiftModifier) << Selection{{}, Set{c}, c}
            << Id();
        // The clicked id is reported as the one to open, but the selection itself is left as it
        // was. Setting it is up to whoever opens the task.
        QTest::newRow("plain click empties the picks and opens")
            << Selection{{}, Set{a, b}, a} << c << Qt::KeyboardModifiers() << Selection{{}, Set{}, c} << Id(c);
        QTest::newRow("plain click keeps the selection for the opener")
            << Selection{a, {}, {}} << a << Qt::KeyboardModifiers() << Selection{a, Set{}, a} << Id(a);
    }

    void clicks()
    {
        QFETCH(Selection, before);
        QFETCH(QString, clicked);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(Selection, after);
        QFETCH(std::optional<QString>, opened);
        // The last argument is the displayed order, which determines what lies between an anchor
        // and a Shift click.
        const Click click = ShownList::clicked(before, clicked, modifiers, {u"a"_s, u"b"_s, u"c"_s, u"d"_s});
        // The fields are compared one at a time, so a failure names the part of the state that is
        // wrong.
        QCOMPARE(click.state.selection, after.selection);
        QCOMPARE(click.state.picked, after.picked);
        QCOMPARE(click.state.lastPicked, after.lastPicked);
        QCOMPARE(click.open, opened);
    }

    void opening_data()
    {
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<bool>("picking");
        QTest::addColumn<bool>("reader");
        // This is a bare JSON member without outer braces, so the rows below can place it next to
        // different readLater values.
        const QByteArray link
            = R"("link": {"url": "https://example.org/a", "title": "A", "siteName": "Example", "summary": "", "kind": "article"})";
        // The reader needs all three conditions: read later, a link and no picking in progress.
        // Each following row breaks exactly one of them.
        QTest::newRow("read later with a link") << "{\"readLater\": true, " + link + "}" << false << true;
        QTest::newRow("while picking") << "{\"readLater\": true, " + link + "}" << true << false;
        QTest::newRow("read later, no link") << QByteArray(R"({"readLater": true})") << false << false;
        QTest::newRow("a link, not read later") << "{\"readLater\": false, " + link + "}" << false << false;
    }

    void opening()
    {
        QFETCH(QByteArray, fields);
        QFETCH(bool, picking);
        QFETCH(bool, reader);
        // Only the reader is told apart from the other targets. Which other target is chosen is
        // not checked here.
        QCOMPARE(openTarget(taskWith(u"a"_s, fields), picking) == OpenTarget::Reader, reader);
    }

    void refreshing()
    {
        for (const ListFilter& list : ListFilter::fixedLists())
            QCOMPARE(refreshesSources(list),
                list.kind() == ListFilter::Kind::Email || list.kind() == ListFilter::Kind::Slack);
        // A delegated list is built from an id, so it gets its own check next to the loop over the
        // fixed lists.
        QVERIFY(!refreshesSources(ListFilter::delegated(u"m-1"_s)));
    }
};

// Runs with a core application and no GUI, so the test needs no display. The moc include after it
// is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(ShownListTest)
#include "shownlisttest.moc"
