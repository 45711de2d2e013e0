/*
 * Checks what a link shows when its kind, site name or image address varies: the source label, its
 * initial, the gradient used as a fallback and the parsed image URL. The kind decides first, and
 * the known kinds bring a fixed label or gradient. Other kinds fall back to the site name and to a
 * common gradient. The functions are static and depend on their arguments, so the tests need no
 * set-up order among themselves.
 */
#include "design/linkface.h"

#include "model/environment.h"
#include "model/linkpreview.h"

#include <QTest>

using namespace Qt::StringLiterals;

class LinkFaceTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Environment::Pin> m_pin;

private Q_SLOTS:
    void initTestCase()
    {
        m_pin = std::make_unique<Environment::Pin>(
            QDateTime(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC), QTimeZone("Europe/Paris"));
    }

    void sourceAndInitial_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("siteName");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("initial");
        // The fixed label wins over the site name, so twitter.com does not appear.
        QTest::newRow("x") << u"x"_s << u"twitter.com"_s << u"X"_s << u"X"_s;
        QTest::newRow("instagram") << u"instagram"_s << u""_s << u"Instagram"_s << u"I"_s;
        QTest::newRow("linkedin") << u"linkedin"_s << u"linkedin.com"_s << u"LinkedIn"_s << u"L"_s;
        QTest::newRow("youtube") << u"youtube"_s << u"youtube.com"_s << u"YouTube"_s << u"Y"_s;
        QTest::newRow("tiktok") << u"tiktok"_s << u"tiktok.com"_s << u"TikTok"_s << u"T"_s;
        // Kinds are compared with case. "X" counts as unknown, and the site name is used.
        QTest::newRow("capital X is not x") << u"X"_s << u"nitter.net"_s << u"nitter.net"_s << u"N"_s;
        QTest::newRow("a web page") << u"web"_s << u"Le Monde"_s << u"Le Monde"_s << u"L"_s;
        QTest::newRow("accented site") << u"web"_s << u"\u00e9lan vital"_s << u"\u00e9lan vital"_s << u"\u00c9"_s;
        // The letter and its combining accent are two code units but one visible character. Taking
        // the first unit would give a bare E.
        QTest::newRow("decomposed accent stays whole")
            << u"web"_s << u"e\u0301cole"_s << u"e\u0301cole"_s << u"E\u0301"_s;
        // The emoji is a surrogate pair in UTF-16, so its first unit alone would be half a
        // character.
        QTest::newRow("emoji site") << u"web"_s << u"\U0001F4F0 News"_s << u"\U0001F4F0 News"_s << u"\U0001F4F0"_s;
        // Without a name there is no initial either, and asking for one must cope with an empty
        // string.
        QTest::newRow("no site name") << u"web"_s << QString() << QString() << QString();
    }

    void sourceAndInitial()
    {
        QFETCH(QString, kind);
        QFETCH(QString, siteName);
        QFETCH(QString, source);
        QFETCH(QString, initial);
        QCOMPARE(LinkFace::displaySource(kind, siteName), source);
        LinkPreview link;
        link.kind = kind;
        link.siteName = siteName;
        // The overload taking a LinkPreview must agree with the one taking kind and site name.
        QCOMPARE(LinkFace::displaySource(link), source);
        // Taken from the label and not from the site name: the x row expects X, where twitter.com
        // would give T.
        QCOMPARE(LinkFace::initial(source), initial);
    }

    void fallbackGradient_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QList<QColor>>("stops");
        // QColor keeps these channels as 16-bit integers and compares them exactly, so the stops
        // have to match the implementation to that precision.
        const auto rgb = [](qreal r, qreal g, qreal b) { return QColor::fromRgbF(float(r), float(g), float(b)); };
        // The gradient expected for every kind without one of its own, including the empty kind.
        const QList<QColor> other{rgb(0.62, 0.60, 0.56), rgb(0.42, 0.40, 0.37)};
        QTest::newRow("x") << u"x"_s << QList<QColor>{rgb(0.2, 0.2, 0.2), rgb(0.07, 0.07, 0.07)};
        // Three stops where the others have two, so code that draws a gradient cannot assume a
        // fixed number.
        QTest::newRow("instagram") << u"instagram"_s
                                   << QList<QColor>{
                                          rgb(0.96, 0.76, 0.55), rgb(0.83, 0.35, 0.31), rgb(0.42, 0.23, 0.40)};
        QTest::newRow("linkedin") << u"linkedin"_s << QList<QColor>{rgb(0.18, 0.50, 0.82), rgb(0.04, 0.31, 0.59)};
        QTest::newRow("youtube") << u"youtube"_s << QList<QColor>{rgb(0.90, 0.20, 0.15), rgb(0.60, 0.05, 0.05)};
        QTest::newRow("tiktok has no gradient of its own") << u"tiktok"_s << other;
        QTest::newRow("capital X") << u"X"_s << other;
        QTest::newRow("empty") << QString() << other;
    }

    void fallbackGradient()
    {
        QFETCH(QString, kind);
        QFETCH(QList<QColor>, stops);
        QCOMPARE(LinkFace::fallbackGradient(kind), stops);
    }

    void imageUrl_data()
    {
        // A QVariant column, because a value from QML may be undefined (an invalid QVariant) or
        // null as well as a string.
        QTest::addColumn<QVariant>("text");
        QTest::addColumn<QUrl>("expected");
        QTest::newRow("https") << QVariant(u"https://cdn.example.com/a.jpg"_s)
                               << QUrl(u"https://cdn.example.com/a.jpg"_s);
        QTest::newRow("absent") << QVariant() << QUrl();
        QTest::newRow("null") << QVariant::fromValue(nullptr) << QUrl();
        QTest::newRow("empty") << QVariant(QString()) << QUrl();
        // A space is tolerated in a path but not in a host name, so this address is invalid. The
        // result must be an empty URL and not a broken one.
        QTest::newRow("does not parse") << QVariant(u"http://exa mple.com/a b.jpg"_s) << QUrl();
    }

    void imageUrl()
    {
        QFETCH(QVariant, text);
        QFETCH(QUrl, expected);
        QCOMPARE(LinkFace::imageUrl(text), expected);
    }
};

QTEST_MAIN(LinkFaceTest)
#include "linkfacetest.moc"
