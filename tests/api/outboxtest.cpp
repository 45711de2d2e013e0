// test-labels: unit
#include "api/outbox.h"

#include "api/apiclient.h"
#include "api/appgroup.h"
#include "model/environment.h"
#include "testlib/coro.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// The server's answer to an accepted capture.
QByteArray captureResult()
{
    QFile file(QStringLiteral(VELNOR_TEST_DATA_DIR "/capture-result.json"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("capture-result.json is missing");
    return file.readAll();
}

/// A one-request-per-connection HTTP server that answers from a script and records what it got.
class ScriptedServer : public QObject
{
public:
    struct Answer
    {
        int status = 200;
        QByteArray body;
    };
    struct Request
    {
        QByteArray method;
        QByteArray path;
        QByteArray authorization;
        QByteArray body;
        Json json() const { return JsonCodec::parse(body); }
    };

    ScriptedServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
            }
        });
        m_server.listen(QHostAddress::LocalHost);
    }

    QUrl baseUrl() const { return QUrl(u"http://127.0.0.1:%1/"_s.arg(m_server.serverPort())); }

    /// Answers in order; once the script runs out, every request is accepted.
    std::deque<Answer> script;
    QList<Request> requests;
    /// Called as each request arrives, before it is answered.
    std::function<void(const Request&)> onRequest;

