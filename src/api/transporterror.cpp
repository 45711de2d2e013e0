/*
 * Reduces network failures to a few kinds and gives each a translated sentence for the user.
 * kindOf derives a kind from Qt's error code, and the constructor takes kind and code separately
 * without comparing them, so a failure found by the client itself can carry NoError.
 */
#include "transporterror.h"

#include <QCoreApplication>

TransportError::TransportError(Kind kind, const QString& detail, QNetworkReply::NetworkError networkError)
    : m_kind(kind)
    , m_detail(detail)
    , m_networkError(networkError)
{
    // Needs m_kind, which the initializer list has already set, because errorDescription switches
    // on it.
    const QString description = errorDescription();
    // Stored because what() hands out a pointer into it. A Timeout with detail "x" gives "The
    // request timed out. x"; an empty detail adds no trailing space. The language is fixed here,
    // whereas errorDescription translates at each call.
    m_what = (detail.isEmpty() ? description : description + u' ' + detail).toStdString();
}

TransportError::Kind TransportError::kindOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return Kind::Timeout;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::ProxyConnectionRefusedError:
        return Kind::ConnectionRefused;
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyNotFoundError:
        return Kind::HostNotFound;
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return Kind::ConnectionLost;
    case QNetworkReply::SslHandshakeFailedError:
        return Kind::Tls;
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        return Kind::Redirect;
    // Qt also reports this code for a reply ended by abort(), so the code alone does not tell why
    // it was ended.
    case QNetworkReply::OperationCanceledError:
        return Kind::Cancelled;
    case QNetworkReply::ProtocolUnknownError:
        return Kind::InvalidURL;
    // Takes NoError and HTTP status errors such as ContentNotFoundError too. InsecureToken and
    // ReplyTooLarge have no Qt code here and must be passed to the constructor directly.
    default:
        return Kind::Other;
    }
}

QString TransportError::errorDescription() const
{
    // Without a default label, compilers can warn when a new kind has no sentence.
    switch (m_kind) {
    case Kind::Timeout:
        return QCoreApplication::translate("TransportError", "The request timed out.");
    case Kind::ConnectionRefused:
        return QCoreApplication::translate("TransportError", "Could not connect to the server.");
    case Kind::HostNotFound:
        return QCoreApplication::translate(
            "TransportError", "A server with the specified hostname could not be found.");
    case Kind::ConnectionLost:
        return QCoreApplication::translate("TransportError", "The network connection was lost.");
    case Kind::Tls:
        return QCoreApplication::translate("TransportError", "A secure connection to the server could not be made.");
    case Kind::Redirect:
        return QCoreApplication::translate("TransportError", "The server redirected the request to another address.");
    case Kind::Cancelled:
        return QCoreApplication::translate("TransportError", "The request was cancelled.");
    case Kind::InsecureToken:
        return QCoreApplication::translate("TransportError",
            "The server address is not secure, so the sign-in token was not sent. Use an https address.");
    case Kind::InvalidURL:
        return QCoreApplication::translate("TransportError", "The address of the request is not valid.");
    case Kind::ReplyTooLarge:
        return QCoreApplication::translate("TransportError", "The server’s reply is too large.");
    case Kind::Other:
        break;
    }
    return QCoreApplication::translate("TransportError", "The network connection failed.");
}
