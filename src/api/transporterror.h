#pragma once

#include <QNetworkReply>
#include <QString>
#include <exception>
#include <string>

/// A request that got no answer from the server: it could not be sent, the connection failed, or
/// it timed out. Also raised, before anything is sent, for a request this client refuses to make.
class TransportError : public std::exception
{
public:
    enum class Kind
    {
        /// No answer within the request's time-out.
        Timeout,
        ConnectionRefused,
        HostNotFound,
        /// The connection closed before the reply was complete.
        ConnectionLost,
        /// The TLS handshake failed (certificate, protocol).
        Tls,
        /// The server redirected to another origin, or redirected too often.
        Redirect,
        Cancelled,
        /// The sign-in token would have travelled without TLS to a host that is not this machine.
        InsecureToken,
        /// The base URL and path do not form an address this client can request.
        InvalidURL,
        /// The reply was larger than this client reads.
        ReplyTooLarge,
        Other,
    };

    explicit TransportError(
        Kind kind, const QString& detail = {}, QNetworkReply::NetworkError networkError = QNetworkReply::NoError);

    /// The kind of a failed reply's network error.
    static Kind kindOf(QNetworkReply::NetworkError error);

    Kind kind() const { return m_kind; }
    /// Qt's own text for the failure, for diagnosis; not a user text.
    QString detail() const { return m_detail; }
    QNetworkReply::NetworkError networkError() const { return m_networkError; }

    /// The user text of the failure, in the current UI language.
    QString errorDescription() const;

    const char* what() const noexcept override { return m_what.c_str(); }

private:
    Kind m_kind;
    QString m_detail;
    QNetworkReply::NetworkError m_networkError;
    std::string m_what;
};