private:
    void readFrom(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        Request request;
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.path = requestLine.value(1);
        qsizetype length = 0;
        for (const QByteArray& line : lines.mid(1)) {
            const qsizetype colon = line.indexOf(':');
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length")
                length = value.toLongLong();
            else if (name == "authorization")
                request.authorization = value;
        }
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        m_buffers.remove(socket);

        requests.append(request);
        if (onRequest)
            onRequest(request);
        Answer answer{200, captureResult()};
        if (!script.empty()) {
            answer = script.front();
            script.pop_front();
        }
        socket->write("HTTP/1.1 " + QByteArray::number(answer.status) + " Scripted\r\n"
            + "Content-Type: application/json\r\nConnection: close\r\nContent-Length: "
            + QByteArray::number(answer.body.size()) + "\r\n\r\n" + answer.body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

QByteArray captureFile(const QString& text)
{
    return JsonCodec::serialize(Json{{"source", "shortcut"}, {"text", JsonCodec::fromQString(text)}});
}

QByteArray captureFileOf(const QString& text, const QString& userId)
{
    return JsonCodec::serialize(Json{{"source", "shortcut"}, {"text", JsonCodec::fromQString(text)},
        {"id", JsonCodec::fromQString(text.toLower())}, {"userId", JsonCodec::fromQString(userId)}});
}

// A task id as the store makes them.
bool isTaskId(const Json& value)
{
    static const QRegularExpression form(u"^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"_s);
    return value.is_string() && form.match(JsonCodec::toQString(value.get<std::string>())).hasMatch();
}

Json without(Json json, const char* key)
{
    json.erase(key);
    return json;
}

} // namespace

class OutboxTest : public QObject
{
    Q_OBJECT

    Environment::Pin m_pin{QDateTime(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC), QTimeZone("Europe/Paris")};
    std::unique_ptr<QTemporaryDir> m_container;
    std::unique_ptr<ScriptedServer> m_server;

    QString outboxPath() const { return m_container->filePath(u"Outbox"_s); }
    QString rejectedPath() const { return m_container->filePath(u"Outbox/Rejected"_s); }

    void drop(const QString& name, const QByteArray& content)
    {
        QDir().mkpath(outboxPath());
        QFile file(outboxPath() + u'/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    void drain(const std::optional<QString>& token = u"tok"_s, const QString& userId = u"u-1"_s)
    {
        APIClient client{m_server->baseUrl(), token};
        Coro::waitFor(AppGroup::drainOutbox(client, userId), std::chrono::seconds(20));
    }

    Json readJson(const QString& path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? JsonCodec::parse(file.readAll()) : Json();
    }

    QStringList waiting(const QString& folder) const
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QStringList postedTexts() const
    {
        QStringList texts;
        for (const auto& request : m_server->requests)
            texts.append(JsonCodec::toQString(request.json().value("text", "")));
        return texts;
    }

private Q_SLOTS:
    void init()
    {
        m_container = std::make_unique<QTemporaryDir>();
        QVERIFY(m_container->isValid());
        AppGroup::setContainerOverride(m_container->path());
        m_server = std::make_unique<ScriptedServer>();
        APIClient::setTransferTimeout(std::chrono::seconds(5));
    }

    void cleanup()
    {
        AppGroup::setContainerOverride(std::nullopt);
        m_server.reset();
    }

    void enqueueWritesOneWholeFile_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("every field") << QByteArray(
            R"({"text":"Call Anna","url":"https://example.com/a","source":"shortcut",)"
            R"("when":"tomorrow 9am","area":"perso"})");
        QTest::newRow("source only") << QByteArray(R"({"source":"widget"})");
        QTest::newRow("text that looks like a path") << QByteArray(R"({"text":"../../etc/x","source":"shortcut"})");
    }
    void enqueueWritesOneWholeFile()
    {
        QFETCH(QByteArray, json);
        const auto capture = JsonCodec::decodeDocument<AppGroup::PendingCapture>(json);
        QVERIFY(AppGroup::enqueue(capture));

        const QStringList files = waiting(outboxPath());
        QCOMPARE(files.size(), 1);
        static const QRegularExpression name(
            u"^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.json$"_s);
        QVERIFY2(name.match(files.first()).hasMatch(), qPrintable(files.first()));

        const Json written = readJson(outboxPath() + u'/' + files.first());
        // Absent fields are left out, never written as null; the capture gets the id of its task.
        QVERIFY2(without(written, "id") == JsonCodec::parse(json), written.dump().c_str());
        QVERIFY2(isTaskId(written["id"]), written.dump().c_str());
        AppGroup::PendingCapture withId = capture;
        withId.id = JsonCodec::toQString(written["id"].get<std::string>());
        QCOMPARE(AppGroup::PendingCapture::fromJson(written), withId);
    }

    void eachEnqueueIsItsOwnFile()
    {
        AppGroup::PendingCapture capture;
        capture.source = u"shortcut"_s;
        for (int i = 0; i < 5; ++i)
            AppGroup::enqueue(capture);
        QCOMPARE(waiting(outboxPath()).size(), 5);
    }

    // A capture that cannot be written says so, so that nobody is told it was kept.
    void enqueueReportsAFailedWrite()
    {
        QFile blocker(outboxPath());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        AppGroup::PendingCapture capture;
        capture.source = u"shortcut"_s;
        QVERIFY(!AppGroup::enqueue(capture));
        QVERIFY(QFileInfo(outboxPath()).isFile());
    }

    void postedBody_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("every field") << QByteArray(
            R"({"text":"Call Anna","url":"https://example.com/a","source":"shortcut",)"
            R"("when":"tomorrow 9am","area":"work"})")
                                     << QByteArray(
                                            R"({"text":"Call Anna","url":"https://example.com/a","source":"shortcut",)"
                                            R"("when":"tomorrow 9am","area":"work"})");
        QTest::newRow("empty text is left out")
            << QByteArray(R"({"text":"","source":"shortcut"})") << QByteArray(R"({"source":"shortcut"})");
        QTest::newRow("empty url is sent")
            << QByteArray(R"({"url":"","source":"shortcut"})") << QByteArray(R"({"url":"","source":"shortcut"})");
        QTest::newRow("nulls and unknown keys")
            << QByteArray(R"({"area":null,"text":null,"source":"widget","priority":3,"when":"now"})")
            << QByteArray(R"({"source":"widget","when":"now"})");
    }
    void postedBody()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, body);
        drop(u"A.json"_s, file);
        drain();
        QCOMPARE(m_server->requests.size(), 1);
        const auto& request = m_server->requests.first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QByteArray("/api/capture"));
        QCOMPARE(request.authorization, QByteArray("Bearer tok"));
        // A file written before captures carried an id is given one; "userId" never travels.
        QVERIFY2(isTaskId(request.json()["id"]), request.body.constData());
        QVERIFY2(without(request.json(), "id") == JsonCodec::parse(body), request.body.constData());
    }

    void postedBodyCarriesTheCapturesId()
    {
        drop(u"A.json"_s, captureFileOf(u"Call Anna"_s, u"u-1"_s));
        drain();
        QCOMPARE(m_server->requests.size(), 1);
        QCOMPARE(QByteArray::fromStdString(m_server->requests.first().json().dump()),
            QByteArray(R"({"id":"call anna","source":"shortcut","text":"Call Anna"})"));
    }

    // A capture whose answer was lost is sent again with the same id, so the server makes no
    // second task; the id given to an older file is written into it before it is sent.
    void sentAgainWithTheSameId()
    {
        drop(u"A.json"_s, captureFile(u"first"_s));
        m_server->script = {{503, {}}};
        drain();
        const Json stamped = readJson(outboxPath() + u"/A.json"_s);
        QVERIFY2(isTaskId(stamped["id"]), stamped.dump().c_str());
        QVERIFY(stamped["userId"] == Json("u-1"));

        drain();
        QCOMPARE(m_server->requests.size(), 2);
        QVERIFY(m_server->requests[0].json()["id"] == stamped["id"]);
        QVERIFY(m_server->requests[1].json()["id"] == stamped["id"]);
        QVERIFY(waiting(outboxPath()).isEmpty());
    }

    // Each capture waits for the user it was made for; one made for nobody goes to the next user.
    void onlyTheUsersCapturesAreSent()
    {
        drop(u"A.json"_s, captureFileOf(u"mine"_s, u"u-1"_s));
        drop(u"B.json"_s, captureFileOf(u"theirs"_s, u"u-2"_s));
        drop(u"C.json"_s, captureFile(u"nobody's"_s));

        drain(u"tok"_s, u"u-1"_s);
        QCOMPARE(postedTexts(), (QStringList{u"mine"_s, u"nobody's"_s}));
        QCOMPARE(waiting(outboxPath()), QStringList{u"B.json"_s});

        drain(u"tok-2"_s, u"u-2"_s);
        QCOMPARE(postedTexts(), (QStringList{u"mine"_s, u"nobody's"_s, u"theirs"_s}));
        QCOMPARE(m_server->requests.last().authorization, QByteArray("Bearer tok-2"));
        QVERIFY(waiting(outboxPath()).isEmpty());
    }

    void signingInClaimsTheCapturesOfNobody()
    {
        drop(u"A.json"_s, captureFile(u"nobody's"_s));
        drop(u"B.json"_s, captureFileOf(u"theirs"_s, u"u-2"_s));
        drop(u"C.json"_s, "not json"_ba);

        Coro::waitFor(AppGroup::claimCaptures(u"u-1"_s));

        QVERIFY(readJson(outboxPath() + u"/A.json"_s)["userId"] == Json("u-1"));
        QVERIFY(isTaskId(readJson(outboxPath() + u"/A.json"_s)["id"]));
        QVERIFY(readJson(outboxPath() + u"/B.json"_s)["userId"] == Json("u-2"));
        QCOMPARE(waiting(outboxPath()).size(), 3);
        QVERIFY(m_server->requests.isEmpty());
    }

    // Only regular files are read, never through a link and never more than a capture can weigh;
    // nothing stops the captures after them.
    void entriesThatAreNotCaptureFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("fate");
        QTest::newRow("link to a pipe") << u"link to fifo"_s << u"kept"_s;
        QTest::newRow("link to an endless device") << u"link to /dev/zero"_s << u"kept"_s;
        QTest::newRow("link to a capture elsewhere") << u"link to capture"_s << u"kept"_s;
        QTest::newRow("pipe") << u"fifo"_s << u"kept"_s;
        QTest::newRow("file over 1 MiB") << u"large"_s << u"rejected"_s;
        QTest::newRow("capture of 1 MiB") << u"1 MiB"_s << u"sent"_s;
    }
    void entriesThatAreNotCaptureFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, fate);
        QTemporaryDir elsewhere;
        QDir().mkpath(outboxPath());
        const QString path = outboxPath() + u"/A.json"_s;
        const QString fifo = elsewhere.filePath(u"pipe"_s);
        const QString outside = elsewhere.filePath(u"capture.json"_s);
        if (kind.contains(u"fifo"_s))
            QCOMPARE(::mkfifo(QFile::encodeName(kind == u"fifo"_s ? path : fifo).constData(), 0600), 0);
        if (kind == u"link to fifo"_s)
            QVERIFY(QFile::link(fifo, path));
        if (kind == u"link to /dev/zero"_s)
            QVERIFY(QFile::link(u"/dev/zero"_s, path));
        if (kind == u"link to capture"_s) {
            QFile file(outside);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(captureFile(u"outside"_s));
            file.close();
            QVERIFY(QFile::link(outside, path));
        }
        const QByteArray small = captureFile(u"big"_s);
        if (kind == u"large"_s)
            drop(u"A.json"_s, small.chopped(1) + QByteArray(Outbox::maxFileSize, ' ') + "}");
        if (kind == u"1 MiB"_s)
            drop(u"A.json"_s, small.chopped(1) + QByteArray(Outbox::maxFileSize - small.size(), ' ') + "}");
        drop(u"B.json"_s, captureFile(u"after"_s));

        drain();

        const QStringList posted = fate == u"sent"_s ? QStringList{u"big"_s, u"after"_s} : QStringList{u"after"_s};
        QCOMPARE(postedTexts(), posted);
        QCOMPARE(QFileInfo(path).isSymLink() || QFileInfo::exists(path), fate == u"kept"_s);
        QCOMPARE(waiting(rejectedPath()), fate == u"rejected"_s ? QStringList{u"A.json"_s} : QStringList());
        if (kind == u"link to capture"_s)
            QVERIFY(readJson(outside) == JsonCodec::parse(captureFile(u"outside"_s)));
    }

    void noOutboxFolder()
    {
        drain();
        QVERIFY(m_server->requests.isEmpty());
        QVERIFY(!QFileInfo::exists(outboxPath()));
    }

    void aQuietOutboxIsListedAgainOnceItChanges()
    {
        // An idle poll leaves a folder alone that has not changed since a drain found it empty.
        QVERIFY(QDir().mkpath(outboxPath()));
        const QByteArray folder = QFile::encodeName(outboxPath());
        const auto setStamp = [&folder](time_t seconds) {
            const timespec times[2] = {{seconds, 0}, {seconds, 0}};
            QVERIFY(::utimensat(AT_FDCWD, folder.constData(), times, 0) == 0);
        };
        const time_t quietSince = QDateTime::currentSecsSinceEpoch() - 60;
        setStamp(quietSince);
        drain();
        QVERIFY(m_server->requests.isEmpty());

        drop(u"A.json"_s, captureFile(u"hidden"_s));
        setStamp(quietSince);
        drain();
        QVERIFY(m_server->requests.isEmpty());

        drop(u"B.json"_s, captureFile(u"arrived"_s));
        drain();
        QCOMPARE(postedTexts(), (QStringList{u"hidden"_s, u"arrived"_s}));
        QVERIFY(waiting(outboxPath()).isEmpty());
    }

    void filesThatAreNotCaptures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("kept");
        QTest::newRow("not JSON") << u"A.json"_s << QByteArray("{\"source\": ") << false;
        QTest::newRow("empty file") << u"A.json"_s << QByteArray() << false;
        QTest::newRow("invalid UTF-8") << u"A.json"_s << QByteArray("{\"source\":\"\xff\xfe\"}") << false;
        QTest::newRow("an array") << u"A.json"_s << QByteArray(R"([{"source":"shortcut"}])") << false;
        QTest::newRow("no source") << u"A.json"_s << QByteArray(R"({"text":"x"})") << false;
        QTest::newRow("null source") << u"A.json"_s << QByteArray(R"({"source":null})") << false;
        QTest::newRow("source not text") << u"A.json"_s << QByteArray(R"({"source":7})") << false;
        QTest::newRow("unknown area") << u"A.json"_s << QByteArray(R"({"source":"s","area":"home"})") << false;
        QTest::newRow("area in capitals") << u"A.json"_s << QByteArray(R"({"source":"s","area":"Work"})") << false;
        QTest::newRow("text not text") << u"A.json"_s << QByteArray(R"({"source":"s","text":1})") << false;
        QTest::newRow("other extension") << u"A.txt"_s << captureFile(u"x"_s) << true;
        QTest::newRow("extension in capitals") << u"A.JSON"_s << captureFile(u"x"_s) << true;
        QTest::newRow("file being written") << u"A.json.Xk3a9Q"_s << captureFile(u"x"_s) << true;
        QTest::newRow("no extension") << u"json"_s << captureFile(u"x"_s) << true;
    }
    void filesThatAreNotCaptures()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, kept);
        drop(name, content);
        drain();
        QVERIFY(m_server->requests.isEmpty());
        QCOMPARE(QFileInfo::exists(outboxPath() + u'/' + name), kept);
        QVERIFY(!QFileInfo::exists(rejectedPath()));
    }

    void hiddenFilesAreSent()
    {
        drop(u".A.json"_s, captureFile(u"hidden"_s));
        drain();
        QCOMPARE(postedTexts(), QStringList{u"hidden"_s});
        QVERIFY(waiting(outboxPath()).isEmpty());
    }

    void answerDecidesTheFile_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("fate");
        // Three captures; the server takes the first, then gives this answer to the second.
        QTest::newRow("200 with the new task") << 200 << captureResult() << u"deleted"_s;
        // An answer that does not read says nothing of the capture (a portal, a proxy).
        QTest::newRow("200 unreadable") << 200 << QByteArray("<html>ok</html>") << u"kept"_s;
        QTest::newRow("201 missing fields") << 201 << QByteArray(R"({"message":"Added"})") << u"kept"_s;
        QTest::newRow("204 no body") << 204 << QByteArray() << u"kept"_s;
        // Only a refusal of the capture itself sets it aside; a wrong path or a refused access may pass.
        QTest::newRow("400 bad request") << 400 << QByteArray(R"({"error":"bad"})") << u"rejected"_s;
        QTest::newRow("403 forbidden") << 403 << QByteArray() << u"kept"_s;
        QTest::newRow("404 not found") << 404 << QByteArray() << u"kept"_s;
        QTest::newRow("405 method not allowed") << 405 << QByteArray() << u"kept"_s;
        QTest::newRow("409 id taken") << 409 << QByteArray() << u"rejected"_s;
        QTest::newRow("413 too large") << 413 << QByteArray() << u"rejected"_s;
        QTest::newRow("422 unprocessable") << 422 << QByteArray() << u"rejected"_s;
        QTest::newRow("401 session expired") << 401 << QByteArray() << u"kept"_s;
        QTest::newRow("408 request time-out") << 408 << QByteArray() << u"kept"_s;
        QTest::newRow("429 too many") << 429 << QByteArray() << u"kept"_s;
        QTest::newRow("500 server error") << 500 << QByteArray("boom") << u"kept"_s;
        QTest::newRow("503 unavailable") << 503 << QByteArray() << u"kept"_s;
        QTest::newRow("302 redirect elsewhere") << 302 << QByteArray() << u"kept"_s;
    }
    void answerDecidesTheFile()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, fate);
        drop(u"A.json"_s, captureFile(u"first"_s));
        drop(u"B.json"_s, captureFile(u"second"_s));
        drop(u"C.json"_s, captureFile(u"third"_s));
        m_server->script = {{200, captureResult()}, {status, body}};

        drain();

        if (fate == "kept"_L1) {
            // A failure that may pass stops the drain: the file and every one after it wait.
            QCOMPARE(postedTexts(), (QStringList{u"first"_s, u"second"_s}));
            QCOMPARE(waiting(outboxPath()), (QStringList{u"B.json"_s, u"C.json"_s}));
            QVERIFY(waiting(rejectedPath()).isEmpty());
        } else {
            QCOMPARE(postedTexts(), (QStringList{u"first"_s, u"second"_s, u"third"_s}));
            QVERIFY(waiting(outboxPath()).isEmpty());
            QCOMPARE(waiting(rejectedPath()), fate == "rejected"_L1 ? QStringList{u"B.json"_s} : QStringList());
        }
    }

    void keptFilesAreSentByTheNextDrain()
    {
        drop(u"A.json"_s, captureFile(u"first"_s));
        drop(u"B.json"_s, captureFile(u"second"_s));
        m_server->script = {{503, {}}};
        drain();
        QCOMPARE(waiting(outboxPath()).size(), 2);
        drain();
        QCOMPARE(postedTexts(), (QStringList{u"first"_s, u"first"_s, u"second"_s}));
        QVERIFY(waiting(outboxPath()).isEmpty());
    }

    void refusedCapturesAreNotSentAgain()
    {
        // One refused earlier under the same name: both stay, neither is sent.
        QDir().mkpath(rejectedPath());
        QFile earlier(rejectedPath() + u"/A.json"_s);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write(captureFile(u"earlier"_s));
        earlier.close();
        drop(u"A.json"_s, captureFile(u"refused"_s));
        m_server->script = {{400, {}}};

        drain();
        drain();

        QCOMPARE(postedTexts(), QStringList{u"refused"_s});
        QVERIFY(waiting(outboxPath()).isEmpty());
        const QStringList rejected = waiting(rejectedPath());
        QCOMPARE(rejected.size(), 2);
        QVERIFY(rejected.contains(u"A.json"_s));
    }

    void noServer()
    {
        drop(u"A.json"_s, captureFile(u"first"_s));
        drop(u"B.json"_s, captureFile(u"second"_s));
        // A port that was free a moment ago: the connection is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        APIClient client{QUrl(u"http://127.0.0.1:%1/"_s.arg(port)), u"tok"_s};
        Coro::waitFor(AppGroup::drainOutbox(client, u"u-1"_s));
        QCOMPARE(waiting(outboxPath()), (QStringList{u"A.json"_s, u"B.json"_s}));
        QVERIFY(!QFileInfo::exists(rejectedPath()));
    }

    void captureArrivingDuringADrainWaitsForTheNext()
    {
        drop(u"A.json"_s, captureFile(u"first"_s));
        AppGroup::PendingCapture late;
        late.source = u"shortcut"_s;
        late.text = u"late"_s;
        m_server->onRequest = [&late](const ScriptedServer::Request&) { AppGroup::enqueue(late); };

        drain();
        QCOMPARE(postedTexts(), QStringList{u"first"_s});
        QCOMPARE(waiting(outboxPath()).size(), 1);

        m_server->onRequest = nullptr;
        drain();
        QCOMPARE(postedTexts(), (QStringList{u"first"_s, u"late"_s}));
        QVERIFY(waiting(outboxPath()).isEmpty());
    }

    void readableAnswerIsUnderstood()
    {
        // The accepted path above must be the real one, not the unreadable-answer one.
        QCOMPARE(JsonCodec::decodeDocument<CaptureResult>(captureResult()).task.id, u"c-1"_s);
    }

    void drainWithAnyPoster()
    {
        // The drain itself does not depend on HTTP: a poster that throws stops it like a failure.
        drop(u"A.json"_s, captureFile(u"first"_s));
        drop(u"B.json"_s, captureFile(u"second"_s));
        int calls = 0;
        const Outbox outbox(outboxPath());
        Coro::waitFor(outbox.drain(
            [&calls](JSONObject) -> QCoro::Task<Outbox::PostOutcome> {
                ++calls;
                throw std::runtime_error("lost");
                co_return Outbox::PostOutcome::Accepted;
            },
            u"u-1"_s));
        QCOMPARE(calls, 1);
        QCOMPARE(waiting(outboxPath()).size(), 2);
    }
};

QTEST_GUILESS_MAIN(OutboxTest)
#include "outboxtest.moc"
