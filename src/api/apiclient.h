#pragma once

#include "api/apierror.h"
#include "api/transporterror.h"
#include "model/article.h"
#include "model/calendarevent.h"
#include "model/captureresult.h"
#include "model/connection.h"
#include "model/dayplan.h"
#include "model/jsoncodec.h"
#include "model/jsonvalue.h"
#include "model/linkpreview.h"
#include "model/me.h"
#include "model/morningbrief.h"
#include "model/mutation.h"
#include "model/origin.h"
#include "model/periodreview.h"
#include "model/syncpage.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>
#include <utility>

class QNetworkAccessManager;

namespace APIClientDetail {
template <typename T>
inline constexpr bool isJsonDocument
    = std::is_same_v<T, Json> || std::is_same_v<T, std::optional<Json>> || std::is_same_v<T, std::nullopt_t>;
} // namespace APIClientDetail

/// A request body given as a record; a ready `Json` document goes through the other overload.
template <typename T>
concept APIClientBody = !APIClientDetail::isJsonDocument<std::remove_cvref_t<T>>;

/// The server client: a base URL and an optional sign-in token, built afresh for each call and
/// dropped after it. Every operation is one request; nothing is retried or cached.
///
/// Operations fail by throwing: `APIError` for the server's answers, `TransportError` when no
/// answer came (or the request was refused before sending), `DecodeError` when a 2xx reply does not
/// have the shape of the reply record. An operation reads the client before it first suspends, so
/// the client may be a temporary.
class APIClient
{
public:
    QUrl baseURL;
    std::optional<QString> token;

    /// The reply of GET "api/connections".
    struct ConnectionsReply
    {
        /// Which providers the server can connect.
        struct Available
        {
            bool gmail = false;
            bool slack = false;

            static Available fromJson(const Json& json);
            Json toJson() const;
            friend bool operator==(const Available&, const Available&) = default;
        };

        QList<Connection> connections;
        Available available;

        static ConnectionsReply fromJson(const Json& json);
        Json toJson() const;
        friend bool operator==(const ConnectionsReply&, const ConnectionsReply&) = default;
    };

    /// The reply of GET "api/calendar".
    struct EventsReply
    {
        QList<CalendarEvent> events;
        /// Calendar accounts whose access must be granted again.
        QList<QString> needsReconnect;

        static EventsReply fromJson(const Json& json);
        Json toJson() const;
    };

    /// A client of the stored server address with the stored sign-in token, both read now. The
    /// token is absent when nobody is signed in or the keyring cannot be read.
    static QCoro::Task<APIClient> signedIn();

    // The endpoints. Each is one `send`; the error mappings named here are the only ones.

    /// Asks for a sign-in code by e-mail. The result is the code itself when the server hands it
    /// out (development servers), to pre-fill the code field.
    QCoro::Task<std::optional<QString>> requestCode(QString email) const;
    /// Exchanges the code for a token and the user. A 401 throws `APIError::invalidCode()`.
    QCoro::Task<std::pair<QString, Me>> verifyCode(QString email, QString code, QString label) const;
    QCoro::Task<Me> sendFetchMe() const;
    /// Stores the user's IANA time-zone name; the result is the updated user.
    QCoro::Task<Me> updateTimezone(QString timeZoneId) const;
    /// Invites a member. The result says whether the server e-mailed the invitation.
    QCoro::Task<bool> invite(QString name, QString email) const;
    QCoro::Task<SyncPage> sendPullSync(qint64 cursor) const;
    /// The result lists the ids the server saved.
    QCoro::Task<QList<QString>> sendPushMutations(QList<Mutation> mutations) const;
    QCoro::Task<> sendRegisterDevice(QString token, QString platform, bool sandbox) const;
    /// Asks the server to send a test push. Never throws: the result is a one-line summary, or
    /// the failure's user text.
    QCoro::Task<QString> testPush() const;
    QCoro::Task<ConnectionsReply> sendListConnections() const;
    /// The address that lets the user grant access to the provider. A reply whose address is
    /// not a URL throws `APIError::server(0, "bad url")`.
    QCoro::Task<QUrl> startConnection(Origin::Provider provider) const;
    QCoro::Task<> deleteConnection(QString id) const;
    /// Asks the server to fetch starred e-mails and Slack messages now.
    QCoro::Task<> sendSyncConnections() const;
    /// The article of a saved link.
    QCoro::Task<Article> sendFetchArticle(QString taskId) const;
    QCoro::Task<MorningBrief> morningBrief(bool refresh) const;
    /// `kind` is the period word, such as "week" or "month".
    QCoro::Task<PeriodReview> review(QString kind, bool refresh) const;
    /// The calendar events between two instants, and the accounts that need reconnecting.
    QCoro::Task<std::pair<QList<CalendarEvent>, QList<QString>>> events(QDateTime from, QDateTime to) const;
    /// The server's plan of `day` ("yyyy-MM-dd").
    QCoro::Task<DayPlan> dayPlan(QString day) const;
    /// The result is the number of items the server planned.
    QCoro::Task<qint64> sendSavePlan(QList<DayPlanItem> items, bool addToCalendar) const;
    QCoro::Task<CaptureResult> sendCapture(JSONObject body) const;
    QCoro::Task<LinkPreview> unfurl(QString url) const;

