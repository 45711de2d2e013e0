/*
 * Checks which addresses may leave the application and in what form. The guard table puts each
 * address through three rules: web pages, links (which also admit mail addresses) and secure web.
 * The later tests replace the launcher of the shared UrlOpener with one that records URLs, so
 * nothing is really opened and the exact URL passed on can be compared. Because that object is
 * shared and the recording launcher refers to a local list, each of these tests sets the launcher
 * back to null.
 */
#include "platform/urlopener.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class UrlOpenerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void guard_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("web");
        QTest::addColumn<bool>("link");
        // A page handed over by a server: https, or plain http only to this computer.
        QTest::addColumn<bool>("secure");

        QTest::newRow("https") << u"https://example.com/a?b=c#d"_s << true << true << true;
        QTest::newRow("http with port") << u"http://127.0.0.1:8765/"_s << true << true << true;
        // The host is compared without regard to case, so LOCALHOST counts as this computer.
        QTest::newRow("http to localhost") << u"http://LOCALHOST:8765/connect/x"_s << true << true << true;
        QTest::newRow("http to ::1") << u"http://[::1]:8765/"_s << true << true << true;
        QTest::newRow("http elsewhere") << u"http://example.com/connect/x"_s << true << true << false;
        // The host only begins with the loopback address and really belongs to example.com.
        // Comparing prefixes would call it secure; the whole host has to match.
        QTest::newRow("http to a look-alike") << u"http://127.0.0.1.example.com/"_s << true << true << false;
        QTest::newRow("upper-case scheme") << u"HTTPS://example.com"_s << true << true << true;
        QTest::newRow("no scheme") << u"example.com"_s << false << false << false;
        // The scheme alone is not enough: three slashes leave the host empty, and the address is
        // turned down.
        QTest::newRow("scheme without host") << u"https:///path"_s << false << false << false;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false << false << false;
        QTest::newRow("smb") << u"smb://host/share"_s << false << false << false;
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << false << false << false;
        QTest::newRow("data") << u"data:text/html,<b>x</b>"_s << false << false << false;
        QTest::newRow("mailto") << u"mailto:ana@example.com"_s << false << true << false;
        // A mail link needs at least an address after the colon.
        QTest::newRow("empty mailto") << u"mailto:"_s << false << false << false;
        QTest::newRow("empty") << QString() << false << false << false;
    }

    void guard()
    {
        QFETCH(QString, url);
        QFETCH(bool, web);
        QFETCH(bool, link);
        QFETCH(bool, secure);
        QCOMPARE(UrlOpener::canOpenWeb(url), web);
        QCOMPARE(UrlOpener::canOpenLink(url), link);
        QCOMPARE(UrlOpener::isAllowed(QUrl(url), UrlOpener::Allow::SecureWeb), secure);
    }

    // Only what passes the guard reaches the desktop; a refusal is reported and opens nothing.
    void opensOnlyAllowedUrls()
    {
        QList<QUrl> launched;
        UrlOpener* opener = UrlOpener::shared();
        opener->setLauncher([&launched](const QUrl& url) {
            launched.append(url);
            return true;
        });
        QSignalSpy refused(opener, &UrlOpener::refused);

        QVERIFY(opener->openWeb(u"https://example.com/x"_s));
        // The same mail address is refused as a web page and accepted as a link on the next line,
        // so the two entry points apply different rules.
        QVERIFY(!opener->openWeb(u"mailto:ana@example.com"_s));
        QVERIFY(opener->openLink(u"mailto:ana@example.com"_s));
        QVERIFY(!opener->openLink(u"file:///etc/passwd"_s));

        QCOMPARE(launched, (QList<QUrl>{QUrl(u"https://example.com/x"_s), QUrl(u"mailto:ana@example.com"_s)}));
        // One refusal comes from openWeb() with the mail address and one from openLink() with the
        // file.
        QCOMPARE(refused.count(), 2);
        opener->setLauncher(nullptr);
    }

    // A mail link from someone's text reaches the mail program with its addresses, subject, body
    // and copies only: "attach" (and any other field) may make it attach a local file.
    void mailLinksCarryOnlyTheMessage_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("launched");

        // When no field is left, the question mark goes as well.
        QTest::newRow("attach") << u"mailto:a@b.c?attach=/etc/passwd"_s << u"mailto:a@b.c"_s;
        QTest::newRow("subject and body stay, in their order")
            << u"mailto:a@b.c?subject=Hi%20there&attach=/etc/passwd&body=See%20you%26bye"_s
            << u"mailto:a@b.c?subject=Hi%20there&body=See%20you%26bye"_s;
        // Field names are matched without regard to case, and those kept retain their spelling:
        // Subject, CC and bcc stay, X-Attach and ATTACHMENT go.
        QTest::newRow("names in any case") << u"mailto:a@b.c?Subject=Hi&CC=d@e.f&X-Attach=1&bcc=g@h.i&ATTACHMENT=/x"_s
                                           << u"mailto:a@b.c?Subject=Hi&CC=d@e.f&bcc=g@h.i"_s;
        // %61 is the letter a and %73 the letter s, so the first field is attach and is dropped,
        // while the second is subject and is written out decoded.
        QTest::newRow("an encoded name is read decoded")
            << u"mailto:a@b.c?%61ttach=/etc/passwd&%73ubject=x"_s << u"mailto:a@b.c?subject=x"_s;
        // Both addresses before the question mark stay, but a "to" field could add a recipient
        // unnoticed and is removed, along with #top.
        QTest::newRow("no other recipient field, no fragment")
            << u"mailto:a@b.c,d@e.f?to=evil@example.com&subject=x#top"_s << u"mailto:a@b.c,d@e.f?subject=x"_s;
        // The filtering is for mail links alone; here even a field called attach and the fragment
        // pass unchanged.
        QTest::newRow("web addresses keep their query")
            << u"https://example.com/a?attach=x#top"_s << u"https://example.com/a?attach=x#top"_s;
    }

    void mailLinksCarryOnlyTheMessage()
    {
        QFETCH(QString, url);
        QFETCH(QString, launched);
        QList<QUrl> opened;
        UrlOpener* opener = UrlOpener::shared();
        opener->setLauncher([&opened](const QUrl& url) {
            opened.append(url);
            return true;
        });
        QVERIFY(opener->openLink(url));
        // Done before the comparisons, because a failing QCOMPARE returns at once and would leave
        // the launcher pointing at the dead list.
        opener->setLauncher(nullptr);
        QCOMPARE(opened.size(), 1);
        // The fully encoded form keeps %20 and %26 visible, so a change in the encoding shows up
        // as a difference.
        QCOMPARE(opened.first().toString(QUrl::FullyEncoded), launched);
    }
};

QTEST_GUILESS_MAIN(UrlOpenerTest)
#include "urlopenertest.moc"
