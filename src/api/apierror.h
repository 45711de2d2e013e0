#pragma once

#include <QString>
#include <exception>
#include <string>

/// A failure reported by the server: any status that is neither 2xx nor 401 (`server`), an expired or
/// refused session (`unauthorized`), or a sign-in code the server refused (`invalidCode`).
class APIError : public std::exception
{
public:
    enum class Kind
    {
        Server,
        Unauthorized,
        InvalidCode,
    };

    /// The HTTP status (0 when the reply was not an HTTP reply) and the reply body as text.
    static APIError server(qint64 status, const QString& message);
    static APIError unauthorized();
    static APIError invalidCode();

    Kind kind() const { return m_kind; }
    /// Meaningful for `Kind::Server` only; 0 otherwise.
    qint64 status() const { return m_status; }
    /// The server's reply text, for `Kind::Server` only. Never shown to the user.
    QString message() const { return m_message; }

    /// The user text of the failure, in the current UI language. The server's message is never part of it.
    QString errorDescription() const;

    /// The user text of any failure a request can end with: an `APIError`, a `TransportError`, a
    /// `DecodeError` or anything else.
    static QString describe(const std::exception& error);

    const char* what() const noexcept override { return m_what.c_str(); }

    friend bool operator==(const APIError& a, const APIError& b)
    {
        return a.m_kind == b.m_kind && a.m_status == b.m_status && a.m_message == b.m_message;
    }

private:
    APIError(Kind kind, qint64 status, const QString& message);

    Kind m_kind;
    qint64 m_status = 0;
    QString m_message;
    std::string m_what;
};
