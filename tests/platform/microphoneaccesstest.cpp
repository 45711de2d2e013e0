#include "platform/microphoneaccess.h"

#include "model/environment.h"
#include "testlib/coro.h"

#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

class MicrophoneAccessTest : public QObject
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

    void grantedWhenAnInputExists_data()
    {
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<bool>("granted");
        QTest::newRow("no input device") << QStringList() << false;
        QTest::newRow("a built-in microphone") << QStringList{u"Built-in Audio Analog Stereo"_s} << true;
        QTest::newRow("several inputs") << QStringList{u"Monitor of Speakers"_s, u"USB Headset"_s} << true;
    }

    void grantedWhenAnInputExists()
    {
        QFETCH(QStringList, inputs);
        QFETCH(bool, granted);
        int listings = 0;
        MicrophoneAccess access([&] {
            ++listings;
            return inputs;
        });
        QCOMPARE(Coro::waitFor(access.microphoneAuthorized()), granted);
        // The devices are read at each request: a headset plugged in later counts.
        inputs = QStringList{u"USB Headset"_s};
        QVERIFY(Coro::waitFor(access.microphoneAuthorized()));
        QCOMPARE(listings, 2);
    }
};

QTEST_GUILESS_MAIN(MicrophoneAccessTest)
#include "microphoneaccesstest.moc"
