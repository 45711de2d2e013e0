/*
 * Turns a typed sentence into a task, showing what was recognised in it as chips before it is
 * sent. setText() parses each new text into m_parsed, the ignore flags record which recognised
 * parts the user removed, and refresh() derives the chips, the trailing control and the shortcut
 * ownership from that shared state. submit() builds a capture from the same state, empties the
 * field, waits for the reply and shows it as a toast for a limited time. Requests from the router
 * to focus the field, with or without a paste, arrive through a queued call and are reset once
 * handled.
 */
#include "quickaddbarcontroller.h"

#include "model/blanks.h"
#include "model/environment.h"
#include "model/isodates.h"
#include "model/recordsupport.h"
#include "navigation/router.h"
#include "store/store.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>
#include <qcorotimer.h>

using namespace Qt::StringLiterals;

QuickAddBarController::QuickAddBarController(QObject* parent)
    : QObject(parent)
    , m_chips(new CaptureChipModel(this))
{ }

QuickAddBarController::~QuickAddBarController() = default;

Store* QuickAddBarController::store() const
{
    return m_store;
}

Router* QuickAddBarController::router() const
{
    return m_router;
}

void QuickAddBarController::setStore(Store* store)
{
    if (m_store == store)
        return;
    m_store = store;
    Q_EMIT storeChanged();
}

void QuickAddBarController::setRouter(Router* router)
{
    if (m_router == router)
        return;
    // The previous router must not keep sending focus requests to this bar.
    if (m_router)
        disconnect(m_router, nullptr, this, nullptr);
    m_router = router;
    if (m_router) {
        // Queued: a "velnor://paste" brings the window forward before the clipboard is read, and
        // a desktop that hides the clipboard from windows in the background then has shown it.
        connect(m_router, &Router::focusNewTaskChanged, this, &QuickAddBarController::routerFocusChanged,
            Qt::QueuedConnection);
        // A request made while no bar existed (signed out, say) would otherwise stay set for good,
        // and the router, which ignores a write of the value it holds, would swallow every later one.
        if (m_router->focusNewTask())
            QMetaObject::invokeMethod(this, &QuickAddBarController::routerFocusChanged, Qt::QueuedConnection);
    }
    Q_EMIT routerChanged();
}

// Reads the flag when the queued call arrives, not when it was posted, since the router or its
// request may have changed in between.
void QuickAddBarController::routerFocusChanged()
{
    if (m_router)
        applyFocusRequest(m_router->focusNewTask());
}

void QuickAddBarController::setArea(std::optional<Area> area)
{
    if (m_area == area)
        return;
    m_area = area;
    Q_EMIT areaChanged();
    // Area and today each count as a chip once there is text, so a change of either one has to
    // refresh the derived values.
    refresh();
}

QVariant QuickAddBarController::qmlArea() const
{
    return m_area ? QVariant(rawValue(*m_area)) : QVariant();
}

void QuickAddBarController::setQmlArea(const QVariant& area)
{
    setArea(area.typeId() == QMetaType::QString ? fromRawValue<Area>(area.toString()) : std::nullopt);
}

void QuickAddBarController::setToday(bool today)
{
    if (m_today == today)
        return;
    m_today = today;
    Q_EMIT todayChanged();
    refresh();
}

void QuickAddBarController::setText(const QString& text)
{
    // An equal text is not parsed again, so relative times stay as they were worked out at the
    // last real change.
    if (m_text == text)
        return;
    m_text = text;
    Q_EMIT textChanged();
    reparse(m_text);
}

void QuickAddBarController::setFocused(bool focused)
{
    if (m_focused == focused)
        return;
    m_focused = focused;
    Q_EMIT focusedChanged();
    refresh();
}

// A capturer set here takes the place of the store in capture(); with an empty one the store is
// used.
void QuickAddBarController::setCapturer(Capturer capturer)
{
    m_capturer = std::move(capturer);
}

// Replaces the timed wait before the toast is cleared; an empty waiter means a real sleep.
void QuickAddBarController::setWaiter(Waiter waiter)
{
    m_waiter = std::move(waiter);
}

void QuickAddBarController::setPasteboard(Pasteboard pasteboard)
{
    m_pasteboard = std::move(pasteboard);
}

