/*
 * Feeds formatTranscript lowercase word strings, as a recogniser gives them, and compares each
 * result with the exact text wanted. Rows where something must change (spoken times, weekdays,
 * months, the pronoun i, spacing, the first letter) stand next to near misses that must stay
 * words. Qt Test runs formats() once for each row of formats_data(), so a new formatting rule
 * needs new rows and no new function.
 */
#include "capture/core/transcriptformat.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TranscriptFormatTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formats_data()
    {
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("text");
        // A null and an empty QString compare equal, so this row does not settle which of the two
        // comes back.
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("first word capitalised") << u"buy milk"_s << u"Buy milk"_s;
        QTest::newRow("hour with am") << u"call the bank tomorrow at nine am"_s << u"Call the bank tomorrow at 9 am"_s;
        QTest::newRow("hour and minutes with pm")
            << u"book a table at seven thirty pm"_s << u"Book a table at 7:30 pm"_s;
        // Tens and units are added together: forty five becomes 45 after the hour eleven.
        QTest::newRow("compound minutes") << u"call at eleven forty five am"_s << u"Call at 11:45 am"_s;
        QTest::newRow("oh minutes") << u"leave at six oh five pm"_s << u"Leave at 6:05 pm"_s;
        QTest::newRow("teen minutes") << u"start at ten fifteen am"_s << u"Start at 10:15 am"_s;
        QTest::newRow("twelve pm") << u"lunch at twelve pm"_s << u"Lunch at 12 pm"_s;
        QTest::newRow("dotted meridiem") << u"call at nine a.m."_s << u"Call at 9 am"_s;
        QTest::newRow("spelt meridiem") << u"call at nine p m"_s << u"Call at 9 pm"_s;
        // With no am or pm, the at or by in front is what turns an hour and minutes into a time.
        // In the stamps row below, four fifty follows buy and stays in words.
        QTest::newRow("hour and minutes after at") << u"meet at nine thirty"_s << u"Meet at 9:30"_s;
        QTest::newRow("hour and minutes after by") << u"finish by four fifteen"_s << u"Finish by 4:15"_s;
        QTest::newRow("o'clock") << u"call mom at five o'clock"_s << u"Call mom at 5:00"_s;
        QTest::newRow("o'clock with pm") << u"call at five o'clock pm"_s << u"Call at 5:00 pm"_s;
        QTest::newRow("at the start") << u"nine am standup"_s << u"9 am standup"_s;
        QTest::newRow("other numbers stay words") << u"buy two apples"_s << u"Buy two apples"_s;
        // A preceding at is enough for a pair such as nine thirty, but a lone hour also needs am,
        // pm or o'clock.
        QTest::newRow("hour alone is no time") << u"call at nine"_s << u"Call at nine"_s;
        QTest::newRow("number pairs without at stay words")
            << u"buy four fifty cent stamps"_s << u"Buy four fifty cent stamps"_s;
        // Taking this a for the start of a spelt a m would swallow the article.
        QTest::newRow("article a is no meridiem") << u"at nine a meeting"_s << u"At nine a meeting"_s;
        QTest::newRow("thirteen is no hour") << u"thirteen am"_s << u"Thirteen am"_s;
        QTest::newRow("weekdays") << u"send the report by friday"_s << u"Send the report by Friday"_s;
        QTest::newRow("months") << u"renew the passport in june"_s << u"Renew the passport in June"_s;
        // May and march are ordinary words too, so their neighbours decide: in before may, or a
        // day number after march, makes a month.
        QTest::newRow("may as a month") << u"book flights in may"_s << u"Book flights in May"_s;
        QTest::newRow("may as a verb") << u"i may call tomorrow"_s << u"I may call tomorrow"_s;
        QTest::newRow("march before a day") << u"due march twelve"_s << u"Due March twelve"_s;
        QTest::newRow("march as a verb") << u"please march to the office"_s << u"Please march to the office"_s;
        QTest::newRow("i and its contractions")
            << u"remind me what i'll say when i call"_s << u"Remind me what I'll say when I call"_s;
        QTest::newRow("extra spaces") << u"  buy  milk "_s << u"Buy milk"_s;
    }

    void formats()
    {
        QFETCH(QString, words);
        QFETCH(QString, text);
        QCOMPARE(formatTranscript(words), text);
    }
};

// The function under test maps a string to a string, so no application object is needed.
QTEST_APPLESS_MAIN(TranscriptFormatTest)
#include "transcriptformattest.moc"
