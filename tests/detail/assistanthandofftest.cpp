// test-labels: unit
#include "detail/core/assistanthandoff.h"

#include "detailfixtures.h"
#include "model/environment.h"
#include "platform/schemehandlers.h"
#include "platform/urlopener.h"
#include "testlib/xdgfolders.h"

#include <QTest>
#include <QTextBoundaryFinder>
#include <QUrlQuery>

using namespace Qt::StringLiterals;
using namespace DetailFixtures;

namespace {

// Expected word for word as the prompt's first line; the two literals join into one string without
// a line break.
const QString instruction
    = u"Help me get this done. Draft whatever it takes (email, message, plan, document), ready to "
      u"use, and ask me only for what's truly missing."_s;

// Comments c-1 … c-n on t-1, one minute apart, written by the given authors in turn.
QHash<QString, Comment> numberedComments(int count, const QStringList& authors)
{
    QHash<QString, Comment> comments;
    for (int i = 1; i <= count; ++i) {
        Comment comment;
        comment.id = u"c-%1"_s.arg(i);
        comment.taskId = u"t-1"_s;
        // Authors alternate from the first: with two of them, comment 3 is by the first and
        // comment 8 by the second. The list must not be empty, or the modulo divides by zero.
        comment.authorId = authors.at((i - 1) % authors.size());
        comment.body = u"Note %1"_s.arg(i);
        // Padded to two digits, so comment 3 is at 08:03. The number is used as the minute, so
        // count has to stay below 60.
        comment.createdAt = u"2025-03-10T08:%1:00.000Z"_s.arg(i, 2, 10, QLatin1Char('0'));
        // A QHash keeps no insertion order, so the order of the discussion lines has to come from
        // the comments themselves.
        comments.insert(comment.id, comment);
    }
    return comments;
}

// How a server that decodes forms reads the query item "q".
QString formDecodedPrompt(const QUrl& url)
{
    // Fully encoded, so that the escapes arrive here as they stand in the link and are decoded
    // just once below.
    const QByteArray query = url.query(QUrl::FullyEncoded).toLatin1();
    // The prompt must be the first query item; otherwise the null result fails the comparison with
    // a non-empty prompt.
    if (!query.startsWith("q="))
        return {};
    // Takes all that follows without splitting at "&". An ampersand left unescaped in the prompt
    // is caught by the QUrlQuery check in linkCarriesThePromptWhole instead.
    QByteArray value = query.mid(2);
    // Must come before percent-decoding: a real plus travels as %2B and only turns into "+" in the
    // next step. In the other order "C++" would read back as "C" and two spaces.
    value.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(value));
}

// Stands in for both shared launchers while it lives and records what would have been started or
// opened. The lambdas capture this object's address, so it must stay where it was built.
struct Recorders
{
    QList<QStringList> started;
    QList<QUrl> opened;
    // Read at each launch, so a test can make the handler fail midway.
    bool handlerStarts = true;

    Recorders()
    {
        SchemeHandlers::shared().setLauncher([this](const QString& program, const QStringList& arguments) {
            // The program comes first, then its arguments. The attempt is recorded even when the
            // launcher goes on to report failure.
            started.append(QStringList{program} + arguments);
            return handlerStarts;
        });
        UrlOpener::shared()->setLauncher([this](const QUrl& url) {
            opened.append(url);
            return true;
        });
    }
    // The shared objects outlive the recorder; left in place, the lambdas would write through a
    // dangling pointer on the next launch.
    ~Recorders()
    {
        SchemeHandlers::shared().setLauncher(nullptr);
        UrlOpener::shared()->setLauncher(nullptr);
    }
};

} // namespace

// Follows a handoff from the prompt text through its shortening and encoding into links to the
// choice between application and browser, and also checks the geometry of the mark. The clock is
// pinned because the prompt names days relative to today.
class AssistantHandoffTest : public QObject
{
    Q_OBJECT