    /// The generic request: `path` (with its query) is resolved against `baseURL`, `body` (when
    /// given) goes out as JSON, the token goes along when `auth` is true, and a 2xx reply is decoded
    /// as `Reply` (a record, or `Json` for the parsed document as it is).
    template <typename Reply>
    QCoro::Task<Reply> send(QString method, QString path, std::optional<Json> body, bool auth) const
    {
        // Runs up to the first suspension while the caller's client is still alive. Operands of
        // co_await stay plain locals: g++ 12 mishandles temporaries inside co_await expressions.
        std::optional<QByteArray> payload;
        if (body)
            payload = JsonCodec::serialize(*body);
        auto request = sendBytes(std::move(method), std::move(path), std::move(payload), auth);
        const QByteArray bytes = co_await std::move(request);
        std::optional<Reply> reply;
        auto decoding = runOffThread([&reply, &bytes] { reply.emplace(decodeReply<Reply>(bytes)); });
        co_await std::move(decoding);
        co_return std::move(*reply);
    }

    /// Sends `body` (any record or container `JsonCodec::encode` can write) as the request body.
    template <typename Reply, APIClientBody Body>
    QCoro::Task<Reply> send(QString method, QString path, const Body& body, bool auth) const
    {
        return send<Reply>(std::move(method), std::move(path), std::optional<Json>(JsonCodec::encode(body)), auth);
    }

    /// The request of `send` without decoding: the body of a 2xx reply as it came.
    QCoro::Task<QByteArray> sendBytes(QString method, QString path, std::optional<QByteArray> body, bool auth) const;

    // The transport's settings. Tests set them; the app keeps the defaults.

    /// The manager of the calling thread: the one set with `setNetworkAccessManager`, else one
    /// made for the thread on first use. Making one turns on `SocketTuning::setLowDelay`: the
    /// process's TCP connections go out without Nagle's delay from then on.
    static QNetworkAccessManager* networkAccessManager();
    /// Makes requests from the calling thread go through `manager` (not owned); nullptr restores
    /// the thread's own.
    static void setNetworkAccessManager(QNetworkAccessManager* manager);
    /// How long a request may go without receiving anything: 20 s unless changed.
    static std::chrono::milliseconds transferTimeout();
    static void setTransferTimeout(std::chrono::milliseconds timeout);
    /// How long a request may take in all, however steadily its reply arrives: 60 s unless
    /// changed. Past it the request fails as timed out.
    static std::chrono::milliseconds requestDeadline();
    static void setRequestDeadline(std::chrono::milliseconds deadline);
    /// The largest reply body read: 64 MiB unless changed. A larger one fails the request with
    /// `TransportError::Kind::ReplyTooLarge` as soon as it is known to be larger.
    static qint64 maxReplySize();
    static void setMaxReplySize(qint64 bytes);

    /// The value of "accept-language": the user's first preferred UI language, "en" when there is none.
    static QString preferredLanguage();
    /// Whether a bearer token may travel to `url`: over https, or over http to this computer only.
    static bool mayCarryToken(const QUrl& url);

    /// `value` as exactly one path segment: "/", "?", "#", "%" and everything else outside the
    /// unreserved characters are percent-encoded. "." and ".." cannot be kept inside a segment (URL
    /// rules remove them), so they throw `TransportError` (`InvalidURL`).
    static QString pathSegment(const QString& value);
    /// `value` as one query value: "&", "=", "+", "#" and everything else outside the unreserved
    /// characters and ":" are percent-encoded.
    static QString queryValue(const QString& value);

private:
    template <typename Reply> static Reply decodeReply(const QByteArray& bytes)
    {
        if constexpr (std::is_same_v<Reply, Json>)
            return JsonCodec::parse(bytes);
        else if constexpr (requires { Reply::decode(QByteArrayView()); })
            // Large replies (sync pages) have a reader that builds no document tree.
            return Reply::decode(bytes);
        else
            return JsonCodec::decodeDocument<Reply>(bytes);
    }

    /// Runs `work` on the shared thread pool and rethrows what it throws on the calling thread.
    static QCoro::Task<> runOffThread(std::function<void()> work);
};
