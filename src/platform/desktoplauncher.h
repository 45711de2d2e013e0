#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>

class QDBusMessage;

/// Hands a URL to the desktop: through the OpenURI portal (org.freedesktop.portal.Desktop) when the
/// session has one, else through `xdg-open`, started detached. A URL that the portal found nothing
/// to open with, or whose opener could not be started, is logged under "velnor.links" and reported
/// by `failed`, never dropped in silence; how a started opener (often the browser itself) ends later
/// says nothing about the link and is not watched.
/// The launching half of `UrlOpener`, which alone calls it once a URL has passed its checks:
/// nothing else hands a URL to the desktop. Main thread.
class DesktopLauncher : public QObject
{
    Q_OBJECT

public:
    static constexpr QStringView portalService = u"org.freedesktop.portal.Desktop";
    static constexpr QStringView portalPath = u"/org/freedesktop/portal/desktop";
    static constexpr QStringView openUriInterface = u"org.freedesktop.portal.OpenURI";
    static constexpr QStringView requestInterface = u"org.freedesktop.portal.Request";
    static constexpr QStringView defaultProgram = u"xdg-open";

    /// `program` is the opener started when no portal answers (a test passes its own).
    explicit DesktopLauncher(QDBusConnection bus = QDBusConnection::sessionBus(),
        QString program = defaultProgram.toString(), QObject* parent = nullptr);

    /// The launcher of the process, on the session bus.
    static DesktopLauncher* shared();

    /// Starts handing `url` to the desktop; true once it is on its way (the portal asked or the
    /// program started). A portal that fails later is logged and reported by `failed`.
    bool open(const QUrl& url);

    /// The object path at which the portal answers a request made with `token` from `bus`.
    static QString requestPath(const QDBusConnection& bus, const QString& token);

Q_SIGNALS:
    /// Nothing on the desktop took the URL: the portal failed, or no opener could be started.
    void failed(const QUrl& url);

private Q_SLOTS:
    void onResponse(uint response, const QVariantMap& results, const QDBusMessage& message);

private:
    void openWithPortal(const QUrl& url);
    bool openWithProgram(const QUrl& url);
    void watchRequest(const QString& path, const QUrl& url);
    void fail(const QUrl& url, const QString& reason);

    QDBusConnection m_bus;
    QString m_program;
    // The portal's requests still waiting for their answer, by object path.
    QHash<QString, QUrl> m_requests;
    quint64 m_nextToken = 0;
};