    // Friday 14 March 2025, 10:30 in Paris.
    Environment::Pin m_pin{QDateTime(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC), QTimeZone("Europe/Paris")};

private Q_SLOTS:
    // Points QStandardPaths at test locations before the first store is made, away from the user's
    // own data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void prompt_data()
    {
        QTest::addColumn<QByteArray>("task");
        QTest::addColumn<QByteArray>("comments");
        QTest::addColumn<QStringList>("lines");

        // The empty element becomes the blank line after the instruction once prompt() joins the
        // list with line breaks.
        const QStringList head{instruction, QString(), u"Task: Budget review"_s};
        const QByteArray none = "[]";
        QTest::newRow("only a title: three lines") << QByteArray("{}") << none << head;
        QTest::newRow("an empty title stays")
            << QByteArray(R"({"title": ""})") << none << QStringList{instruction, QString(), u"Task: "_s};
        // Inside the raw string \n is a JSON escape, so the notes hold a real line break. The
        // spaces are expected untrimmed.
        QTest::newRow("notes of spaces count, line breaks stay")
            << QByteArray(R"({"notes": "   \nsecond  "})") << none << head + QStringList{u"Notes:    \nsecond  "_s};
        // Paris is one hour ahead of UTC on this date, so 15:00Z reads 4:00 PM.
        QTest::newRow("deadline tomorrow, reminder today")
            << QByteArray(R"({"dueDate": "2025-03-15", "remindAt": "2025-03-14T15:00:00.000Z"})") << none
            << head + QStringList{u"Deadline: Tomorrow"_s, u"Reminder: Today 4:00 PM"_s};
        // Four days after the pinned Friday the 14th.
        QTest::newRow("deadline within the week: the full weekday")
            << QByteArray(R"({"dueDate": "2025-03-18"})") << none << head + QStringList{u"Deadline: Tuesday"_s};
        QTest::newRow("unreadable dates leave their lines out")
            << QByteArray(R"({"dueDate": "2025-03", "remindAt": "soon"})") << none << head;
        QTest::newRow("link") << QByteArray(
            R"({"link": {"url": "https:\/\/example.com/q1", "title": "Quarterly numbers", "siteName": "Example", "summary": "", "kind": "article"}})")
                              << none << head + QStringList{u"Link: Quarterly numbers — https://example.com/q1"_s};
        QTest::newRow("Slack message without subject") << QByteArray(
            R"({"origin": {"provider": "slack", "account": "T1", "externalId": "m1", "url": "https:\/\/team.slack.com/m1", "from": "Bea", "date": "2025-03-10T08:00:00Z"}})")
                                                       << none
                                                       << head
                + QStringList{u"Slack message from Bea: https://team.slack.com/m1"_s};
        QTest::newRow("e-mail with a subject") << QByteArray(
            R"({"origin": {"provider": "gmail", "account": "ada@example.com", "externalId": "m1", "url": "https:\/\/mail.example.com/m1", "from": "Bea", "subject": "Budget", "date": "x"}})")
                                               << none
                                               << head
                + QStringList{u"Email from Bea, Budget: https://mail.example.com/m1"_s};
        // A subject that is present but empty differs from one that is missing: only the missing
        // one drops the comma, as in the Slack row.
        QTest::newRow("an empty subject keeps its comma") << QByteArray(
            R"({"origin": {"provider": "gmail", "account": "a", "externalId": "m1", "url": "https:\/\/mail.example.com/m1", "from": "Bea", "subject": "", "date": "x"}})")
                                                          << none
                                                          << head
                + QStringList{u"Email from Bea, : https://mail.example.com/m1"_s};
        QTest::newRow("summary: one element over two lines")
            << QByteArray(R"({"aiSummary": "Three numbers are late."})") << none
            << head + QStringList{u"Summary:\nThree numbers are late."_s};
        QTest::newRow("an empty summary is left out") << QByteArray(R"({"aiSummary": ""})") << none << head;
        // "u-1" is the signed-in user and reads "Me"; "u-9" is not among the store's members. A
        // line break in a body is kept without indenting what follows.
        QTest::newRow("authors: Me, a member, Someone")
            << QByteArray("{}")
            << QByteArray(
                   R"([{"id": "c-1", "authorId": "u-1", "body": "Mine", "createdAt": "2025-03-10T08:00:00Z"}, {"id": "c-2", "authorId": "u-2", "body": "Hers\non two lines", "createdAt": "2025-03-10T09:00:00Z"}, {"id": "c-3", "authorId": "u-9", "body": "Gone", "createdAt": "2025-03-10T10:00:00Z"}])")
            << head
                + QStringList{
                    u"Discussion:"_s, u"- Me: Mine"_s, u"- Bea Lund: Hers\non two lines"_s, u"- Someone: Gone"_s};
        QTest::newRow("delegated, in progress")
            << QByteArray(R"({"assigneeId": "u-2", "delegationStatus": "in_progress"})") << none
            << head + QStringList{u"Delegated to Bea Lund (in progress)."_s};
        QTest::newRow("delegated without a status reads to do")
            << QByteArray(R"({"assigneeId": "u-3"})") << none << head + QStringList{u"Delegated to Cem Ayd (to do)."_s};
        // Unlike an unknown comment author, who reads "Someone", an unknown assignee drops the
        // whole line, whatever the status.
        QTest::newRow("an assignee who is not a member adds nothing")
            << QByteArray(R"({"assigneeId": "u-9", "delegationStatus": "done"})") << none << head;
    }

