/*
 * Checks the chips of a task row against a fixed clock, table row by table row. Each row gives a
 * JSON patch, which taskFrom merges into a complete default task, and the facts a task does not
 * hold itself: comment count, unread state and assignee name. The test slot turns these into a
 * TaskItem and a RowChipFacts, asks RowChips for the chips, and compares them as flat strings made
 * by described. Whether the line exists is asked separately through hasLine, because a line can be
 * there without chips.
 */
#include "lists/rowchips.h"

#include "model/environment.h"
#include "model/jsoncodec.h"

#include <QMetaEnum>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Tuesday 11 March 2025, 10:00 in Paris.
const QDateTime pinnedNow(QDate(2025, 3, 11), QTime(9, 0), Qt::UTC);

// Makes a task from a complete open inbox task with the overrides merged over it, so a row states
// just what matters to it. A key in the patch replaces or adds a value: {"status": "done"} changes
// the status and keeps the rest.
TaskItem taskFrom(const QByteArray& overrides)
{
    Json json = Json::parse(R"({"id": "t-1", "ownerId": "u-1", "title": "Task", "notes": "", "status": "open",)"
                            R"( "bucket": "inbox", "important": false, "source": "manual", "sortKey": "m",)"
                            R"( "createdAt": "2025-03-01T08:00:00.000Z", "updatedAt": "2025-03-01T08:00:00.000Z"})");
    json.merge_patch(JsonCodec::parse(overrides));
    return TaskItem::fromJson(json);
}

// Gives an enum value's name as text, so a failed comparison shows "Late" instead of a number. The
// enum must be registered with Qt's meta-object system, and a value without a key gives an empty
// string.
template <typename Enum> QString keyOf(Enum value)
{
    return QString::fromLatin1(QMetaEnum::fromType<Enum>().valueToKey(int(value)));
}

// "symbol|text|dot|tone", with "|accessible name" when the chip has one.
QStringList described(const QList<RowChip>& chips)
{
    QStringList result;
    for (const RowChip& chip : chips) {
        // The separators stay when a part is empty, so a chip without a symbol starts with a bar,
        // as in "|Yesterday|NoDot|Neutral".
        QString line = chip.symbol + u'|' + chip.text + u'|' + keyOf(chip.dot) + u'|' + keyOf(chip.tone);
        if (!chip.accessibleName.isEmpty())
            line += u'|' + chip.accessibleName;
        result.append(line);
    }
    return result;
}

} // namespace

// The chips line of a task row: which of the ten slots show, in their order, with their symbol,
// text, dot and tone, and whether the line is there at all.
class RowChipsTest : public QObject
{
    Q_OBJECT

