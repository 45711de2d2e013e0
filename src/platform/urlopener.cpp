#include "urlopener.h"

#include <QProcess>

using namespace Qt::StringLiterals;

namespace {

bool launchWithXdgOpen(const QUrl& url)
{
    // One argument, no shell: nothing in the URL can become a command.
    return QProcess::startDetached(u"xdg-open"_s, {url.toString(QUrl::FullyEncoded)});
}

bool isMailUrl(const QUrl& url)
{
    return url.isValid() && url.scheme().compare(u"mailto"_s, Qt::CaseInsensitive) == 0 && !url.path().isEmpty();
}

} // namespace

UrlOpener::UrlOpener(QObject* parent)
    : QObject(parent)
    , m_launcher(&launchWithXdgOpen)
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

bool UrlOpener::isAllowed(const QUrl& url, Allow allow)
{
    if (isWebUrl(url))
        return true;
    return allow == Allow::WebAndMail && isMailUrl(url);
}

bool UrlOpener::open(const QUrl& url, Allow allow)
{
    if (!isAllowed(url, allow)) {
        Q_EMIT refused(url);
        return false;
    }
    return m_launcher(url);
}

void UrlOpener::setLauncher(Launcher launcher)
{
    m_launcher = launcher ? std::move(launcher) : Launcher(&launchWithXdgOpen);
}
