// test-labels: unit
#include "platform/sockettuning.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

// TCP connections without Nagle's algorithm, set on the way through connect(2).
class SocketTuningTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { SocketTuning::setLowDelay(false); }

    // Only connections made while the low delay is on get it; both address families.
    void tcpConnections_data()
    {
        QTest::addColumn<QHostAddress>("address");
        QTest::addColumn<bool>("lowDelay");

        QTest::newRow("IPv4, on") << QHostAddress(QHostAddress::LocalHost) << true;
        QTest::newRow("IPv4, off") << QHostAddress(QHostAddress::LocalHost) << false;
        QTest::newRow("IPv6, on") << QHostAddress(QHostAddress::LocalHostIPv6) << true;
    }

    void tcpConnections()
    {
        QFETCH(QHostAddress, address);
        QFETCH(bool, lowDelay);
        QTcpServer server;
        if (!server.listen(address))
            QSKIP("no such loopback address here");
        SocketTuning::setLowDelay(lowDelay);

        QTcpSocket socket;
        socket.connectToHost(address, server.serverPort());
        QVERIFY(socket.waitForConnected(5000));
        QCOMPARE(socket.socketOption(QAbstractSocket::LowDelayOption).toInt(), lowDelay ? 1 : 0);
    }

    // The error of a failed connect reaches the caller as it was: Qt reads errno after the call.
    void failuresReachTheCaller()
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 closed = probe.serverPort();
        probe.close();
        SocketTuning::setLowDelay(true);

        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, closed);
        QVERIFY(!socket.waitForConnected(5000));
        QCOMPARE(socket.error(), QAbstractSocket::ConnectionRefusedError);
    }
};

QTEST_GUILESS_MAIN(SocketTuningTest)
#include "sockettuningtest.moc"
