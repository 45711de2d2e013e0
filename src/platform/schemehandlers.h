#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

/// The desktop application registered for a URL scheme ("slack:", "claude:"), found the freedesktop
/// way, and its launch with one URL. The lookup follows the MIME applications rules for the type
/// `x-scheme-handler/<scheme>`: the [Default Applications] of every mimeapps.list from
/// XDG_CONFIG_HOME, XDG_CONFIG_DIRS, XDG_DATA_HOME/applications and XDG_DATA_DIRS/applications (the
/// desktop-specific lists of XDG_CURRENT_DESKTOP first in each folder), then the associations:
/// [Added Associations] and each applications folder's mimeinfo.cache (or its desktop files when
/// it has no cache), less the [Removed Associations]. The folders are read afresh at every call.
///
/// The handler is started directly from its Exec line with the URL as one argument: no shell
/// ever sees the URL, whatever it holds.
class SchemeHandlers
{
public:
    /// One installed desktop application.
    struct Handler
    {
        /// "org.example.App.desktop"
        QString desktopId;
        /// The desktop file that defines it.
        QString path;
        /// The Exec value, unescaped, still with its field codes.
        QString exec;
        QString name;
        QString icon;
    };

    /// Starts `program` with `arguments`; returns whether it started.
    using Launcher = std::function<bool(const QString& program, const QStringList& arguments)>;

    static SchemeHandlers& shared();

    /// The application registered for URLs of `scheme`, or none.
    std::optional<Handler> handler(const QString& scheme) const;
    bool hasHandler(const QString& scheme) const { return handler(scheme).has_value(); }

    /// Starts the application registered for the URL's scheme with the URL; false when there is
    /// none, its command line does not read, or it did not start.
    bool open(const QUrl& url) const;
    /// Starts `handler` with `url` (any scheme its Exec line accepts, a web address included).
    bool launch(const Handler& handler, const QUrl& url) const;

    /// The command line that starts `handler` with `url`: program first. Every field code for
    /// files or URLs becomes the URL, as one argument; without one the URL is appended. Empty
    /// when the Exec value does not read (an unclosed quote).
    static QStringList commandLine(const Handler& handler, const QUrl& url);

    /// Replaces how a handler is started (tests record). Null restores the default: a detached
    /// process started without a shell.
    void setLauncher(Launcher launcher);

private:
    SchemeHandlers();

    Launcher m_launcher;
};
