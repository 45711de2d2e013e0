#pragma once

// Throw-away XDG base folders for one test: the user's config ("config") and data ("data") and a
// system's ("etc", "share"), all inside one temporary folder. The environment is restored after.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <array>
#include <optional>

class XdgFolders
{
public:
    XdgFolders()
    {
        for (std::size_t i = 0; i < s_variables.size(); ++i) {
            if (qEnvironmentVariableIsSet(s_variables[i]))
                m_saved[i] = qgetenv(s_variables[i]);
        }
        qputenv("XDG_CONFIG_HOME", path(QStringLiteral("config")).toUtf8());
        qputenv("XDG_CONFIG_DIRS", path(QStringLiteral("etc")).toUtf8());
        qputenv("XDG_DATA_HOME", path(QStringLiteral("data")).toUtf8());
        qputenv("XDG_DATA_DIRS", path(QStringLiteral("share")).toUtf8());
        qunsetenv("XDG_CURRENT_DESKTOP");
    }

    ~XdgFolders()
    {
        for (std::size_t i = 0; i < s_variables.size(); ++i) {
            if (m_saved[i])
                qputenv(s_variables[i], *m_saved[i]);
            else
                qunsetenv(s_variables[i]);
        }
    }

    XdgFolders(const XdgFolders&) = delete;
    XdgFolders& operator=(const XdgFolders&) = delete;

    QString path(const QString& relative) const { return m_root.filePath(relative); }

    /// Writes `content` to the relative path, making its folders.
    void write(const QString& relative, const QByteArray& content) const
    {
        const QString file = path(relative);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(content);
    }

    /// A desktop file in the user's applications folder that handles URLs of `scheme`.
    void installHandler(const QString& scheme, const QString& desktopId, const QByteArray& exec) const
    {
        write(QStringLiteral("data/applications/") + desktopId,
            "[Desktop Entry]\nType=Application\nName=Handler\nExec=" + exec + "\nMimeType=x-scheme-handler/"
                + scheme.toUtf8() + ";\n");
    }

private:
    static constexpr std::array s_variables{
        "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CURRENT_DESKTOP"};
    QTemporaryDir m_root;
    std::array<std::optional<QByteArray>, s_variables.size()> m_saved;
};