QuickAddBarController::TrailingControl QuickAddBarController::trailingControl() const
{
    // Sending is tested first: submit() empties the field at once, and the text test alone would
    // show the dictation button while the reply is awaited.
    if (m_sending)
        return TrailingControl::Progress;
    // Blanks only: a text of line breaks shows the add button, although a submit sends nothing.
    if (Blanks::trimmed(m_text).isEmpty())
        return TrailingControl::Dictate;
    return TrailingControl::Add;
}

void QuickAddBarController::reparse(const QString& text)
{
    // Empty text skips the parser and takes a default result. When a part is no longer recognised
    // its flag falls, so a time typed later gets its chip again.
    m_parsed = text.isEmpty() ? CaptureParser::Result()
                              : CaptureParser(Environment::now(), Environment::timeZone()).parse(text);
    // A flag stays while its part is still recognised, also when its value changed.
    if (!m_parsed.remindAt)
        m_ignoreReminder = false;
    if (!m_parsed.dueDate)
        m_ignoreDeadline = false;
    if (!m_parsed.repeatRule)
        m_ignoreRepeat = false;
    refresh();
}

bool QuickAddBarController::hasChips(const CaptureParser::Result& parsed) const
{
    // An empty field shows no chips, even on Today or with an area set.
    if (m_text.isEmpty())
        return false;
    return (parsed.remindAt && !m_ignoreReminder) || (parsed.dueDate && !m_ignoreDeadline)
        || (parsed.repeatRule && !m_ignoreRepeat) || m_today || m_area;
}

void QuickAddBarController::refresh()
{
    const bool shown = hasChips(m_parsed);
    CaptureChips::Context context;
    context.today = m_today;
    context.area = m_area;
    context.ignoreReminder = m_ignoreReminder;
    context.ignoreDeadline = m_ignoreDeadline;
    context.ignoreRepeat = m_ignoreRepeat;
    // The model is filled before hasChipsChanged goes out, so a handler of that signal already
    // finds the new chips.
    m_chips->setChips(shown ? CaptureChips::chips(m_parsed, context, Environment::locale(), Environment::timeZone())
                            : QList<CaptureChip>());

    // Stores the value before emitting, and emits only on a real change, so refresh() can be
    // called freely.
    auto update = [this](auto& field, auto value, void (QuickAddBarController::*changed)()) {
        if (field == value)
            return;
        field = value;
        Q_EMIT(this->*changed)();
    };
    update(m_hasChips, shown, &QuickAddBarController::hasChipsChanged);
    update(m_trailingControl, trailingControl(), &QuickAddBarController::trailingControlChanged);
    update(m_ownsAddShortcut, ownsAddShortcut(), &QuickAddBarController::ownsAddShortcutChanged);
}

// Removing a chip sets a flag and leaves the sentence as typed; submit() then skips that part.
// Today and Area chips come from the bar's own settings, not from the text, and cannot be removed
// here.
void QuickAddBarController::removeChip(int kind)
{
    switch (CaptureChip::Kind(kind)) {
    case CaptureChip::Kind::Reminder:
        m_ignoreReminder = true;
        break;
    case CaptureChip::Kind::Deadline:
        m_ignoreDeadline = true;
        break;
    case CaptureChip::Kind::Repeat:
        m_ignoreRepeat = true;
        break;
    case CaptureChip::Kind::Today:
    case CaptureChip::Kind::Area:
        return;
    }
    refresh();
}

void QuickAddBarController::setSending(bool sending)
{
    if (m_sending == sending)
        return;
    m_sending = sending;
    Q_EMIT sendingChanged();
    refresh();
}

void QuickAddBarController::setToast(std::optional<QString> toast)
{
    if (m_toast == toast)
        return;
    m_toast = std::move(toast);
    Q_EMIT toastChanged();
}

QString QuickAddBarController::title(QStringView sentence, QStringView phrase)
{
    // Taking "every day" out of "water plants every day" leaves a blank at the end, which the trim
    // removes: "water plants".
    return Blanks::trimmed(CaptureParser::replacingWholeWords(sentence, phrase, {})).toString();
}

