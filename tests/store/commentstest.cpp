// test-labels: unit
#include "model/environment.h"
#include "storetesting.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QUuid>

using namespace Qt::StringLiterals;
using namespace StoreTesting;

namespace {

// Tests what the store answers about comments and notifications: the preview line of a task, the
// order and count of comments, adding a comment, and unread marks. Each store test builds its own
// Store, fills it through the setters from JSON text, acts on it, then reads back the state and,
// where something was written, the queue of mutations. The clock is pinned to this instant, from
// which the expected "2025-03-14T09:30:15.000Z" follows. The zone is pinned to Paris, an hour
// ahead of UTC on that day, so a stamp written in local time would read 10:30:15 and fail.
const QDateTime pinnedNow(QDate(2025, 3, 14), QTime(9, 30, 15), Qt::UTC);

// Notifications from [{"id", "taskId", "createdAt", "readAt"?}].
QHash<QString, AppNotification> makeNotifications(const QByteArray& list)
{
    QHash<QString, AppNotification> notifications;
    // Each entry is taken by value because the loop adds fields to it. The kind, actor and body
    // are overwritten whatever the entry says, while createdAt is filled in only when absent.
    for (Json json : JsonCodec::parse(list)) {
        json["kind"] = "comment";
        json["actorId"] = "u-2";
        json["body"] = "Any news?";
        if (!json.contains("createdAt"))
            json["createdAt"] = "2025-03-10T08:00:00.000Z";
        const AppNotification notification = AppNotification::fromJson(json);
        // Keyed by id, so of two entries with the same id the later one would stay.
        notifications.insert(notification.id, notification);
    }
    return notifications;
}

Me makeMe()
{
    // The id is the one that counts here: comments by u-1 are this user's own, and the previews
    // expect "You" as their author.
    Me me;
    me.id = u"u-1"_s;
    me.email = u"ada@example.com"_s;
    me.name = u"Ada"_s;
    me.role = u"owner"_s;
    me.timezone = u"Europe/Paris"_s;
    return me;
}

QStringList ids(const QList<Comment>& comments)
{
    QStringList result;
    for (const Comment& comment : comments)
        result.append(comment.id);
    return result;
}

} // namespace

// The pinned clock and zone are held by a member, so they are set up once, before the first test,
// and shared by all of them.
class CommentsTest : public QObject
{
    Q_OBJECT

    Environment::Pin m_pin{pinnedNow, QTimeZone("Europe/Paris")};

private Q_SLOTS:
    // Test mode makes QStandardPaths return separate locations, so anything written there stays
    // out of the user's own data. It has to be on before the first store is built.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void firstLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("line");

