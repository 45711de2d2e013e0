// test-labels: unit
#include "api/apiclient.h"

#include "model/environment.h"
#include "testlib/coro.h"

#include <QDir>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <arpa/inet.h>
#include <functional>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

/// One request as it arrived on the wire.
struct CapturedRequest
{
    QByteArray method;
    // Kept as sent, still percent-encoded and with its query, so a test can tell a%2Fb from a/b.
    QByteArray target;
    // A list of pairs and not a map: repeated headers, their order and their exact spelling are
    // kept, and the tests check the count and the spelling.
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    /// The client's end of the connection.
    quint16 clientPort = 0;

    // HTTP header names ignore case, so the lookup does too. All values are returned in the order
    // they arrived, which lets a test notice a header that was sent twice.
    QList<QByteArray> values(const QByteArray& name) const
    {
        QList<QByteArray> found;
        for (const auto& [key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                found.append(value);
        }
        return found;
    }
    bool has(const QByteArray& name) const { return !values(name).isEmpty(); }
    // Gives the first value, or an empty array if the header is absent. A test can therefore
    // compare with QByteArray() to say that no such header was sent.
    QByteArray value(const QByteArray& name) const { return values(name).value(0); }
    /// Whether the header went out under exactly this spelling.
    bool hasExactly(const QByteArray& name) const
    {
        // Compares byte for byte, unlike values(), so "Authorization" does not match
        // "authorization".
        return std::any_of(headers.cbegin(), headers.cend(), [&](const auto& header) { return header.first == name; });
    }
};

/// What the server answers to the next request.
struct CannedReply
{
    // With the defaults the client receives a valid empty JSON object, so a test that looks only
    // at the request does not have to queue a reply.
    int status = 200;
    QByteArray body = "{}";
    // Sent in addition to Content-Length and Connection, which the server writes itself.
    QList<std::pair<QByteArray, QByteArray>> headers = {};
    /// Read the request and never answer.
    bool silent = false;
    /// Send the body one byte at a time, this far apart.
    int trickleMs = 0;
    /// The Content-Length announced, when not the body's own.
    qint64 declaredLength = -1;
};

/// A loopback HTTP/1.1 server that records every request and answers from a queue of canned
/// replies (200 "{}" once the queue is empty). Small on purpose: one request per connection.
class CannedServer : public QObject
{
public:
    CannedServer()
    {
        // The system picks a free port, so each server has its own and url() has to be asked for
        // it. Listening on Any covers IPv4 and IPv6, so "localhost" works whichever address it
        // resolves to.
        connect(&m_server, &QTcpServer::newConnection, this, &CannedServer::accept);
        if (!m_server.listen(QHostAddress::Any))
            qFatal("cannot listen");
    }

    quint16 port() const { return m_server.serverPort(); }
    QUrl url(const QString& path = u"/"_s, const QString& host = u"127.0.0.1"_s) const
    {
        QUrl url;
        url.setScheme(u"http"_s);
        url.setHost(host);
        url.setPort(port());
        url.setPath(path);
        return url;
    }

    // Replies are used up in the order they were queued, one for each complete request.
    void enqueue(const CannedReply& reply) { m_replies.append(reply); }

    // A request is added only after its whole body has arrived. Once the size has grown, the
    // newest entry can be examined without waiting any longer.
    QList<CapturedRequest> requests;

private:
    void accept()
    {
        // Takes all the connections that are waiting. Each socket becomes a child of this object
        // and is deleted along with it.
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        }
    }

    // TCP may deliver a request in pieces, so this can run several times for one request. Each
    // call adds to the buffer of the socket and returns until the headers and the announced body
    // are complete; only then is the request recorded and answered.
    void read(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        // The blank line that ends the headers has not arrived yet; the next readyRead continues
        // from the same buffer.
        if (headerEnd < 0)
            return;
        CapturedRequest request;
        // Splitting at the line feed leaves a carriage return at the end of each line, which
        // trimmed() removes below.
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        // "GET /api/me HTTP/1.1" gives the method GET and the target /api/me. value() returns an
        // empty array if a part is missing, where an index would be out of range.
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            // Only the first colon separates, so a value such as a URL keeps its own colons. A
            // line without a colon or without a name is skipped.
            if (colon > 0)
                request.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
        }
        // Without the header the conversion gives 0, so a GET is complete as soon as its headers
        // are.
        const qsizetype length = request.value("content-length").toLongLong();
        // The 4 bytes are the blank line. With the headers ending at 120 and a body of 2, the
        // buffer must hold 126 bytes before the request is read.
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        request.clientPort = socket->peerPort();
        // This ends the life of the buffer that the reference above points to, so the body is
        // copied out first and the reference must not be used below.
        m_buffers.remove(socket);
        // Recorded before anything is answered: a client that has its reply will find its request
        // here.
        requests.append(request);

        const CannedReply reply = m_replies.isEmpty() ? CannedReply() : m_replies.takeFirst();
        // The connection stays open without a byte in return, so it is up to the client to give
        // up.
        if (reply.silent)
            return;
        QByteArray answer = "HTTP/1.1 " + QByteArray::number(reply.status) + " Canned\r\n";
        // Zero or more replaces the real size; -1 stands for the size of the body.
        const qint64 announced = reply.declaredLength >= 0 ? reply.declaredLength : reply.body.size();
        // Closing after each reply matches read(), which treats the bytes of a socket as a single
        // request.
        answer += "Content-Length: " + QByteArray::number(announced) + "\r\nConnection: close\r\n";
        for (const auto& [name, value] : reply.headers)
            answer += name + ": " + value + "\r\n";
        answer += "\r\n";
        // The headers leave at once and only the body is slowed down. trickle() closes the
        // connection itself, hence the early return.
        if (reply.trickleMs > 0) {
            socket->write(answer);
            trickle(socket, reply.body, reply.trickleMs);
            return;
        }
        socket->write(answer + reply.body);
        // After an overstated length the connection stays open. Closing it would end the reply
        // early, and the client could report that instead of the size.
        if (reply.declaredLength < 0)
            socket->disconnectFromHost();
    }

    // Sends one byte, then schedules itself with the rest. The rest is passed by value, so the
    // timer holds its own copy, and the connection is closed one interval after the last byte.
    void trickle(QTcpSocket* socket, QByteArray rest, int intervalMs)
    {
        if (rest.isEmpty()) {
            socket->disconnectFromHost();
            return;
        }
        socket->write(rest.left(1));
        // The socket may be deleted while the timer waits; the guarded pointer is null then. The
        // state is checked as well, since the client may have hung up in the meantime.
        QPointer<QTcpSocket> alive(socket);
        QTimer::singleShot(intervalMs, this, [this, alive, rest, intervalMs] {
            if (alive && alive->state() == QAbstractSocket::ConnectedState)
                trickle(alive, rest.mid(1), intervalMs);
        });
    }

    QTcpServer m_server;
    QList<CannedReply> m_replies;
    // Holds the bytes of requests that are not complete yet; an entry goes away once its request
    // has been read.
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

/// A reply record with one required field.
struct Probe
{
    QString name;
    // A missing name, or one that is not a string, throws a DecodeError. The tables use this to
    // tell a readable reply from an unreadable one.
    static Probe fromJson(const Json& json) { return {JsonCodec::required<QString>(json, "name")}; }
    Json toJson() const { return {{"name", JsonCodec::fromQString(name)}}; }
};

// Folds three exception types and the case without an exception into one value that fits in a
// table column. The first three failures are kinds of APIError; Decode and Transport are exception
// types of their own.
enum class Outcome
{
    Success,
    Unauthorized,
    InvalidCode,
    Server,
    Decode,
    Transport,
};

/// Runs a request and sorts its outcome; fills the error details it saw.
struct Result
{
    Outcome outcome = Outcome::Success;
    // Stays -1 unless an APIError was caught. That differs from 0, which is the status the client
    // reports when a reply has no HTTP status.
    qint64 status = -1;
    QString message;
    // Has a meaning only when the outcome is Transport; otherwise it keeps this default.
    TransportError::Kind transportKind = TransportError::Kind::Other;
    QString description;
};

