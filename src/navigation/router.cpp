/*
 * Keeps the process-wide navigation requests and fills them from URLs, pending actions and QML. A
 * URL goes through splitUrl, which checks the raw text and cuts it into views; open then matches
 * the host and calls a setter. The setters all pass through write, so a listener hears of a
 * request only when its value changes. The helpers work on the written text and decode nothing
 * until the task id is taken from the path.
 */
#include "router.h"

#include <QJSEngine>
#include <QStringDecoder>
#include <QTimer>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The parts of a URL that the router reads, in their written (percent-encoded) form.
struct UrlParts
{
    // The parts are views into the text given to splitUrl, so they must not outlive that string.
    QStringView scheme;
    std::optional<QStringView> host;
    QStringView path;
};

// Tests ASCII ranges, since QChar::isLetter would also accept letters such as "é", which no scheme
// may hold.
bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isSchemeChar(QChar c)
{
    return isAsciiLetter(c) || isDigit(c) || c == u'+' || c == u'-' || c == u'.';
}

// The characters a URL may hold as written: unreserved, reserved and the percent sign.
bool isUrlChar(QChar c)
{
    return isAsciiLetter(c) || isDigit(c) || QStringView(u"-._~:/?#[]@!$&'()*+,;=%").contains(c);
}

bool isHexDigit(QChar c)
{
    return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Text that a URL parser would refuse: characters outside the URL set, or a percent sign not
// followed by two hex digits.
bool isWellFormed(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isUrlChar(text[i]))
            return false;
        // The bounds test comes first so that neither digit is read past the end: "%4" is refused,
        // while "%41" passes.
        if (text[i] == u'%' && (i + 2 >= text.size() || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2])))
            return false;
    }
    return true;
}

std::optional<UrlParts> splitUrl(QStringView text)
{
    // From here on the text is pure ASCII, which firstPathComponent relies on when it converts to
    // Latin-1.
    if (!isWellFormed(text))
        return std::nullopt;
    const qsizetype colon = text.indexOf(u':');
    // Refuses a missing colon and a leading one; the latter would leave an empty scheme, on which
    // front() may not be called.
    if (colon <= 0)
        return std::nullopt;
    const QStringView scheme = text.first(colon);
    if (!isAsciiLetter(scheme.front()) || !std::all_of(scheme.begin(), scheme.end(), isSchemeChar))
        return std::nullopt;
    UrlParts parts;
    parts.scheme = scheme;
    QStringView rest = text.sliced(colon + 1);
    // The query and fragment go first, so that a slash or "@" inside them is not taken for part of
    // the authority or path.
    const qsizetype end = [&] {
        qsizetype i = 0;
        while (i < rest.size() && rest[i] != u'?' && rest[i] != u'#')
            ++i;
        return i;
    }();
    rest = rest.first(end);
    if (!rest.startsWith(u"//")) {
        parts.path = rest;
        return parts;
    }
    rest = rest.sliced(2);
    const qsizetype slash = rest.indexOf(u'/');
    QStringView authority = slash < 0 ? rest : rest.first(slash);
    parts.path = slash < 0 ? QStringView() : rest.sliced(slash);
    // User info is removed before the port is looked for; otherwise the colon in "a:b@task" would
    // make "a" the host.
    if (const qsizetype at = authority.lastIndexOf(u'@'); at >= 0)
        authority = authority.sliced(at + 1);
    QStringView host = authority;
    QStringView port;
    // A bracketed host holds colons of its own, so the port is looked for only after the bracket:
    // "[::1]:80" gives "[::1]" and "80".
    if (authority.startsWith(u'[')) {
        const qsizetype close = authority.indexOf(u']');
        if (close < 0)
            return std::nullopt;
        host = authority.first(close + 1);
        const QStringView after = authority.sliced(close + 1);
        if (!after.isEmpty() && !after.startsWith(u':'))
            return std::nullopt;
        port = after.isEmpty() ? after : after.sliced(1);
    } else if (const qsizetype portColon = authority.indexOf(u':'); portColon >= 0) {
        host = authority.first(portColon);
        port = authority.sliced(portColon + 1);
    }
    // An empty port passes, as in "task:", but "task:80:1" fails because its port reads "80:1".
    if (!std::all_of(port.begin(), port.end(), isDigit))
        return std::nullopt;
    if (!host.isEmpty())
        parts.host = host;
    return parts;
}

