#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

/// The one way a link leaves the application: every page, link and origin the user opens goes
/// through here. QUrl calls "example.com", "file:///etc/passwd", "smb://h/s" and "javascript:x"
/// valid, and the desktop's opener would act on all of them, so only absolute web addresses with
/// a host pass (and "mailto:" where a caller allows it). Exposed to QML as the singleton `UrlOpener`.
class UrlOpener : public QObject
{
    Q_OBJECT

public:
    enum class Allow
    {
        Web, ///< http and https with a host
        WebAndMail, ///< the same, plus mailto: with an address
        /// https with a host, or http to this computer only: a page whose address a server
        /// handed over, which may carry a secret of the user's account
        SecureWeb,
    };
    Q_ENUM(Allow)

    /// Hands the URL to the desktop; returns whether it is on its way.
    using Launcher = std::function<bool(const QUrl&)>;

    static UrlOpener* shared();

    /// An absolute http or https URL with a host.
    static bool isWebUrl(const QUrl& url);
    static bool isAllowed(const QUrl& url, Allow allow);
    /// Whether the host names this computer: "localhost" or a loopback address.
    static bool isLoopbackHost(const QString& host);
    /// The allowed URL as it leaves: a mailto: link keeps of its query only the subject, the body
    /// and the copies (a mail program may act on any other field, "attach" among them, and the
    /// link may come from anyone's text), and no fragment. Any other URL leaves as it is.
    static QUrl outgoing(const QUrl& url);

    /// Opens the URL when it is allowed; false (and nothing opened) otherwise.
    bool open(const QUrl& url, Allow allow = Allow::Web);

    Q_INVOKABLE bool openWeb(const QString& url) { return open(QUrl(url), Allow::Web); }
    Q_INVOKABLE bool openLink(const QString& url) { return open(QUrl(url), Allow::WebAndMail); }
    Q_INVOKABLE static bool canOpenWeb(const QString& url) { return isWebUrl(QUrl(url)); }
    Q_INVOKABLE static bool canOpenLink(const QString& url) { return isAllowed(QUrl(url), Allow::WebAndMail); }

    /// Replaces how allowed URLs reach the desktop (tests record). Null restores the default,
    /// `DesktopLauncher::shared()`: the desktop's OpenURI portal, else `xdg-open`.
    void setLauncher(Launcher launcher);

Q_SIGNALS:
    /// A URL was refused by the guard (nothing was opened).
    void refused(const QUrl& url);

private:
    explicit UrlOpener(QObject* parent = nullptr);

    Launcher m_launcher;
};
