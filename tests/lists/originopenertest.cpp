// test-labels: unit
#include "lists/core/originopener.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The defaults describe one message, m1, whose id also ends the default address. The subject stays
// unset, so a case that needs one sets it itself.
Origin gmail(std::optional<QString> threadId, const QString& url = u"https://mail.google.com/mail/u/0/#inbox/m1"_s)
{
    Origin origin;
    origin.provider = Origin::Provider::Gmail;
    origin.account = u"ada@example.com"_s;
    origin.externalId = u"m1"_s;
    origin.threadId = threadId;
    origin.url = url;
    origin.from = u"Ann"_s;
    origin.date = u"2025-03-13T08:00:00Z"_s;
    return origin;
}

// Built from the Gmail origin without a thread id: just the provider and the address differ, while
// account, sender and date stay the same.
Origin slack(const QString& url = u"https://team.slack.com/archives/C1/p1"_s)
{
    Origin origin = gmail(std::nullopt, url);
    origin.provider = Origin::Provider::Slack;
    return origin;
}

} // namespace

class OriginOpenerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // What is opened where, with a fake handler lookup and a recording desktop.
    void open_data()
    {
        // Each row gives the URL schemes the fake lookup finds a handler for, and the one line the
        // recording desktop should hold: the scheme or "browser", a colon, then the address. An
        // empty line expects no call.
        QTest::addColumn<Origin>("origin");
        QTest::addColumn<bool>("prefersGmail");
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("opened");

        const QString thread = u"https://mail.superhuman.com/ada@example.com/thread/th1"_s;
        QTest::newRow("superhuman installed opens its thread")
            << gmail(u"th1"_s) << false << QStringList{u"superhuman"_s}
            << u"superhuman: superhuman://mail.superhuman.com/ada@example.com/thread/th1"_s;
        // Superhuman has a handler here too, so the preference alone turns the origin to the
        // browser.
        QTest::newRow("gmail chosen opens the message in the browser")
            << gmail(u"th1"_s) << true << QStringList{u"superhuman"_s}
            << u"browser: https://mail.google.com/mail/u/0/#inbox/m1"_s;
        QTest::newRow("superhuman not installed: its web thread")
            << gmail(u"th1"_s) << false << QStringList{} << u"browser: "_s + thread;
        // Just the scheme changes from https to superhuman; host, path and the #inbox/m1 fragment
        // are kept.
        QTest::newRow("no thread id: the message's address handed to superhuman")
            << gmail(std::nullopt) << false << QStringList{u"superhuman"_s}
            << u"superhuman: superhuman://mail.google.com/mail/u/0/#inbox/m1"_s;
        // The Gmail preference is on and has no effect on a Slack origin. Unlike Superhuman's, the
        // address keeps its https scheme when it goes to the app.
        QTest::newRow("slack installed") << slack() << true << QStringList{u"slack"_s}
                                         << u"slack: https://team.slack.com/archives/C1/p1"_s;
        QTest::newRow("slack not installed")
            << slack() << false << QStringList{u"superhuman"_s} << u"browser: https://team.slack.com/archives/C1/p1"_s;
        // Without a scheme the text parses as a relative URL, so even an installed Slack gets
        // nothing.
        QTest::newRow("no web address: nothing")
            << slack(u"team.slack.com/x"_s) << false << QStringList{u"slack"_s} << QString();
        QTest::newRow("a file address is never opened")
            << gmail(std::nullopt, u"file:///etc/passwd"_s) << true << QStringList{} << QString();
        // Left raw, # would start the fragment, ? the query and / another path segment; they
        // become %23, %3F and %2F.
        QTest::newRow("a thread id holding # and / stays in its segment")
            << gmail(u"a#b/c?d"_s) << false << QStringList{}
            << u"browser: https://mail.superhuman.com/ada@example.com/thread/a%23b%2Fc%3Fd"_s;
    }

    void open()
    {
        QFETCH(Origin, origin);
        QFETCH(bool, prefersGmail);
        QFETCH(QStringList, installed);
        QFETCH(QString, opened);

        // Holds every call in order, so the comparison also fails when an address is opened twice,
        // say in the app and then in the browser.
        QStringList record;
        OriginOpener opener(OriginOpener::Desktop{
            [&](const QString& scheme) { return installed.contains(scheme); },
            [&](const QString& scheme, const QUrl& url) {
                // The fully encoded form keeps escapes in the text, so a lost one shows up in the
                // comparison.
                record.append(scheme + u": "_s + url.toString(QUrl::FullyEncoded));
            },
            [&](const QUrl& url) { record.append(u"browser: "_s + url.toString(QUrl::FullyEncoded)); },
        });
        opener.open(origin, prefersGmail);
        // No opening is an empty list, not a list holding one empty string.
        QCOMPARE(record, opened.isEmpty() ? QStringList{} : QStringList{opened});
    }

    void labels()
    {
        QCOMPARE(OriginOpener::openLabel(slack(), true), u"Open in Slack"_s);
        QCOMPARE(OriginOpener::openLabel(gmail(std::nullopt), true), u"Open in Gmail"_s);
        QCOMPARE(OriginOpener::openLabel(gmail(std::nullopt), false), u"Open in Superhuman"_s);
    }

    void threadAddress()
    {
        QCOMPARE(OriginOpener::threadAddress(u"a b@example.com"_s, u"x#y"_s),
            u"https://mail.superhuman.com/a%20b@example.com/thread/x%23y"_s);
        // Parsed back as a URL: with a raw #, "c?d" would end up in the fragment and the thread id
        // would be cut to "ab".
        const QUrl url(OriginOpener::threadAddress(u"ada@example.com"_s, u"ab#c?d"_s));
        QVERIFY(url.fragment().isEmpty());
        QVERIFY(url.query().isEmpty());
    }

    void detailLine_data()
    {
        // Optional, so that a missing subject and an empty one can be told apart as inputs.
        QTest::addColumn<std::optional<QString>>("subject");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QStringList>("parts");

        QTest::newRow("subject and date") << std::optional(u"Invoice"_s) << u"2025-03-13T08:00:00Z"_s
                                          << QStringList{u"Invoice"_s, u"·"_s, u"yesterday"_s};
        QTest::newRow("no subject: the date without a dot")
            << std::optional<QString>() << u"2025-03-13T08:00:00Z"_s << QStringList{u"yesterday"_s};
        QTest::newRow("empty subject counts as none")
            << std::optional(QString()) << u"2025-03-13T08:00:00Z"_s << QStringList{u"yesterday"_s};
        // "March" does not parse as a timestamp, and the dot is there only to separate two parts.
        QTest::newRow("unreadable date: neither dot nor date")
            << std::optional(u"Invoice"_s) << u"March"_s << QStringList{u"Invoice"_s};
        QTest::newRow("nothing") << std::optional<QString>() << u"March"_s << QStringList{};
    }

    void detailLine()
    {
        QFETCH(std::optional<QString>, subject);
        QFETCH(QString, date);
        QFETCH(QStringList, parts);
        Origin origin = gmail(std::nullopt);
        origin.subject = subject;
        origin.date = date;
        // 08:00 UTC on the 13th is 09:00 in Paris, and this moment is 10:00 there on the 14th,
        // hence "yesterday". Passing clock, zone and locale keeps the machine's own settings out
        // of the result.
        const QDateTime now(QDate(2025, 3, 14), QTime(9, 0), Qt::UTC);
        QCOMPARE(OriginOpener::detailLine(origin, now, QTimeZone("Europe/Paris"), QLocale(u"en_US"_s)), parts);
    }
};

QTEST_GUILESS_MAIN(OriginOpenerTest)
#include "originopenertest.moc"
