/*
 * Checks the pinned clock, zone and locale, the handling of the TZ variable, and the kept zone
 * offsets. The pins work by scope: the inner one ends first and hands back the outer values. The
 * offset test uses QTimeZone itself as the reference, over a spread of instants and around each
 * clock change.
 */
#include "model/environment.h"

#include "model/zoneoffsets.h"

#include <QTest>

using namespace Qt::StringLiterals;

class EnvironmentTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void nestedPinsRestoreTheOuterOne()
    {
        const QDateTime outerNow(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC);
        const QDateTime innerNow(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
        Environment::Pin outer(outerNow, QTimeZone("Europe/Paris"));
        {
            Environment::Pin inner(innerNow, QTimeZone("America/New_York"), QLocale(QLocale::French, QLocale::France));
            QCOMPARE(Environment::now(), innerNow);
            QCOMPARE(Environment::timeZone().id(), QByteArray("America/New_York"));
        }
        QCOMPARE(Environment::now(), outerNow);
        QCOMPARE(Environment::timeZone().id(), QByteArray("Europe/Paris"));
        // The outer pin was given no locale and reads as English, so the inner French one must be
        // gone.
        QCOMPARE(Environment::locale().language(), QLocale::English);
    }

    // The system zone is kept between calls, yet a new TZ is seen at the next call.
    void systemZoneFollowsTz()
    {
        const QByteArray saved = qgetenv("TZ");
        // qgetenv returns an empty value both for an unset and for an empty variable, so this flag
        // is needed to restore the right one.
        const bool hadTz = qEnvironmentVariableIsSet("TZ");
        // In January New York is on standard time, so -5 hours holds without daylight saving.
        const QDateTime winter(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC);
        qputenv("TZ", "America/New_York");
        QCOMPARE(Environment::timeZone().offsetFromUtc(winter), -5 * 3600);
        qputenv("TZ", "Asia/Tokyo");
        QCOMPARE(Environment::timeZone().offsetFromUtc(winter), 9 * 3600);
        if (hadTz)
            qputenv("TZ", saved);
        else
            qunsetenv("TZ");
    }

    void zoneOffsetsMatchTheZone_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<int>("year");
        for (const char* zone : {"Europe/Paris", "America/New_York", "Australia/Lord_Howe", "America/Santiago",
                 "Asia/Kolkata", "UTC", "UTC+05:30"}) {
            for (const int year : {1969, 2025, 2040, 2100})
                QTest::addRow("%s %d", zone, year) << QByteArray(zone) << year;
        }
    }

    // Offsets kept per zone and year answer what the zone itself answers, also on both sides of
    // every change and in the years the zone database describes only by its rule.
    void zoneOffsetsMatchTheZone()
    {
        QFETCH(QByteArray, zone);
        QFETCH(int, year);
        const QTimeZone timeZone(zone);
        QVERIFY(timeZone.isValid());
        const QDateTime start(QDate(year, 1, 1), QTime(0, 0), Qt::UTC);
        const QDateTime end(QDate(year + 1, 1, 1), QTime(0, 0), Qt::UTC);
        QList<qint64> instants;
        // Steps of 7 hours and 13 ms drift through the times of day, giving about 1,250 samples a
        // year.
        for (qint64 ms = start.toMSecsSinceEpoch(); ms < end.toMSecsSinceEpoch(); ms += 7 * 3'600'000 + 13)
            instants.append(ms);
        if (timeZone.hasTransitions()) {
            for (const QTimeZone::OffsetData& change : timeZone.transitions(start, end)) {
                const qint64 at = change.atUtc.toMSecsSinceEpoch();
                // The last millisecond before a change still has the old offset, while the change
                // itself has the new one.
                instants << at - 1 << at << at + 1;
            }
        }
        for (const qint64 ms : std::as_const(instants)) {
            const int expected = timeZone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC));
            QVERIFY2(ZoneOffsets::offsetAt(timeZone, ms) == expected,
                qPrintable(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs)));
        }
    }
};

QTEST_GUILESS_MAIN(EnvironmentTest)
#include "environmenttest.moc"
