// test-labels: unit
#include "detail/discussioncontroller.h"
#include "detailfixtures.h"
#include "model/environment.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace DetailFixtures;

namespace {

// Stored out of time order, so the reader must sort: c-1 is from the day before, c-2 from the same
// morning, and c-3 has a time that is no date. Its author, u-9, matches no member.
const QByteArray threeComments
    = R"([ {"id": "c-2", "authorId": "u-2", "body": "On it", "createdAt": "2025-03-14T06:30:00.000Z"}, {"id": "c-1", "authorId": "u-1", "body": "Can you <b>check</b>?", "createdAt": "2025-03-13T09:00:00.000Z"}, {"id": "c-3", "authorId": "u-9", "body": "Done", "createdAt": "yesterday"}])";

// Holds one store with one task and a controller attached to it. Members are destroyed in reverse
// order, so the controller goes before the store whose raw pointer it was given.
struct Thread
{
    DetailStore store;
    DiscussionController controller;

    // Tasks and comments go in before the controller is attached, so it starts from a filled
    // store. The default "[]" gives a discussion without comments.
    explicit Thread(const QByteArray& task, const QByteArray& comments = "[]")
    {
        store->setTasks({{u"t-1"_s, makeTask(task)}});
        store->setComments(commentsFrom(comments));
        controller.setStore(store.store.get());
        controller.setTaskId(u"t-1"_s);
    }

    QVariant at(int row, CommentListModel::Role role)
    {
        return controller.comments()->data(controller.comments()->index(row), role);
    }
};

} // namespace

// Runs the discussion controller against a store, without any view. The tests build their own
// Thread, so drafts, comments and queued changes do not carry over. What they share is the pinned
// clock, from which the relative times are worked out; a test that moves it has to put it back.
class DiscussionTest : public QObject
{
    Q_OBJECT

    // Friday 14 March 2025, 10:30 in Paris.
    Environment::Pin m_pin{QDateTime(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC), QTimeZone("Europe/Paris")};

private Q_SLOTS:
    // Points the standard paths at test locations before any test builds a store, so the user's
    // own files stay out of reach.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Oldest first, with who wrote each and when.
    void thread()
    {
        Thread thread("{}", threeComments);
        // Checks the model's consistency now and again at its signals, for as long as it lives,
        // and reports failures to the test.
        QAbstractItemModelTester tester(thread.controller.comments());
        QCOMPARE(thread.controller.count(), 3);
        QVERIFY(!thread.controller.showsEmptyState());

        // c-1 is second in the input but has the earliest time, so it comes out as row 0.
        QCOMPARE(thread.at(0, CommentListModel::CommentIdRole), QVariant(u"c-1"_s));
        QCOMPARE(thread.at(0, CommentListModel::AuthorRole), QVariant(u"You"_s));
        // The name shown turns into "You" for the signed-in user, while the badge keeps the real
        // name.
        QCOMPARE(thread.at(0, CommentListModel::BadgeNameRole), QVariant(u"Ada Moreau"_s));
        QCOMPARE(thread.at(0, CommentListModel::MineRole), QVariant(true));
        // 13 March 09:00 UTC against the pinned 14 March 09:30 UTC: 24 and a half hours, one
        // calendar day back in Paris.
        QCOMPARE(thread.at(0, CommentListModel::TimeRole), QVariant(u"yesterday"_s));
        QVERIFY(thread.at(0, CommentListModel::BodyMarkupRole).toString().contains(u"&lt;b&gt;check&lt;/b&gt;"_s));

        QCOMPARE(thread.at(1, CommentListModel::AuthorRole), QVariant(u"Bea Lund"_s));
        QCOMPARE(thread.at(1, CommentListModel::MineRole), QVariant(false));
        // From 06:30 to 09:30 UTC is exactly three hours.
        QCOMPARE(thread.at(1, CommentListModel::TimeRole), QVariant(u"3 hours ago"_s));

        // A member no longer in the list, and a time that does not read.
        QCOMPARE(thread.at(2, CommentListModel::AuthorRole), QVariant(u"…"_s));
        QCOMPARE(thread.at(2, CommentListModel::BadgeNameRole), QVariant(u"?"_s));
        // An empty string, not an invalid variant: the two do not compare equal.
        QCOMPARE(thread.at(2, CommentListModel::TimeRole), QVariant(QString()));
    }

