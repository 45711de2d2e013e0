/*
 * Checks how a time of day is written for several locales, once with its minutes and once as the
 * hour alone. Each data row names a locale and the two texts expected for it; QTest runs the test
 * slot once per row, which formats fixed times and compares the results exactly.
 */
#include "model/timeformat.h"

#include <QLocale>
#include <QTest>
#include <QTime>

using namespace Qt::StringLiterals;

class TimeFormatTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Seconds never show, whatever the locale's short form holds; its words and day periods stay.
    void shortTime_data()
    {
        QTest::addColumn<QString>("localeName");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("hour");

        QTest::newRow("C writes seconds in its short form") << u"C"_s << u"14:05"_s << u"14"_s;
        QTest::newRow("day period") << u"en_US"_s << u"2:05 PM"_s << u"2 PM"_s;
        QTest::newRow("French") << u"fr_FR"_s << u"14:05"_s << u"14"_s;
        QTest::newRow("quoted word between the fields") << u"fr_CA"_s << u"14 h 05"_s << u"14 h"_s;
        QTest::newRow("dot separator") << u"fi_FI"_s << u"14.05"_s << u"14"_s;
        QTest::newRow("day period first") << u"ko_KR"_s << u"오후 2:05"_s << u"오후 2"_s;
        QTest::newRow("quoted word after the fields") << u"bg_BG"_s << u"14:05 ч."_s << u"14 ч."_s;
    }

    void shortTime()
    {
        QFETCH(QString, localeName);
        QFETCH(QString, time);
        QFETCH(QString, hour);
        const QLocale locale(localeName);
        // The 30 seconds are there to be dropped: a format that kept them would give 14:05:30 for
        // the C locale.
        QCOMPARE(TimeFormat::shortTime(QTime(14, 5, 30), locale), time);
        // hourOnly returns a format, not a text, so the same locale has to apply it.
        QCOMPARE(locale.toString(QTime(14, 0), TimeFormat::hourOnly(locale)), hour);
    }
};

QTEST_GUILESS_MAIN(TimeFormatTest)
#include "timeformattest.moc"