// Runs the call and turns what it throws into a Result; with no exception the defaults stand for
// success. Exceptions of other types are not caught and reach the test framework. The callable
// returns nothing, so a test that needs the value stores it in a variable it captures.
Result outcomeOf(const std::function<void()>& run)
{
    Result result;
    try {
        run();
    } catch (const APIError& error) {
        // Any kind that is neither Unauthorized nor InvalidCode counts as Server.
        result.outcome = error.kind() == APIError::Kind::Unauthorized ? Outcome::Unauthorized
            : error.kind() == APIError::Kind::InvalidCode             ? Outcome::InvalidCode
                                                                      : Outcome::Server;
        result.status = error.status();
        result.message = error.message();
        result.description = error.errorDescription();
    } catch (const DecodeError& error) {
        result.outcome = Outcome::Decode;
        // The text for a decode error comes from the static describe(), whereas the other two
        // exceptions carry their own description.
        result.description = APIError::describe(error);
    } catch (const TransportError& error) {
        result.outcome = Outcome::Transport;
        result.transportKind = error.kind();
        result.description = error.errorDescription();
    }
    return result;
}

/// A loopback port on which nothing listens.
quint16 closedPort()
{
    QTcpServer probe;
    // Listening makes the system assign a free port, and closing gives it up again.
    probe.listen(QHostAddress::LocalHost);
    // Read before close(), because a server that no longer listens reports port 0.
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

/// Whether the TCP socket of this process bound to the local `port` has Nagle's algorithm off;
/// nullopt when no such socket is open.
std::optional<bool> noDelayAtLocalPort(quint16 port)
{
    // On Linux this directory has one entry for each open descriptor, named by its number. The
    // entry of a socket is a link to something that is not a path, and QDir lists such broken
    // links only with the System filter.
    const QDir descriptors(u"/proc/self/fd"_s);
    for (const QString& name : descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const int descriptor = name.toInt();
        sockaddr_storage address{};
        socklen_t size = sizeof address;
        // Fails for files, pipes and other descriptors that are not sockets, and for one that was
        // closed after the listing; those are passed over.
        if (getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            continue;
        // The port is stored in network byte order, hence ntohs. Other address families, such as
        // local sockets, yield 0, which cannot be the port of a connected TCP client.
        const quint16 bound = address.ss_family == AF_INET
            ? ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port)
            : address.ss_family == AF_INET6 ? ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port)
                                            : 0;
        int noDelay = 0;
        socklen_t optionSize = sizeof noDelay;
        // The server runs in the same process, so both ends of the connection are in the list. Its
        // end is bound to the server's port, and only the client's end matches the port asked for.
        if (bound == port && getsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &noDelay, &optionSize) == 0)
            return noDelay != 0;
    }
    return std::nullopt;
}

/// Calls one endpoint with fixed arguments and describes what it returned or threw, so that
/// tables can name an operation and the expected outcome as text.
QString callEndpoint(const APIClient& api, const QString& operation)
{
    // Gives each failure a short fixed text, for example "server 500: oops", so that a table can
    // hold results and failures in the same column.
    const auto describeFailure = [](const std::exception& error) -> QString {
        // The pointer form of dynamic_cast gives null for another type, so the types can be tried
        // one after the other.
        if (const auto* apiError = dynamic_cast<const APIError*>(&error)) {
            switch (apiError->kind()) {
            case APIError::Kind::Unauthorized:
                return u"unauthorized"_s;
            case APIError::Kind::InvalidCode:
                return u"invalidCode"_s;
            case APIError::Kind::Server:
                return u"server %1: %2"_s.arg(apiError->status()).arg(apiError->message());
            }
        }
        if (dynamic_cast<const DecodeError*>(&error))
            return u"decode error"_s;
        if (const auto* transportError = dynamic_cast<const TransportError*>(&error))
            return u"transport: "_s + transportError->errorDescription();
        return u"other"_s;
    };
    try {
        // A reply without a code is a valid result, so it gets a text that differs from an empty
        // code.
        if (operation == u"requestCode"_s)
            return Coro::waitFor(api.requestCode(u"ada@example.com"_s)).value_or(u"<none>"_s);
        if (operation == u"verifyCode"_s) {
            // Token and user id are joined so that one string shows both parts were read: "tk u1".
            const auto [token, me] = Coro::waitFor(api.verifyCode(u"ada@example.com"_s, u"123456"_s, u"Mac"_s));
            return token + u' ' + me.id;
        }
        if (operation == u"sendFetchMe"_s)
            return Coro::waitFor(api.sendFetchMe()).email;
        if (operation == u"updateTimezone"_s)
            return Coro::waitFor(api.updateTimezone(u"Europe/Paris"_s)).timezone;
        if (operation == u"invite"_s)
            return Coro::waitFor(api.invite(u"Bob"_s, u"bob@example.com"_s)) ? u"true"_s : u"false"_s;
        if (operation == u"sendPullSync"_s)
            return QString::number(Coro::waitFor(api.sendPullSync(42)).cursor);
        if (operation == u"sendPushMutations"_s)
            return Coro::waitFor(
                api.sendPushMutations({{u"comment"_s, u"c1"_s, u"upsert"_s, {{u"taskId"_s, JSONValue(u"t1"_s)}}}}))
                .join(u',');
        // The call returns no value to describe, so "ok" means only that it came back without
        // throwing.
        if (operation == u"sendRegisterDevice"_s) {
            Coro::waitFor(api.sendRegisterDevice(u"device-token"_s, u"linux"_s, true));
            return u"ok"_s;
        }
        // This endpoint reports its failures as text instead of throwing them, so its result is
        // returned unchanged.
        if (operation == u"testPush"_s)
            return Coro::waitFor(api.testPush());
        if (operation == u"sendListConnections"_s) {
            const auto reply = Coro::waitFor(api.sendListConnections());
            return u"%1 gmail=%2 slack=%3"_s.arg(reply.connections.size())
                .arg(reply.available.gmail ? u"true"_s : u"false"_s, reply.available.slack ? u"true"_s : u"false"_s);
        }
        if (operation == u"startConnection"_s)
            return Coro::waitFor(api.startConnection(Origin::Provider::Slack)).toString();
        if (operation == u"deleteConnection"_s) {
            Coro::waitFor(api.deleteConnection(u"c1"_s));
            return u"ok"_s;
        }
        if (operation == u"sendSyncConnections"_s) {
            Coro::waitFor(api.sendSyncConnections());
            return u"ok"_s;
        }
        if (operation == u"sendFetchArticle"_s)
            return Coro::waitFor(api.sendFetchArticle(u"t1"_s)).title;
        if (operation == u"morningBrief"_s)
            return Coro::waitFor(api.morningBrief(false)).headline;
        if (operation == u"morningBrief refresh"_s)
            return Coro::waitFor(api.morningBrief(true)).headline;
        if (operation == u"review"_s)
            return Coro::waitFor(api.review(u"month"_s, true)).headline;
        if (operation == u"events"_s) {
            // The week of the change to summer time, from local midnight to local midnight.
            const QTimeZone paris("Europe/Paris");
            // Midnight on 25 March in Paris is 23:00 UTC the day before. addDays(7) keeps the
            // local time, so the end is midnight on 1 April, by then 22:00 UTC: the range is 167
            // hours long, not 168.
            const QDateTime from(QDate(2024, 3, 25), QTime(0, 0), paris);
            const auto [events, reconnect] = Coro::waitFor(api.events(from, from.addDays(7)));
            return u"%1 %2"_s.arg(events.size()).arg(reconnect.join(u','));
        }
        if (operation == u"dayPlan"_s)
            return Coro::waitFor(api.dayPlan(u"2024-03-04"_s)).date;
        if (operation == u"sendSavePlan"_s) {
            const DayPlanItem item{u"t1"_s, u"Write"_s, u"2024-03-04T09:00:00"_s, u"2024-03-04T10:00:00"_s, 60};
            return QString::number(Coro::waitFor(api.sendSavePlan({item}, true)));
        }
        if (operation == u"sendCapture"_s)
            return Coro::waitFor(
                api.sendCapture({{u"source"_s, JSONValue(u"shortcut"_s)}, {u"text"_s, JSONValue(u"Buy milk"_s)}}))
                .message;
        if (operation == u"unfurl"_s)
            return Coro::waitFor(api.unfurl(u"https://example.com/a?b=c"_s)).title;
    } catch (const std::exception& error) {
        return describeFailure(error);
    }
    // Reached only when no branch matched. A misspelled name in a table stops the program here and
    // cannot pass for a result.
    qFatal("unknown operation");
}

} // namespace

