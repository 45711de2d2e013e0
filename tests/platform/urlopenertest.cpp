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
        QTest::newRow("http to localhost") << u"http://LOCALHOST:8765/connect/x"_s << true << true << true;
        QTest::newRow("http to ::1") << u"http://[::1]:8765/"_s << true << true << true;
        QTest::newRow("http elsewhere") << u"http://example.com/connect/x"_s << true << true << false;
        QTest::newRow("http to a look-alike") << u"http://127.0.0.1.example.com/"_s << true << true << false;
        QTest::newRow("upper-case scheme") << u"HTTPS://example.com"_s << true << true << true;
        QTest::newRow("no scheme") << u"example.com"_s << false << false << false;
        QTest::newRow("scheme without host") << u"https:///path"_s << false << false << false;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false << false << false;
        QTest::newRow("smb") << u"smb://host/share"_s << false << false << false;
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << false << false << false;
        QTest::newRow("data") << u"data:text/html,<b>x</b>"_s << false << false << false;
        QTest::newRow("mailto") << u"mailto:ana@example.com"_s << false << true << false;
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
        QVERIFY(!opener->openWeb(u"mailto:ana@example.com"_s));
        QVERIFY(opener->openLink(u"mailto:ana@example.com"_s));
        QVERIFY(!opener->openLink(u"file:///etc/passwd"_s));

        QCOMPARE(launched, (QList<QUrl>{QUrl(u"https://example.com/x"_s), QUrl(u"mailto:ana@example.com"_s)}));
        QCOMPARE(refused.count(), 2);
        opener->setLauncher(nullptr);
    }
};

QTEST_GUILESS_MAIN(UrlOpenerTest)
#include "urlopenertest.moc"