    void prompt()
    {
        QFETCH(QByteArray, task);
        QFETCH(QByteArray, comments);
        QFETCH(QStringList, lines);
        // A new store for each row, so comments do not carry over to the next.
        DetailStore store;
        store->setComments(commentsFrom(comments));
        QCOMPARE(handoffPrompt(makeTask(task), *store), lines.join(u'\n'));
    }

    // Every line in its order, with the discussion's last six comments only.
    void fullPromptKeepsTheLastSixComments()
    {
        DetailStore store;
        // Of eight comments, 3 to 8 remain. Number 3 falls to "u-1", so the expected discussion
        // opens with "Me".
        store->setComments(numberedComments(8, {u"u-1"_s, u"u-2"_s}));
        const TaskItem task = makeTask(
            R"({"notes": "Check Q1", "dueDate": "2025-03-14", "remindAt": "2025-03-14T08:00:00Z", "aiSummary": "Late numbers", "link": {"url": "https:\/\/example.com", "title": "Sheet", "siteName": "", "summary": "", "kind": "article"}, "origin": {"provider": "gmail", "account": "a", "externalId": "m", "url": "https:\/\/m.example.com", "from": "Bea", "date": "x"}, "assigneeId": "u-2", "delegationStatus": "blocked"})");
        QCOMPARE(handoffPrompt(task, *store),
            QStringList({instruction, QString(), u"Task: Budget review"_s, u"Notes: Check Q1"_s, u"Deadline: Today"_s,
                            u"Reminder: Today 9:00 AM"_s, u"Link: Sheet — https://example.com"_s,
                            u"Email from Bea: https://m.example.com"_s, u"Summary:\nLate numbers"_s, u"Discussion:"_s,
                            u"- Me: Note 3"_s, u"- Bea Lund: Note 4"_s, u"- Me: Note 5"_s, u"- Bea Lund: Note 6"_s,
                            u"- Me: Note 7"_s, u"- Bea Lund: Note 8"_s, u"Delegated to Bea Lund (blocked)."_s})
                .join(u'\n'));

        // With fewer than six comments all are listed. The expected ending also shows that the
        // eight earlier ones are gone and that no blank line precedes the discussion.
        store->setComments(numberedComments(1, {u"u-3"_s}));
        QVERIFY(handoffPrompt(makeTask(), *store).endsWith(u"Task: Budget review\nDiscussion:\n- Cem Ayd: Note 1"_s));
    }