        // An invalid variant means that no line is found at all, which is not the same as finding
        // an empty one.
        const QVariant none;
        QTest::newRow("empty") << QString() << none;
        QTest::newRow("one line") << u"Call back"_s << QVariant(u"Call back"_s);
        QTest::newRow("empty lines and spaces before the word") << u"\n\n  word "_s << QVariant(u"word"_s);
        QTest::newRow("only the first line") << u"Line\r\nNext"_s << QVariant(u"Line"_s);
        // Five breaks come before the word: line separator, CR LF, next line, vertical tab and
        // form feed. The paragraph separator then ends the line, so "Second" is left out.
        QTest::newRow("every kind of line break")
            << u"\u2028\r\n\u0085\u000B\u000CFirst\u2029Second"_s << QVariant(u"First"_s);
        QTest::newRow("tabs and other space separators are trimmed")
            << u"\t\u00A0Hi there\u2003\u3000"_s << QVariant(u"Hi there"_s);
        // Only lines with no characters are skipped. A line of spaces is still the first line, and
        // trimming leaves nothing of it, so the search does not go on to "Second".
        QTest::newRow("a line of spaces gives nothing, whatever follows") << u"   \nSecond"_s << none;
        QTest::newRow("the bullet prefix is dropped") << u"• Buy milk"_s << QVariant(u"Buy milk"_s);
        QTest::newRow("after trimming") << u"  • Buy milk"_s << QVariant(u"Buy milk"_s);
        QTest::newRow("a bullet directly followed by text stays") << u"•Buy milk"_s << QVariant(u"•Buy milk"_s);
        // The prefix is the bullet with exactly one space. Trimming comes before the drop and is
        // not repeated, so the second space stays at the front of the result.
        QTest::newRow("a bullet and two spaces lose the bullet and one space")
            << u"•  Buy milk"_s << QVariant(u" Buy milk"_s);
        QTest::newRow("only one prefix is dropped") << u"• • twice"_s << QVariant(u"• twice"_s);
        // Trimming turns "• " into "•", which no longer matches the prefix of bullet and space, so
        // the bullet itself is the line.
        QTest::newRow("a lone bullet stays: its space is trimmed first") << u"\n• \nmore"_s << QVariant(u"•"_s);
    }

    void firstLine()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, line);
        // The leading colons are needed: inside the class the plain name means this test slot,
        // which hides the free function.
        const std::optional<QString> found = ::firstLine(text);
        // Presence is compared first, so the value below is read only when both sides have one.
        QCOMPARE(found.has_value(), line.isValid());
        if (found)
            QCOMPARE(*found, line.toString());
    }

    // The rules in their order: summary, reading digest, first comment with its author.
    void preview_data()
    {
        QTest::addColumn<QByteArray>("task");
        QTest::addColumn<QByteArray>("comments");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QByteArray>("preview");

        // A bare key and value without braces, to be spliced into the task objects below.
        const QByteArray origin = R"("origin": {"provider": "gmail", "account": "ada@example.com",
            "externalId": "m-1", "url": "https://mail.example.com/m-1", "from": "Bea", "date": "2025-03-10"})";
        // No taskId is given. The tests count such comments under t-1, the task that budgetTask()
        // gives unless another id is passed.
        const QByteArray byBea = R"([{"id": "c-1", "authorId": "u-2", "body": "Numbers are in",
            "createdAt": "2025-03-10T08:00:00.000Z"}])";
        QTest::newRow("nothing to show") << QByteArray("{}") << QByteArray("[]") << true << QByteArray("null");
        // Bea's comment is there too, so this row also shows that the summary goes first. Only its
        // first line is kept, and it has no author.
        QTest::newRow("the summary of a Gmail task")
            << QByteArray("{" + origin + R"(, "aiSummary": "Budget figures\nfor Q3"})") << byBea << true
            << QByteArray(R"({"author": null, "text": "Budget figures"})");
        QTest::newRow("the summary of a meeting note")
            << QByteArray(R"({"source": "granola", "aiSummary": "• Decisions taken"})") << byBea << true
            << QByteArray(R"({"author": null, "text": "Decisions taken"})");
        QTest::newRow("a source that differs in case takes no summary")
            << QByteArray(R"({"source": "Granola", "aiSummary": "Decisions taken"})") << QByteArray("[]") << true
            << QByteArray("null");
        QTest::newRow("a summary without origin or meeting source counts for nothing")
            << QByteArray(R"({"aiSummary": "Budget figures"})") << byBea << true
            << QByteArray(R"({"author": "Bea", "text": "Numbers are in"})");
        // The summary of two spaces and a line break has no first line, so the next rule gets its
        // turn. The digest loses its bullet just as a summary does.
        QTest::newRow("a blank summary gives way to the reading digest")
            << QByteArray("{" + origin + R"(, "aiSummary": "  \n", "readLater": true,
                   "reading": {"minutes": 4, "tldr": "• Why budgets slip"}})")
            << byBea << true << QByteArray(R"({"author": null, "text": "Why budgets slip"})");
        QTest::newRow("a Gmail task without summary shows its digest")
            << QByteArray("{" + origin + R"(, "readLater": true, "reading": {"minutes": 4, "tldr": "Short read"}})")
            << byBea << true << QByteArray(R"({"author": null, "text": "Short read"})");
        QTest::newRow("a digest counts only for a task saved for later")
            << QByteArray(R"({"readLater": false, "reading": {"minutes": 4, "tldr": "Short read"}})") << byBea << true
            << QByteArray(R"({"author": "Bea", "text": "Numbers are in"})");
        QTest::newRow("a blank digest gives way to the first comment")
            << QByteArray(R"({"readLater": true, "reading": {"minutes": 4, "tldr": " "}})") << byBea << true
            << QByteArray(R"({"author": "Bea", "text": "Numbers are in"})");
        QTest::newRow("the signed-in user's comment")
            << QByteArray("{}") << QByteArray(R"([{"id": "c-1", "authorId": "u-1", "body": "\nSent it",
                   "createdAt": "2025-03-10T08:00:00.000Z"}])")
            << true << QByteArray(R"({"author": "You", "text": "Sent it"})");
        // Without a signed-in user u-1 is nobody's "You", and it is not among the members either,
        // so the text is shown without a name.
        QTest::newRow("signed out, the same comment has no author")
            << QByteArray("{}") << QByteArray(R"([{"id": "c-1", "authorId": "u-1", "body": "Sent it",
                   "createdAt": "2025-03-10T08:00:00.000Z"}])")
            << false << QByteArray(R"({"author": null, "text": "Sent it"})");
        QTest::newRow("an author who is not a member")
            << QByteArray("{}") << QByteArray(R"([{"id": "c-1", "authorId": "u-9", "body": "Sent it",
                   "createdAt": "2025-03-10T08:00:00.000Z"}])")
            << true << QByteArray(R"({"author": null, "text": "Sent it"})");
        // The timestamps differ only in the milliseconds, and ".100Z" sorts before ".500Z". The
        // comment on t-2 is older than both but belongs to another task.
        QTest::newRow("the earliest comment, compared as text")
            << QByteArray("{}")
            << QByteArray(
                   R"([{"id": "c-1", "authorId": "u-1", "body": "Later", "createdAt": "2025-03-10T08:00:00.500Z"},
                   {"id": "c-2", "authorId": "u-2", "body": "Earlier", "createdAt": "2025-03-10T08:00:00.100Z"},
                   {"id": "c-3", "taskId": "t-2", "authorId": "u-2", "body": "Other task",
                    "createdAt": "2025-01-01T00:00:00.000Z"}])")
            << true << QByteArray(R"({"author": "Bea", "text": "Earlier"})");
        // Blank text passes the turn on from summary to digest and from digest to comment, but not
        // from one comment to the next: the earliest is chosen first, and only then is its line
        // looked for.
        QTest::newRow("a blank first comment gives nothing, whatever follows")
            << QByteArray("{}") << QByteArray(R"([{"id": "c-1", "authorId": "u-2", "body": "  \nMore below",
                    "createdAt": "2025-03-10T08:00:00.000Z"},
                   {"id": "c-2", "authorId": "u-2", "body": "Second", "createdAt": "2025-03-11T08:00:00.000Z"}])")
            << true << QByteArray("null");
    }

    void preview()
    {
        QFETCH(QByteArray, task);
        QFETCH(QByteArray, comments);
        QFETCH(bool, signedIn);
        QFETCH(QByteArray, preview);

        Container container;
        Effects effects;
        Store store(effects.options());
        if (signedIn)
            store.setMe(makeMe());
        // Bea is the only member. The signed-in user is left out on purpose of this map, so "You"
        // can come only from setMe().
        store.setMembers({{u"u-2"_s, memberNamed(u"u-2"_s, u"Bea"_s)}});
        store.setComments(commentsFrom(comments));
        const TaskItem item = budgetTask(task);
        // previewOf() is given just an id, so the task has to be in the store, while preview()
        // takes the item itself.
        store.setTasks({{item.id, item}});

        const Json wanted = JsonCodec::parse(preview);
        const std::optional<TaskPreview> found = store.preview(item);
        // The JSON null in a row means no preview. The typed result and the variant must agree on
        // that before either is read.
        QCOMPARE(found.has_value(), !wanted.is_null());
        const QVariant shown = store.previewOf(item.id);
        QCOMPARE(shown.isValid(), found.has_value());
        if (!found)
            return;
        // A null author in the row becomes an empty optional, so the comparison also fails when a
        // name turns up where none is expected.
        const std::optional<QString> author = JsonCodec::optional<QString>(wanted, "author");
        QCOMPARE(found->author, author);
        QCOMPARE(found->text, JsonCodec::required<QString>(wanted, "text"));
        // The form views read.
        const QVariantMap map = shown.toMap();
        QCOMPARE(map.value(u"text"_s).toString(), found->text);
        // This holds for a null entry and for a missing one alike, as value() returns an invalid
        // variant for a key that is not there.
        QCOMPARE(map.value(u"author"_s).isNull(), !author.has_value());
        if (author)
            QCOMPARE(map.value(u"author"_s).toString(), *author);
    }

    // Comments written at the same instant go by id, in the preview and in the discussion alike,
    // whatever order the map holds them in (it changes from one launch to the next).
    void preview_tiesGoById()
    {
        Container container;
        Effects effects;
        Store store(effects.options());
        store.setMembers({{u"u-2"_s, memberNamed(u"u-2"_s, u"Bea"_s)}});
        // Nine comments share one instant and are listed out of id order. The last has the
        // smallest id but is a second younger, which tells sorting by time from sorting by id
        // alone.
        store.setComments(commentsFrom(R"([
            {"id": "c-7", "authorId": "u-2", "body": "c-7", "createdAt": "2025-03-10T08:00:00.000Z"},
            {"id": "c-3", "authorId": "u-2", "body": "c-3", "createdAt": "2025-03-10T08:00:00.000Z"},
            {"id": "c-9", "authorId": "u-2", "body": "c-9", "createdAt": "2025-03-10T08:00:00.000Z"},
            {"id": "c-10", "authorId": "u-2", "body": "c-10", "createdAt": "2025-03-10T08:00:00.000Z"},
            {"id": "c-5", "authorId": "u-2", "body": "c-5", "createdAt": "2025-03-10T08:00:00.000Z"},
            {"id": "c-2", "authorId": "u-2", "body": "c-2", "createdAt": "2025-03-10T08:00:00.000Z"},
            {"id": "c-8", "authorId": "u-2", "body": "c-8", "createdAt": "2025-03-10T08:00:00.000Z"},
            {"id": "c-4", "authorId": "u-2", "body": "c-4", "createdAt": "2025-03-10T08:00:00.000Z"},
            {"id": "c-6", "authorId": "u-2", "body": "c-6", "createdAt": "2025-03-10T08:00:00.000Z"},
            {"id": "c-0", "authorId": "u-2", "body": "Later", "createdAt": "2025-03-10T08:00:01.000Z"}])"));

        const std::optional<TaskPreview> found = store.preview(budgetTask());
        QVERIFY(found);
        // Ids compare as text, not as numbers: "c-10" comes before "c-2" because '1' sorts before
        // '2'.
        QCOMPARE(found->text, u"c-10"_s);
        QCOMPARE(ids(store.comments(u"t-1"_s)),
            (QStringList{
                u"c-10"_s, u"c-2"_s, u"c-3"_s, u"c-4"_s, u"c-5"_s, u"c-6"_s, u"c-7"_s, u"c-8"_s, u"c-9"_s, u"c-0"_s}));
    }

    void commentsAndCounts()
    {
        Container container;
        Effects effects;
        Store store(effects.options());
        // Listed out of time order, with the oldest comment on another task, so a list that kept
        // the input order or ignored the task would fail.
        store.setComments(commentsFrom(R"([
            {"id": "c-3", "authorId": "u-2", "body": "Third", "createdAt": "2025-03-12T08:00:00.000Z"},
            {"id": "c-1", "authorId": "u-2", "body": "First", "createdAt": "2025-03-10T08:00:00.000Z"},
            {"id": "c-9", "taskId": "t-2", "authorId": "u-2", "body": "Else", "createdAt": "2025-03-09T08:00:00.000Z"},
            {"id": "c-2", "authorId": "u-1", "body": "Second", "createdAt": "2025-03-11T08:00:00.000Z"}])"));

        QCOMPARE(ids(store.comments(u"t-1"_s)), (QStringList{u"c-1"_s, u"c-2"_s, u"c-3"_s}));
        QCOMPARE(store.commentCount(u"t-1"_s), 3);
        QCOMPARE(store.commentCount(u"t-2"_s), 1);
        QVERIFY(store.comments(u"t-3"_s).isEmpty());
        QCOMPARE(store.commentCount(u"t-3"_s), 0);
        QCOMPARE(store.commentsFor(u"t-1"_s).size(), 3);
        // commentsFor() hands out variants that hold a Comment, in the same order as comments().
        QCOMPARE(store.commentsFor(u"t-1"_s).first().value<Comment>().id, u"c-1"_s);

        // A later write of the comments is what the next reads see.
        store.setComments(commentsFrom(R"([
            {"id": "c-4", "taskId": "t-3", "authorId": "u-2", "body": "New", "createdAt": "2025-03-13T08:00:00.000Z"}])"));
        // setComments() replaces the whole map and does not merge: t-1 falls from 3 to 0. The
        // reads made earlier matter here, since nothing remembered from them may survive the
        // write.
        QCOMPARE(store.commentCount(u"t-1"_s), 0);
        QCOMPARE(store.commentCount(u"t-3"_s), 1);
        QCOMPARE(store.preview(budgetTask(R"({"id": "t-3"})"))->text, u"New"_s);
    }

    void addComment()
    {
        Container container;
        Effects effects;
        Store store(effects.options());
        store.setMe(makeMe());
        store.setComments(commentsFrom(R"([
            {"id": "c-1", "authorId": "u-2", "body": "First", "createdAt": "2025-03-10T08:00:00.000Z"}])"));
        // The count and the preview are read before the comment is added, so that an answer kept
        // from these reads would show up as stale below.
        QCOMPARE(store.commentCount(u"t-1"_s), 1);
        QCOMPARE(store.preview(budgetTask())->text, u"First"_s);
        // Created after setComments(), so the one signal counted below comes from addComment().
        QSignalSpy commentsSpy(&store, &Store::commentsChanged);

        store.addComment(u"t-1"_s, u"  Done, see the sheet \n"_s);

        QCOMPARE(commentsSpy.size(), 1);
        QCOMPARE(store.commentCount(u"t-1"_s), 2);
        const QList<Comment> listed = store.comments(u"t-1"_s);
        QCOMPARE(listed.size(), 2);
        // The new comment is last because the pinned clock, 14 March, is later than the 10 March
        // of the first one.
        const Comment added = listed.last();
        // Text that is not a UUID parses to a null one, whose version is not Random, so this
        // checks the format as well as the kind. The next line asks for lower case.
        QVERIFY(QUuid::fromString(added.id).version() == QUuid::Random);
        QCOMPARE(added.id, added.id.toLower());
        QCOMPARE(added.taskId, u"t-1"_s);
        QCOMPARE(added.authorId, u"u-1"_s);
        // The body is stored exactly as typed: neither the spaces around it nor the line break is
        // trimmed, and the queued mutation carries the same text.
        QCOMPARE(added.body, u"  Done, see the sheet \n"_s);
        QCOMPARE(added.createdAt, u"2025-03-14T09:30:15.000Z"_s);
        QVERIFY(!added.deletedAt);
        // The mutation holds only the task and the body. Author and creation time are set on the
        // local comment but are not part of what is queued.
        QCOMPARE(store.queue(),
            (QList<Mutation>{Mutation{u"comment"_s, added.id, u"upsert"_s,
                {{u"taskId"_s, u"t-1"_s}, {u"body"_s, u"  Done, see the sheet \n"_s}}}}));
        // The preview stays with the earliest comment, so a newer one does not replace it.
        QCOMPARE(store.preview(budgetTask())->text, u"First"_s);

        // A comment on a task with none becomes its preview, the user's own.
        store.addComment(u"t-2"_s, u"Mine"_s);
        // Task t-2 was never put in the store. The comment is found by the id of the item passed
        // in.
        const std::optional<TaskPreview> mine = store.preview(budgetTask(R"({"id": "t-2"})"));
        QVERIFY(mine);
        QCOMPARE(mine->author, std::optional(u"You"_s));
        QCOMPARE(mine->text, u"Mine"_s);
    }

    // No setMe() here, so the comment would have no author. The call then leaves no trace: nothing
    // stored, nothing queued and no signal sent.
    void addComment_signedOut()
    {
        Container container;
        Effects effects;
        Store store(effects.options());
        QSignalSpy commentsSpy(&store, &Store::commentsChanged);
        store.addComment(u"t-1"_s, u"Hello"_s);
        QVERIFY(store.comments().isEmpty());
        QVERIFY(store.queue().isEmpty());
        QCOMPARE(commentsSpy.size(), 0);
    }

    void markRead_data()
    {
        QTest::addColumn<QString>("taskId");
        QTest::addColumn<QByteArray>("notifications");
        QTest::addColumn<QStringList>("queued");

        // The mutations are expected by id, n-1 before n-2, although the list gives them the other
        // way round. n-3 is already read and n-4 belongs to another task, so neither is queued.
        QTest::newRow("the task's unread notifications")
            << u"t-1"_s << QByteArray(R"([{"id": "n-2", "taskId": "t-1"}, {"id": "n-1", "taskId": "t-1"},
                   {"id": "n-3", "taskId": "t-1", "readAt": "2025-03-11T08:00:00.000Z"},
                   {"id": "n-4", "taskId": "t-2"}])")
            << QStringList{u"n-1"_s, u"n-2"_s};
        QTest::newRow("all read already")
            << u"t-1"_s << QByteArray(R"([{"id": "n-1", "taskId": "t-1", "readAt": "2025-03-11T08:00:00.000Z"},
                   {"id": "n-4", "taskId": "t-2"}])")
            << QStringList();
        QTest::newRow("whether or not the store holds the task")
            << u"t-9"_s << QByteArray(R"([{"id": "n-1", "taskId": "t-9"}])") << QStringList{u"n-1"_s};
    }

    void markRead()
    {
        QFETCH(QString, taskId);
        QFETCH(QByteArray, notifications);
        QFETCH(QStringList, queued);

        Container container;
        Effects effects;
        Store store(effects.options());
        // Only t-1 is stored, which makes t-9 in the last row a task the store does not hold.
        store.setTasks({{u"t-1"_s, budgetTask()}});
        // Kept for the check at the end, where notifications that were not marked must still have
        // the readAt they started with.
        const auto before = makeNotifications(notifications);
        store.setNotifications(before);

        store.markRead(taskId);

        QList<Mutation> expected;
        for (const QString& id : queued)
            expected.append(
                Mutation{u"notification"_s, id, u"upsert"_s, {{u"readAt"_s, u"2025-03-14T09:30:15.000Z"_s}}});
        // Lists compare in order and length, so an extra mutation or a different order fails too.
        QCOMPARE(store.queue(), expected);
        for (const AppNotification& notification : store.notifications()) {
            const bool marked = queued.contains(notification.id);
            // Marked ones carry the pinned instant. One read earlier, such as n-3, keeps its older
            // time and is not stamped again.
            QCOMPARE(notification.readAt,
                marked ? std::optional(u"2025-03-14T09:30:15.000Z"_s) : before.value(notification.id).readAt);
        }
        QVERIFY(!store.hasUnread(taskId));
    }

    void hasUnread()
    {
        Container container;
        Effects effects;
        Store store(effects.options());
        store.setTasks({{u"t-1"_s, budgetTask()}});
        // One task with an unread notification, one whose only notification is read, and one that
        // is not among the stored tasks.
        store.setNotifications(makeNotifications(R"([{"id": "n-1", "taskId": "t-1"},
            {"id": "n-2", "taskId": "t-2", "readAt": "2025-03-11T08:00:00.000Z"},
            {"id": "n-3", "taskId": "t-gone"}])"));

        QVERIFY(store.hasUnread(u"t-1"_s));
        QVERIFY(!store.hasUnread(u"t-2"_s));
        // A notification whose task is not here counts all the same.
        QVERIFY(store.hasUnread(u"t-gone"_s));
        QVERIFY(!store.hasUnread(u"t-3"_s));

        // Reading one marks it for the next question.
        store.markNotificationsRead({u"n-1"_s});
        // The questions above were answered before the notification was read, so a set kept from
        // then must not still list t-1.
        QVERIFY(!store.hasUnread(u"t-1"_s));
        // A write of the tasks makes the set rebuild; a notification arriving meanwhile is seen.
        QVERIFY(store.unreadTasksCache());
        store.setTasks({{u"t-1"_s, budgetTask()}});
        // Writing the tasks drops the set at once, and the next hasUnread() has to build it again
        // from the notifications.
        QVERIFY(!store.unreadTasksCache());
        QVERIFY(store.hasUnread(u"t-gone"_s));
        // A copy is edited and handed back through the setter, which is how the store learns of
        // the change.
        auto notifications = store.notifications();
        notifications.insert(makeNotifications(R"([{"id": "n-5", "taskId": "t-2"}])"));
        store.setNotifications(notifications);
        // The only other notification of t-2 is already read, so a yes here can come only from
        // n-5, which arrived after the set was rebuilt.
        QVERIFY(store.hasUnread(u"t-2"_s));
    }
};

QTEST_GUILESS_MAIN(CommentsTest)
#include "commentstest.moc"
