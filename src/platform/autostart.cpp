/*
 * Makes the desktop start the program at login, or stops it. enable() and disable() choose the
 * route by the sandbox marker: outside a sandbox they write or remove an entry file and return the
 * outcome at once, inside one they send a D-Bus request and return before it is answered. Each
 * request is remembered by its object path until onResponse() matches the answer to it and emits
 * portalAnswered(), or until the call itself fails.
 */
#include "autostart.h"

#include "platform/desktoplauncher.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcAutostart, "velnor.autostart")

namespace {

// The portal's answer codes: 0 granted, 1 cancelled by the user, 2 refused otherwise.
constexpr uint portalGranted = 0;

QString orDefault(const QString& value, const QString& fallback)
{
    return value.isEmpty() ? fallback : value;
}

} // namespace

Autostart::Autostart(Places places, QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_places(std::move(places))
    , m_bus(std::move(bus))
{
    // Fills in the empty places once. The program is not among them: program() resolves it on each
    // call.
    m_places.configHome
        = orDefault(m_places.configHome, QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    m_places.sandboxMarker = orDefault(m_places.sandboxMarker, u"/.flatpak-info"_s);
    m_places.portalService = orDefault(m_places.portalService, DesktopLauncher::portalService.toString());
}

bool Autostart::sandboxed() const
{
    return QFileInfo::exists(m_places.sandboxMarker);
}

QString Autostart::entryPath() const
{
    return m_places.configHome + u"/autostart/"_s + entryName;
}

QString Autostart::program() const
{
    return orDefault(m_places.program, QCoreApplication::applicationFilePath());
}

bool Autostart::enable()
{
    // True here means that the request was sent, not that it was granted.
    if (sandboxed()) {
        requestBackground(true);
        return true;
    }
    return writeEntry();
}

bool Autostart::disable()
{
    if (sandboxed()) {
        requestBackground(false);
        return true;
    }
    return removeEntry();
}

std::optional<QString> Autostart::execArgument(const QString& argument)
{
    // Covers line breaks, which would end the Exec line early and let the rest be read as further
    // keys.
    if (std::any_of(argument.cbegin(), argument.cend(), [](QChar c) { return c.category() == QChar::Other_Control; }))
        return std::nullopt;
    // A percent sign would start a field code.
    QString text = argument;
    // "50%" becomes "50%%". A percent sign alone does not call for quotes, so it is absent from
    // the reserved characters.
    text.replace(u'%', u"%%"_s);
    static const QString reserved = u" \t\n\"'\\><~|&;$*?#()`"_s;
    // An empty argument is quoted as well, since without the quotes it would vanish from the
    // command line.
    const bool quoted
        = text.isEmpty() || std::any_of(text.cbegin(), text.cend(), [](QChar c) { return reserved.contains(c); });
    if (quoted) {
        // Inside quotes these four take a backslash...
        QString escaped;
        for (const QChar c : std::as_const(text)) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                escaped += u'\\';
            escaped += c;
        }
        text = u'"' + escaped + u'"';
    }
    // ...and every backslash is doubled again, as in any text value of the file.
    text.replace(u'\\', u"\\\\"_s);
    // The doubling has to come last so that it also covers the backslashes added inside the
    // quotes: a$b becomes "a\$b" and then "a\\$b", and a single backslash ends up as four.
    return text;
}

QByteArray Autostart::entryText(const QString& program)
{
    // Started at login, it shows nothing: the desktop waits for no window (StartupNotify).
    QString text = u"[Desktop Entry]\n"
                   "Type=Application\n"
                   "Name=Velnor\n"
                   "Comment=Shows your reminders when you are signed in\n"
                   "Exec=%1 %2\n"
                   "Icon=velnor\n"
                   "Terminal=false\n"
                   "StartupNotify=false\n"
                   "X-GNOME-Autostart-enabled=true\n"_s;
    // Both values go in with one arg() call, which does not search inserted text for placeholders.
    // A path holding %2, escaped to %%2, would lose it to the option if the calls were chained.
    // writeEntry() turns away a program without an Exec form beforehand, so the empty fallback is
    // not reached from there.
    return text.arg(execArgument(program).value_or(QString()), backgroundOption).toUtf8();
}

bool Autostart::writeEntry()
{
    const QString program = this->program();
    if (!execArgument(program)) {
        qCWarning(lcAutostart, "Velnor cannot start at login: its path cannot be written in an autostart entry");
        return false;
    }
    const QString path = entryPath();
    // QSaveFile writes to a temporary file and replaces the entry on commit(), so a failure leaves
    // an earlier entry whole.
    QSaveFile file(path);
    // The folder is made first, because opening the file fails while its folder is missing.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !file.open(QIODevice::WriteOnly)) {
        qCWarning(lcAutostart, "Velnor cannot start at login: %s", qPrintable(file.errorString()));
        return false;
    }
    file.write(entryText(program));
    // Also reports an error from the write above, whose result is therefore not checked on its
    // own.
    if (!file.commit()) {
        qCWarning(lcAutostart, "Velnor cannot start at login: %s", qPrintable(file.errorString()));
        return false;
    }
    return true;
}

