#pragma once

#include "model/origin.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QUrl>
#include <functional>

/// Opens the message a task was made from in the right place: a Slack message in the Slack
/// application when one is installed; an e-mail in Superhuman (its application when installed,
/// else its web thread) unless the user chose Gmail; otherwise the message's web address in the
/// browser. Only web addresses leave the application, plus the app-built `superhuman://` form.
class OriginOpener
{
public:
    /// The outside world, replaceable by tests.
    struct Desktop
    {
        /// Whether an application handles URLs of the scheme ("slack", "superhuman").
        std::function<bool(const QString& scheme)> hasHandler;
        /// Opens the URL with the application that handles `scheme`.
        std::function<void(const QString& scheme, const QUrl& url)> openWithHandler;
        /// Opens a web address in the browser.
        std::function<void(const QUrl& url)> openInBrowser;
    };

    /// The mail client's web application, where thread addresses start.
    static constexpr QStringView mailWebAddress = u"https://mail.superhuman.com/";

    /// The desktop's scheme handlers and the guarded opener.
    OriginOpener();
    explicit OriginOpener(Desktop desktop);

    /// Whether e-mails open in Gmail: the "emailClient" setting holds exactly "gmail".
    static bool prefersGmail();
    /// "Open in Slack", "Open in Gmail" or "Open in Superhuman".
    static QString openLabel(const Origin& origin, bool prefersGmail);
    /// The web thread address of an e-mail: account and thread id as escaped path segments.
    static QString threadAddress(const QString& account, const QString& threadId);
    /// The address to open: the thread address for an e-mail going to Superhuman that has a
    /// thread id, else the message's own address.
    static QString address(const Origin& origin, bool prefersGmail);

    /// Opens the origin; nothing happens when its address is no web address.
    void open(const Origin& origin) const;
    void open(const Origin& origin, bool prefersGmail) const;

    /// The parts of the origin card's detail line: the subject when there is one, then "·" only
    /// after a subject, then the date told in words when it reads.
    static QStringList detailLine(
        const Origin& origin, const QDateTime& now, const QTimeZone& zone, const QLocale& locale);

private:
    Desktop m_desktop;
};
