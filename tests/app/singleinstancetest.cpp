// test-labels: dbus
#include "platform/singleinstance.h"

#include "navigation/router.h"
#include "testlib/velnorprogram.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QtConcurrent>

using namespace Qt::StringLiterals;

namespace {

// Calls the running instance from a connection of its own on another thread, so this thread keeps
// serving the call.
QFuture<QDBusMessage> callFromElsewhere(const QString& method, const QVariantList& arguments)
{
    // The name and arguments are captured by value, since the lambda runs on a pool thread after
    // this function has returned.
    return QtConcurrent::run([method, arguments] {
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"caller"_s);
        QDBusMessage message = QDBusMessage::createMethodCall(SingleInstance::defaultServiceName.toString(),
            SingleInstance::objectPath(SingleInstance::defaultServiceName), SingleInstance::interfaceName.toString(),
            method);
        message.setArguments(arguments);
        // Blocks only the pool thread, for at most 10 seconds. The same call made on the test's
        // thread would keep the instance there from answering.
        const QDBusMessage reply = bus.call(message, QDBus::Block, 10000);
        // Frees the connection name, so that the next call opens a fresh connection instead of
        // getting this one back.
        QDBusConnection::disconnectFromBus(u"caller"_s);
        return reply;
    });
}

} // namespace

