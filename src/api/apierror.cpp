/*
 * Turns each request failure into two texts: an English one fixed at construction for what(), and
 * a translated one looked up on each call for the user. The factories are the way in, since the
 * constructor is private, and describe() picks the user text for any exception by its dynamic
 * type.
 */
#include "apierror.h"

#include "api/transporterror.h"
#include "model/jsoncodec.h"

#include <QCoreApplication>

APIError::APIError(Kind kind, qint64 status, const QString& message)
    : m_kind(kind)
    , m_status(status)
    , m_message(message)
{
    // what() stays free of the server's text: it may be logged by a caller, the reply body may hold user data.
    switch (kind) {
    case Kind::Server:
        // Built here and kept as a member because what() is noexcept and only returns a pointer
        // into it; status 503 gives "Server error (503).".
        m_what = "Server error (" + std::to_string(status) + ").";
        break;
    case Kind::Unauthorized:
        m_what = "Your session expired. Sign in again.";
        break;
    case Kind::InvalidCode:
        m_what = "That code is wrong or expired.";
        break;
    }
}

APIError APIError::server(qint64 status, const QString& message)
{
    return APIError(Kind::Server, status, message);
}

APIError APIError::unauthorized()
{
    // Status 0 and an empty message make any two errors of this kind compare equal.
    return APIError(Kind::Unauthorized, 0, {});
}

APIError APIError::invalidCode()
{
    return APIError(Kind::InvalidCode, 0, {});
}

QString APIError::errorDescription() const
{
    switch (m_kind) {
    case Kind::Server:
        // A plain decimal, as the user would read it in a support request; no digit grouping.
        return QCoreApplication::translate("APIError", "Server error (%1).").arg(QString::number(m_status));
    case Kind::Unauthorized:
        return QCoreApplication::translate("APIError", "Your session expired. Sign in again.");
    case Kind::InvalidCode:
        return QCoreApplication::translate("APIError", "That code is wrong or expired.");
    }
    // Reached only by a kind without a case above, which would show the user an empty text.
    return {};
}

QString APIError::describe(const std::exception& error)
{
    // The pointer form of the cast gives null on a mismatch, so unmatched types fall through to
    // the general text at the end.
    if (const auto* apiError = dynamic_cast<const APIError*>(&error))
        return apiError->errorDescription();
    if (const auto* transportError = dynamic_cast<const TransportError*>(&error))
        return transportError->errorDescription();
    if (dynamic_cast<const DecodeError*>(&error))
        return QCoreApplication::translate(
            "APIError", "The data couldn’t be read because it isn’t in the correct format.");
    return QCoreApplication::translate("APIError", "The operation couldn’t be completed.");
}
