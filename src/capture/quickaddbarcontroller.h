#pragma once

#include "capture/capturechipmodel.h"
#include "capture/core/captureparser.h"
#include "model/area.h"
#include "model/repeatrule.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>
#include <optional>

class Router;
class Store;
// The meta-object needs the whole class of a pointer it exposes.
Q_MOC_INCLUDE("navigation/router.h")

/// The state and actions of the quick-add bar under a task list: the sentence being typed, what
/// the parser recognised in it (as chips, each recognised part removable), the capture through
/// the store, the toast of the store's reply, and the router's focus and paste requests.
///
/// The view binds the field's text to `text` and its focus to `focused`, and gives the field the
/// focus on `focusRequested`.
class QuickAddBarController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(Store* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(Router* router READ router WRITE setRouter NOTIFY routerChanged)
    /// The list's tag: "work", "perso", or undefined.
    Q_PROPERTY(QVariant area READ qmlArea WRITE setQmlArea NOTIFY areaChanged)
    /// The bar stands under the Today list.
    Q_PROPERTY(bool today READ today WRITE setToday NOTIFY todayChanged)
    /// The sentence in the field.
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    /// A capture is with the store.
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
    /// The store's reply while it shows; empty otherwise.
    Q_PROPERTY(QString toast READ toastText NOTIFY toastChanged)
    Q_PROPERTY(bool showsToast READ showsToast NOTIFY toastChanged)
    /// The chips of the current sentence.
    Q_PROPERTY(CaptureChipModel* chips READ chips CONSTANT)
    /// The chip row shows (unless a toast stands in its place).
    Q_PROPERTY(bool hasChips READ hasChips NOTIFY hasChipsChanged)
    /// The control at the end of the field.
    Q_PROPERTY(TrailingControl trailingControl READ trailingControl NOTIFY trailingControlChanged)
    /// Whether the field has the keyboard focus; the view keeps it up to date.
    Q_PROPERTY(bool focused READ focused WRITE setFocused NOTIFY focusedChanged)
    /// Ctrl+Return adds the task: the add button shows and the field has the focus. Elsewhere the
    /// keys belong to whoever else binds them (the task detail's complete button).
    Q_PROPERTY(bool ownsAddShortcut READ ownsAddShortcut NOTIFY ownsAddShortcutChanged)

public:
    enum class TrailingControl
    {
        /// A capture is with the store.
        Progress,
        /// The field holds nothing but blanks: the button opens dictation.
        Dictate,
        /// The button adds the task.
        Add,
    };
    Q_ENUM(TrailingControl)

    /// What a submit hands to the store.
    struct Capture
    {
        QString text;
        QString source;
        std::optional<Area> area;
        std::optional<QDateTime> remindAt;
        std::optional<QDateTime> dueDate;
        std::optional<RepeatRule> repeatRule;
        std::optional<QString> title;
        friend bool operator==(const Capture&, const Capture&) = default;
    };

    /// Makes the task and gives the text to show; never fails.
    using Capturer = std::function<QCoro::Task<QString>(Capture)>;
    /// Waits for a duration; ends early, without failing, when cancelled.
    using Waiter = std::function<QCoro::Task<>(std::chrono::milliseconds)>;
    /// The clipboard's plain text, untouched; none when it holds no text.
    using Pasteboard = std::function<std::optional<QString>()>;

    /// How long a toast shows.
    static constexpr std::chrono::milliseconds toastDuration{2600};

    explicit QuickAddBarController(QObject* parent = nullptr);
    ~QuickAddBarController() override;

    Store* store() const;
    void setStore(Store* store);
    Router* router() const;
    void setRouter(Router* router);
    std::optional<Area> area() const { return m_area; }
    void setArea(std::optional<Area> area);
    bool today() const { return m_today; }
    void setToday(bool today);
    QString text() const { return m_text; }
    /// Every change of the text parses it again.
    void setText(const QString& text);
    bool sending() const { return m_sending; }
    std::optional<QString> toast() const { return m_toast; }
    QString toastText() const { return m_toast.value_or(QString()); }
    bool showsToast() const { return m_toast.has_value(); }
    CaptureChipModel* chips() const { return m_chips; }
    bool hasChips() const { return hasChips(m_parsed); }
    TrailingControl trailingControl() const;
    bool focused() const { return m_focused; }
    void setFocused(bool focused);
    bool ownsAddShortcut() const { return m_focused && trailingControl() == TrailingControl::Add; }

    const CaptureParser::Result& parsed() const { return m_parsed; }
    bool ignoreReminder() const { return m_ignoreReminder; }
    bool ignoreDeadline() const { return m_ignoreDeadline; }
    bool ignoreRepeat() const { return m_ignoreRepeat; }

    /// Test seams: the store's capture, the toast's wait and the clipboard.
    void setCapturer(Capturer capturer);
    void setWaiter(Waiter waiter);
    void setPasteboard(Pasteboard pasteboard);

    /// Parses `text` (nothing for an empty one) at the present instant; a dropped part that is no
    /// longer recognised becomes droppable again.
    void reparse(const QString& text);
    /// Whether the chip row shows for `parsed` and the current text.
    bool hasChips(const CaptureParser::Result& parsed) const;
    /// Hands the sentence to the store, empties the field at once and shows the reply for a while.
    QCoro::Task<> submit();
    /// `submit()` without waiting for it: Return in the field and the add button.
    Q_INVOKABLE void startSubmit();
    /// Drops the recognised part of a chip (`CaptureChipModel::Kind`).
    Q_INVOKABLE void removeChip(int kind);
    /// The dictate button.
    Q_INVOKABLE void openDictation();
    /// Answers the router's focus request, pasting first when asked to.
    void applyFocusRequest(bool value);
    /// The clipboard's text trimmed of white space; none when it holds no text.
    std::optional<QString> pasteboardString() const;

    /// `sentence` without each whole-word occurrence of `phrase` (any case), trimmed of blanks.
    static QString title(QStringView sentence, QStringView phrase);

Q_SIGNALS:
    void storeChanged();
    void routerChanged();
    void areaChanged();
    void todayChanged();
    void textChanged();
    void sendingChanged();
    void toastChanged();
    void hasChipsChanged();
    void trailingControlChanged();
    void focusedChanged();
    void ownsAddShortcutChanged();
    /// The view should give the field the keyboard focus.
    void focusRequested();

private:
    QVariant qmlArea() const;
    void setQmlArea(const QVariant& area);
    void setSending(bool sending);
    void setToast(std::optional<QString> toast);
    /// Recomputes the chips and every state derived from the text and the flags.
    void refresh();
    QCoro::Task<QString> capture(Capture capture);
    void routerFocusChanged();

    QPointer<Store> m_store;
    QPointer<Router> m_router;
    std::optional<Area> m_area;
    bool m_today = false;
    QString m_text;
    bool m_sending = false;
    std::optional<QString> m_toast;
    bool m_ignoreReminder = false;
    bool m_ignoreDeadline = false;
    bool m_ignoreRepeat = false;
    CaptureParser::Result m_parsed;
    bool m_focused = false;
    CaptureChipModel* m_chips;
    bool m_hasChips = false;
    TrailingControl m_trailingControl = TrailingControl::Dictate;
    bool m_ownsAddShortcut = false;
    Capturer m_capturer;
    Waiter m_waiter;
    Pasteboard m_pasteboard;
};
