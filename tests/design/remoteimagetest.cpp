// test-labels: qml
#include "design/remoteimage.h"

#include "design/imagememory.h"
#include "model/environment.h"
#include "testlib/qmlharness.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// References the module's plugin from this executable. A statically linked QML plugin can
// otherwise be dropped by the linker, and the "import Velnor" in image() would not resolve.
Q_IMPORT_QML_PLUGIN(VelnorPlugin)

using namespace Qt::StringLiterals;

namespace {
QByteArray encode(const QSize& size, const char* format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0x6f, 0xa8, 0xdc));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes;
}
} // namespace

// A small HTTP/1.1 server on loopback: fixed answers by path, and a record of every request.
class ImageServer : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        QByteArray path;
        QList<QByteArray> headerNames;
    };

    ImageServer()
    {
        // Port 0 lets the system pick a free port, so url() gives a usable address only after this
        // call.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
                connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                    // A socket still held when it disconnects got no answer, so the client gave up
                    // on it. For a socket that is not held, removeAll() returns 0 and nothing is
                    // counted.
                    if (m_held.removeAll(socket) > 0)
                        ++abandoned;
                    socket->deleteLater();
                });
            }
        });
    }

    // Accepted sockets are children of the QTcpServer, so findChildren() reaches them. Members are
    // destroyed in reverse order, m_held and m_buffers before m_server, so a socket closing along
    // with m_server would otherwise run the disconnected handler on a list that is already gone.
    ~ImageServer() override
    {
        // The sockets die with the server below; they must not call back into this half-destroyed object.
        for (QTcpSocket* socket : m_server.findChildren<QTcpSocket*>())
            socket->disconnect(this);
    }

    QUrl url(const QString& path) const
    {
        return QUrl(u"http://127.0.0.1:%1%2"_s.arg(m_server.serverPort()).arg(path));
    }

    // Larger than both limits the tests use, with sides of 4 to 3: a limit of 360 gives 360 by
    // 270.
    QByteArray photo = encode(QSize(4000, 3000), "jpeg");
    // Below the default limit of 360, so it is expected back at its own size.
    QByteArray small = encode(QSize(100, 50), "png");
    // Appended before the answer is written: a count here shows that a request arrived, not that
    // the client has handled the reply.
    QList<Request> requests;
    int abandoned = 0;

private:
    // One readyRead may bring only part of a request, so bytes collect per socket until the blank
    // line that ends the headers. The buffer is then emptied, ready for another request on the
    // same connection.
    void serve(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        buffer.clear();
        Request request;
        // "GET /photo.jpg HTTP/1.1" splits into three parts, and part 1 is the path. value() gives
        // an empty array for a malformed line, which ends in the 404 branch.
        request.path = lines.value(0).split(' ').value(1);
        for (qsizetype i = 1; i < lines.size(); ++i)
            request.headerNames.append(lines.at(i).split(':').value(0).trimmed().toLower());
        requests.append(request);

        if (request.path == "/photo.jpg")
            reply(socket, "200 OK", "image/jpeg", photo);
        else if (request.path == "/small.png")
            reply(socket, "200 OK", "image/png", small);
        else if (request.path == "/broken.jpg")
            reply(socket, "200 OK", "image/jpeg", "<html>not an image</html>");
        else if (request.path == "/to-file")
            reply(socket, "302 Found", "text/plain", {}, "Location: file:///etc/hostname\r\n");
        else if (request.path == "/slow.jpg")
            m_held.append(socket); // never answered: the client has to give up on it
        else
            reply(socket, "404 Not Found", "text/plain", "missing");
    }

    // Content-Length tells the client where the body ends while the connection stays open. Extra
    // headers must bring their own line end, since the blank line follows them directly.
    static void reply(QTcpSocket* socket, const char* status, const char* type, const QByteArray& body,
        const QByteArray& extraHeaders = {})
    {
        socket->write("HTTP/1.1 " + QByteArray(status) + "\r\nContent-Type: " + type
            + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + extraHeaders + "\r\n" + body);
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QList<QTcpSocket*> m_held;
};

class RemoteImageTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Environment::Pin> m_pin;
    std::unique_ptr<QmlHarness> m_qml;
    std::unique_ptr<ImageServer> m_server;

    // Creates the item from QML source. The address is filled in last, so a percent sign inside it
    // cannot be taken for a placeholder.
    QQuickItem* image(const QUrl& url, qreal maxPixels = 360)
    {
        return m_qml->create(
            u"import Velnor\nRemoteImage { width: 52; height: 52; maxPixels: %1; url: \"%2\" }"_s.arg(maxPixels)
                .arg(url.toString())
                .toUtf8());
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_pin = std::make_unique<Environment::Pin>(
            QDateTime(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC), QTimeZone("Europe/Paris"));
    }

    // The image memory is shared by the whole process. Without clearing it, a picture left by an
    // earlier test could show at once and no request would be made.
    void init()
    {
        ImageMemory::shared().clear();
        m_server = std::make_unique<ImageServer>();
        m_qml = std::make_unique<QmlHarness>();
        QVERIFY(m_qml->show());
    }

    // The scene goes first, so its items are gone before the server closes its connections.
    void cleanup()
    {
        m_qml.reset();
        m_server.reset();
    }

    void aCachedImageShowsInTheFirstFrame()
    {
        const QUrl url = m_server->url(u"/photo.jpg"_s);
        QImage cached(360, 270, QImage::Format_ARGB32_Premultiplied);
        cached.fill(Qt::green);
        ImageMemory::shared().insert(url, cached);
        // The limit is 1400 while the memory holds a 360 by 270 picture, so a smaller cached
        // picture has to be accepted as it is.
        QQuickItem* item = image(url, 1400);
        QVERIFY(item);
        // No event has been processed yet: the image is there before the first frame.
        QVERIFY(item->property("loaded").toBool());
        QCOMPARE(item->property("imageSize").toSize(), QSize(360, 270));
        // Runs the event loop for a moment, so that an unwanted request would have time to reach
        // the server.
        QTest::qWait(50);
        QVERIFY2(m_server->requests.isEmpty(), "a cached image is not fetched again");
    }

    void downloadsDecodesAndShares_data()
    {
        QTest::addColumn<qreal>("maxPixels");
        QTest::addColumn<QSize>("decoded");
        QTest::newRow("link thumbnail") << 360.0 << QSize(360, 270);
        QTest::newRow("reader image") << 1400.0 << QSize(1400, 1050);
    }

    void downloadsDecodesAndShares()
    {
        QFETCH(qreal, maxPixels);
        QFETCH(QSize, decoded);
        const QUrl url = m_server->url(u"/photo.jpg"_s);
        QQuickItem* first = image(url, maxPixels);
        QVERIFY(first);
        QVERIFY(!first->property("loaded").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(first->property("loaded").toBool(), 10000);
        QCOMPARE(first->property("imageSize").toSize(), decoded);
        QCOMPARE(ImageMemory::shared().image(url)->size(), decoded);
        // The cost is counted in bytes at 4 per pixel: 360 * 270 * 4 = 388800 for the thumbnail.
        QCOMPARE(ImageMemory::shared().totalCost(), qint64(decoded.width()) * decoded.height() * 4);

        // The same address at another size shows the image already decoded, without a download.
        QQuickItem* second = image(url, maxPixels == 360 ? 1400 : 360);
        QVERIFY(second->property("loaded").toBool());
        QCOMPARE(second->property("imageSize").toSize(), decoded);
        QCOMPARE(m_server->requests.size(), 1);
        VERIFY_NO_QML_WARNINGS();
    }

    void requestsCarryNoCredentials()
    {
        QQuickItem* item = image(m_server->url(u"/small.png"_s));
        QTRY_VERIFY_WITH_TIMEOUT(item->property("loaded").toBool(), 10000);
        QCOMPARE(m_server->requests.size(), 1);
        const auto headers = m_server->requests.constFirst().headerNames;
        QVERIFY(!headers.contains("authorization"));
        QVERIFY(!headers.contains("cookie"));
    }

    void failuresLeaveThePlaceholder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("not found") << u"/missing.jpg"_s;
        QTest::newRow("not an image") << u"/broken.jpg"_s;
        // The target is a file address, so the server still sees just the one request.
        QTest::newRow("redirect to a local file") << u"/to-file"_s;
    }

    void failuresLeaveThePlaceholder()
    {
        QFETCH(QString, path);
        const QUrl url = m_server->url(path);
        QPointer<QQuickItem> item = image(url);
        QTRY_COMPARE_WITH_TIMEOUT(m_server->requests.size(), 1, 5000);
        // The request has arrived, but its reply may still be on the way. The wait gives a wrong
        // result time to appear.
        QTest::qWait(300);
        QVERIFY(!item->property("loaded").toBool());
        QCOMPARE(ImageMemory::shared().count(), 0);

        // The next time a view shows the address, it tries again.
        delete item.data();
        image(url);
        QTRY_COMPARE_WITH_TIMEOUT(m_server->requests.size(), 2, 5000);
    }

    void onlyHttpAndHttpsAreFetched_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("local file") << u"file:///%1/picture.png"_s;
        QTest::newRow("ftp") << u"ftp://127.0.0.1/picture.png"_s;
        QTest::newRow("data") << u"data:image/png;base64,iVBORw0KGgo="_s;
        QTest::newRow("qrc") << u"qrc:/qt/qml/Velnor/assets/GmailLogo.svg"_s;
    }

    void onlyHttpAndHttpsAreFetched()
    {
        QFETCH(QString, address);
        QTemporaryDir dir;
        QImage picture(10, 10, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        // A real picture lies at this path, so a missing file is not what keeps the item unloaded.
        picture.save(dir.filePath(u"picture.png"_s));
        // QString::arg() prints a warning when there is no placeholder to replace, hence the
        // check.
        const QUrl url(address.contains(u"%1") ? address.arg(dir.path()) : address);
        QVERIFY(!RemoteImage::isFetchable(url));
        QQuickItem* item = image(url);
        QVERIFY(item);
        QTest::qWait(200);
        QVERIFY(!item->property("loaded").toBool());
        QCOMPARE(ImageMemory::shared().count(), 0);
    }

    void aNewAddressShowsTheNewImage()
    {
        QQuickItem* item = image(m_server->url(u"/photo.jpg"_s));
        QTRY_VERIFY_WITH_TIMEOUT(item->property("loaded").toBool(), 10000);
        QCOMPARE(item->property("imageSize").toSize(), QSize(360, 270));

        item->setProperty("url", m_server->url(u"/small.png"_s));
        // Checked before any event runs: setting the address must itself drop the old picture.
        QVERIFY2(!item->property("loaded").toBool(), "the old image is not shown for the new address");
        QTRY_VERIFY_WITH_TIMEOUT(item->property("loaded").toBool(), 10000);
        QCOMPARE(item->property("imageSize").toSize(), QSize(100, 50));
    }

    void leavingTheScreenCancelsTheDownload()
    {
        QQuickItem* item = image(m_server->url(u"/slow.jpg"_s));
        // The server must hold the request before the item is hidden. A download cancelled earlier
        // might never be counted as abandoned.
        QTRY_COMPARE_WITH_TIMEOUT(m_server->requests.size(), 1, 5000);
        item->setVisible(false);
        QTRY_COMPARE_WITH_TIMEOUT(m_server->abandoned, 1, 5000);
        item->setVisible(true);
        QTRY_COMPARE_WITH_TIMEOUT(m_server->requests.size(), 2, 5000);
    }
};

QTEST_MAIN(RemoteImageTest)
#include "remoteimagetest.moc"
