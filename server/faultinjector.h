#pragma once

#include "model/jsoncodec.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <mutex>
#include <optional>

/// Faults that tests arm on the server: for the next `count` requests whose path matches, wait
/// `delayMs`, then either answer `status` with `body` without running the endpoint, or (with a
/// body but no status) run the endpoint and replace its body. `dropKeys` removes top-level keys
/// of the request's JSON body before the endpoint sees it. Thread-safe.
class FaultInjector
{
public:
    struct Fault
    {
        /// Without the leading "/"; a trailing "*" matches every path that starts with the rest.
        QString path;
        /// Empty matches every method.
        QByteArray method;
        std::optional<int> status;
        int delayMs = 0;
        std::optional<QByteArray> body;
        QList<QString> dropKeys;
        int count = 1;

        bool matches(const QByteArray& requestMethod, const QString& requestPath) const;
    };

    /// Reads {"path", "method"?, "status"?, "delayMs"?, "body"?, "dropKeys"?, "count"?}; throws DecodeError.
    static Fault parse(const Json& description);

    void add(const Fault& fault);
    void clear();
    /// The first armed fault for this request, with one of its uses spent; none when nothing matches.
    std::optional<Fault> take(const QByteArray& method, const QString& path);

private:
    std::mutex m_mutex;
    QList<Fault> m_faults;
};
