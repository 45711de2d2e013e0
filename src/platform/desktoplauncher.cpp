#include "desktoplauncher.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QPointer>
#include <QProcess>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcLinks, "velnor.links")

namespace {

// The portal's answer codes: 0 opened, 1 cancelled by the user, 2 failed.
constexpr uint portalFailed = 2;

} // namespace

DesktopLauncher::DesktopLauncher(QDBusConnection bus, QString program, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_program(std::move(program))
{ }

DesktopLauncher* DesktopLauncher::shared()
{
    static DesktopLauncher* const launcher = new DesktopLauncher;
    return launcher;
}

QString DesktopLauncher::requestPath(const QDBusConnection& bus, const QString& token)
{
    QString sender = bus.baseService();
    if (sender.startsWith(u':'))
        sender.remove(0, 1);
    sender.replace(u'.', u'_');
    return portalPath + u"/request/"_s + sender + u'/' + token;
}

bool DesktopLauncher::open(const QUrl& url)
{
    if (m_bus.isConnected()) {
        openWithPortal(url);
        return true;
    }
    return openWithProgram(url);
}

void DesktopLauncher::openWithPortal(const QUrl& url)
{
    // The answer comes as a signal on the request's object: listened for before asking, so that
    // a quick answer is not missed.
    const QString token = u"velnor%1"_s.arg(++m_nextToken);
    const QString expected = requestPath(m_bus, token);
    watchRequest(expected, url);

    QDBusMessage call = QDBusMessage::createMethodCall(
        portalService.toString(), portalPath.toString(), openUriInterface.toString(), u"OpenURI"_s);
    call << QString() << url.toString(QUrl::FullyEncoded) << QVariantMap{{u"handle_token"_s, token}};
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, url, expected](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *w;
        if (reply.isError()) {
            m_requests.remove(expected);
            m_bus.disconnect(portalService.toString(), expected, requestInterface.toString(), u"Response"_s, this,
                SLOT(onResponse(uint, QVariantMap, QDBusMessage)));
            // No portal in this session (or it refused the call): the opener program takes over.
            qCInfo(lcLinks, "the desktop portal did not open a link (%s); trying %s",
                qPrintable(reply.error().message()), qPrintable(m_program));
            openWithProgram(url);
            return;
        }
        // Older portals choose their own path.
        const QString path = reply.value().path();
        if (path != expected && m_requests.remove(expected) > 0) {
            m_bus.disconnect(portalService.toString(), expected, requestInterface.toString(), u"Response"_s, this,
                SLOT(onResponse(uint, QVariantMap, QDBusMessage)));
            watchRequest(path, url);
        }
    });
}

void DesktopLauncher::watchRequest(const QString& path, const QUrl& url)
{
    m_requests.insert(path, url);
    m_bus.connect(portalService.toString(), path, requestInterface.toString(), u"Response"_s, this,
        SLOT(onResponse(uint, QVariantMap, QDBusMessage)));
}

void DesktopLauncher::onResponse(uint response, const QVariantMap& results, const QDBusMessage& message)
{
    Q_UNUSED(results);
    const auto it = m_requests.constFind(message.path());
    if (it == m_requests.cend())
        return;
    const QUrl url = *it;
    m_requests.erase(it);
    m_bus.disconnect(portalService.toString(), message.path(), requestInterface.toString(), u"Response"_s, this,
        SLOT(onResponse(uint, QVariantMap, QDBusMessage)));
    if (response == portalFailed)
        fail(url, u"the desktop portal found nothing to open it with"_s);
}

bool DesktopLauncher::openWithProgram(const QUrl& url)
{
    // Detached and with every stream on the null device: the opener often becomes the browser
    // itself, which outlives any wait, writes to stderr for as long as it runs, and ends however
    // it ends without saying anything about this link. One argument, no shell: nothing in the URL
    // can become a command.
    QProcess process;
    process.setProgram(m_program);
    process.setArguments({url.toString(QUrl::FullyEncoded)});
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (!process.startDetached()) {
        fail(url, u"%1 could not be started (%2)"_s.arg(m_program, process.errorString()));
        return false;
    }
    return true;
}

void DesktopLauncher::fail(const QUrl& url, const QString& reason)
{
    // The scheme and host only: the rest of an address may hold what is the user's alone.
    qCWarning(lcLinks, "could not open a %s link to %s: %s", qPrintable(url.scheme()), qPrintable(url.host()),
        qPrintable(reason));
    Q_EMIT failed(url);
}
