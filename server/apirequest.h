#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

/// One HTTP request as the endpoints see it, free of the HTTP library.
struct ApiRequest
{
    /// Upper case: "GET", "POST", "PATCH", "DELETE".
    QByteArray method;
    /// Decoded path without the leading "/" and without the query: "api/sync".
    QString path;
    /// Decoded query parameters; a repeated name keeps its first value.
    QHash<QString, QString> query;
    /// The raw value of the "authorization" header, empty when absent.
    QByteArray authorization;
    QByteArray body;

    std::optional<QString> queryValue(const QString& name) const
    {
        const auto found = query.constFind(name);
        return found == query.cend() ? std::nullopt : std::optional(*found);
    }
};
