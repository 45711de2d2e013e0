/*
 * Checks how a ClockFace turns an hour from 0 to 23 into a place on the face and back. hourIndex()
 * and periodIndex() give the place, and hourOf() must return the hour they came from. The faces()
 * test compares titles for chosen hours in several locales, while everyHourRoundTrips() goes
 * through the whole day on a 12-hour and a 24-hour face.
 */
#include "design/clockface.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The time picker follows the locale's clock: what each face shows for an hour, and which hour
// a choice on the face gives back.
class ClockFaceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void faces_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("hour");
        QTest::addColumn<bool>("twelveHour");
        QTest::addColumn<bool>("periodFirst");
        QTest::addColumn<QString>("hourTitle");
        QTest::addColumn<QString>("periodTitle");

        // Midnight and noon both read 12 on this face; only the period tells them apart.
        QTest::newRow("en_US midnight") << u"en_US"_s << 0 << true << false << u"12"_s << u"AM"_s;
        QTest::newRow("en_US early") << u"en_US"_s << 4 << true << false << u"4"_s << u"AM"_s;
        QTest::newRow("en_US noon") << u"en_US"_s << 12 << true << false << u"12"_s << u"PM"_s;
        QTest::newRow("en_US evening") << u"en_US"_s << 23 << true << false << u"11"_s << u"PM"_s;
        // Korean puts the period before the hour, which periodFirst reports so that the columns
        // can follow.
        QTest::newRow("ko_KR period first") << u"ko_KR"_s << 16 << true << true << u"4"_s << u"오후"_s;
        QTest::newRow("fr_FR early") << u"fr_FR"_s << 4 << false << false << u"04"_s << QString();
        QTest::newRow("fr_FR evening") << u"fr_FR"_s << 23 << false << false << u"23"_s << QString();
        QTest::newRow("en_GB noon") << u"en_GB"_s << 12 << false << false << u"12"_s << QString();
        // Padding follows the locale as well: 4 here, but 04 in French, though both use 24 hours.
        QTest::newRow("fi_FI unpadded") << u"fi_FI"_s << 4 << false << false << u"4"_s << QString();
    }

    void faces()
    {
        QFETCH(QString, locale);
        QFETCH(int, hour);
        QFETCH(bool, twelveHour);
        QFETCH(bool, periodFirst);
        QFETCH(QString, hourTitle);
        QFETCH(QString, periodTitle);

        const ClockFace face{QLocale(locale)};
        QCOMPARE(face.twelveHour(), twelveHour);
        QCOMPARE(face.periodFirst(), periodFirst);
        QCOMPARE(face.hourTitles().size(), twelveHour ? 12 : 24);
        QCOMPARE(face.periodTitles().size(), twelveHour ? 2 : 0);
        QCOMPARE(face.minuteTitles().size(), 60);
        // Minutes keep two digits in every row, even for fi_FI, where the hours are not padded.
        QCOMPARE(face.minuteTitles().at(5), u"05"_s);

        const int row = face.hourIndex(hour);
        const int period = face.periodIndex(hour);
        // The title is looked up through the index, so the test does not depend on where the face
        // places 12.
        QCOMPARE(face.hourTitles().at(row), hourTitle);
        // A 24-hour face has an empty period list, so at() may be called only on a 12-hour one.
        QCOMPARE(twelveHour ? face.periodTitles().at(period) : QString(), periodTitle);
        // A choice on the face gives the same hour back.
        QCOMPARE(face.hourOf(row, period), hour);
    }

    // Every hour of the day has one place on each face, and no two hours share one.
    void everyHourRoundTrips()
    {
        for (const char* name : {"en_US", "fr_FR"}) {
            const ClockFace face{QLocale(QString::fromLatin1(name))};
            // Holds pairs because twelve rows must serve 24 hours on the 12-hour face: a row alone
            // comes up twice, once in each period.
            QSet<QPair<int, int>> places;
            for (int hour = 0; hour < 24; ++hour) {
                const QPair<int, int> place{face.hourIndex(hour), face.periodIndex(hour)};
                QVERIFY(place.first >= 0 && place.first < face.hourTitles().size());
                QCOMPARE(face.hourOf(place.first, place.second), hour);
                places.insert(place);
            }
            // A set drops duplicates, so a size of 24 means that no two hours landed on the same
            // place.
            QCOMPARE(places.size(), 24);
        }
    }
};

QTEST_GUILESS_MAIN(ClockFaceTest)
#include "clockfacetest.moc"
