// test-labels: unit
#include "store/listrefine.h"

#include "lists/core/refinedtasks.h"
#include "model/isodates.h"
#include "store/storetesting.h"

#include <QTest>

using namespace Qt::StringLiterals;
using StoreTesting::budgetTask;
using Show = ListRefine::Show;
using Sort = ListRefine::Sort;

namespace {

// Tasks "a", "b", … with the given fields, in that order.
QList<TaskItem> tasksFrom(const QList<QByteArray>& fields)
{
    // Ids are made from positions, 0 giving "a" and 4 giving "e", so an expected order can be
    // written as a short string such as "dcbea".
    QList<TaskItem> tasks;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        TaskItem task = budgetTask(fields[i]);
        task.id = QString(QChar(char16_t(u'a' + i)));
        tasks.append(task);
    }
    return tasks;
}

// Runs the tasks through the filter and the sort and joins the remaining ids in order. The rows
// are pointers into the caller's list, which must therefore outlive the call.
QString appliedIds(const ListRefine& refine, const QList<TaskItem>& tasks)
{
    std::vector<const TaskItem*> rows;
    for (const TaskItem& task : tasks)
        rows.push_back(&task);
    TaskKeys keys;
    // Only task "b" has a comment, which is what the messages filter row relies on.
    const auto comments = [](const TaskItem& task) -> qint64 { return task.id == u"b"_s ? 1 : 0; };
    QString ids;
    for (const TaskKeys::Keyed& task : RefinedTasks::apply(refine, keys.keyed(rows), comments, keys))
        ids += task.task->id;
    return ids;
}

// Builds the value under test; with no filter and the smart sort it equals a default ListRefine.
ListRefine refineOf(const QList<Show>& shows, Sort sort = Sort::Smart)
{
    ListRefine refine;
    for (Show filter : shows)
        refine.setShown(filter, true);
    refine.sort = sort;
    return refine;
}

// A task reminded today at `time`, local time.
QByteArray remindingAt(const QTime& time)
{
    // Uses the system's current date, since no clock is pinned in these tests. The local time is
    // turned to text and read back, as a stored reminder would be.
    return "{\"remindAt\": \"" + formatISOFractional(QDateTime(QDate::currentDate(), time)).toUtf8() + "\"}";
}

// A bare date with no time of day; the date sort places it at noon.
QByteArray dueToday()
{
    return "{\"dueDate\": \"" + QDate::currentDate().toString(Qt::ISODate).toUtf8() + "\"}";
}

} // namespace

class ListRefineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<ListRefine>("expected");

        // The fallback for text that can't be decoded. It is all or nothing: one bad part discards
        // the valid filters and the sort along with it.
        const ListRefine none;
        QTest::newRow("empty setting") << QString() << none;
        QTest::newRow("malformed") << u"{\"show\":["_s << none;
        QTest::newRow("not an object") << u"[]"_s << none;
        QTest::newRow("no sort") << uR"({"show":["flagged"]})"_s << none;
        QTest::newRow("no show") << uR"({"sort":"title"})"_s << none;
        QTest::newRow("null show") << uR"({"show":null,"sort":"title"})"_s << none;
        QTest::newRow("sort not text") << uR"({"show":[],"sort":1})"_s << none;
        QTest::newRow("show not an array") << uR"({"show":"flagged","sort":"date"})"_s << none;
        // "flagged" and "date" are both valid here, yet neither survives beside the unknown
        // "starred".
        QTest::newRow("unknown filter spoils all") << uR"({"show":["flagged","starred"],"sort":"date"})"_s << none;
        QTest::newRow("filter not text") << uR"({"show":[1],"sort":"date"})"_s << none;
        QTest::newRow("unknown sort") << uR"({"show":["flagged"],"sort":"alpha"})"_s << none;
        QTest::newRow("raw values are case-exact") << uR"({"show":["Flagged"],"sort":"smart"})"_s << none;
        QTest::newRow("default") << uR"({"show":[],"sort":"smart"})"_s << none;
        // An unknown key such as "v" is ignored, unlike an unknown filter, and the order of the
        // filters in the text has no effect on the result.
        QTest::newRow("every filter, keys in any order, extra keys")
            << uR"({"v":2,"sort":"newest","show":["repeating","messages","link","undated","deadline","reminder","flagged"]})"_s
            << refineOf({Show::Flagged, Show::Reminder, Show::Deadline, Show::Undated, Show::Link, Show::Messages,
                            Show::Repeating},
                   Sort::Newest);
        QTest::newRow("repeats collapse")
            << uR"({"show":["flagged","flagged"],"sort":"title"})"_s << refineOf({Show::Flagged}, Sort::Title);
    }

    void decodes()
    {
        QFETCH(QString, text);
        QFETCH(ListRefine, expected);
        const ListRefine refine = ListRefine::decode(text);
        QCOMPARE(refine, expected);
        // What was decoded must survive being written and read again. For the malformed rows this
        // means the default is written out and read back as the default.
        QCOMPARE(ListRefine::decode(refine.encode()), expected);
    }

    void writesCompactly_data()
    {
        QTest::addColumn<ListRefine>("refine");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("active");
        // The default is written in full, never as an empty text, and doesn't count as active.
        QTest::newRow("default is an object") << ListRefine() << uR"({"show":[],"sort":"smart"})"_s << false;
        QTest::newRow("a sort alone is active")
            << refineOf({}, Sort::Date) << uR"({"show":[],"sort":"date"})"_s << true;
        // The filters are set as link, then flagged, but written as flagged, then link: the order
        // of the text doesn't depend on the order of the choices, so equal values give equal text.
        QTest::newRow("filters") << refineOf({Show::Link, Show::Flagged})
                                 << uR"({"show":["flagged","link"],"sort":"smart"})"_s << true;
    }

    void writesCompactly()
    {
        QFETCH(ListRefine, refine);
        QFETCH(QString, text);
        QFETCH(bool, active);
        QCOMPARE(refine.encode(), text);
        QCOMPARE(refine.isActive(), active);
    }

    void filters_data()
    {
        QTest::addColumn<QList<Show>>("shows");
        QTest::addColumn<QString>("expected");

        // a: flagged with a link; b: one comment, a reminder; c: an unreadable reminder;
        // d: a deadline and a repeat; e: flagged, nothing else.
        QTest::newRow("none keeps all, in order") << QList<Show>{} << u"abcde"_s;
        QTest::newRow("flagged") << QList<Show>{Show::Flagged} << u"ae"_s;
        QTest::newRow("reminder needs a readable one") << QList<Show>{Show::Reminder} << u"b"_s;
        QTest::newRow("deadline") << QList<Show>{Show::Deadline} << u"d"_s;
        // Drops b for its readable reminder and d for its deadline. Task c stays, because
        // "tomorrow" can't be read as a date.
        QTest::newRow("undated counts an unreadable reminder as none") << QList<Show>{Show::Undated} << u"ace"_s;
        QTest::newRow("link") << QList<Show>{Show::Link} << u"a"_s;
        QTest::newRow("messages") << QList<Show>{Show::Messages} << u"b"_s;
        QTest::newRow("repeating") << QList<Show>{Show::Repeating} << u"d"_s;
        // Filters narrow each other: flagged alone keeps a and e, link alone keeps a, and together
        // they keep only a.
        QTest::newRow("flagged and link") << QList<Show>{Show::Flagged, Show::Link} << u"a"_s;
        // The two exclude each other, so an empty result is right and no error.
        QTest::newRow("undated and reminder meet nothing") << QList<Show>{Show::Undated, Show::Reminder} << QString();
    }

    void filters()
    {
        QFETCH(QList<Show>, shows);
        QFETCH(QString, expected);
        // Five tasks, which become a to e in this order; the letters expected above depend on it.
        const QList<TaskItem> tasks = tasksFrom({
            R"({"important": true, "link": {"url": "https://example.org/a", "title": "A", "siteName": "Example", "summary": "", "kind": "article"}})",
            R"({"remindAt": "2025-03-02T09:00:00Z"})",
            R"({"remindAt": "tomorrow"})",
            R"({"dueDate": "2025-03-04", "repeat": {"freq": "weekly", "interval": 2, "weekdays": [2, 5]}})",
            R"({"important": true})",
        });
        QCOMPARE(appliedIds(refineOf(shows), tasks), expected);
    }

    void sorts_data()
    {
        QTest::addColumn<Sort>("sort");
        QTest::addColumn<QList<QByteArray>>("tasks");
        QTest::addColumn<QString>("expected");

        QTest::newRow("smart keeps the list's order")
            << Sort::Smart << QList<QByteArray>{R"({"title": "b"})", R"({"title": "a"})"} << u"ab"_s;
        // The times are a none, b 15:00, c noon from its deadline, d 9:00 and e 15:00. That gives
        // d, c, then b before e as they stood in the list, and a last.
        QTest::newRow("date: reminders and a deadline's noon, undated last, ties stable")
            << Sort::Date
            << QList<QByteArray>{"{}", remindingAt(QTime(15, 0)), dueToday(), remindingAt(QTime(9, 0)),
                   remindingAt(QTime(15, 0))}
            << u"dcbea"_s;
        QTest::newRow("newest first, equal times stable")
            << Sort::Newest
            << QList<QByteArray>{R"({"createdAt": "2025-03-01T08:00:00.000Z"})",
                   R"({"createdAt": "2025-03-02T08:00:00.000Z"})", R"({"createdAt": "2025-03-01T08:00:00.000Z"})"}
            << u"bac"_s;
        // Read as instants: text order would put a whole second after its own half and an offset
        // by its wall clock.
        QTest::newRow("newest: instants, not text; unreadable last")
            << Sort::Newest
            << QList<QByteArray>{R"({"createdAt": "someday"})", R"({"createdAt": "2025-03-01T08:00:00Z"})",
                   R"({"createdAt": "2025-03-01T08:00:00.500Z"})", R"({"createdAt": "2025-03-01T09:00:00+02:00"})",
                   R"({"createdAt": ""})", R"({"createdAt": "2025-03-01T07:30:00.000Z"})"}
            << u"cbfdae"_s;
        // "item 2" and "Item 2" count as the same title, so b stays ahead of d; both come before
        // "Item 10", which a plain text comparison would put first.
        QTest::newRow("title: numbers by value, same titles stable, case aside")
            << Sort::Title
            << QList<QByteArray>{R"({"title": "Item 10"})", R"({"title": "item 2"})", R"({"title": "Apple"})",
                   R"({"title": "Item 2"})"}
            << u"cbda"_s;
    }

    void sorts()
    {
        QFETCH(Sort, sort);
        QFETCH(QList<QByteArray>, tasks);
        QFETCH(QString, expected);
        // No filter is set, so all the tasks come back and only their order is tested.
        QCOMPARE(appliedIds(refineOf({}, sort), tasksFrom(tasks)), expected);
    }

    void titleKeysFollowARenamedTask()
    {
        QList<TaskItem> tasks = tasksFrom({R"({"title": "b"})", R"({"title": "c"})"});
        // The rows point into the list itself. It isn't copied before the rename below, so writing
        // through tasks[1] changes the very task the second row points to; a shared copy would
        // make the list detach and leave the rows on the old data.
        std::vector<const TaskItem*> rows{&tasks[0], &tasks[1]};
        TaskKeys keys;
        const ListRefine byTitle = refineOf({}, Sort::Title);
        // Titles "b" and "c" put task a first. No messages filter is set, so an empty comment
        // counter is enough.
        QCOMPARE(RefinedTasks::apply(byTitle, keys.keyed(rows), {}, keys).front().task->id, u"a"_s);
        tasks[1].title = u"a"_s;
        // The same TaskKeys is used again after the rename. The id is unchanged but the title is
        // now "a", so a sort key kept from the old title "c" would wrongly leave task a in front.
        QCOMPARE(RefinedTasks::apply(byTitle, keys.keyed(rows), {}, keys).front().task->id, u"b"_s);
    }

    void editsCopies()
    {
        const ListRefine start = refineOf({Show::Flagged});
        // Each call returns a changed copy: {flagged}, then {flagged, link}, then {link}, then
        // {link} sorted by title. The start value must still hold flagged alone.
        const ListRefine toggled = start.toggled(Show::Link).toggled(Show::Flagged).sortedBy(Sort::Title);
        QCOMPARE(toggled, refineOf({Show::Link}, Sort::Title));
        QCOMPARE(start, refineOf({Show::Flagged}));
        QCOMPARE(ListRefine::label(Show::Undated), u"No date"_s);
        QCOMPARE(ListRefine::icon(Show::Messages), u"bubble.left.fill"_s);
        QCOMPARE(ListRefine::label(Sort::Newest), u"Recently added"_s);
    }
};

QTEST_GUILESS_MAIN(ListRefineTest)
#include "listrefinetest.moc"
