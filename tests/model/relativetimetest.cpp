// test-labels: unit
#include "model/relativetime.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Qt Test calls the private slots by name and runs format() once for each row of format_data().
// The reference moment, the zone and the locale are all passed in as arguments, so the expected
// words do not depend on when or where the test runs.
class RelativeTimeTest : public QObject
{
    Q_OBJECT

    // Friday 14 March 2025, 10:30 in Paris.
    const QDateTime m_reference{QDate(2025, 3, 14), QTime(9, 30), Qt::UTC};
    const QTimeZone m_zone{"Europe/Paris"};

private Q_SLOTS:
    void format_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("french");

        // Typed as qint64 because the "seconds" column is qint64 and Qt Test rejects a row whose
        // value has another type; a bare int would not do.
        const qint64 minute = 60;
        const qint64 hour = 3600;
        const qint64 day = 86400;
        QTest::newRow("same moment") << qint64(0) << u"now"_s << u"maintenant"_s;
        QTest::newRow("one second ago") << qint64(-1) << u"1 second ago"_s << u"il y a 1 seconde"_s;
        QTest::newRow("seconds ago") << qint64(-30) << u"30 seconds ago"_s << u"il y a 30 secondes"_s;
        QTest::newRow("one minute ago") << -minute << u"1 minute ago"_s << u"il y a 1 minute"_s;
        QTest::newRow("59 minutes ago") << -59 * minute << u"59 minutes ago"_s << u"il y a 59 minutes"_s;
        QTest::newRow("hours ago") << -3 * hour << u"3 hours ago"_s << u"il y a 3 heures"_s;
        // 23 hours back is 11:30 on 13 March in Paris. The date has changed but a full day has not
        // passed, so hours are still counted; 26 hours back gives 08:30 that day and reads as
        // yesterday.
        QTest::newRow("23 hours ago is not yesterday") << -23 * hour << u"23 hours ago"_s << u"il y a 23 heures"_s;
        QTest::newRow("a day and more ago") << -26 * hour << u"yesterday"_s << u"hier"_s;
        QTest::newRow("two days ago") << -2 * day << u"2 days ago"_s << u"avant-hier"_s;
        QTest::newRow("six days ago") << -6 * day << u"6 days ago"_s << u"il y a 6 jours"_s;
        QTest::newRow("a week ago") << -7 * day << u"last week"_s << u"la semaine dernière"_s;
        QTest::newRow("ten days ago is still a week") << -10 * day << u"last week"_s << u"la semaine dernière"_s;
        QTest::newRow("two weeks ago") << -14 * day << u"2 weeks ago"_s << u"il y a 2 semaines"_s;
        // 14 February: one calendar month earlier.
        QTest::newRow("a month ago") << -28 * day << u"last month"_s << u"le mois dernier"_s;
        // 95 days back is 9 December 2024, which is three whole calendar months and a few days.
        QTest::newRow("three months ago") << -95 * day << u"3 months ago"_s << u"il y a 3 mois"_s;
        QTest::newRow("a year ago") << -366 * day << u"last year"_s << u"l’année dernière"_s;
        // 731 days back is exactly 14 March 2023, since the span holds 29 February 2024. One day
        // less would fall short of two calendar years.
        QTest::newRow("two years ago") << -731 * day << u"2 years ago"_s << u"il y a 2 ans"_s;
        QTest::newRow("in an hour") << hour << u"in 1 hour"_s << u"dans 1 heure"_s;
        QTest::newRow("in two hours") << 2 * hour << u"in 2 hours"_s << u"dans 2 heures"_s;
        QTest::newRow("tomorrow") << day << u"tomorrow"_s << u"demain"_s;
        // French has its own word for two days away where English counts, so the two columns
        // cannot be derived from each other.
        QTest::newRow("in two days") << 2 * day << u"in 2 days"_s << u"après-demain"_s;
        QTest::newRow("next week") << 8 * day << u"next week"_s << u"la semaine prochaine"_s;
        QTest::newRow("next year") << 400 * day << u"next year"_s << u"l’année prochaine"_s;
    }

    void format()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, english);
        QFETCH(QString, french);
        const QDateTime moment = m_reference.addSecs(seconds);
        QCOMPARE(RelativeTime::format(moment, m_reference, m_zone, QLocale(QLocale::English, QLocale::UnitedStates)),
            english);
        QCOMPARE(RelativeTime::format(moment, m_reference, m_zone, QLocale(QLocale::French, QLocale::France)), french);
    }

    // Days count on the calendar of the user's zone: across the spring change a day is 23 hours.
    void daysFollowTheWallClock()
    {
        const QDateTime sunday(QDate(2025, 3, 30), QTime(10, 0), m_zone);
        const QDateTime saturday(QDate(2025, 3, 29), QTime(10, 0), m_zone);
        // Guards the premise: Paris skips an hour that night, so 82,800 seconds pass instead of
        // 86,400. Counting elapsed hours would give "23 hours ago" here.
        QCOMPARE(saturday.secsTo(sunday), 23 * 3600);
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        QCOMPARE(RelativeTime::format(saturday, sunday, m_zone, english), u"yesterday"_s);
        QCOMPARE(RelativeTime::format(sunday, saturday, m_zone, english), u"tomorrow"_s);
        // Thousands are grouped as the locale writes numbers.
        QCOMPARE(RelativeTime::format(sunday.addYears(-1500), sunday, m_zone, english), u"1,500 years ago"_s);
    }
};

QTEST_GUILESS_MAIN(RelativeTimeTest)
#include "relativetimetest.moc"