    // The prompt travels as its first 8000 user-perceived characters; a family emoji is one.
    void promptIsCutAtEightThousandCharacters()
    {
        // Four emoji of two UTF-16 units each and three joiners: 11 units, but one user-perceived
        // character.
        const QString family = u"👩‍👩‍👧‍👦"_s;
        // The emoji is character 8000 and must survive whole, giving 8010 units. A cut at 8000
        // units would keep only half of its first surrogate pair.
        const QString prompt = QString(7999, u'a') + family + QString(1000, u'b');
        const QString cut = AssistantHandoff::promptForLink(prompt);
        QCOMPARE(cut, QString(7999, u'a') + family);

        const QString plain = QString(9000, u'x');
        QCOMPARE(AssistantHandoff::promptForLink(plain), QString(8000, u'x'));
        QCOMPARE(AssistantHandoff::promptForLink(u"short"_s), u"short"_s);
    }

    // 8000 emoji sequences would not fit one command-line argument once encoded: the prompt is
    // shortened by whole characters until the link fits.
    void longEmojiPromptsFitOneArgument()
    {
        QString prompt;
        for (int i = 0; i < 8000; ++i)
            prompt += u"👩‍👩‍👧‍👦"_s;
        const QString cut = AssistantHandoff::promptForLink(prompt);
        // One family takes 25 bytes in UTF-8 and 75 once percent-encoded, so 8000 of them would
        // need 600,000 bytes. Both links are measured, as the same cut prompt has to fit either.
        for (const QUrl& link : {AssistantHandoff::appLink(cut), AssistantHandoff::webLink(cut)})
            QVERIFY(link.toEncoded().size() <= AssistantHandoff::maxLinkBytes);
        // Guards against cutting far too much: more than 1000 units means at least 91 whole
        // families.
        QVERIFY(cut.size() > 1000);
        QVERIFY(prompt.startsWith(cut));
        // As the cut is a prefix of repeated families, a length divisible by 11 proves that it
        // ends between two of them.
        QCOMPARE(cut.size() % family().size(), 0);
    }

    void linkCarriesThePromptWhole_data()
    {
        QTest::addColumn<QString>("prompt");
        QTest::newRow("plus signs") << u"C++ and 1+1"_s;
        // Each sign here has a meaning in a URL: "&" would start another item and "#" a fragment,
        // while "%20" and the lone "%" must come back as typed, not decoded.
        QTest::newRow("query syntax") << u"a&q=b#frag%20c%"_s;
        QTest::newRow("line breaks and spaces") << u"Task: x\n\nNotes:  two  spaces\r\n"_s;
        QTest::newRow("accents, dashes and emoji") << u"Élodie — café 👩‍👩‍👧‍👦 ’quotes’"_s;
    }

    void linkCarriesThePromptWhole()
    {
        QFETCH(QString, prompt);
        const QUrl app = AssistantHandoff::appLink(prompt);
        const QUrl web = AssistantHandoff::webLink(prompt);
        QVERIFY(app.isValid() && web.isValid());
        QCOMPARE(app.scheme(), u"claude"_s);
        QCOMPARE(web.scheme(), u"https"_s);
        for (const QUrl& link : {app, web}) {
            QCOMPARE(link.host(), AssistantHandoff::host());
            QCOMPARE(link.path(), u"/new"_s);
            QVERIFY(!link.hasFragment());
            // QUrlQuery leaves a plus sign as it is, so this check alone would miss an unescaped
            // one; the form decoding in the next check turns it into a space and fails.
            QCOMPARE(QUrlQuery(link).queryItemValue(u"q"_s, QUrl::FullyDecoded), prompt);
            QCOMPARE(formDecodedPrompt(link), prompt);
            // What the launcher hands over reads back the same.
            QCOMPARE(formDecodedPrompt(QUrl::fromEncoded(link.toEncoded(), QUrl::StrictMode)), prompt);
        }
    }

