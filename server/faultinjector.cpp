/*
 * Turns the JSON description of a fault into a checked `Fault` and keeps the armed ones in a list,
 * in the order they were added. `parse` does the checking and touches no shared state; `add`,
 * `clear` and `take` share the list under one mutex. A successful `take` spends one use, and a
 * fault leaves the list with its last one.
 */
#include "faultinjector.h"

using namespace Qt::StringLiterals;

namespace {
QString withoutLeadingSlash(QString path)
{
    while (path.startsWith(u'/'))
        path.remove(0, 1);
    return path;
}
} // namespace

bool FaultInjector::Fault::matches(const QByteArray& requestMethod, const QString& requestPath) const
{
    if (!method.isEmpty() && method != requestMethod)
        return false;
    if (path.endsWith(u'*'))
        return requestPath.startsWith(QStringView(path).chopped(1));
    return requestPath == path;
}

FaultInjector::Fault FaultInjector::parse(const Json& description)
{
    Fault fault;
    // A path of "/" is empty once its slash is gone, so it is refused below like a missing one.
    fault.path = withoutLeadingSlash(JsonCodec::required<QString>(description, "path"));
    if (fault.path.isEmpty())
        throw DecodeError(u"the path is empty"_s, u"path"_s);
    fault.method = JsonCodec::optional<QString>(description, "method").value_or(QString()).toUpper().toLatin1();
    if (const auto status = JsonCodec::optional<qint64>(description, "status")) {
        if (*status < 100 || *status > 599)
            throw DecodeError(u"not an HTTP status"_s, u"status"_s);
        fault.status = int(*status);
    }
    const qint64 delay = JsonCodec::optional<qint64>(description, "delayMs").value_or(0);
    if (delay < 0 || delay > 600000)
        throw DecodeError(u"out of range 0 to 600000"_s, u"delayMs"_s);
    fault.delayMs = int(delay);
    if (const auto body = JsonCodec::optional<QString>(description, "body"))
        fault.body = body->toUtf8();
    fault.dropKeys = JsonCodec::optional<QList<QString>>(description, "dropKeys").value_or(QList<QString>());
    const qint64 count = JsonCodec::optional<qint64>(description, "count").value_or(1);
    if (count < 1 || count > 1000000)
        throw DecodeError(u"out of range 1 to 1000000"_s, u"count"_s);
    fault.count = int(count);
    return fault;
}

void FaultInjector::add(const Fault& fault)
{
    std::lock_guard lock(m_mutex);
    m_faults.append(fault);
}

void FaultInjector::clear()
{
    std::lock_guard lock(m_mutex);
    m_faults.clear();
}

std::optional<FaultInjector::Fault> FaultInjector::take(const QByteArray& method, const QString& path)
{
    std::lock_guard lock(m_mutex);
    for (qsizetype i = 0; i < m_faults.size(); ++i) {
        Fault& fault = m_faults[i];
        if (!fault.matches(method, path))
            continue;
        // The copy comes before the removal below, which would leave the reference dangling. Its
        // `count` still holds the value from before this use.
        Fault taken = fault;
        if (--fault.count <= 0)
            m_faults.removeAt(i);
        return taken;
    }
    return std::nullopt;
}
