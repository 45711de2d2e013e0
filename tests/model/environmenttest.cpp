#include "model/environment.h"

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
        QCOMPARE(Environment::locale().language(), QLocale::English);
    }
};

QTEST_GUILESS_MAIN(EnvironmentTest)
#include "environmenttest.moc"