// Lets the two enums be used as values in test tables.
Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(TransportError::Kind)

class APIClientTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<CannedServer> m_server;
    // Optional, so that init() can begin the pin and cleanup() can end it for each test.
    std::optional<Environment::Pin> m_pin;

    // The defaults describe a signed-in client at the root of the test server. The token tok-123
    // is the one the header checks look for.
    APIClient client(const QString& basePath = u"/"_s, std::optional<QString> token = u"tok-123"_s) const
    {
        return APIClient{m_server->url(basePath), std::move(token)};
    }

private Q_SLOTS:
    void init()
    {
        m_server = std::make_unique<CannedServer>();
        // Pins the clock, the zone and the locale. The French locale is what makes
        // sendsTheHeaders() expect fr-FR, whatever the machine is set to.
        m_pin.emplace(QDateTime(QDate(2024, 3, 4), QTime(10, 0), QTimeZone::utc()), QTimeZone("Europe/Paris"),
            QLocale(QLocale::French, QLocale::France));
        APIClient::setTransferTimeout(20s);
    }

    // The time-outs, the size limit and the network manager belong to the APIClient class, not to
    // one client. They are put back here, since this also runs after a test that stopped at a
    // failed check.
    void cleanup()
    {
        APIClient::setRequestDeadline(60s);
        // Shifting 64 by 20 bits gives 67108864 bytes, that is 64 MiB. The cast makes the shift
        // happen in 64 bits.
        APIClient::setMaxReplySize(qint64(64) << 20);
        APIClient::setNetworkAccessManager(nullptr);
        m_pin.reset();
        m_server.reset();
        APIClient::setTransferTimeout(20s);
    }

    void resolvesPathsAgainstTheBase_data()
    {
        QTest::addColumn<QString>("basePath");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("target");

        // The path is resolved like a relative link: everything after the last slash of the base
        // is replaced, so "prefix" is lost here and kept in the next row.
        QTest::newRow("base without trailing slash drops its last segment")
            << u"/prefix"_s << u"api/me"_s << QByteArray("/api/me");
        QTest::newRow("base with trailing slash keeps its path")
            << u"/prefix/"_s << u"api/me"_s << QByteArray("/prefix/api/me");
        QTest::newRow("root") << u"/"_s << u"api/me"_s << QByteArray("/api/me");
        QTest::newRow("empty base path") << u""_s << u"api/me"_s << QByteArray("/api/me");
        QTest::newRow("nested base") << u"/a/b/c"_s << u"api/me"_s << QByteArray("/a/b/api/me");
        // The question mark belongs to the path argument and has to come out as the start of a
        // query, not as an encoded character.
        QTest::newRow("query is kept") << u"/prefix/"_s << u"api/sync?since=42"_s
                                       << QByteArray("/prefix/api/sync?since=42");
    }
    void resolvesPathsAgainstTheBase()
    {
        QFETCH(QString, basePath);
        QFETCH(QString, path);
        QFETCH(QByteArray, target);

        // The server's default "{}" is enough here, as only the request target is compared.
        Coro::waitFor(client(basePath).send<Json>(u"GET"_s, path, std::nullopt, true));
        QCOMPARE(m_server->requests.size(), 1);
        QCOMPARE(m_server->requests[0].target, target);
    }

    void sendsTheHeaders_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("withToken");
        QTest::addColumn<bool>("auth");
        QTest::addColumn<bool>("withBody");
        // An empty value means that the header must be absent.
        QTest::addColumn<QByteArray>("authorization");

        QTest::newRow("GET with token") << u"GET"_s << true << true << false << QByteArray("Bearer tok-123");
        // A token is present, but the endpoint does not ask for one, so it must not be sent. The
        // next row is the reverse case.
        QTest::newRow("token but endpoint without auth") << u"POST"_s << true << false << true << QByteArray();
        QTest::newRow("auth but no token") << u"GET"_s << false << true << false << QByteArray();
        QTest::newRow("POST with body") << u"POST"_s << true << true << true << QByteArray("Bearer tok-123");
        QTest::newRow("PATCH with body") << u"PATCH"_s << true << true << true << QByteArray("Bearer tok-123");
        QTest::newRow("DELETE without body") << u"DELETE"_s << true << true << false << QByteArray("Bearer tok-123");
    }
    void sendsTheHeaders()
    {
        QFETCH(QString, method);
        QFETCH(bool, withToken);
        QFETCH(bool, auth);
        QFETCH(bool, withBody);
        QFETCH(QByteArray, authorization);

        const APIClient api = client(u"/"_s, withToken ? std::optional(u"tok-123"_s) : std::nullopt);
        const std::optional<Json> body = withBody ? std::optional(Json::object()) : std::nullopt;
        Coro::waitFor(api.send<Json>(method, u"api/x"_s, body, auth));

        QCOMPARE(m_server->requests.size(), 1);
        const CapturedRequest& request = m_server->requests[0];
        QCOMPARE(request.method, method.toLatin1());
        // The count is checked besides the value: two equal headers would pass the comparison that
        // follows.
        QCOMPARE(request.values("authorization").size(), authorization.isEmpty() ? 0 : 1);
        QCOMPARE(request.value("authorization"), authorization);
        if (!authorization.isEmpty())
            QVERIFY(request.hasExactly("authorization"));

        // Comparing the whole list also rules out a second language header added by the network
        // layer.
        QCOMPARE(request.values("accept-language"), QList<QByteArray>{"fr-FR"});
        QVERIFY(request.hasExactly("accept-language"));

        if (withBody) {
            QCOMPARE(request.body, QByteArray("{}"));
            QCOMPARE(request.values("content-type"), QList<QByteArray>{"application/json"});
        } else {
            QVERIFY(request.body.isEmpty());
            QVERIFY(!request.has("content-type"));
            // A request without a body may leave the length out or send 0; both convert to 0.
            QVERIFY(request.value("content-length").toInt() == 0);
        }
    }

    void encodesRecordBodies()
    {
        // The first patch sets one field and clears another, the second is empty. Both must
        // survive the trip unchanged.
        const QList<Mutation> mutations{
            {u"task"_s, u"t1"_s, u"upsert"_s, {{u"title"_s, JSONValue(u"Buy milk"_s)}, {u"dueDate"_s, JSONValue()}}},
            {u"task"_s, u"t2"_s, u"delete"_s, {}},
        };
        m_server->enqueue({200, R"({"saved": ["t1", "t2"]})"});
        const QList<QString> saved = Coro::waitFor(client().sendPushMutations(mutations));
        QCOMPARE(saved, (QList<QString>{u"t1"_s, u"t2"_s}));

        const Json sent = JsonCodec::parse(m_server->requests[0].body);
        // Reads the sent JSON back into records and compares those, so the order of the keys does
        // not matter.
        QCOMPARE(JsonCodec::required<QList<Mutation>>(sent, "mutations"), mutations);
        // A cleared field travels as an explicit null.
        QVERIFY(sent["mutations"][0]["patch"].contains("dueDate"));
        QVERIFY(sent["mutations"][0]["patch"]["dueDate"].is_null());
    }

    void acceptLanguage_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("expected");

        // The C locale names no real language or country, so plain English is expected instead.
        QTest::newRow("C locale") << QLocale::c() << u"en"_s;
        QTest::newRow("English, United States") << QLocale(QLocale::English, QLocale::UnitedStates) << u"en-US"_s;
        QTest::newRow("French, Canada") << QLocale(QLocale::French, QLocale::Canada) << u"fr-CA"_s;
        QTest::newRow("Chinese, Taiwan") << QLocale(QLocale::Chinese, QLocale::Taiwan) << u"zh-TW"_s;
        // The script is not the language's usual one, so it stays.
        QTest::newRow("Serbian, Latin") << QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia)
                                        << u"sr-Latn-RS"_s;
    }
    void acceptLanguage()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, expected);

        Environment::setLocaleOverride(locale);
        QCOMPARE(APIClient::preferredLanguage(), expected);
        // Sent without authorization: the language must go along with sign-in requests too.
        Coro::waitFor(client().send<Json>(u"POST"_s, u"api/auth/request"_s, Json::object(), false));
        QCOMPARE(m_server->requests[0].value("accept-language"), expected.toLatin1());
    }

    void mapsTheReply_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("description");

        // Shared by the rows whose body cannot be read; the user sees the same sentence whatever
        // was wrong with the body.
        const QString decodeText = u"The data couldn’t be read because it isn’t in the correct format."_s;
        QTest::newRow("200 record") << 200 << QByteArray(R"({"name": "Ada", "extra": 1})") << Outcome::Success
                                    << QString() << QString();
        QTest::newRow("201 record") << 201 << QByteArray(R"({"name": "Ada"})") << Outcome::Success << QString()
                                    << QString();
        // The body is a perfectly valid record, so this row shows that the status decides before
        // the body is looked at.
        QTest::newRow("401 with a JSON body") << 401 << QByteArray(R"({"name": "Ada"})") << Outcome::Unauthorized
                                              << QString() << u"Your session expired. Sign in again."_s;
        // The minus sign is a signal to the test and never reaches the server. Qt's network layer
        // treats a 401 with a challenge as a request for credentials, and the outcome must be the
        // same as without one.
        QTest::newRow("401 with a challenge") << -401 << QByteArray(R"({"name": "Ada"})") << Outcome::Unauthorized
                                              << QString() << u"Your session expired. Sign in again."_s;
        QTest::newRow("500 plain text") << 500 << QByteArray("database down") << Outcome::Server << u"database down"_s
                                        << u"Server error (500)."_s;
        QTest::newRow("404 JSON body kept as text") << 404 << QByteArray(R"({"error":"nope"})") << Outcome::Server
                                                    << u"{\"error\":\"nope\"}"_s << u"Server error (404)."_s;
        QTest::newRow("503 empty body") << 503 << QByteArray() << Outcome::Server << QString()
                                        << u"Server error (503)."_s;
        // The two invalid bytes become one replacement character each, and the text around them is
        // kept.
        QTest::newRow("invalid UTF-8 becomes replacement characters")
            << 500 << QByteArray("bad \xff\xfe end") << Outcome::Server << u"bad \uFFFD\uFFFD end"_s
            << u"Server error (500)."_s;
        // The status is a success, but an empty body is not JSON, so a call that expects a record
        // fails to decode.
        QTest::newRow("204 no content") << 204 << QByteArray() << Outcome::Decode << QString() << decodeText;
        QTest::newRow("200 empty body") << 200 << QByteArray() << Outcome::Decode << QString() << decodeText;
        QTest::newRow("200 not JSON") << 200 << QByteArray("<html>") << Outcome::Decode << QString() << decodeText;
        QTest::newRow("200 missing required field")
            << 200 << QByteArray(R"({"nom": "Ada"})") << Outcome::Decode << QString() << decodeText;
        QTest::newRow("200 field of the wrong kind")
            << 200 << QByteArray(R"({"name": 7})") << Outcome::Decode << QString() << decodeText;
    }
    void mapsTheReply()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(Outcome, outcome);
        QFETCH(QString, message);
        QFETCH(QString, description);

        // A negative status adds the challenge header that some servers send with 401.
        CannedReply reply{std::abs(status), body};
        if (status < 0)
            reply.headers.append(std::pair<QByteArray, QByteArray>("WWW-Authenticate", "Bearer realm=\"velnor\""));
        m_server->enqueue(reply);
        // Without the sign the number can be compared with the reported status.
        status = std::abs(status);
        // Filled inside the lambda and read only after a success; on any other outcome it stays
        // empty.
        std::optional<Probe> probe;
        const Result result = outcomeOf(
            [&] { probe = Coro::waitFor(client().send<Probe>(u"GET"_s, u"api/probe"_s, std::nullopt, true)); });
        QCOMPARE(result.outcome, outcome);
        QCOMPARE(result.description, description);
        if (outcome == Outcome::Success)
            QCOMPARE(probe->name, u"Ada"_s);
        if (outcome == Outcome::Server) {
            QCOMPARE(result.status, qint64(status));
            QCOMPARE(result.message, message);
        }
    }

    void decodeErrorsNameTheField()
    {
        // A sync page with everything but its users. The error must name that field, which tells a
        // maintainer where the reply differs from what is expected.
        m_server->enqueue({200, R"({"tasks": [], "comments": [], "cursor": 3, "hasMore": false})"});
        try {
            Coro::waitFor(client().sendPullSync(0));
            // Reached only when nothing was thrown, in which case the incomplete page went
            // through.
            QFAIL("a page without users was accepted");
        } catch (const DecodeError& error) {
            QCOMPARE(error.path(), u"users"_s);
        }
    }

    void errorTexts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("status");
        QTest::addColumn<QString>("text");

        QTest::newRow("server") << 0 << qint64(502) << u"Server error (502)."_s;
        QTest::newRow("server without HTTP status") << 0 << qint64(0) << u"Server error (0)."_s;
        // A localized number would be written with a separator between the thousands.
        QTest::newRow("large status is not grouped") << 0 << qint64(12345) << u"Server error (12345)."_s;
        QTest::newRow("unauthorized") << 1 << qint64(0) << u"Your session expired. Sign in again."_s;
        QTest::newRow("invalid code") << 2 << qint64(0) << u"That code is wrong or expired."_s;
    }
    void errorTexts()
    {
        QFETCH(int, kind);
        QFETCH(qint64, status);
        QFETCH(QString, text);

        // The numbers 0, 1 and 2 in the table select the factory. The status and the detail text
        // are used by the server error alone.
        const APIError error = kind == 0 ? APIError::server(status, u"secret server detail"_s)
            : kind == 1                  ? APIError::unauthorized()
                                         : APIError::invalidCode();
        QCOMPARE(error.errorDescription(), text);
        QCOMPARE(APIError::describe(error), text);
        // The server's text may be kept in the error but must not show up in what(), which tends
        // to end up in logs.
        QVERIFY(!QString::fromUtf8(error.what()).contains(u"secret"_s));
    }

    void pathValuesStayInOneSegment_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QByteArray>("target");

        QTest::newRow("plain id") << u"task-42_a.b~c"_s << QByteArray("/api/reader/task-42_a.b~c");
        QTest::newRow("slash") << u"a/b"_s << QByteArray("/api/reader/a%2Fb");
        // The dots remain as they are; encoding the slash is enough to make "..%2Fme" a single
        // segment that climbs nowhere.
        QTest::newRow("climbs with dots") << u"../me"_s << QByteArray("/api/reader/..%2Fme");
        QTest::newRow("query and fragment") << u"a?b=1#c"_s << QByteArray("/api/reader/a%3Fb%3D1%23c");
        QTest::newRow("space") << u"a b"_s << QByteArray("/api/reader/a%20b");
        // The percent sign itself is encoded as %25. Otherwise the id would arrive as an encoded
        // "..", which a server decodes to two dots.
        QTest::newRow("percent stays literal") << u"%2E%2E"_s << QByteArray("/api/reader/%252E%252E");
        // The letter é takes the two bytes C3 A9 in UTF-8, and each byte is encoded separately.
        QTest::newRow("non-ASCII") << u"été"_s << QByteArray("/api/reader/%C3%A9t%C3%A9");
    }
    void pathValuesStayInOneSegment()
    {
        QFETCH(QString, id);
        QFETCH(QByteArray, target);

        // An error reply ends the call without an article having to be made up; the test needs
        // only the target.
        m_server->enqueue({404, "no such article"});
        const Result result = outcomeOf([&] { Coro::waitFor(client(u"/"_s).sendFetchArticle(id)); });
        QCOMPARE(result.outcome, Outcome::Server);
        QCOMPARE(m_server->requests.size(), 1);
        QCOMPARE(m_server->requests[0].target, target);
    }

    void dotSegmentsAreRefused_data()
    {
        QTest::addColumn<QString>("id");
        // Dots cannot be hidden by encoding, because URLs treat %2E like a dot.
        // "/prefix/api/reader/.." would turn into "/prefix/api/", another address altogether, so
        // these two ids are refused.
        QTest::newRow("dot") << u"."_s;
        QTest::newRow("dot dot") << u".."_s;
    }
    void dotSegmentsAreRefused()
    {
        QFETCH(QString, id);

        const Result result = outcomeOf([&] { Coro::waitFor(client(u"/prefix/"_s).sendFetchArticle(id)); });
        QCOMPARE(result.outcome, Outcome::Transport);
        QCOMPARE(result.transportKind, TransportError::Kind::InvalidURL);
        // The refusal has to come before any traffic, not as an answer from the server.
        QVERIFY(m_server->requests.isEmpty());
    }

    void queryValuesStayInTheirParameter_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("target");

        QTest::newRow("connection id") << u"deleteConnection"_s << u"conn-1"_s
                                       << QByteArray("/api/connections?id=conn-1");
        // With & and = encoded, the server sees a single id with the value "a&id=b" instead of two
        // parameters.
        QTest::newRow("connection id with an extra parameter")
            << u"deleteConnection"_s << u"a&id=b"_s << QByteArray("/api/connections?id=a%26id%3Db");
        QTest::newRow("connection id with a fragment")
            << u"deleteConnection"_s << u"a#b"_s << QByteArray("/api/connections?id=a%23b");
        QTest::newRow("review kind") << u"review"_s << u"week"_s << QByteArray("/api/brief?kind=week");
        QTest::newRow("review kind with refresh smuggled in")
            << u"review"_s << u"week&refresh=1"_s << QByteArray("/api/brief?kind=week%26refresh%3D1");
        QTest::newRow("day") << u"dayPlan"_s << u"2024-03-04"_s << QByteArray("/api/calendar/plan?date=2024-03-04");
        // Many servers read a plus in a query as a space, so it has to travel as %2B.
        QTest::newRow("day with a plus") << u"dayPlan"_s << u"2024+03"_s
                                         << QByteArray("/api/calendar/plan?date=2024%2B03");
    }
    void queryValuesStayInTheirParameter()
    {
        QFETCH(QString, operation);
        QFETCH(QString, value);
        QFETCH(QByteArray, target);

        m_server->enqueue({500, "stop here"});
        const APIClient api = client();
        // The table uses three operations; whatever is not one of the first two is dayPlan.
        const Result result = outcomeOf([&] {
            if (operation == u"deleteConnection"_s)
                Coro::waitFor(api.deleteConnection(value));
            else if (operation == u"review"_s)
                Coro::waitFor(api.review(value, false));
            else
                Coro::waitFor(api.dayPlan(value));
        });
        QCOMPARE(result.outcome, Outcome::Server);
        QCOMPARE(m_server->requests.size(), 1);
        QCOMPARE(m_server->requests[0].target, target);
    }

    void tokenOnlyTravelsSecurely_data()
    {
        QTest::addColumn<QUrl>("base");
        QTest::addColumn<bool>("withToken");
        QTest::addColumn<bool>("auth");
        QTest::addColumn<bool>("refused");

        // The refused rows share three things: there is a token, the endpoint wants it, and the
        // address is neither https nor this machine. The rows after them each lack one of these
        // and are let through.
        QTest::newRow("plain http to another host with token")
            << QUrl(u"http://velnor.invalid/"_s) << true << true << true;
        QTest::newRow("plain http to a LAN address with token")
            << QUrl(u"http://10.0.0.7:8765/"_s) << true << true << true;
        // The name begins with the loopback address but belongs to another domain, so comparing
        // only the start of the host would be wrong.
        QTest::newRow("loopback lookalike name") << QUrl(u"http://127.0.0.1.velnor.invalid/"_s) << true << true << true;
        QTest::newRow("other scheme with token") << QUrl(u"ftp://velnor.invalid/"_s) << true << true << true;
        QTest::newRow("https with token") << QUrl(u"https://velnor.invalid/"_s) << true << true << false;
        QTest::newRow("plain http without token") << QUrl(u"http://velnor.invalid/"_s) << false << true << false;
        QTest::newRow("plain http, sign-in endpoint") << QUrl(u"http://velnor.invalid/"_s) << true << false << false;
    }
    void tokenOnlyTravelsSecurely()
    {
        QFETCH(QUrl, base);
        QFETCH(bool, withToken);
        QFETCH(bool, auth);
        QFETCH(bool, refused);

        // Whatever is let through goes to a proxy that refuses it: no name lookup, no network.
        QNetworkAccessManager manager;
        // Nothing listens on that port, so a request that is let through fails quickly as a
        // transport error. The outcome is therefore Transport in every row, and the kind alone
        // tells a refusal from a failed connection.
        manager.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, u"127.0.0.1"_s, closedPort()));
        APIClient::setNetworkAccessManager(&manager);
        const APIClient api{base, withToken ? std::optional(u"tok-123"_s) : std::nullopt};
        const Result result
            = outcomeOf([&] { Coro::waitFor(api.send<Json>(u"GET"_s, u"api/me"_s, std::nullopt, auth)); });
        // Taken back before the checks, as a failed check returns at once and destroys the local
        // manager.
        APIClient::setNetworkAccessManager(nullptr);
        QCOMPARE(result.outcome, Outcome::Transport);
        QCOMPARE(result.transportKind == TransportError::Kind::InsecureToken, refused);
        // The text should tell the user what is needed, namely an https address.
        if (refused)
            QVERIFY(result.description.contains(u"https"_s));
    }

    void tokenTravelsToLoopback_data()
    {
        QTest::addColumn<QString>("host");
        QTest::newRow("127.0.0.1") << u"127.0.0.1"_s;
        QTest::newRow("localhost") << u"localhost"_s;
        // Host names ignore case, so this spelling has to count as the same machine.
        QTest::newRow("LOCALHOST") << u"LOCALHOST"_s;
    }
    void tokenTravelsToLoopback()
    {
        QFETCH(QString, host);

        const APIClient api{m_server->url(u"/"_s, host), u"tok-123"_s};
        Coro::waitFor(api.send<Json>(u"GET"_s, u"api/me"_s, std::nullopt, true));
        QCOMPARE(m_server->requests.size(), 1);
        QCOMPARE(m_server->requests[0].value("authorization"), QByteArray("Bearer tok-123"));
    }

    void invalidAddressesAreNotRequested_data()
    {
        QTest::addColumn<QUrl>("base");
        QTest::newRow("empty base") << QUrl();
        // Resolving against a relative base gives an address without scheme and host, which cannot
        // be requested.
        QTest::newRow("relative base") << QUrl(u"api/"_s);
    }
    void invalidAddressesAreNotRequested()
    {
        QFETCH(QUrl, base);
        // There is no token, so the refusal can only be about the address and not about sending a
        // token in the open.
        const APIClient api{base, std::nullopt};
        const Result result
            = outcomeOf([&] { Coro::waitFor(api.send<Json>(u"GET"_s, u"api/me"_s, std::nullopt, false)); });
        QCOMPARE(result.outcome, Outcome::Transport);
        QCOMPARE(result.transportKind, TransportError::Kind::InvalidURL);
    }

    void silentServerTimesOut()
    {
        // One second keeps the test short. The deadline for the whole request is still 60 s, so it
        // is the transfer time-out that fires here.
        APIClient::setTransferTimeout(1s);
        m_server->enqueue({.silent = true});
        QElapsedTimer clock;
        clock.start();
        const Result result = outcomeOf([&] { Coro::waitFor(client().sendFetchMe()); });
        QCOMPARE(result.outcome, Outcome::Transport);
        QCOMPARE(result.transportKind, TransportError::Kind::Timeout);
        QCOMPARE(result.description, u"The request timed out."_s);
        // The transfer timer may fire a little early.
        QVERIFY2(clock.elapsed() >= 900, qPrintable(QString::number(clock.elapsed())));
        // The request must not be repeated after a time-out, since the server may already have
        // acted on it.
        QCOMPARE(m_server->requests.size(), 1);
    }

    // The 20 s time-out restarts with every byte; the request as a whole still has its limit.
    void tricklingReplyMeetsTheDeadline()
    {
        APIClient::setRequestDeadline(1s);
        // The body has 56 bytes, so at 100 ms apiece the last one leaves after about 5.5 s. No gap
        // comes near the 20 s time-out, which leaves the 1 s deadline as the one limit that can
        // end this request.
        m_server->enqueue(
            {.body = QByteArray(R"({"id":"u-1","email":"a@b.c","name":"Ada","role":"owner"})"), .trickleMs = 100});
        QElapsedTimer clock;
        clock.start();
        const Result result = outcomeOf([&] { Coro::waitFor(client().sendFetchMe()); });
        QCOMPARE(result.outcome, Outcome::Transport);
        QCOMPARE(result.transportKind, TransportError::Kind::Timeout);
        // The upper bound lies below the 5.5 s the full body takes, so the request was really cut
        // short and did not run to its end.
        QVERIFY2(clock.elapsed() >= 900 && clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
    }

    // A reply larger than the client reads is cut, whether its size is announced or only shows.
    void repliesAreCapped_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<qint64>("declared");
        QTest::addColumn<bool>("read");
        // The record is 9 + 1000 + 2 = 1011 bytes long. Padding with 13 spaces gives 1024 and with
        // 14 gives 1025; spaces after the value are valid JSON, so size is the only difference
        // between the rows.
        const QByteArray page = "{\"name\":\"" + QByteArray(1000, 'x') + "\"}";
        QTest::newRow("at the cap") << page + QByteArray(1024 - page.size(), ' ') << qint64(-1) << true;
        QTest::newRow("over the cap") << page + QByteArray(1025 - page.size(), ' ') << qint64(-1) << false;
        // No body follows the headers and the server keeps the connection open, so the client has
        // to decide on the announced 300 MiB alone.
        QTest::newRow("announced over the cap, nothing sent") << QByteArray() << qint64(300) * 1024 * 1024 << false;
    }
    void repliesAreCapped()
    {
        QFETCH(QByteArray, body);
        QFETCH(qint64, declared);
        QFETCH(bool, read);
        APIClient::setMaxReplySize(1024);
        m_server->enqueue({.body = body, .declaredLength = declared});
        // The 10 s limit is shorter than the 20 s transfer time-out. A client that ignored the
        // announced size and waited for the body would fail here rather than time out later.
        const Result result = outcomeOf(
            [&] { Coro::waitFor(client().send<Probe>(u"GET"_s, u"api/probe"_s, std::nullopt, true), 10s); });
        if (read) {
            QCOMPARE(result.outcome, Outcome::Success);
            return;
        }
        QCOMPARE(result.outcome, Outcome::Transport);
        QCOMPARE(result.transportKind, TransportError::Kind::ReplyTooLarge);
        QCOMPARE(result.description, u"The server’s reply is too large."_s);
    }

    void refusedConnection()
    {
        QUrl base = m_server->url();
        // Same host but a port without a listener, so the system refuses the connection at once
        // and no time-out is involved.
        base.setPort(closedPort());
        const Result result = outcomeOf([&] { Coro::waitFor(APIClient{base, u"tok"_s}.sendFetchMe()); });
        QCOMPARE(result.outcome, Outcome::Transport);
        QCOMPARE(result.transportKind, TransportError::Kind::ConnectionRefused);
        QCOMPARE(result.description, u"Could not connect to the server."_s);
    }

    void tlsFailureIsATransportError()
    {
        // A plain HTTP server answers the TLS greeting with text.
        QTcpServer plain;
        QVERIFY(plain.listen(QHostAddress::LocalHost));
        // Whatever the client sends first, it gets plain text back. That is no valid TLS record,
        // so the handshake fails before any request is sent.
        connect(&plain, &QTcpServer::newConnection, this, [&plain] {
            QTcpSocket* socket = plain.nextPendingConnection();
            socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
            socket->disconnectFromHost();
        });
        // The https scheme also allows the token, so the handshake is the step that fails.
        QUrl base(u"https://127.0.0.1/"_s);
        base.setPort(plain.serverPort());
        const Result result = outcomeOf([&] { Coro::waitFor(APIClient{base, u"tok"_s}.sendFetchMe()); });
        QCOMPARE(result.outcome, Outcome::Transport);
        QCOMPARE(result.transportKind, TransportError::Kind::Tls);
        QCOMPARE(result.description, u"A secure connection to the server could not be made."_s);
    }

    void redirects_data()
    {
        QTest::addColumn<QString>("locationHost");
        QTest::addColumn<bool>("followed");

        // An origin consists of scheme, host name and port, and all three are equal here.
        QTest::newRow("same origin") << u"127.0.0.1"_s << true;
        // Same machine, but another origin by name: the token must not go along.
        QTest::newRow("other origin") << u"localhost"_s << false;
    }
    void redirects()
    {
        QFETCH(QString, locationHost);
        QFETCH(bool, followed);

        // The port is that of the test server in both rows. A followed redirect would therefore
        // arrive and be counted in either case.
        const QUrl location = m_server->url(u"/moved/me"_s, locationHost);
        m_server->enqueue({302, "", {{"Location", location.toEncoded()}}});
        // Used only when the redirect is followed; otherwise it stays in the queue.
        m_server->enqueue({200, R"({"name": "Ada"})"});
        const Result result
            = outcomeOf([&] { Coro::waitFor(client().send<Probe>(u"GET"_s, u"api/me"_s, std::nullopt, true)); });
        if (followed) {
            QCOMPARE(result.outcome, Outcome::Success);
            QCOMPARE(m_server->requests.size(), 2);
            QCOMPARE(m_server->requests[1].target, QByteArray("/moved/me"));
        } else {
            QCOMPARE(result.outcome, Outcome::Transport);
            QCOMPARE(result.transportKind, TransportError::Kind::Redirect);
            // A single request shows that the second host was not contacted at all, with or
            // without the token.
            QCOMPARE(m_server->requests.size(), 1);
        }
    }

    void replyWithoutHttpStatus()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(u"api-me"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not from a server");
        // Closing writes the buffered text to the disk before the client opens the file by its
        // address.
        file.close();

        // A file address is read by the same network manager but has no HTTP status. The slash at
        // the end keeps the directory when "api-me" is resolved against it.
        const APIClient api{QUrl::fromLocalFile(dir.path() + u'/'), std::nullopt};
        const Result result
            = outcomeOf([&] { Coro::waitFor(api.send<Json>(u"GET"_s, u"api-me"_s, std::nullopt, false)); });
        QCOMPARE(result.outcome, Outcome::Server);
        // The status of 0 comes from the client, since a Result without an APIError would hold -1.
        QCOMPARE(result.status, qint64(0));
        QCOMPARE(result.message, u"not from a server"_s);
    }

    // Nagle's algorithm would hold a body's last piece back until the server acknowledged the
    // piece before, which a server waiting for the whole request delays.
    void connectionsGoWithoutNaglesDelay()
    {
        APIClient::setRequestDeadline(1s);
        // An unanswered request keeps the connection open, so its socket can still be inspected
        // after the server has read the body. The deadline of 1 s ends it later.
        m_server->enqueue({.silent = true});
        // The call starts here although nothing waits for it yet, and the task is kept for the end
        // of the test.
        auto pending = client().sendPushMutations({{u"task"_s, u"t1"_s, u"delete"_s, {}}});
        // Runs the event loop until the request has arrived, at which point the port of the client
        // is known.
        QTRY_COMPARE(m_server->requests.size(), 1);
        QCOMPARE(noDelayAtLocalPort(m_server->requests[0].clientPort), std::optional<bool>(true));
        // Waits for the deadline to end the call, so it is not left running when the server is
        // destroyed.
        QCOMPARE(outcomeOf([&] { Coro::waitFor(std::move(pending)); }).outcome, Outcome::Transport);
    }

    void usesTheInjectedManager()
    {
        QNetworkAccessManager manager;
        int started = 0;
        // Counts only replies of the injected manager, so a request made through another one
        // leaves the number as it is.
        connect(&manager, &QNetworkAccessManager::finished, this, [&started] { ++started; });
        APIClient::setNetworkAccessManager(&manager);
        Coro::waitFor(client().send<Json>(u"GET"_s, u"api/me"_s, std::nullopt, true));
        // After null the client uses a manager of its own. The second request still reaches the
        // server but is not counted: 2 requests, 1 signal.
        APIClient::setNetworkAccessManager(nullptr);
        Coro::waitFor(client().send<Json>(u"GET"_s, u"api/me"_s, std::nullopt, true));
        QCOMPARE(started, 1);
        QCOMPARE(m_server->requests.size(), 2);
    }

    void endpointRequests_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<bool>("auth");
        QTest::addColumn<QByteArray>("body");

        // The client does have a token in these tests, so false means that the endpoint must leave
        // it out.
        QTest::newRow("requestCode") << u"requestCode"_s << QByteArray("POST") << QByteArray("/base/api/auth/request")
                                     << false << QByteArray(R"({"email": "ada@example.com", "mode": "code"})");
        QTest::newRow("verifyCode") << u"verifyCode"_s << QByteArray("POST") << QByteArray("/base/api/auth/code")
                                    << false
                                    << QByteArray(R"({"email": "ada@example.com", "code": "123456", "label": "Mac"})");
        QTest::newRow("sendFetchMe") << u"sendFetchMe"_s << QByteArray("GET") << QByteArray("/base/api/me") << true
                                     << QByteArray();
        QTest::newRow("updateTimezone") << u"updateTimezone"_s << QByteArray("PATCH") << QByteArray("/base/api/me")
                                        << true << QByteArray(R"({"timezone": "Europe/Paris"})");
        QTest::newRow("invite") << u"invite"_s << QByteArray("POST") << QByteArray("/base/api/team") << true
                                << QByteArray(R"({"name": "Bob", "email": "bob@example.com"})");
        QTest::newRow("sendPullSync") << u"sendPullSync"_s << QByteArray("GET") << QByteArray("/base/api/sync?since=42")
                                      << true << QByteArray();
        QTest::newRow("sendPushMutations")
            << u"sendPushMutations"_s << QByteArray("POST") << QByteArray("/base/api/sync") << true
            << QByteArray(
                   R"({"mutations": [{"entity": "comment", "id": "c1", "op": "upsert", "patch": {"taskId": "t1"}}]})");
        QTest::newRow("sendRegisterDevice")
            << u"sendRegisterDevice"_s << QByteArray("POST") << QByteArray("/base/api/devices") << true
            << QByteArray(R"({"token": "device-token", "platform": "linux", "sandbox": true})");
        // The endpoint takes no arguments but still sends an empty object, which also brings the
        // JSON content type with it.
        QTest::newRow("testPush") << u"testPush"_s << QByteArray("POST") << QByteArray("/base/api/devices/test") << true
                                  << QByteArray("{}");
        QTest::newRow("sendListConnections") << u"sendListConnections"_s << QByteArray("GET")
                                             << QByteArray("/base/api/connections") << true << QByteArray();
        QTest::newRow("startConnection") << u"startConnection"_s << QByteArray("POST")
                                         << QByteArray("/base/api/connections/start") << true
                                         << QByteArray(R"({"provider": "slack"})");
        QTest::newRow("deleteConnection") << u"deleteConnection"_s << QByteArray("DELETE")
                                          << QByteArray("/base/api/connections?id=c1") << true << QByteArray();
        QTest::newRow("sendSyncConnections") << u"sendSyncConnections"_s << QByteArray("POST")
                                             << QByteArray("/base/api/connections/sync") << true << QByteArray("{}");
        QTest::newRow("sendFetchArticle")
            << u"sendFetchArticle"_s << QByteArray("GET") << QByteArray("/base/api/reader/t1") << true << QByteArray();
        // A plain request has no refresh parameter at all; the next row adds refresh=1 and not a
        // true or false.
        QTest::newRow("morningBrief") << u"morningBrief"_s << QByteArray("GET")
                                      << QByteArray("/base/api/brief?kind=morning") << true << QByteArray();
        QTest::newRow("morningBrief refresh")
            << u"morningBrief refresh"_s << QByteArray("GET") << QByteArray("/base/api/brief?kind=morning&refresh=1")
            << true << QByteArray();
        QTest::newRow("review") << u"review"_s << QByteArray("GET")
                                << QByteArray("/base/api/brief?kind=month&refresh=1") << true << QByteArray();
        // Local midnights in UTC: winter time at the start, summer time at the end.
        QTest::newRow("events") << u"events"_s << QByteArray("GET")
                                << QByteArray("/base/api/calendar?from=2024-03-24T23:00:00Z&to=2024-03-31T22:00:00Z")
                                << true << QByteArray();
        QTest::newRow("dayPlan") << u"dayPlan"_s << QByteArray("GET")
                                 << QByteArray("/base/api/calendar/plan?date=2024-03-04") << true << QByteArray();
        // Two raw strings are joined into one JSON text; the first ends after the comma that
        // follows the start time.
        QTest::newRow("sendSavePlan")
            << u"sendSavePlan"_s << QByteArray("POST") << QByteArray("/base/api/calendar/plan") << true
            << QByteArray(R"({"items": [{"taskId": "t1", "title": "Write", "start": "2024-03-04T09:00:00",)"
                          R"( "end": "2024-03-04T10:00:00", "minutes": 60}], "addToCalendar": true})");
        QTest::newRow("sendCapture") << u"sendCapture"_s << QByteArray("POST") << QByteArray("/base/api/capture")
                                     << true << QByteArray(R"({"source": "shortcut", "text": "Buy milk"})");
        QTest::newRow("unfurl") << u"unfurl"_s << QByteArray("POST") << QByteArray("/base/api/unfurl") << true
                                << QByteArray("{\"url\": \"https://example.com/a?b=c\"}");
    }
    void endpointRequests()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(bool, auth);
        QFETCH(QByteArray, body);

        // The reply does not matter here; a failure ends the call at once.
        m_server->enqueue({500, "stop"});
        // The client's base has a path of its own, so each target also shows that the endpoint
        // paths are relative. The returned text is ignored, as only the request matters.
        callEndpoint(client(u"/base/"_s), operation);

        QCOMPARE(m_server->requests.size(), 1);
        const CapturedRequest& request = m_server->requests[0];
        QCOMPARE(request.method, method);
        QCOMPARE(request.target, target);
        QCOMPARE(request.value("authorization"), auth ? QByteArray("Bearer tok-123") : QByteArray());
        // An empty expectation means no body at all, which must also leave out the content type.
        if (body.isEmpty()) {
            QVERIFY(request.body.isEmpty());
            QVERIFY(!request.has("content-type"));
        } else {
            // Both sides are parsed first, so spaces and the order of keys make no difference; on
            // a failure the raw body is printed.
            QVERIFY2(JsonCodec::parse(request.body) == JsonCodec::parse(body), request.body.constData());
            QCOMPARE(request.value("content-type"), QByteArray("application/json"));
        }
    }

    void endpointResults_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");

        // The same user record serves as the whole reply of updateTimezone and as the "me" part of
        // verifyCode.
        const QByteArray me
            = R"({"id": "u1", "email": "ada@example.com", "name": "Ada", "role": "owner", "timezone": "Europe/Paris"})";

        QTest::newRow("requestCode with a code")
            << u"requestCode"_s << 200 << QByteArray(R"({"devCode": "123456"})") << u"123456"_s;
        QTest::newRow("requestCode without a code") << u"requestCode"_s << 200 << QByteArray("{}") << u"<none>"_s;
        QTest::newRow("requestCode answered with a list")
            << u"requestCode"_s << 200 << QByteArray("[]") << u"decode error"_s;
        QTest::newRow("verifyCode") << u"verifyCode"_s << 200 << QByteArray(R"({"token": "tk", "me": )" + me + "}")
                                    << u"tk u1"_s;
        // A 401 means an expired session elsewhere, but while signing in there is no session yet,
        // so here it stands for a wrong code.
        QTest::newRow("verifyCode refused")
            << u"verifyCode"_s << 401 << QByteArray(R"({"error": "bad code"})") << u"invalidCode"_s;
        QTest::newRow("verifyCode server error")
            << u"verifyCode"_s << 500 << QByteArray("oops") << u"server 500: oops"_s;
        QTest::newRow("verifyCode without token")
            << u"verifyCode"_s << 200 << QByteArray(R"({"me": )" + me + "}") << u"decode error"_s;
        QTest::newRow("sendFetchMe unauthorized") << u"sendFetchMe"_s << 401 << QByteArray() << u"unauthorized"_s;
        QTest::newRow("updateTimezone") << u"updateTimezone"_s << 200 << me << u"Europe/Paris"_s;
        // A server that says nothing about the mail is taken to have sent it. Only an explicit
        // false gives false; the next row shows that null counts as absent.
        QTest::newRow("invite without emailed") << u"invite"_s << 200 << QByteArray("{}") << u"true"_s;
        QTest::newRow("invite with emailed null")
            << u"invite"_s << 200 << QByteArray(R"({"emailed": null})") << u"true"_s;
        QTest::newRow("invite not emailed") << u"invite"_s << 200 << QByteArray(R"({"emailed": false})") << u"false"_s;
        QTest::newRow("sendPushMutations")
            << u"sendPushMutations"_s << 200 << QByteArray(R"({"saved": ["c1"]})") << u"c1"_s;
        // The field has to be present, but its value is not looked at: false still ends as "ok",
        // while the next row without the field fails.
        QTest::newRow("sendRegisterDevice")
            << u"sendRegisterDevice"_s << 200 << QByteArray(R"({"ok": false})") << u"ok"_s;
        QTest::newRow("sendRegisterDevice without ok")
            << u"sendRegisterDevice"_s << 200 << QByteArray("{}") << u"decode error"_s;
        QTest::newRow("deleteConnection without ok")
            << u"deleteConnection"_s << 200 << QByteArray("{}") << u"decode error"_s;
        QTest::newRow("sendListConnections")
            << u"sendListConnections"_s << 200
            << QByteArray(R"({"connections": [{"id": "c1", "provider": "gmail", "account": "ada@example.com"}],)"
                          R"( "available": {"gmail": true, "slack": false}})")
            << u"1 gmail=true slack=false"_s;
        QTest::newRow("startConnection") << u"startConnection"_s << 200
                                         << QByteArray("{\"url\": \"https://slack.example/oauth?state=x\"}")
                                         << u"https://slack.example/oauth?state=x"_s;
        // The HTTP reply itself was fine, so the error carries the status 0 and a text from the
        // client.
        QTest::newRow("startConnection with an empty url")
            << u"startConnection"_s << 200 << QByteArray(R"({"url": ""})") << u"server 0: bad url"_s;
        // A space is not allowed in a host name, so the address is rejected instead of being
        // repaired.
        QTest::newRow("startConnection with a broken url")
            << u"startConnection"_s << 200 << QByteArray("{\"url\": \"http://exa mple.com/\"}")
            << u"server 0: bad url"_s;
        QTest::newRow("sendSyncConnections {}")
            << u"sendSyncConnections"_s << 200 << QByteArray(R"({"queued": 2})") << u"ok"_s;
        QTest::newRow("sendSyncConnections empty body")
            << u"sendSyncConnections"_s << 200 << QByteArray() << u"decode error"_s;
        // Valid JSON, but not an object, so it is refused just like an empty body.
        QTest::newRow("sendSyncConnections null")
            << u"sendSyncConnections"_s << 200 << QByteArray("null") << u"decode error"_s;
        QTest::newRow("events") << u"events"_s << 200 << QByteArray(R"({"events": [], "needsReconnect": ["work"]})")
                                << u"0 work"_s;
        QTest::newRow("events without needsReconnect")
            << u"events"_s << 200 << QByteArray(R"({"events": []})") << u"decode error"_s;
        QTest::newRow("sendSavePlan") << u"sendSavePlan"_s << 200 << QByteArray(R"({"planned": 1})") << u"1"_s;
        // A count has to be a whole number; 1.5 is an error and is not rounded.
        QTest::newRow("sendSavePlan fractional count")
            << u"sendSavePlan"_s << 200 << QByteArray(R"({"planned": 1.5})") << u"decode error"_s;
        QTest::newRow("unfurl") << u"unfurl"_s << 200
                                << QByteArray("{\"link\": {\"url\": \"https://example.com/a?b=c\", \"title\": \"A "
                                              "page\", \"siteName\": \"Example\","
                                              R"( "summary": "", "kind": "web"}})")
                                << u"A page"_s;

        // There is a successful result in the list, yet the server says that push is not
        // configured, and that takes precedence.
        QTest::newRow("testPush not configured")
            << u"testPush"_s << 200
            << QByteArray(R"({"configured": false, "results": [{"platform": "macos", "ok": true, "status": 200}]})")
            << u"Push isn’t set up on the server yet."_s;
        QTest::newRow("testPush no device")
            << u"testPush"_s << 200 << QByteArray(R"({"configured": true, "results": []})")
            << u"This device isn’t registered yet. Try again in a few seconds."_s;
        // The second result names no platform and is shown as iPhone. Without a reason the HTTP
        // status stands for the failure, and the parts are joined with a dot.
        QTest::newRow("testPush two results")
            << u"testPush"_s << 200
            << QByteArray(R"({"configured": true, "results": [{"platform": "macos", "ok": true, "status": 200},)"
                          R"( {"ok": false, "status": 410}]})")
            << u"Mac: ✓ · iPhone: HTTP 410"_s;
        // The status 400 is present as well, but the reason says more and is shown in its place.
        QTest::newRow("testPush reason wins over status")
            << u"testPush"_s << 200
            << QByteArray(R"({"configured": true, "results": [{"platform": "ios", "ok": false, "status": 400,)"
                          R"( "reason": "BadDeviceToken"}]})")
            << u"iPhone: BadDeviceToken"_s;
        // The body "gateway" does not appear: the user gets the general sentence with the status,
        // not the server's own text.
        QTest::newRow("testPush server error")
            << u"testPush"_s << 502 << QByteArray("gateway") << u"Server error (502)."_s;
        QTest::newRow("testPush unauthorized")
            << u"testPush"_s << 401 << QByteArray() << u"Your session expired. Sign in again."_s;
        QTest::newRow("testPush unreadable") << u"testPush"_s << 200 << QByteArray(R"({"configured": true})")
                                             << u"The data couldn’t be read because it isn’t in the correct format."_s;
    }
    void endpointResults()
    {
        QFETCH(QString, operation);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);

        m_server->enqueue({status, body});
        // Successes and failures both come back as text, so a single comparison covers every row.
        QCOMPARE(callEndpoint(client(), operation), expected);
    }

    void testPushWithoutConnection()
    {
        QUrl base = m_server->url();
        base.setPort(closedPort());
        // Even without a connection the call returns a sentence to show, so nothing has to be
        // caught here.
        QCOMPARE(Coro::waitFor(APIClient{base, u"tok"_s}.testPush()), u"Could not connect to the server."_s);
    }

    void aTemporaryClientMayBeDropped()
    {
        m_server->enqueue({200, R"({"name": "Ada"})"});
        // The lambda runs at once and its client is destroyed when it returns, before the task is
        // waited for. The task must therefore hold its own copy of the address and the token.
        QCoro::Task<Probe> task = [this] {
            const APIClient temporary = client();
            return temporary.send<Probe>(u"GET"_s, u"api/me"_s, std::nullopt, true);
        }();
        QCOMPARE(Coro::waitFor(std::move(task)).name, u"Ada"_s);
        // The token is still correct although the client it came from is gone by the time the task
        // is waited for.
        QCOMPARE(m_server->requests[0].value("authorization"), QByteArray("Bearer tok-123"));
    }
};

// Networking and timers need an event loop but no window, so a core application is enough and the
// test runs without a display.
QTEST_GUILESS_MAIN(APIClientTest)
#include "apiclienttest.moc"
