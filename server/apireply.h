#pragma once

#include "model/jsoncodec.h"

#include <QByteArray>
#include <QString>

/// The answer to one request: status, body and its content type.
struct ApiReply
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = jsonContentType();

    // With the charset named, the HTTP library leaves the body uncompressed: brotli would cost the
    // stand-in far more time than loopback transfer saves, and every test and benchmark pays it.
    static QByteArray jsonContentType() { return QByteArrayLiteral("application/json; charset=utf-8"); }

    static ApiReply json(const Json& document, int status = 200)
    {
        return {status, JsonCodec::serialize(document), jsonContentType()};
    }

    /// A failure with a JSON body {"error": message}.
    static ApiReply error(int status, const QString& message)
    {
        return json(Json{{"error", message.toStdString()}}, status);
    }

    static ApiReply html(const QString& page)
    {
        return {200, page.toUtf8(), QByteArrayLiteral("text/html; charset=utf-8")};
    }
};
