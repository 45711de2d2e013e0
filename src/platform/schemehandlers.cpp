/*
 * Finds the desktop application for a URL scheme and builds and runs its command line. `open` asks
 * `handler` for the application, which turns the scheme into a MIME type and walks the folders
 * taken from the environment, reading each list and desktop entry as a key file. The entry found
 * goes to `launch`, where `commandLine` splits the Exec value and fills in the URL, and
 * `m_launcher` starts the result. The lookup keeps no state between calls, so changed files and
 * variables count at the next one.
 */
#include "schemehandlers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

using Group = QHash<QString, QString>;
using KeyFile = QHash<QString, Group>;

// The groups of a desktop entry or MIME list file. The first value of a key wins; localised keys
// ("Name[fr]") are kept under their full key and never read.
KeyFile readKeyFile(const QString& path)
{
    // A file that cannot be opened gives no groups. Callers read absent groups and keys as empty
    // values, so a missing list simply contributes nothing.
    KeyFile groups;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return groups;
    QString group;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // A group that appears twice is merged, and its earlier keys still win.
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // Drops keys that stand before the first group header, lines without "=" and lines with an
        // empty key.
        if (group.isEmpty() || equals <= 0)
            continue;
        Group& values = groups[group];
        const QString key = line.left(equals).trimmed();
        if (!values.contains(key))
            values.insert(key, line.mid(equals + 1).trimmed());
    }
    return groups;
}

// A desktop entry's string value with its escapes (\s \n \t \r \\) resolved.
QString unescapeValue(const QString& value)
{
    QString result;
    result.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (c != u'\\' || i + 1 == value.size()) {
            result.append(c);
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's':
            result.append(u' ');
            break;
        case 'n':
            result.append(u'\n');
            break;
        case 't':
            result.append(u'\t');
            break;
        case 'r':
            result.append(u'\r');
            break;
        case '\\':
            result.append(u'\\');
            break;
        // An unknown escape keeps both characters, so "\x" stays "\x".
        default:
            result.append(c).append(next);
            break;
        }
    }
    return result;
}

QStringList splitList(const QString& value)
{
    return value.split(u';', Qt::SkipEmptyParts);
}

QString pathFromEnvironment(const char* variable, const QString& fallback)
{
    const QString value = qEnvironmentVariable(variable);
    // An unset or empty variable is not an absolute path either, so it takes the fallback as a
    // relative one does.
    return QDir::isAbsolutePath(value) ? value : fallback;
}

QStringList pathListFromEnvironment(const char* variable, const QStringList& fallback)
{
    QStringList paths;
    const QStringList entries = qEnvironmentVariable(variable).split(u':', Qt::SkipEmptyParts);
    for (const QString& entry : entries) {
        if (QDir::isAbsolutePath(entry))
            paths.append(entry);
    }
    // The fallback applies only when no entry is left: "rel:/opt/share" gives just /opt/share,
    // while "rel" alone gives the fallback.
    return paths.isEmpty() ? fallback : paths;
}

// The folders of the lookup, in precedence order.
struct Folders
{
    QStringList configFolders;
    QStringList applicationFolders;
    QStringList desktops;

