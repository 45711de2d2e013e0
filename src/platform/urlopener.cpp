/*
 * Puts each URL given to open() through isAllowed(), then outgoing(), then the launcher. A refused
 * URL stops at the first step and is only announced by refused(). The checks are static and hold
 * no state; the launcher is the one thing an instance keeps.
 */
#include "urlopener.h"

#include "desktoplauncher.h"

#include <QHostAddress>

using namespace Qt::StringLiterals;

namespace {

bool launchOnDesktop(const QUrl& url)
{
    return DesktopLauncher::shared()->open(url);
}

bool isMailUrl(const QUrl& url)
{
    return url.isValid() && url.scheme().compare(u"mailto"_s, Qt::CaseInsensitive) == 0 && !url.path().isEmpty();
}

} // namespace

UrlOpener::UrlOpener(QObject* parent)
    : QObject(parent)
    , m_launcher(&launchOnDesktop)
{ }

UrlOpener* UrlOpener::shared()
{
    static UrlOpener* const opener = new UrlOpener;
    return opener;
}

bool UrlOpener::isWebUrl(const QUrl& url)
{
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == "http"_L1 || scheme == "https"_L1;
}

bool UrlOpener::isLoopbackHost(const QString& host)
{
    if (host.compare(u"localhost"_s, Qt::CaseInsensitive) == 0)
        return true;
    // Only IP literals parse, with no DNS lookup; any other name gives a null address and counts
    // as remote.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool UrlOpener::isAllowed(const QUrl& url, Allow allow)
{
    switch (allow) {
    case Allow::Web:
        return isWebUrl(url);
    case Allow::WebAndMail:
        return isWebUrl(url) || isMailUrl(url);
    case Allow::SecureWeb:
        return isWebUrl(url)
            && (url.scheme().compare(u"https"_s, Qt::CaseInsensitive) == 0 || isLoopbackHost(url.host()));
    }
    // Reached only by a value outside the enum, which is refused.
    return false;
}

bool UrlOpener::open(const QUrl& url, Allow allow)
{
    if (!isAllowed(url, allow)) {
        Q_EMIT refused(url);
        return false;
    }
    return m_launcher(outgoing(url));
}

void UrlOpener::setLauncher(Launcher launcher)
{
    // Calling an empty std::function throws, so open() relies on this fallback.
    m_launcher = launcher ? std::move(launcher) : Launcher(&launchOnDesktop);
}
