// test-labels: unit
#include "model/layouttext.h"

#include "model/graphemes.h"
#include "testlib/repeatedtext.h"

#include <QTest>

using namespace Qt::StringLiterals;

// A title is cut to what a view can show before it is laid out: short ones pass as they are, long
// ones lose their end but never half a character, and say so with an ellipsis.
class LayoutTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bounded_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("limit");
        QTest::addColumn<QString>("shown");
        QTest::newRow("short") << u"Budget review"_s << qsizetype(20) << u"Budget review"_s;
        QTest::newRow("exactly the limit") << u"abcde"_s << qsizetype(5) << u"abcde"_s;
        QTest::newRow("cut") << u"abcdefgh"_s << qsizetype(5) << u"abcde…"_s;
        // "é" as a letter and its combining accent: the accent stays with its letter.
        QTest::newRow("combining mark at the limit") << u"abcde\u0301fg"_s << qsizetype(5) << u"abcd…"_s;
        // An emoji is a surrogate pair: never one half of it.
        QTest::newRow("surrogate pair at the limit") << u"abcd😀fg"_s << qsizetype(5) << u"abcd…"_s;
        QTest::newRow("flag") << u"ab🇫🇷🇫🇷"_s << qsizetype(5) << u"ab…"_s;
        QTest::newRow("family") << u"a👩‍👩‍👧‍👦b"_s << qsizetype(8) << u"a…"_s;
        // A letter under more marks than the cut looks at is cut between code points.
        QTest::newRow("one endless cluster") << u"e"_s + repeatedText(u"\u0301"_s, 500) << qsizetype(200)
                                             << u"e"_s + repeatedText(u"\u0301"_s, 199) + u"…"_s;
    }

    void bounded()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, limit);
        QFETCH(QString, shown);
        QCOMPARE(LayoutText::bounded(text, limit), shown);
    }

    // Ten megabytes cost what a few characters do: only the cut's surroundings are read.
    void aHugeTitle()
    {
        const QString title = repeatedText(u"Quarterly budget review "_s, 10 * 1024 * 1024);
        const QString shown = LayoutText::bounded(title);
        QVERIFY(shown.size() <= LayoutText::rowLimit + 1);
        QVERIFY(shown.endsWith(u'…'));
        QVERIFY(title.startsWith(shown.chopped(1)));
        QCOMPARE(Graphemes::boundaryAtOrAfter(title, title.size() + 5), title.size());
        QCOMPARE(Graphemes::boundaryAtOrBefore(title, -3), 0);
    }
};

QTEST_GUILESS_MAIN(LayoutTextTest)
#include "layouttexttest.moc"