// The tests share one private session bus and mostly the application's real service name. Each
// instance must be gone before the next test claims that name, which is why they are all local to
// their test.
class SingleInstanceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A failure here makes Qt Test skip all the tests, so a missing bus gives one clear
        // message.
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "needs the private session bus of scripts/test");
    }

    void objectPath_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::newRow("ours") << u"com.quorvantic.velnor"_s << u"/com/quorvantic/velnor"_s;
        // Object paths allow only letters, digits and underscores between slashes, so dots become
        // slashes and the dash becomes an underscore.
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
        // No connection of this name was ever opened, so the object is a disconnected one, and an
        // instance without a bus runs alone.
        SingleInstance offline(SingleInstance::defaultServiceName.toString(), QDBusConnection(u"no bus"_s));
        QCOMPARE(offline.claim(), SingleInstance::Role::Standalone);

        auto primary = std::make_unique<SingleInstance>();
        QCOMPARE(primary->claim(), SingleInstance::Role::Primary);
        // Claiming again must not turn the holder of the name into a secondary.
        QCOMPARE(primary->claim(), SingleInstance::Role::Primary);

        // A bus name belongs to a connection, so a competing instance in the same process needs a
        // connection of its own.
        QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"other"_s);
        {
            SingleInstance second(SingleInstance::defaultServiceName.toString(), other);
            QCOMPARE(second.claim(), SingleInstance::Role::Secondary);
        }
        // The name is free again once the running instance has gone.
        primary.reset();
        SingleInstance next(SingleInstance::defaultServiceName.toString(), other);
        QCOMPARE(next.claim(), SingleInstance::Role::Primary);
        // Asks the bus itself, so the new role is more than the object's own belief.
        QVERIFY(other.interface()->isServiceRegistered(SingleInstance::defaultServiceName.toString()));
    }

    // A later launch of the application hands its URLs (or a bare activation) to the running one
    // and exits with 0, with the activation token its launcher gave it.
    void laterLaunchForwards_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("environment");
        // A QVariant, so that an invalid value can stand for no task having been opened.
        QTest::addColumn<QVariant>("openTaskId");
        QTest::addColumn<bool>("voice");
        QTest::addColumn<int>("activations");
        QTest::addColumn<QString>("token");

        const QStringList wayland{u"XDG_ACTIVATION_TOKEN=wayland-token"_s};
        QTest::newRow("task URL") << QStringList{u"velnor://task/ID"_s} << wayland << QVariant(u"ID"_s) << false << 0
                                  << u"wayland-token"_s;
        // Both URLs travel in one launch and both take effect. The id is percent-decoded on the
        // way: a%20b opens the task "a b".
        QTest::newRow("two URLs") << QStringList{u"velnor://voice"_s, u"velnor://task/a%20b"_s} << QStringList()
                                  << QVariant(u"a b"_s) << true << 0 << QString();
        QTest::newRow("no URL activates") << QStringList() << wayland << QVariant() << false << 1 << u"wayland-token"_s;
        QTest::newRow("X11 startup id") << QStringList() << QStringList{u"DESKTOP_STARTUP_ID=launcher-1_TIME42"_s}
                                        << QVariant() << false << 1 << u"launcher-1_TIME42"_s;
    }

    void laterLaunchForwards()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, environment);
        QFETCH(QVariant, openTaskId);
        QFETCH(bool, voice);
        QFETCH(int, activations);
        QFETCH(QString, token);

        QVERIFY2(QFileInfo::exists(velnorBinary()), qPrintable(velnorBinary()));
        SingleInstance primary;
        QCOMPARE(primary.claim(), SingleInstance::Role::Primary);
        Router router(nullptr);
        QStringList tokens;
        // Both this handler and the next add the token they receive, so tokens gets one entry for
        // each request of either kind.
        connect(&primary, &SingleInstance::openRequested, &router,
            [&router, &tokens](const QStringList& uris, const QString& activationToken) {
                for (const QString& uri : uris)
                    router.open(uri);
                tokens.append(activationToken);
            });
        connect(&primary, &SingleInstance::activateRequested, &router,
            [&tokens](const QString& activationToken) { tokens.append(activationToken); });
        QSignalSpy activated(&primary, &SingleInstance::activateRequested);

        QProcess later;
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        // Tokens inherited from the desktop session that runs the tests would show up in the cases
        // that expect another one or none.
        variables.remove(u"XDG_ACTIVATION_TOKEN"_s);
        variables.remove(u"DESKTOP_STARTUP_ID"_s);
        // Splits at the first equals sign only, so a value may itself contain one.
        for (const QString& variable : environment)
            variables.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
        later.setProcessEnvironment(variables);
        // Connected before the start, so that even a very short run cannot end unnoticed.
        QSignalSpy finished(&later, &QProcess::finished);
        later.start(velnorBinary(), arguments);
        // Waits with the event loop running: the primary lives on this thread and has to answer
        // the launched process. A blocking waitForFinished() would leave that process without a
        // reply.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        QCOMPARE(later.exitStatus(), QProcess::NormalExit);
        QVERIFY2(later.exitCode() == 0, later.readAllStandardError().constData());

        QCOMPARE(router.property("openTaskId"), openTaskId);
        QCOMPARE(router.showVoice(), voice);
        QCOMPARE(activated.count(), activations);
        // Exactly one entry, even for two URLs, so they arrived in a single request. Without a
        // token in the environment that entry is the empty string.
        QCOMPARE(tokens, QStringList{token});
    }

    // Which token of the platform data the raised window gets: the Wayland one first, text only,
    // and nothing that could end or split the value it is put in.
    void activationToken_data()
    {
        QTest::addColumn<QVariantMap>("platformData");
        QTest::addColumn<QString>("token");
        QTest::newRow("none") << QVariantMap() << QString();
        QTest::newRow("Wayland") << QVariantMap{{u"activation-token"_s, u"w"_s}} << u"w"_s;
        QTest::newRow("X11") << QVariantMap{{u"desktop-startup-id"_s, u"x_TIME1"_s}} << u"x_TIME1"_s;
        QTest::newRow("both") << QVariantMap{{u"activation-token"_s, u"w"_s}, {u"desktop-startup-id"_s, u"x"_s}}
                              << u"w"_s;
        // An empty Wayland token counts as missing, so the X11 one is used.
        QTest::newRow("empty Wayland token")
            << QVariantMap{{u"activation-token"_s, QString()}, {u"desktop-startup-id"_s, u"x"_s}} << u"x"_s;
        // The number 42 could be converted to text, but only a real string is taken.
        QTest::newRow("not text") << QVariantMap{{u"activation-token"_s, 42}} << QString();
        // Both values hold a control character, a line break in one and a null character in the
        // other. Each is refused, so nothing is left to fall back on.
        QTest::newRow("a control character")
            << QVariantMap{{u"activation-token"_s, u"a\nXDG_X=1"_s}, {u"desktop-startup-id"_s, u"b\u0000"_s}}
            << QString();
    }

    void activationToken()
    {
        QFETCH(QVariantMap, platformData);
        QFETCH(QString, token);
        QCOMPARE(SingleInstance::activationToken(platformData), token);
    }

    void launchPlatformData()
    {
        // A default-constructed environment is empty and does not read the variables of the test
        // process.
        QProcessEnvironment environment;
        QCOMPARE(SingleInstance::launchPlatformData(environment), QVariantMap());
        environment.insert(u"XDG_ACTIVATION_TOKEN"_s, u"w"_s);
        environment.insert(u"DESKTOP_STARTUP_ID"_s, u"x_TIME1"_s);
        // Both tokens are passed on unchanged under their own keys; the choice between them is
        // left to activationToken() on the receiving side.
        const QVariantMap expected{{u"activation-token"_s, u"w"_s}, {u"desktop-startup-id"_s, u"x_TIME1"_s}};
        QCOMPARE(SingleInstance::launchPlatformData(environment), expected);
    }

    // `velnor --quit` asks the running instance and returns once its name has gone; without one
    // running it has nothing to do. No display is needed.
    void quitCommand_data()
    {
        QTest::addColumn<bool>("running");
        // Whether the instance offers the quit action. In the "refuses" case it holds the name but
        // offers only sync, and the command ends with status 1.
        QTest::addColumn<bool>("takesQuit");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::newRow("running") << true << true << 0 << QString();
        QTest::newRow("none running") << false << false << 0 << u"Velnor is not running."_s;
        QTest::newRow("refuses") << true << false << 1 << u"did not answer"_s;
    }

    void quitCommand()
    {
        QFETCH(bool, running);
        QFETCH(bool, takesQuit);
        QFETCH(int, status);
        QFETCH(QString, error);

        // On the heap, so that it can be ended in the middle of the test. When nothing should be
        // running it still exists but never claims the name.
        auto primary = std::make_unique<SingleInstance>();
        primary->setActions(takesQuit ? QStringList{u"quit"_s} : QStringList{u"sync"_s});
        if (running)
            QCOMPARE(primary->claim(), SingleInstance::Role::Primary);
        QStringList asked;
        // The pointer is captured by reference so that the timer can reset it. Resetting it
        // directly here would destroy the instance while it is still emitting this signal.
        connect(primary.get(), &SingleInstance::actionRequested, this, [&](const QString& action) {
            asked.append(action);
            // The instance ends a little later, after its last write.
            QTimer::singleShot(300, this, [&primary] { primary.reset(); });
        });

        QProcess command;
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        // Without these variables the command cannot reach a display, so an attempt to open one
        // would make it fail.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            variables.remove(QString::fromLatin1(name));
        command.setProcessEnvironment(variables);
        QSignalSpy finished(&command, &QProcess::finished);
        command.start(velnorBinary(), {u"--quit"_s});
        // The event loop runs while waiting, which both the answer to the command and the 300 ms
        // timer depend on.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        const QString stderrText = QString::fromUtf8(command.readAllStandardError());
        QCOMPARE(command.exitStatus(), QProcess::NormalExit);
        QVERIFY2(command.exitCode() == status, qPrintable(stderrText));
        QCOMPARE(asked, takesQuit ? QStringList{u"quit"_s} : QStringList());
        if (error.isEmpty())
            QVERIFY2(stderrText.isEmpty(), qPrintable(stderrText));
        else
            QVERIFY2(stderrText.contains(error), qPrintable(stderrText));
        // The instance must already be gone when the command has finished, which shows that it
        // waited out the delay. An instance that was not asked to quit is still there.
        QCOMPARE(primary == nullptr, takesQuit);
    }

    void actions()
    {
        SingleInstance primary;
        primary.setActions({u"add-task"_s, u"dictate-task"_s});
        QCOMPARE(primary.claim(), SingleInstance::Role::Primary);
        QSignalSpy actions(&primary, &SingleInstance::actionRequested);

        // The arguments are the action's name, its parameters and the platform data, which here
        // carries the launcher's token.
        auto known = callFromElsewhere(u"ActivateAction"_s,
            {u"dictate-task"_s, QVariantList(), QVariantMap{{u"activation-token"_s, u"launcher-token"_s}}});
        QTRY_VERIFY(known.isFinished());
        QCOMPARE(known.result().type(), QDBusMessage::ReplyMessage);
        QCOMPARE(actions.count(), 1);
        QCOMPARE(actions.first().first().toString(), u"dictate-task"_s);
        // The signal carries the extracted token as its third argument, not the whole platform
        // data.
        QCOMPARE(actions.first().at(2).toString(), u"launcher-token"_s);

        auto unknown = callFromElsewhere(u"ActivateAction"_s, {u"erase-everything"_s, QVariantList(), QVariantMap()});
        QTRY_VERIFY(unknown.isFinished());
        QCOMPARE(unknown.result().type(), QDBusMessage::ErrorMessage);
        QCOMPARE(unknown.result().errorName(), u"org.freedesktop.DBus.Error.InvalidArgs"_s);
        // Still the one from before: an unknown action is answered with an error and never reaches
        // the application.
        QCOMPARE(actions.count(), 1);

        // The forwarding side of an action, from a later instance on another thread.
        auto forwarded = QtConcurrent::run([] {
            QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"later"_s);
            bool ok = false;
            {
                // The inner scope destroys the instance before its connection is closed below.
                SingleInstance later(SingleInstance::defaultServiceName.toString(), bus);
                // The role is claimed first, and the action is forwarded only if another instance
                // holds the name. The result is true only when both steps succeed.
                ok = later.claim() == SingleInstance::Role::Secondary
                    && later.forwardAction(u"add-task"_s, {}, {{u"desktop-startup-id"_s, u"x_TIME7"_s}});
            }
            QDBusConnection::disconnectFromBus(u"later"_s);
            return ok;
        });
        // The forwarding thread waits for an answer that this thread has to give, so the event
        // loop must keep running.
        QTRY_VERIFY(forwarded.isFinished());
        QVERIFY(forwarded.result());
        QCOMPARE(actions.count(), 2);
        QCOMPARE(actions.last().first().toString(), u"add-task"_s);
        // With no Wayland token in the platform data, the X11 startup id arrives in its place.
        QCOMPARE(actions.last().at(2).toString(), u"x_TIME7"_s);
    }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "singleinstancetest.moc"
