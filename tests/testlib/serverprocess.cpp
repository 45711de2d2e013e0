/*
 * Runs a velnor-server as a child process and talks to it over loopback HTTP. A launch lets the
 * server pick its port and reads the number from its standard output; the base URL of later
 * requests is built from that port, so a launch must succeed before anything is asked. The fault,
 * clock, count and sign-in helpers go through the request overloads, which end in one function
 * that blocks in a local event loop.
 */
#include "serverprocess.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <csignal>
#include <sys/prctl.h>

using namespace Qt::StringLiterals;

QJsonObject ServerProcess::Reply::json() const
{
    // An array and a body that does not parse both come out as an empty object here; document()
    // tells them apart.
    return QJsonDocument::fromJson(body).object();
}

Json ServerProcess::Reply::document() const
{
    try {
        return JsonCodec::parse(body);
    } catch (const DecodeError&) {
        return Json();
    }
}

ServerProcess::ServerProcess(QObject* parent)
    : QProcess(parent)
{
    setProgram(QStringLiteral(VELNOR_SERVER_BINARY));
    // The server's complaints belong in the test log; its standard output carries the port.
    setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A test that crashes or is killed by its time-out must not leave its server behind.
    setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

ServerProcess::~ServerProcess()
{
    stop();
}

bool ServerProcess::launch(const QStringList& extraArgs, Hooks hooks)
{
    // One object drives one process, so a second launch first ends the running server and forgets
    // its port and error.
    stop();
    m_error.clear();
    m_port = 0;
    QStringList arguments{u"--port"_s, u"0"_s};
    if (hooks == Hooks::On)
        arguments.append(u"--test-hooks"_s);
    setArguments(arguments + extraArgs);
    QProcess::start(QIODevice::ReadOnly);
    if (!waitForStarted(10000)) {
        m_error = u"velnor-server did not start: "_s + QProcess::errorString();
        return false;
    }
    // The trailing \s* takes the line end that readLine() keeps: "listening on 40123\n" gives
    // 40123.
    static const QRegularExpression listening(u"^listening on (\\d+)\\s*$"_s);
    QByteArray pending;
    // One deadline spans all the reads, so a server that keeps printing other lines cannot stretch
    // the wait.
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        // Looks at the buffer first, since the line may already be there and waiting would then
        // block for new output. The minimum of 1 ms covers a deadline that runs out after the
        // loop's check.
        if (!canReadLine() && !waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
            if (state() == QProcess::NotRunning)
                break;
            continue;
        }
        while (canReadLine()) {
            const QString line = QString::fromUtf8(readLine());
            const auto match = listening.match(line);
            if (match.hasMatch()) {
                m_port = quint16(match.captured(1).toUInt());
                return m_port != 0;
            }
        }
    }
    // Worded before stop(), which would leave the process not running and make a time-out read as
    // an early exit.
    m_error = state() == QProcess::NotRunning ? u"velnor-server ended before listening (exit code %1)"_s.arg(exitCode())
                                              : u"velnor-server did not report a port within 10 s"_s;
    stop();
    return false;
}

void ServerProcess::stop()
{
    if (state() != QProcess::NotRunning) {
        kill();
        waitForFinished(5000);
    }
}

QUrl ServerProcess::baseUrl() const
{
    return QUrl(u"http://127.0.0.1:%1/"_s.arg(m_port));
}

bool ServerProcess::injectFault(const QJsonObject& fault)
{
    return request("POST", u"test/faults"_s, fault).status == 200;
}

bool ServerProcess::clearFaults()
{
    return request("DELETE", u"test/faults"_s).status == 200;
}

QHash<QString, int> ServerProcess::received() const
{
    QHash<QString, int> counts;
    const Reply reply = request("GET", u"test/received"_s);
    // A failed request gives an empty hash, the same as a server that took in no tasks.
    const Json tasks = reply.status == 200 ? reply.document().value("tasks", Json::object()) : Json::object();
    for (auto it = tasks.begin(); it != tasks.end(); ++it)
        counts.insert(QString::fromStdString(it.key()), it.value().get<int>());
    return counts;
}

bool ServerProcess::setClock(const QDateTime& now)
{
    if (!now.isValid())
        return request("DELETE", u"test/clock"_s).status == 200;
    // Sent in UTC with milliseconds: 14:00 at +02:00 goes out as 12:00:00.000Z.
    const QJsonObject body{{u"now"_s, now.toUTC().toString(Qt::ISODateWithMs)}};
    return request("POST", u"test/clock"_s, body).status == 200;
}

QString ServerProcess::signIn(const QString& email, QJsonObject* me)
{
    const Reply codeReply
        = request("POST", u"api/auth/request"_s, QJsonObject{{u"email"_s, email}, {u"mode"_s, u"code"_s}});
    // The code is taken from the answer itself, so an answer of 200 without devCode also counts as
    // a failure.
    const QString code = codeReply.json().value(u"devCode"_s).toString();
    if (codeReply.status != 200 || code.isEmpty()) {
        qWarning("signIn(%s): code request answered %d", qPrintable(email), codeReply.status);
        return {};
    }
    const Reply tokenReply = request(
        "POST", u"api/auth/code"_s, QJsonObject{{u"email"_s, email}, {u"code"_s, code}, {u"label"_s, u"Test"_s}});
    const QJsonObject answer = tokenReply.json();
    if (tokenReply.status != 200) {
        qWarning("signIn(%s): code check answered %d", qPrintable(email), tokenReply.status);
        return {};
    }
    if (me)
        *me = answer.value(u"me"_s).toObject();
    return answer.value(u"token"_s).toString();
}

ServerProcess::Reply ServerProcess::request(
    const QByteArray& method, const QString& path, const QByteArray& body, const QString& token, int timeoutMs) const
{
    QList<std::pair<QByteArray, QByteArray>> headers;
    if (!body.isEmpty())
        headers.append({QByteArray("content-type"), QByteArray("application/json")});
    if (!token.isEmpty())
        headers.append({QByteArray("authorization"), "Bearer " + token.toUtf8()});
    return rawRequest(method, path, body, headers, timeoutMs);
}

ServerProcess::Reply ServerProcess::rawRequest(const QByteArray& method, const QString& path, const QByteArray& body,
    const QList<std::pair<QByteArray, QByteArray>>& headers, int timeoutMs) const
{
    QNetworkAccessManager manager;
    QNetworkRequest request(baseUrl().resolved(QUrl(path)));
    request.setTransferTimeout(timeoutMs);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    QNetworkReply* reply = manager.sendCustomRequest(request, method, body);
    QEventLoop loop;
    // A refused connection or a transfer time-out also ends in finished, so the loop quits then
    // too. While it runs, other events of this thread are handled as well.
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    Reply result;
    // Without an HTTP answer the attribute is unset and converts to 0.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An aborted reply is already closed, and reading it would only raise a Qt warning.
    if (reply->isOpen())
        result.body = reply->readAll();
    delete reply;
    return result;
}

ServerProcess::Reply ServerProcess::request(
    const QByteArray& method, const QString& path, const QJsonObject& body, const QString& token) const
{
    return request(method, path, QJsonDocument(body).toJson(QJsonDocument::Compact), token);
}

ServerProcess::Reply ServerProcess::request(
    const QByteArray& method, const QString& path, const Json& body, const QString& token) const
{
    return request(method, path, JsonCodec::serialize(body), token);
}
