/*
 * Works out how a task's origin is labelled, addressed and described, then routes its address to a
 * handler application or to the browser. The static functions return text and keep no state;
 * opening goes through `address`, then a web address check, then the callbacks in `m_desktop`.
 * Those callbacks are called without a test for being set, and an empty `std::function` throws, so
 * a caller passing its own `Desktop` must fill each one.
 */
#include "originopener.h"

#include "model/emailclient.h"
#include "model/isodates.h"
#include "model/relativetime.h"
#include "platform/schemehandlers.h"
#include "platform/urlopener.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

OriginOpener::OriginOpener()
    : OriginOpener(Desktop{
        [](const QString& scheme) { return SchemeHandlers::shared().hasHandler(scheme); },
        [](const QString& scheme, const QUrl& url) {
            // The handler is looked up afresh here: when none is found at this moment, the URL is
            // dropped and the browser is not tried.
            if (const auto handler = SchemeHandlers::shared().handler(scheme))
                SchemeHandlers::shared().launch(*handler, url);
        },
        [](const QUrl& url) { UrlOpener::shared()->open(url); },
    })
{ }

OriginOpener::OriginOpener(Desktop desktop)
    : m_desktop(std::move(desktop))
{ }

bool OriginOpener::prefersGmail()
{
    return EmailClientSetting::prefersGmail();
}

QString OriginOpener::openLabel(const Origin& origin, bool prefersGmail)
{
    if (origin.provider == Origin::Provider::Slack)
        return QCoreApplication::translate("OriginOpener", "Open in Slack");
    return prefersGmail ? QCoreApplication::translate("OriginOpener", "Open in Gmail")
                        : QCoreApplication::translate("OriginOpener", "Open in Superhuman");
}

QString OriginOpener::threadAddress(const QString& account, const QString& threadId)
{
    // Unescaped, a "#", "?" or "/" in either would address another page.
    const auto segment = [](const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text, "@")); };
    // The base already ends in "/", so the account follows it directly. "@" stays readable in an
    // account, while a thread id such as "a/b" becomes "a%2Fb" and remains one segment.
    return mailWebAddress.toString() + segment(account) + u"/thread/"_s + segment(threadId);
}

QString OriginOpener::address(const Origin& origin, bool prefersGmail)
{
    // An e-mail without a thread id keeps its own address even when Gmail is not preferred, as no
    // thread address can be built for it.
    if (origin.provider == Origin::Provider::Gmail && !prefersGmail && origin.threadId)
        return threadAddress(origin.account, *origin.threadId);
    return origin.url;
}

void OriginOpener::open(const Origin& origin) const
{
    open(origin, prefersGmail());
}

void OriginOpener::open(const Origin& origin, bool gmail) const
{
    const QUrl url(address(origin, gmail));
    // This stands before both provider branches, so the handler applications get checked addresses
    // just as the browser does.
    if (!UrlOpener::isWebUrl(url))
        return;
    if (origin.provider == Origin::Provider::Slack) {
        if (m_desktop.hasHandler(u"slack"_s))
            m_desktop.openWithHandler(u"slack"_s, url);
        else
            m_desktop.openInBrowser(url);
        return;
    }
    if (!gmail && m_desktop.hasHandler(u"superhuman"_s)) {
        const QUrl app(url.toString(QUrl::FullyEncoded).replace(u"https://"_s, u"superhuman://"_s), QUrl::StrictMode);
        if (app.isValid() && app.scheme() == u"superhuman"_s) {
            m_desktop.openWithHandler(u"superhuman"_s, app);
            return;
        }
    }
    m_desktop.openInBrowser(url);
}

QStringList OriginOpener::detailLine(
    const Origin& origin, const QDateTime& now, const QTimeZone& zone, const QLocale& locale)
{
    QStringList parts;
    const bool subject = origin.subject && !origin.subject->isEmpty();
    if (subject)
        parts.append(*origin.subject);
    // The separator is added only once the date has parsed, so an unreadable date leaves the
    // subject alone with no trailing dot. With neither part the list is empty.
    if (const auto date = parseISODate(origin.date)) {
        if (subject)
            parts.append(QCoreApplication::translate("OriginOpener", "·"));
        parts.append(RelativeTime::format(*date, now, zone, locale));
    }
    return parts;
}