// The first component of an absolute path, percent-decoded; none for "" and "/". A component
// whose bytes are not UTF-8 counts as no URL at all.
std::optional<std::optional<QString>> firstPathComponent(QStringView path)
{
    // Returns in its first pass; skipping empty parts makes "//a/b" yield "a".
    for (QStringView component : path.tokenize(u'/', Qt::SkipEmptyParts)) {
        // Decoding after the split keeps an encoded slash inside its component: "/a%2Fb/c" yields
        // "a/b".
        const QByteArray bytes = QByteArray::fromPercentEncoding(component.toLatin1());
        // Stateless: a sequence cut off at the end is an error, not a wait for more bytes.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // The decoder's result is lazy: converting it to a QString does the decoding, so hasError
        // means something only after this line.
        QString decoded = decoder(bytes);
        if (decoder.hasError())
            return std::nullopt;
        return std::optional<QString>(std::move(decoded));
    }
    return std::optional<QString>();
}

QVariant toQml(const std::optional<QString>& value)
{
    return value ? QVariant(*value) : QVariant();
}

std::optional<QString> fromQml(const QVariant& value)
{
    // QML's undefined arrives as an invalid variant and null as a null one; both mean no value.
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

} // namespace

Router::Router(QObject* parent)
    : QObject(parent)
{ }

Router* Router::shared()
{
    // Never destroyed: views and delegates may reach it until the process ends.
    static Router* const instance = new Router(nullptr);
    return instance;
}

Router* Router::create(QQmlEngine*, QJSEngine*)
{
    Router* router = shared();
    // Without this the QML engine would take ownership of the singleton and delete it on its own
    // destruction, although C++ code and other engines still use it.
    QJSEngine::setObjectOwnership(router, QJSEngine::CppOwnership);
    return router;
}

void Router::setShowVoice(bool value)
{
    write(m_showVoice, value, &Router::showVoiceChanged);
}

void Router::setFocusNewTask(bool value)
{
    write(m_focusNewTask, value, &Router::focusNewTaskChanged);
}

void Router::setPasteIntoNewTask(bool value)
{
    write(m_pasteIntoNewTask, value, &Router::pasteIntoNewTaskChanged);
}

void Router::setOpenTaskId(const std::optional<QString>& value)
{
    write(m_openTaskId, value, &Router::openTaskIdChanged);
}

void Router::setShowBrief(bool value)
{
    write(m_showBrief, value, &Router::showBriefChanged);
}

void Router::setReaderTaskId(const std::optional<QString>& value)
{
    write(m_readerTaskId, value, &Router::readerTaskIdChanged);
}

void Router::setShowReview(bool value)
{
    write(m_showReview, value, &Router::showReviewChanged);
}

void Router::setShowImportReminders(bool value)
{
    write(m_showImportReminders, value, &Router::showImportRemindersChanged);
}

QVariant Router::qmlOpenTaskId() const
{
    return toQml(m_openTaskId);
}

void Router::setQmlOpenTaskId(const QVariant& value)
{
    setOpenTaskId(fromQml(value));
}

QVariant Router::qmlReaderTaskId() const
{
    return toQml(m_readerTaskId);
}

void Router::setQmlReaderTaskId(const QVariant& value)
{
    setReaderTaskId(fromQml(value));
}

void Router::openTaskSoon(const QString& taskId)
{
    // The id is captured by value because the caller's string may be gone when the timer fires.
    // Each call starts its own timer and cancels none, so of two quick calls both take effect, in
    // turn.
    QTimer::singleShot(openTaskDelay, this, [this, taskId] { setOpenTaskId(taskId); });
}

void Router::open(const QString& url)
{
    const std::optional<UrlParts> parts = splitUrl(url);
    if (!parts || parts->scheme != scheme || !parts->host)
        return;
    const QStringView host = *parts->host;
    if (host == u"voice") {
        setShowVoice(true);
    } else if (host == u"new") {
        setFocusNewTask(true);
    } else if (host == u"paste") {
        // The quick-add bar must find the paste request set when the focus request arrives.
        setPasteIntoNewTask(true);
        setFocusNewTask(true);
    } else if (host == u"task") {
        const auto id = firstPathComponent(parts->path);
        if (id)
            setOpenTaskId(*id);
    } else if (host == u"brief") {
        setShowBrief(true);
    } else if (host == u"review") {
        setShowReview(true);
    }
}

void Router::perform(AppGroup::PendingAction action)
{
    switch (action) {
    case AppGroup::PendingAction::Voice:
        setShowVoice(true);
        break;
    case AppGroup::PendingAction::NewTask:
        setFocusNewTask(true);
        break;
    }
}