    static Folders fromEnvironment()
    {
        Folders folders;
        const QString home = QDir::homePath();
        folders.configFolders.append(pathFromEnvironment("XDG_CONFIG_HOME", home + u"/.config"_s));
        folders.configFolders.append(pathListFromEnvironment("XDG_CONFIG_DIRS", {u"/etc/xdg"_s}));
        folders.applicationFolders.append(pathFromEnvironment("XDG_DATA_HOME", home + u"/.local/share"_s));
        folders.applicationFolders.append(
            pathListFromEnvironment("XDG_DATA_DIRS", {u"/usr/local/share"_s, u"/usr/share"_s}));
        // Added after both sources are joined, so the defaults and the environment's folders get
        // the same suffix.
        for (QString& folder : folders.applicationFolders)
            folder += u"/applications"_s;
        const QStringList desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts);
        // The list files are looked up under lower-case desktop names: "GNOME" leads to
        // gnome-mimeapps.list.
        for (const QString& desktop : desktops)
            folders.desktops.append(desktop.toLower());
        return folders;
    }

    // Every folder that may hold a mimeapps.list, in precedence order.
    QStringList listFolders() const { return configFolders + applicationFolders; }

    // The MIME lists of one folder: the desktop-specific ones first.
    QStringList listsIn(const QString& folder) const
    {
        QStringList lists;
        for (const QString& desktop : desktops)
            lists.append(folder + u'/' + desktop + u"-mimeapps.list"_s);
        lists.append(folder + u"/mimeapps.list"_s);
        return lists;
    }
};

// A desktop id names a file below an applications folder with "/" written as "-":
// "org-example-app.desktop" may be org/example-app.desktop.
QString findDesktopFile(const QString& folder, const QString& id)
{
    const QString direct = folder + u'/' + id;
    if (QFileInfo(direct).isFile())
        return direct;
    // Each dash in turn is tried as a folder boundary, and the recursion splits the rest. For
    // "a-b-c.desktop" that means "b-c.desktop" below a/, then "c.desktop" below a-b/. A leading
    // dash ends the search at once, as it would leave an empty folder name.
    for (qsizetype dash = id.indexOf(u'-'); dash > 0; dash = id.indexOf(u'-', dash + 1)) {
        const QString subfolder = folder + u'/' + id.left(dash);
        if (QFileInfo(subfolder).isDir()) {
            const QString found = findDesktopFile(subfolder, id.mid(dash + 1));
            if (!found.isEmpty())
                return found;
        }
    }
    return {};
}

// The installed application of that id: the first folder that has its file decides, so a hidden
// copy in the user's folder hides the system's.
std::optional<SchemeHandlers::Handler> installedApplication(const Folders& folders, const QString& id)
{
    // An id with a slash would be a path of its own and could lead out of the applications folder.
    if (!id.endsWith(u".desktop"_s) || id.contains(u'/'))
        return std::nullopt;
    for (const QString& folder : folders.applicationFolders) {
        const QString path = findDesktopFile(folder, id);
        if (path.isEmpty())
            continue;
        const Group entry = readKeyFile(path).value(u"Desktop Entry"_s);
        const QString exec = unescapeValue(entry.value(u"Exec"_s));
        const QString tryExec = unescapeValue(entry.value(u"TryExec"_s));
        // Returning here, rather than going on to the next folder, is what lets an entry in the
        // user's folder switch off the system's application.
        if (entry.value(u"Type"_s) != u"Application" || entry.value(u"Hidden"_s) == u"true" || exec.isEmpty())
            return std::nullopt;
        // An entry whose TryExec program is missing counts as not installed, and this too ends the
        // search in the remaining folders. A name without an absolute path is looked up in PATH.
        if (!tryExec.isEmpty()) {
            const bool found = QDir::isAbsolutePath(tryExec) ? QFileInfo(tryExec).isExecutable()
                                                             : !QStandardPaths::findExecutable(tryExec).isEmpty();
            if (!found)
                return std::nullopt;
        }
        return SchemeHandlers::Handler{
            id, path, exec, unescapeValue(entry.value(u"Name"_s)), unescapeValue(entry.value(u"Icon"_s))};
    }
    return std::nullopt;
}