bool Autostart::removeEntry()
{
    QFile file(entryPath());
    // An entry that is already absent counts as success, so disabling twice is harmless.
    if (!file.exists() || file.remove())
        return true;
    qCWarning(lcAutostart, "Velnor still starts at login: %s", qPrintable(file.errorString()));
    return false;
}

void Autostart::requestBackground(bool autostart)
{
    // The answer comes as a signal on the request's object: listened for before asking, so that a
    // quick answer is not missed, and only from the portal itself.
    const QString token = u"velnor_autostart%1"_s.arg(++m_nextToken);
    // The growing number gives each request its own token, starting with velnor_autostart1, so
    // that several can wait at once under different paths.
    const QString path = DesktopLauncher::requestPath(m_bus, token);
    m_requests.insert(path, autostart);
    m_bus.connect(m_places.portalService, path, DesktopLauncher::requestInterface.toString(), u"Response"_s, this,
        SLOT(onResponse(uint, QVariantMap, QDBusMessage)));

    QDBusMessage call = QDBusMessage::createMethodCall(m_places.portalService, DesktopLauncher::portalPath.toString(),
        backgroundInterface.toString(), u"RequestBackground"_s);
    // The token must be the one the path was built from, or the answer would arrive on an object
    // nobody listens to. Turning autostart off sends the same options with false.
    const QVariantMap options{
        {u"handle_token"_s, token},
        {u"reason"_s, QCoreApplication::translate("Autostart", "Velnor shows your reminders while it runs.")},
        {u"autostart"_s, autostart},
        {u"commandline"_s, QStringList{program(), backgroundOption.toString()}},
        {u"dbus-activatable"_s, false},
    };
    // No parent window: the request is the session's, not one window's.
    call << QString() << options;
    // Sent without blocking the main thread. The reply merely says whether the portal took the
    // request; the decision follows in the Response signal.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, path](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *w;
        if (!reply.isError())
            return;
        qCWarning(lcAutostart, "the desktop portal did not take the request to start at login: %s",
            qPrintable(reply.error().message()));
        // No answer is expected after an error, so the record and its signal connection go, unless
        // onResponse() has already taken both away.
        if (m_requests.remove(path) > 0) {
            m_bus.disconnect(m_places.portalService, path, DesktopLauncher::requestInterface.toString(), u"Response"_s,
                this, SLOT(onResponse(uint, QVariantMap, QDBusMessage)));
        }
    });
}

void Autostart::onResponse(uint response, const QVariantMap& results, const QDBusMessage& message)
{
    // The object path tells which request is answered; one that is not on record is ignored.
    const auto it = m_requests.constFind(message.path());
    if (it == m_requests.cend())
        return;
    // Copied before erase() invalidates the iterator.
    const bool asked = *it;
    m_requests.erase(it);
    m_bus.disconnect(m_places.portalService, message.path(), DesktopLauncher::requestInterface.toString(),
        u"Response"_s, this, SLOT(onResponse(uint, QVariantMap, QDBusMessage)));
    // Granted means done as asked, not that autostart is on: a request to turn it off is granted
    // by code 0 with autostart false. Code 1 gives false whatever the results hold, and a missing
    // autostart value reads as false.
    const bool granted = response == portalGranted && results.value(u"autostart"_s).toBool() == asked;
    if (!granted)
        qCWarning(
            lcAutostart, "the desktop did not let Velnor %s", asked ? "start at login" : "stop starting at login");
    // Comes last, when the request is already off the record, so a listener may start a new one
    // right away.
    Q_EMIT portalAnswered(granted);
}