    // A new comment is inserted at the end; the minute clock updates the times in place.
    void followsTheStore()
    {
        // Comments are ordered by their time's text: one that does not read ("yesterday") would
        // sort after a new one.
        Thread thread(
            "{}", R"([{"id": "c-1", "authorId": "u-2", "body": "On it", "createdAt": "2025-03-14T06:30:00.000Z"}])");
        QAbstractItemModelTester tester(thread.controller.comments());
        // The spies start after the thread is filled, so they count just what send() and the clock
        // cause. An insertion lets a view keep its rows, where a reset would make it rebuild them.
        QSignalSpy inserted(thread.controller.comments(), &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(thread.controller.comments(), &QAbstractItemModel::modelReset);
        QSignalSpy updated(thread.controller.comments(), &QAbstractItemModel::dataChanged);

        thread.controller.setComment(u"  hello  "_s);
        thread.controller.send();
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(thread.at(1, CommentListModel::BodyRole), QVariant(u"hello"_s));
        QCOMPARE(thread.at(1, CommentListModel::TimeRole), QVariant(u"now"_s));

        // Two steps are needed: the override changes what Environment::now() returns, and setClock
        // then hands that value to the store. In the other order the store would get the old time.
        Environment::setNowOverride(QDateTime(QDate(2025, 3, 14), QTime(12, 30), Qt::UTC));
        thread.store->setClock(Environment::now());
        QVERIFY(updated.count() >= 1);
        // The comment was sent at 09:30 and the clock now reads 12:30, so "now" has become three
        // hours.
        QCOMPARE(thread.at(1, CommentListModel::TimeRole), QVariant(u"3 hours ago"_s));
        // The pin lasts as long as the test object, so the tests that follow need the clock back
        // at 09:30.
        Environment::setNowOverride(QDateTime(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC));
    }

    // An empty title marks a row where no card is expected; summaryCard() derives both visibility
    // checks from it.
    void summaryCard_data()
    {
        QTest::addColumn<QByteArray>("task");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("symbol");

        // A JSON member without its braces, so that rows can add further members before closing
        // the object.
        const QByteArray origin
            = R"("origin": {"provider": "gmail", "account": "a", "externalId": "m", "url": "https:\/\/m.example.com", "from": "Bea", "date": "x"})";
        QTest::newRow("e-mail with a summary")
            << "{" + origin + R"(, "aiSummary": "Numbers are late"})" << u"Summary"_s << u"sparkles"_s;
        QTest::newRow("e-mail, empty summary") << "{" + origin + R"(, "aiSummary": ""})" << QString() << QString();
        QTest::newRow("e-mail, no summary") << "{" + origin + "}" << QString() << QString();
        // Both conditions for a card hold here, and the meeting decides the title and the symbol.
        QTest::newRow("meeting wins over the origin")
            << "{" + origin + R"(, "source": "granola", "aiSummary": "Agreed on Q2"})" << u"From the meeting"_s
            << u"waveform"_s;
        QTest::newRow("meeting") << QByteArray(R"({"source": "granola", "aiSummary": "Agreed"})")
                                 << u"From the meeting"_s << u"waveform"_s;
        QTest::newRow("a summary without origin or meeting")
            << QByteArray(R"({"source": "web", "aiSummary": "Agreed"})") << QString() << QString();
    }

    // The card shows for a task from a message or a meeting with a summary; without comments it
    // stands in for the empty state.
    void summaryCard()
    {
        QFETCH(QByteArray, task);
        QFETCH(QString, title);
        QFETCH(QString, symbol);
        Thread thread(task);
        QCOMPARE(thread.controller.showsSummary(), !title.isEmpty());
        QCOMPARE(thread.controller.summaryTitle(), title);
        QCOMPARE(thread.controller.summarySymbol(), symbol);
        // These threads have no comments, so the empty state depends on the card alone: exactly
        // one of the two shows.
        QCOMPARE(thread.controller.showsEmptyState(), title.isEmpty());
    }

    // The texts name the assignee if it is found among the members. Someone who left reads like no
    // assignee at all, and the signed-in user appears by name, not as "You".
    void otherParty_data()
    {
        QTest::addColumn<QByteArray>("task");
        QTest::addColumn<QString>("empty");
        QTest::addColumn<QString>("placeholder");
        QTest::newRow("assigned to a member")
            << QByteArray(R"({"assigneeId": "u-2"})") << u"Write to Bea Lund about this task."_s
            << u"Message Bea Lund\u2026 (@ to tag)"_s;
        QTest::newRow("not assigned") << QByteArray("{}")
                                      << u"Keep notes for yourself, or for whoever you delegate it to."_s
                                      << u"Write a message\u2026 (@ to tag)"_s;
        QTest::newRow("assigned to someone who left")
            << QByteArray(R"({"assigneeId": "u-9"})")
            << u"Keep notes for yourself, or for whoever you delegate it to."_s
            << u"Write a message\u2026 (@ to tag)"_s;
        QTest::newRow("assigned to the signed-in user")
            << QByteArray(R"({"assigneeId": "u-1"})") << u"Write to Ada Moreau about this task."_s
            << u"Message Ada Moreau\u2026 (@ to tag)"_s;
    }

    void otherParty()
    {
        QFETCH(QByteArray, task);
        QFETCH(QString, empty);
        QFETCH(QString, placeholder);
        Thread thread(task);
        QVERIFY(thread.controller.showsEmptyState());
        QCOMPARE(thread.controller.emptyStateText(), empty);
        QCOMPARE(thread.controller.placeholder(), placeholder);
    }

    // "enabled" and "sent" are separate because the button's rule is looser than the sending rule:
    // line breaks alone enable it, yet trimming leaves nothing to send.
    void send_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("sent");
        QTest::newRow("trimmed at both ends") << u"  hello  "_s << true << u"hello"_s;
        QTest::newRow("inner lines stay") << u"\nfirst\n\nsecond \n"_s << true << u"first\n\nsecond"_s;
        QTest::newRow("spaces and tabs only: disabled") << u" \t "_s << false << QString();
        QTest::newRow("line breaks only: enabled, nothing sent") << u"\n\n"_s << true << QString();
        QTest::newRow("empty") << QString() << false << QString();
    }