// The desktop ids that an applications folder associates with the type: its mimeinfo.cache, or
// the MimeType keys of its desktop files when it has none.
QStringList associatedIn(const QString& folder, const QString& mimeType)
{
    const QString cache = folder + u"/mimeinfo.cache"_s;
    // An existing cache is the sole source, even when it does not list the type; the desktop files
    // are then not opened.
    if (QFileInfo::exists(cache))
        return splitList(readKeyFile(cache).value(u"MIME Cache"_s).value(mimeType));
    QStringList ids;
    const QString prefix = folder + u'/';
    QDirIterator files(folder, {u"*.desktop"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const Group entry = readKeyFile(path).value(u"Desktop Entry"_s);
        // Turns the path below the folder back into an id, the reverse of `findDesktopFile`:
        // org/example.desktop becomes "org-example.desktop".
        if (splitList(entry.value(u"MimeType"_s)).contains(mimeType))
            ids.append(path.mid(prefix.size()).replace(u'/', u'-'));
    }
    // A directory is listed in no fixed order; sorting makes the choice between several
    // applications repeatable.
    ids.sort();
    return ids;
}

// Two passes over the same folders: the explicit defaults of every list come first, so a default
// in the last folder still beats an association in the first. Ids that name no usable application
// are passed over in both passes.
std::optional<SchemeHandlers::Handler> defaultApplication(const Folders& folders, const QString& mimeType)
{
    const QStringList listFolders = folders.listFolders();
    for (const QString& folder : listFolders) {
        for (const QString& list : folders.listsIn(folder)) {
            const QStringList ids = splitList(readKeyFile(list).value(u"Default Applications"_s).value(mimeType));
            for (const QString& id : ids) {
                if (auto application = installedApplication(folders, id))
                    return application;
            }
        }
    }

    // No usable default: the most preferred association. A removal applies to its own folder's
    // cache and to every folder of lower precedence.
    QSet<QString> removed;
    // An id's result does not depend on the list that names it, so one that failed is not looked
    // up again.
    QSet<QString> tried;
    const auto firstInstalled = [&](const QStringList& ids) -> std::optional<SchemeHandlers::Handler> {
        for (const QString& id : ids) {
            if (removed.contains(id) || tried.contains(id))
                continue;
            tried.insert(id);
            if (auto application = installedApplication(folders, id))
                return application;
        }
        return std::nullopt;
    };
    for (const QString& folder : listFolders) {
        for (const QString& list : folders.listsIn(folder)) {
            const KeyFile groups = readKeyFile(list);
            // Additions are taken before the same list's removals are recorded, so a list cannot
            // cancel its own additions, but it does cancel those of the lists after it.
            if (auto application = firstInstalled(splitList(groups.value(u"Added Associations"_s).value(mimeType))))
                return application;
            for (const QString& id : splitList(groups.value(u"Removed Associations"_s).value(mimeType)))
                removed.insert(id);
        }
        // Only applications folders hold desktop files or a cache; the configuration folders have
        // just their lists. Coming after the folder's lists, this step already respects their
        // removals.
        if (folders.applicationFolders.contains(folder)) {
            if (auto application = firstInstalled(associatedIn(folder, mimeType)))
                return application;
        }
    }
    return std::nullopt;
}

// The arguments of an Exec value: split at unquoted blanks; inside double quotes a backslash
// escapes '"', '`', '$' and '\'. None when a quote is left open.
std::optional<QStringList> splitExec(const QString& exec)
{
    QStringList arguments;
    QString current;
    // Tells an empty quoted argument from no argument: `app "" %u` gives three arguments, the
    // second one empty, while repeated blanks add none.
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            // Before any other character a backslash inside quotes stands for itself.
            if (c == u'\\' && i + 1 < exec.size() && QStringView(u"\"`$\\").contains(exec.at(i + 1)))
                current.append(exec.at(++i));
            else if (c == u'"')
                quoted = false;
            else
                current.append(c);
        } else if (c == u' ' || c == u'\t' || c == u'\n') {
            if (inArgument)
                arguments.append(std::exchange(current, {}));
            inArgument = false;
        } else if (c == u'"') {
            // Quotes do not end an argument: `a"b c"d` gives the single argument `ab cd`.
            quoted = inArgument = true;
        } else {
            current.append(c);
            inArgument = true;
        }
    }
    if (quoted)
        return std::nullopt;
    // The last argument has no blank after it to close it.
    if (inArgument)
        arguments.append(current);
    return arguments;
}

