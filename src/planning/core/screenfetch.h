#pragma once

#include "api/apiclient.h"
#include "api/appgroup.h"

#include <QCoroTask>
#include <optional>
#include <utility>

/// The planning screens only show what the server computes: each fetch either brings the answer
/// or nothing, whatever went wrong (no connection, a time-out, a 401, another status, a body that
/// does not decode), and none of them signs the user out or shows the error.
namespace ScreenFetch {

/// A client for the stored server address and the stored sign-in token, both read now. A keyring
/// that cannot be read gives a client without a token, which the server then refuses.
QCoro::Task<APIClient> signedClient();

/// Runs `call` on a client built now from the stored server address and token; none on any failure.
template <typename T, typename Call> QCoro::Task<std::optional<T>> orNone(Call call)
{
    try {
        auto making = signedClient();
        const APIClient client = co_await std::move(making);
        auto fetching = call(client);
        T answer = co_await std::move(fetching);
        co_return std::optional<T>(std::move(answer));
    } catch (...) {
        co_return std::nullopt;
    }
}

/// A payload given as JSON text, read as strictly as a server reply; none when it does not decode.
/// Previews show payloads this way without a server.
template <typename T> std::optional<T> decode(const QString& json)
{
    try {
        return JsonCodec::decodeDocument<T>(json.toUtf8());
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace ScreenFetch
