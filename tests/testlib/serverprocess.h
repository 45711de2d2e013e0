#pragma once

#include "model/jsoncodec.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

/// A private velnor-server for one test: started on a free loopback port with its test hooks on,
/// killed when the object goes away. Requests here are synchronous (a local event loop), which is
/// fine for setting up and inspecting a test's server, never for the code under test.
class ServerProcess : public QProcess
{
    Q_OBJECT

public:
    /// The answer of `request()`: status 0 means no HTTP answer arrived.
    struct Reply
    {
        int status = 0;
        QByteArray body;
        QJsonObject json() const;
        /// The body read strictly; null when it is not JSON.
        Json document() const;
    };

    enum class Hooks
    {
        On,
        Off
    };

    explicit ServerProcess(QObject* parent = nullptr);
    ~ServerProcess() override;

    /// Starts the server with `--port 0 --test-hooks` (without the hooks for `Hooks::Off`)
    /// followed by `extraArgs` and waits up to 10 s for its "listening on PORT" line. False when
    /// it did not come up; `errorText()` says why.
    bool launch(const QStringList& extraArgs = {}, Hooks hooks = Hooks::On);
    /// Kills the server and waits for it to end (the destructor does the same).
    void stop();

    quint16 port() const { return m_port; }
    /// "http://127.0.0.1:PORT/"
    QUrl baseUrl() const;
    QString errorText() const { return m_error; }

    /// Arms a fault (see the server's fault hooks: path, method, status, delayMs, body, dropKeys, count).
    bool injectFault(const QJsonObject& fault);
    bool clearFaults();
    /// Pins the server's clock to `now`; an invalid date lets it run from the system clock again.
    bool setClock(const QDateTime& now);
    /// How many times the server took in each task, by id: upserts of accepted pushes and accepted
    /// captures, since it started.
    QHash<QString, int> received() const;

    /// Requests a code for `email` and exchanges it for a token. Returns the token, or an empty
    /// text on failure; `me`, when given, receives the signed-in user.
    QString signIn(const QString& email, QJsonObject* me = nullptr);

    /// One request relative to the base URL; `token` adds a bearer header.
    Reply request(const QByteArray& method, const QString& path, const QByteArray& body = {}, const QString& token = {},
        int timeoutMs = 15000) const;
    Reply request(
        const QByteArray& method, const QString& path, const QJsonObject& body, const QString& token = {}) const;
    Reply request(const QByteArray& method, const QString& path, const Json& body, const QString& token = {}) const;
    /// One request with exactly the headers given (besides the ones the HTTP stack adds).
    Reply rawRequest(const QByteArray& method, const QString& path, const QByteArray& body,
        const QList<std::pair<QByteArray, QByteArray>>& headers, int timeoutMs = 15000) const;

private:
    quint16 m_port = 0;
    QString m_error;
};
