// test-labels: dbus
#include "platform/singleinstance.h"

#include "navigation/router.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QtConcurrent>

using namespace Qt::StringLiterals;

namespace {

QString velnorBinary()
{
    return QFileInfo(QCoreApplication::applicationDirPath() + u"/../src/velnor"_s).absoluteFilePath();
}

// Calls the running instance from a connection of its own on another thread, so this thread keeps
// serving the call.
QFuture<QDBusMessage> callFromElsewhere(const QString& method, const QVariantList& arguments)
{
    return QtConcurrent::run([method, arguments] {
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"caller"_s);
        QDBusMessage message = QDBusMessage::createMethodCall(SingleInstance::defaultServiceName.toString(),
            SingleInstance::objectPath(SingleInstance::defaultServiceName), SingleInstance::interfaceName.toString(),
            method);
        message.setArguments(arguments);
        const QDBusMessage reply = bus.call(message, QDBus::Block, 10000);
        QDBusConnection::disconnectFromBus(u"caller"_s);
        return reply;
    });
}

} // namespace

class SingleInstanceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "needs the private session bus of scripts/test");
    }

    void objectPath_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::newRow("ours") << u"com.quorvantic.velnor"_s << u"/com/quorvantic/velnor"_s;
        QTest::newRow("dash") << u"org.example.my-app"_s << u"/org/example/my_app"_s;
    }

    void objectPath()
    {
        QFETCH(QString, name);
        QFETCH(QString, path);
        QCOMPARE(SingleInstance::objectPath(name), path);
    }

    void rolesOnTheBus()
    {
        SingleInstance offline(SingleInstance::defaultServiceName.toString(), QDBusConnection(u"no bus"_s));
        QCOMPARE(offline.claim(), SingleInstance::Role::Standalone);

        auto primary = std::make_unique<SingleInstance>();
        QCOMPARE(primary->claim(), SingleInstance::Role::Primary);
        QCOMPARE(primary->claim(), SingleInstance::Role::Primary);

        QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"other"_s);
        {
            SingleInstance second(SingleInstance::defaultServiceName.toString(), other);
            QCOMPARE(second.claim(), SingleInstance::Role::Secondary);
        }
        // The name is free again once the running instance has gone.
        primary.reset();
        SingleInstance next(SingleInstance::defaultServiceName.toString(), other);
        QCOMPARE(next.claim(), SingleInstance::Role::Primary);
        QVERIFY(other.interface()->isServiceRegistered(SingleInstance::defaultServiceName.toString()));
    }

    // A later launch of the application hands its URLs (or a bare activation) to the running one
    // and exits with 0.
    void laterLaunchForwards_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QVariant>("openTaskId");
        QTest::addColumn<bool>("voice");
        QTest::addColumn<int>("activations");

        QTest::newRow("task URL") << QStringList{u"velnor://task/ID"_s} << QVariant(u"ID"_s) << false << 0;
        QTest::newRow("two URLs") << QStringList{u"velnor://voice"_s, u"velnor://task/a%20b"_s} << QVariant(u"a b"_s)
                                  << true << 0;
        QTest::newRow("no URL activates") << QStringList() << QVariant() << false << 1;
    }

    void laterLaunchForwards()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QVariant, openTaskId);
        QFETCH(bool, voice);
        QFETCH(int, activations);

        QVERIFY2(QFileInfo::exists(velnorBinary()), qPrintable(velnorBinary()));
        SingleInstance primary;
        QCOMPARE(primary.claim(), SingleInstance::Role::Primary);
        Router router(nullptr);
        connect(&primary, &SingleInstance::openRequested, &router, [&router](const QStringList& uris) {
            for (const QString& uri : uris)
                router.open(uri);
        });
        QSignalSpy activated(&primary, &SingleInstance::activateRequested);

        QProcess later;
        QSignalSpy finished(&later, &QProcess::finished);
        later.start(velnorBinary(), arguments);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        QCOMPARE(later.exitStatus(), QProcess::NormalExit);
        QVERIFY2(later.exitCode() == 0, later.readAllStandardError().constData());

        QCOMPARE(router.property("openTaskId"), openTaskId);
        QCOMPARE(router.showVoice(), voice);
        QCOMPARE(activated.count(), activations);
    }

    void actions()
    {
        SingleInstance primary;
        primary.setActions({u"add-task"_s, u"dictate-task"_s});
        QCOMPARE(primary.claim(), SingleInstance::Role::Primary);
        QSignalSpy actions(&primary, &SingleInstance::actionRequested);

        auto known = callFromElsewhere(u"ActivateAction"_s, {u"dictate-task"_s, QVariantList(), QVariantMap()});
        QTRY_VERIFY(known.isFinished());
        QCOMPARE(known.result().type(), QDBusMessage::ReplyMessage);
        QCOMPARE(actions.count(), 1);
        QCOMPARE(actions.first().first().toString(), u"dictate-task"_s);

        auto unknown = callFromElsewhere(u"ActivateAction"_s, {u"quit"_s, QVariantList(), QVariantMap()});
        QTRY_VERIFY(unknown.isFinished());
        QCOMPARE(unknown.result().type(), QDBusMessage::ErrorMessage);
        QCOMPARE(unknown.result().errorName(), u"org.freedesktop.DBus.Error.InvalidArgs"_s);
        QCOMPARE(actions.count(), 1);

        // The forwarding side of an action, from a later instance on another thread.
        auto forwarded = QtConcurrent::run([] {
            QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"later"_s);
            bool ok = false;
            {
                SingleInstance later(SingleInstance::defaultServiceName.toString(), bus);
                ok = later.claim() == SingleInstance::Role::Secondary && later.forwardAction(u"add-task"_s);
            }
            QDBusConnection::disconnectFromBus(u"later"_s);
            return ok;
        });
        QTRY_VERIFY(forwarded.isFinished());
        QVERIFY(forwarded.result());
        QCOMPARE(actions.count(), 2);
        QCOMPARE(actions.last().first().toString(), u"add-task"_s);
    }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "singleinstancetest.moc"
