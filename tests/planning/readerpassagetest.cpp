/*
 * Checks the two text functions that turn a passage of an article into a task. Each row of the
 * title table holds a passage and its expected title, and title() compares the two; notes() is
 * checked once on a fixed sentence. The rows together set the rule: the passage is split at the
 * plain space character, the first twelve pieces are joined by single spaces, and an ellipsis
 * follows when that drops something.
 */
#include "planning/core/readerpassage.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The task a passage of an article becomes.
class ReaderPassageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void title_data()
    {
        QTest::addColumn<QString>("passage");
        QTest::addColumn<QString>("title");

        QTest::newRow("four words keep their text") << u"Ship the small thing"_s << u"Ship the small thing"_s;
        QTest::newRow("twelve words keep their text")
            << u"one two three four five six seven eight nine ten eleven twelve"_s
            << u"one two three four five six seven eight nine ten eleven twelve"_s;
        QTest::newRow("thirteen words are cut")
            << u"one two three four five six seven eight nine ten eleven twelve thirteen"_s
            << u"one two three four five six seven eight nine ten eleven twelve…"_s;
        // Both words survive, but joining them with one space loses a character, and this loss
        // alone earns the ellipsis.
        QTest::newRow("a doubled space shortens the text") << u"two  words"_s << u"two words…"_s;
        QTest::newRow("a leading space") << u" leading"_s << u"leading…"_s;
        QTest::newRow("a trailing space") << u"trailing "_s << u"trailing…"_s;
        QTest::newRow("line breaks do not split")
            << u"one\ntwo\nthree\nfour\nfive\nsix\nseven\neight\nnine\nten\neleven\ntwelve\nthirteen"_s
            << u"one\ntwo\nthree\nfour\nfive\nsix\nseven\neight\nnine\nten\neleven\ntwelve\nthirteen"_s;
        QTest::newRow("tabs do not split") << u"a\tb c"_s << u"a\tb c"_s;
        QTest::newRow("no-break spaces do not split") << u"a\u00a0b"_s << u"a\u00a0b"_s;
        QTest::newRow("only spaces") << u"   "_s << u"…"_s;
        // Nothing is dropped from an empty passage, so it gets no ellipsis, unlike the row of
        // spaces above.
        QTest::newRow("empty") << QString() << QString();
        // Characters count as the user sees them: a flag and an accent written as two code points.
        QTest::newRow("graphemes, not code units") << u"🇫🇷 cafe\u0301"_s << u"🇫🇷 cafe\u0301"_s;
        QTest::newRow("graphemes, cut") << u"🇫🇷 b c d e f g h i j k l m"_s << u"🇫🇷 b c d e f g h i j k l…"_s;
    }

    void title()
    {
        QFETCH(QString, passage);
        QFETCH(QString, title);
        QCOMPARE(ReaderPassage::title(passage), title);
    }

    // The passage stands in curly quotes, then a blank line, then the article's title and address
    // joined by a dash; the arguments come in that same order.
    void notes()
    {
        QCOMPARE(ReaderPassage::notes(u"Ship the small thing"_s, u"On focus"_s, u"https://example.com/focus"_s),
            u"“Ship the small thing”\n\nOn focus — https://example.com/focus"_s);
    }
};

QTEST_GUILESS_MAIN(ReaderPassageTest)
#include "readerpassagetest.moc"
