#include "platform/microphoneaccess.h"

#include "testlib/coro.h"

#include <QTest>

class MicrophoneAccessTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Linux has no audio permission and no settings page to grant one; a missing device is
    // reported when recording starts.
    void alwaysGranted()
    {
        MicrophoneAccess access;
        QVERIFY(Coro::waitFor(access.microphoneAuthorized()));
    }
};

QTEST_GUILESS_MAIN(MicrophoneAccessTest)
#include "microphoneaccesstest.moc"