    void send()
    {
        QFETCH(QString, message);
        QFETCH(bool, enabled);
        QFETCH(QString, sent);
        Thread thread("{}");
        // Taken after the set-up, so the checks below measure just what send() adds to the queue.
        const qsizetype queued = thread.store->queue().size();
        thread.controller.setComment(message);
        QCOMPARE(thread.controller.canSend(), enabled);
        // Called even where canSend() is false, which shows that send() itself refuses a blank
        // message.
        thread.controller.send();
        const QList<Comment> comments = thread.store->comments(u"t-1"_s);
        // A refused message must leave no trace: no comment, nothing queued, and the draft still
        // as typed. A sent one clears the draft and queues one change.
        if (sent.isEmpty()) {
            QVERIFY(comments.isEmpty());
            QCOMPARE(thread.controller.comment(), message);
            QCOMPARE(thread.store->queue().size(), queued);
        } else {
            QCOMPARE(comments.size(), 1);
            QCOMPARE(comments.constFirst().body, sent);
            QCOMPARE(comments.constFirst().authorId, u"u-1"_s);
            QCOMPARE(thread.controller.comment(), QString());
            QCOMPARE(thread.store->queue().size(), queued + 1);
        }
    }
};

// No window is drawn here, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(DiscussionTest)
#include "discussiontest.moc"