    Environment::Pin m_pin{pinnedNow, QTimeZone("Europe/Paris")};

private Q_SLOTS:
    // URLs in the JSON below write "\/\/" for "//": moc takes a double slash in a raw string
    // for a comment.
    void chips_data()
    {
        // Each row streams its six values in the order of these columns. The JSON is wrapped in
        // QByteArray because QTest stores a bare literal as a QString, which would not match this
        // column's type.
        QTest::addColumn<QByteArray>("task");
        QTest::addColumn<int>("comments");
        QTest::addColumn<bool>("unread");
        // The assignee's name when the store knows the member.
        QTest::addColumn<QString>("assignee");
        QTest::addColumn<QStringList>("chips");
        QTest::addColumn<bool>("line");

        // The reminder at 08:00 UTC is 9:00 AM in Paris, an hour before the pinned time, so its
        // chip is Late, while a deadline on the pinned day is only Soon.
        const QByteArray dated = R"({"dueDate": "2025-03-11", "remindAt": "2025-03-11T08:00:00.000Z",)"
                                 R"( "repeat": {"freq": "weekly", "interval": 1}})";
        const QStringList dates{
            u"calendar|Today|NoDot|Soon"_s, u"bell.fill|Today 9:00 AM|NoDot|Late"_s, u"repeat|Weekly|NoDot|Neutral"_s};
        const QByteArray origin
            = R"({"origin": {"provider": "slack", "account": "team", "externalId": "m-1",)"
              R"( "url": "https:\/\/slack.example.com/m-1", "from": "Bea", "date": "2025-03-10T15:00:00Z"}})";

        QTest::newRow("nothing to show") << QByteArray("{}") << 0 << false << QString() << QStringList() << false;
        QTest::newRow("the three dates first, in their tones") << dated << 0 << false << QString() << dates << true;
        // The same dates as in the row before, with the status done: all three chips go, and with
        // nothing else to show the line goes too.
        QTest::newRow("a done task loses its dates and its line")
            << QByteArray(R"({"status": "done", "dueDate": "2025-03-11", "remindAt": "2025-03-11T08:00:00.000Z",)"
                          R"( "repeat": {"freq": "weekly", "interval": 1}})")
            << 0 << false << QString() << QStringList() << false;
        // The due date is one day before the pinned day, so it reads "Yesterday" and is Late even
        // though the task is canceled.
        QTest::newRow("a canceled task is not done: its dates stay")
            << QByteArray(R"({"status": "canceled", "dueDate": "2025-03-10"})") << 0 << false << QString()
            << QStringList{u"calendar|Yesterday|NoDot|Late"_s} << true;
        QTest::newRow("deadline tomorrow is soon, later is neutral, a reminder ahead is neutral")
            << QByteArray(R"({"dueDate": "2025-03-12", "remindAt": "2025-03-20T08:00:00.000Z"})") << 0 << false
            << QString() << QStringList{u"calendar|Tomorrow|NoDot|Soon"_s, u"bell.fill|Mar 20 9:00 AM|NoDot|Neutral"_s}
            << true;
        // The field is set but holds no date. hasLine must not count it as present, or the row
        // would keep an empty line.
        QTest::newRow("a deadline that does not read is no chip and no line")
            << QByteArray(R"({"dueDate": "soon"})") << 0 << false << QString() << QStringList() << false;
        // The name comes from the facts, not from the task, and a missing delegationStatus reads
        // as "to do".
        QTest::newRow("delegated without status: to do")
            << QByteArray(R"({"assigneeId": "u-2"})") << 0 << false << u"Bea"_s
            << QStringList{u"person.fill|Bea · to do|NoDot|Delegate"_s} << true;
        // Unlike the dates, the delegation chip survives the done status.
        QTest::newRow("delegated and done keeps the delegation")
            << QByteArray(R"({"status": "done", "assigneeId": "u-2", "delegationStatus": "blocked"})") << 0 << false
            << u"Bea"_s << QStringList{u"person.fill|Bea · blocked|NoDot|Delegate"_s} << true;
        // The task has an assigneeId, but the empty name leaves the facts without a member, so
        // there is neither a chip nor a line.
        QTest::newRow("an assignee the store does not know")
            << QByteArray(R"({"assigneeId": "u-9"})") << 0 << false << QString() << QStringList() << false;
        QTest::newRow("to read, without reading information")
            << QByteArray(R"({"readLater": true})") << 0 << false << QString()
            << QStringList{u"book|To read|NoDot|Neutral"_s} << true;
        // The minutes replace the "To read" text, and the video replaces the book symbol.
        QTest::newRow("a video to read") << QByteArray(
            R"({"readLater": true, "reading": {"minutes": 7, "video": "https:\/\/v.example.com/1"}})")
                                         << 0 << false << QString()
                                         << QStringList{u"play.rectangle|7 min|NoDot|Neutral"_s} << true;
        // Being done removes the reading chip but not the line, the one row here where chips and
        // hasLine disagree.
        QTest::newRow("read and done: an empty line")
            << QByteArray(R"({"status": "done", "readLater": true, "reading": {"minutes": 7}})") << 0 << false
            << QString() << QStringList() << true;
        QTest::newRow("a meeting note") << QByteArray(R"({"source": "granola"})") << 0 << false << QString()
                                        << QStringList{u"waveform|Granola|NoDot|Neutral"_s} << true;
        QTest::newRow("the source is compared exactly")
            << QByteArray(R"({"source": "Granola"})") << 0 << false << QString() << QStringList() << false;
        // One origin gives two chips: the sender with the provider's symbol, then the day with
        // none. 15:00 UTC on 10 March is 16:00 in Paris, still the day before the pinned one.
        QTest::newRow("a Slack message: sender, then its day")
            << origin << 0 << false << QString()
            << QStringList{u"number|Bea|NoDot|Neutral"_s, u"|Yesterday|NoDot|Neutral"_s} << true;
        // An unreadable date drops the day chip alone; the sender does not depend on it.
        QTest::newRow("a mail whose date does not read: the sender alone")
            << QByteArray(R"({"origin": {"provider": "gmail", "account": "a", "externalId": "m-1",)"
                          R"( "url": "https:\/\/mail.example.com/m-1", "from": "Bea", "date": "last week"}})")
            << 0 << false << QString() << QStringList{u"envelope.fill|Bea|NoDot|Neutral"_s} << true;
        // Unread changes the symbol to the filled one and the tone to Late; the count and the
        // accessible name are the same as for read comments.
        QTest::newRow("unread comments") << QByteArray("{}") << 3 << true << QString()
                                         << QStringList{u"bubble.left.fill|3|NoDot|Late|3 messages"_s} << true;
        QTest::newRow("read comments") << QByteArray("{}") << 3 << false << QString()
                                       << QStringList{u"bubble.left|3|NoDot|Neutral|3 messages"_s} << true;
        // The count decides whether the chip exists, so the unread flag has no effect at zero.
        QTest::newRow("unread without comments shows no chip")
            << QByteArray("{}") << 0 << true << QString() << QStringList() << false;
        QTest::newRow("tags") << QByteArray(R"({"area": "perso"})") << 0 << false << QString()
                              << QStringList{u"|Personal|PersonalDot|Neutral"_s} << true;
        // The text is "YouTube" although the preview's siteName is "Site".
        QTest::newRow("a link preview") << QByteArray(R"({"link": {"url": "https:\/\/youtu.be/x", "title": "T",)"
                                                      R"( "siteName": "Site", "summary": "-", "kind": "youtube"}})")
                                        << 0 << false << QString() << QStringList{u"|YouTube|NoDot|Neutral"_s} << true;
        // Ten chips are expected: the three dates, then the seven listed here. The link would name
        // "Example", but no such chip follows because the task has an origin.
        QTest::newRow("every slot, in order; the origin hides the link source") << QByteArray(
            R"({"dueDate": "2025-03-11", "remindAt": "2025-03-11T08:00:00.000Z",)"
            R"( "repeat": {"freq": "weekly", "interval": 1}, "assigneeId": "u-2", "delegationStatus": "in_progress",)"
            R"( "readLater": true, "source": "granola", "area": "work",)"
            R"( "origin": {"provider": "gmail", "account": "a", "externalId": "m-1",)"
            R"( "url": "https:\/\/mail.example.com/m-1", "from": "Bea", "date": "2025-03-10T15:00:00Z"},)"
            R"( "link": {"url": "https:\/\/example.com", "title": "T", "siteName": "Example", "summary": "-",)"
            R"( "kind": "article"}})") << 2 << false << u"Bea"_s
                                                                                << dates
                + QStringList{u"person.fill|Bea · in progress|NoDot|Delegate"_s, u"book|To read|NoDot|Neutral"_s,
                    u"waveform|Granola|NoDot|Neutral"_s, u"envelope.fill|Bea|NoDot|Neutral"_s,
                    u"|Yesterday|NoDot|Neutral"_s, u"bubble.left|2|NoDot|Neutral|2 messages"_s,
                    u"|Work|WorkDot|Neutral"_s} << true;
    }

    void chips()
    {
        QFETCH(QByteArray, task);
        QFETCH(int, comments);
        QFETCH(bool, unread);
        QFETCH(QString, assignee);
        QFETCH(QStringList, chips);
        QFETCH(bool, line);

        const TaskItem item = taskFrom(task);
        RowChipFacts facts;
        facts.commentCount = comments;
        facts.unread = unread;
        // An empty name stands for a member the store does not know, so facts.assignee stays
        // unset.
        if (!assignee.isEmpty()) {
            Member member;
            // A row that gives an assignee name must also set assigneeId in its JSON, because the
            // id is dereferenced here without a check.
            member.id = *item.assigneeId;
            member.name = assignee;
            facts.assignee = member;
        }
        // Environment::now() returns the time held by m_pin, which keeps "Today" and "Yesterday"
        // the same on every run.
        QCOMPARE(described(RowChips::chips(item, facts, Environment::now())), chips);
        // hasLine receives no time, so its answer has to come from the task and the facts alone.
        QCOMPARE(RowChips::hasLine(item, facts), line);
    }
};

QTEST_GUILESS_MAIN(RowChipsTest)
#include "rowchipstest.moc"