    // With an application registered for the scheme it gets the app link, as one argument;
    // without one, or when it does not start, the browser gets the web page.
    void opensTheApplicationElseTheWebPage()
    {
        DetailStore store;
        const TaskItem task = makeTask(R"({"title": "Plan C++ & co"})");
        const QString prompt = handoffPrompt(task, *store);
        XdgFolders xdg;
        Recorders recorders;

        // No handler is installed yet, so nothing may be started and the web link is opened.
        openInAssistant(task, *store);
        QVERIFY(recorders.started.isEmpty());
        QCOMPARE(recorders.opened, QList<QUrl>{AssistantHandoff::webLink(prompt)});

        xdg.installHandler(u"claude"_s, u"assistant.desktop"_s, "assistant-app %u");
        // Only the opened links need clearing, since started was just found empty.
        recorders.opened.clear();
        openInAssistant(task, *store);
        QCOMPARE(recorders.started.size(), 1);
        // Exactly two entries: the link replaces %u as a single argument, fully encoded, although
        // the prompt contains spaces and line breaks.
        QCOMPARE(recorders.started.constFirst(),
            (QStringList{u"assistant-app"_s, AssistantHandoff::appLink(prompt).toString(QUrl::FullyEncoded)}));
        QVERIFY(recorders.opened.isEmpty());

        // The handler stays installed but now reports failure. opened is still empty from the step
        // before, so the one link found next comes from the fallback.
        recorders.handlerStarts = false;
        openInAssistant(task, *store);
        QCOMPARE(recorders.opened, QList<QUrl>{AssistantHandoff::webLink(prompt)});
    }

    // 11 rays from the centre, ray 0 straight up, clockwise, each as long as its factor says.
    void markGeometry()
    {
        const QSizeF size(19, 19);
        const QList<QLineF> rays = AssistantHandoff::markRays(size);
        QCOMPARE(rays.size(), 11);
        // A tenth of the side of 19; the radius is half of it, 9.5.
        QCOMPARE(AssistantHandoff::markLineWidth(size), 1.9);
        const QList<qreal> factors{1.0, 0.82, 0.95, 0.78, 1.0, 0.86, 0.92, 0.8, 0.98, 0.84, 0.9};
        for (int i = 0; i < 11; ++i) {
            QCOMPARE(rays.at(i).p1(), QPointF(9.5, 9.5));
            // Ray 1, for example, has the factor 0.82 and so a length of 7.79.
            QVERIFY(qFuzzyCompare(rays.at(i).length(), 9.5 * factors.at(i)));
        }
        // Ray 0 has the full radius and ends at (9.5, 0). The tolerance is absolute because
        // qFuzzyCompare is relative and does not work against zero.
        QVERIFY(qAbs(rays.at(0).p2().x() - 9.5) < 1e-9);
        QVERIFY(qAbs(rays.at(0).p2().y()) < 1e-9);
        // The second ray turns a little to the right of up: y grows downwards.
        QVERIFY(rays.at(1).p2().x() > 9.5 && rays.at(1).p2().y() < 9.5);
        // angleTo() measures counter-clockwise, so going from ray 1 back to ray 0 gives the step
        // of about 32.73 degrees; the other way round it would be about 327.27.
        QVERIFY(qAbs(rays.at(1).angleTo(rays.at(0)) - 360.0 / 11) < 1e-9);
        // A wide canvas: the smaller side sets the radius, the centre stays in the middle.
        const QList<QLineF> wide = AssistantHandoff::markRays(QSizeF(40, 20));
        // A canvas of 40 by 20 gives a radius of 10 around (20, 10), so ray 0 just touches the top
        // edge. With the width as measure it would end at -10.
        QCOMPARE(wide.at(0).p1(), QPointF(20, 10));
        QVERIFY(qAbs(wide.at(0).p2().y()) < 1e-9);
    }

private:
    // The same sequence that longEmojiPromptsFitOneArgument repeats; its length is the divisor
    // there, so the two must stay identical.
    static QString family() { return u"👩‍👩‍👧‍👦"_s; }
};

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(AssistantHandoffTest)
#include "assistanthandofftest.moc"