bool launchDetached(const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(program, arguments);
}

} // namespace

SchemeHandlers::SchemeHandlers()
    : m_launcher(&launchDetached)
{ }

SchemeHandlers& SchemeHandlers::shared()
{
    static SchemeHandlers handlers;
    return handlers;
}

std::optional<SchemeHandlers::Handler> SchemeHandlers::handler(const QString& scheme) const
{
    if (scheme.isEmpty())
        return std::nullopt;
    // Schemes are case-insensitive, so "Slack" is looked up as x-scheme-handler/slack.
    return defaultApplication(Folders::fromEnvironment(), u"x-scheme-handler/"_s + scheme.toLower());
}

QStringList SchemeHandlers::commandLine(const Handler& handler, const QUrl& url)
{
    // Field codes are expanded only after the split, so blanks or quotes in the URL, the name or
    // the path cannot create further arguments. `app --open=%u` with slack:x gives "app" and
    // "--open=slack:x".
    const std::optional<QStringList> split = splitExec(handler.exec);
    if (!split || split->isEmpty())
        return {};
    const QString link = url.toString(QUrl::FullyEncoded);
    QStringList arguments;
    bool tookUrl = false;
    for (const QString& argument : *split) {
        // This code becomes two arguments or none, so it is handled only when it stands alone;
        // inside a longer argument it is dropped like an unknown one.
        if (argument == u"%i") {
            if (!handler.icon.isEmpty())
                arguments << u"--icon"_s << handler.icon;
            continue;
        }
        QString expanded;
        for (qsizetype i = 0; i < argument.size(); ++i) {
            // A percent sign at the very end starts no code and is kept.
            if (argument.at(i) != u'%' || i + 1 == argument.size()) {
                expanded.append(argument.at(i));
                continue;
            }
            switch (argument.at(++i).unicode()) {
            case 'u':
            case 'U':
            case 'f':
            case 'F':
                // One URL even where a list may stand: it stays one argument.
                expanded.append(link);
                // Remembered for the whole line: one such code anywhere keeps the URL from being
                // appended at the end.
                tookUrl = true;
                break;
            case 'c':
                expanded.append(handler.name);
                break;
            case 'k':
                expanded.append(handler.path);
                break;
            // "%%" gives one percent sign, so "100%%u" becomes "100%u" and takes no URL.
            case '%':
                expanded.append(u'%');
                break;
            default:
                // Deprecated and unknown codes are dropped.
                break;
            }
        }
        // An argument that held only dropped codes goes; a quoted empty one stays.
        if (!expanded.isEmpty() || argument.isEmpty())
            arguments.append(expanded);
    }
    // Checked before the URL is appended, since the URL would otherwise come first and be taken
    // for the program.
    if (arguments.isEmpty())
        return {};
    if (!tookUrl)
        arguments.append(link);
    return arguments;
}

bool SchemeHandlers::open(const QUrl& url) const
{
    const std::optional<Handler> application = handler(url.scheme());
    // Without an application nothing is launched; otherwise the launcher's own answer is passed
    // on.
    return application && launch(*application, url);
}

bool SchemeHandlers::launch(const Handler& handler, const QUrl& url) const
{
    QStringList arguments = commandLine(handler, url);
    // An unclosed quote or an Exec value with nothing left after expansion ends here, before the
    // launcher is called.
    if (arguments.isEmpty())
        return false;
    const QString program = arguments.takeFirst();
    return m_launcher(program, arguments);
}

void SchemeHandlers::setLauncher(Launcher launcher)
{
    // An empty function is never stored, so `launch` can call `m_launcher` without testing it.
    m_launcher = launcher ? std::move(launcher) : Launcher(&launchDetached);
}