QCoro::Task<> QuickAddBarController::submit()
{
    const QString text = Blanks::trimmedWhiteSpace(m_text).toString();
    // While one capture is under way a second submit does nothing, and the newly typed text stays
    // in the field.
    if (text.isEmpty() || m_sending)
        co_return;
    setSending(true);

    // The parse of the last change of the text, not a new one.
    Capture capture;
    // The whole sentence is sent, including phrases whose chips were removed; only the title below
    // is cleaned.
    capture.text = text;
    capture.source = u"web"_s;
    capture.area = m_area;
    // On Today a removed reminder falls through to the next slot, just as a missing one does.
    if (m_parsed.remindAt && !m_ignoreReminder)
        capture.remindAt = m_parsed.remindAt;
    else if (m_today)
        capture.remindAt = nextReminderSlot();
    if (m_parsed.dueDate && !m_ignoreDeadline)
        capture.dueDate = m_parsed.dueDate;
    if (m_parsed.repeatRule && !m_ignoreRepeat) {
        capture.repeatRule = m_parsed.repeatRule;
        if (m_parsed.repeatPhrase) {
            const QString cleaned = title(text, *m_parsed.repeatPhrase);
            // A sentence made of nothing but the repeat phrase leaves an empty string, and the
            // title then stays unset.
            if (!cleaned.isEmpty())
                capture.title = cleaned;
        }
    }

    // The field empties before the store answers, so the next sentence can be typed at once.
    m_ignoreReminder = false;
    m_ignoreDeadline = false;
    m_ignoreRepeat = false;
    // Must come after the capture is filled: setText() parses the empty text and overwrites
    // m_parsed.
    setText(QString());

    QPointer<QuickAddBarController> self(this);
    // The local variable hides the method of the same name, hence this->.
    auto capturing = this->capture(std::move(capture));
    const QString message = co_await std::move(capturing);
    // The bar may have been destroyed while the reply was awaited, so no member is used before
    // this test.
    if (!self)
        co_return;
    // A new submit is possible from here on, while this toast is still showing. That is why the
    // toast is compared before it is cleared.
    setSending(false);
    setToast(message);

    auto waiting = m_waiter ? m_waiter(toastDuration) : QCoro::sleepFor(toastDuration);
    co_await std::move(waiting);
    // A newer reply is left to its own timer.
    if (self && self->m_toast == message)
        self->setToast(std::nullopt);
}

// Starts the submit for callers that cannot await; the coroutine runs on after its task is
// dropped.
void QuickAddBarController::startSubmit()
{
    submit();
}

QCoro::Task<QString> QuickAddBarController::capture(Capture capture)
{
    if (m_capturer) {
        auto capturing = m_capturer(std::move(capture));
        co_return co_await std::move(capturing);
    }
    // Without a capturer or a store there is nothing to send to, and the reply is an empty string.
    if (!m_store)
        co_return QString();
    auto capturing = m_store->capture(std::move(capture.text), std::move(capture.source), capture.area,
        std::move(capture.remindAt), std::move(capture.dueDate), std::move(capture.repeatRule),
        std::move(capture.title));
    co_return co_await std::move(capturing);
}

void QuickAddBarController::openDictation()
{
    if (m_router)
        m_router->setShowVoice(true);
}

void QuickAddBarController::applyFocusRequest(bool value)
{
    if (!value || !m_router)
        return;
    if (m_router->pasteIntoNewTask()) {
        const std::optional<QString> pasted = pasteboardString();
        // Pasted text is appended after one space: "Buy milk" and "and eggs" become "Buy milk and
        // eggs". An empty clipboard leaves the field unchanged.
        if (pasted && !pasted->isEmpty())
            setText(m_text.isEmpty() ? *pasted : m_text + u' ' + *pasted);
    }
    m_router->setPasteIntoNewTask(false);
    setFocused(true);
    // Emitted even if the bar already counts as focused, a case in which setFocused() signals
    // nothing.
    Q_EMIT focusRequested();
    // The request has to return to false, or the next one would write the value the router already
    // holds and go unnoticed. The paste flag is cleared earlier, so it cannot carry over to a
    // plain focus request.
    m_router->setFocusNewTask(false);
}

std::optional<QString> QuickAddBarController::pasteboardString() const
{
    std::optional<QString> raw;
    if (m_pasteboard) {
        raw = m_pasteboard();
    } else if (auto* clipboard = QGuiApplication::clipboard()) {
        const QString text = clipboard->text(QClipboard::Clipboard);
        // A null text counts as no clipboard content and gives nullopt. Text of white space alone
        // gives an empty string instead, which applyFocusRequest() skips.
        if (!text.isNull())
            raw = text;
    }
    if (!raw)
        return std::nullopt;
    return Blanks::trimmedWhiteSpace(*raw).toString();
}
