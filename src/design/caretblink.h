#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <optional>

/// The blinking of a text field's caret, as GTK applications blink theirs: for a while after the
/// last key or click, then lit and still until the next one. A caret that blinked for ever would
/// redraw the whole window twice a second while the app sits idle. It takes the blinking over
/// from the field (whose own caret it keeps hidden, so that its timer never runs) and says when
/// the caret is drawn; `BlinkingCaret` is the cursor delegate that draws it for any field.
class CaretBlink : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    /// The TextInput, TextEdit, TextField or TextArea whose caret this is.
    Q_PROPERTY(QQuickItem* target READ target WRITE setTarget NOTIFY targetChanged)
    /// Whether the caret is drawn at this moment.
    Q_PROPERTY(bool lit READ lit NOTIFY litChanged)
    /// Whether it is blinking (since the last key or click, for less than the timeout).
    Q_PROPERTY(bool blinking READ blinking NOTIFY blinkingChanged)

public:
    /// How long a caret blinks after the last key or click. Qt exposes no desktop setting for it;
    /// this is the desktop's default (GTK's cursor-blink-timeout).
    static constexpr std::chrono::milliseconds desktopTimeout{10000};

    explicit CaretBlink(QObject* parent = nullptr);
    ~CaretBlink() override;

    /// The timeout of every caret (tests shorten it); takes effect at each caret's next key or click.
    static void setDefaultTimeout(std::chrono::milliseconds timeout);
    static std::chrono::milliseconds defaultTimeout();

    QQuickItem* target() const { return m_target; }
    void setTarget(QQuickItem* target);
    bool lit() const { return m_lit; }
    bool blinking() const { return m_flash.isActive(); }

    /// Starts blinking again from lit, as a key or a click does.
    Q_INVOKABLE void wake();

Q_SIGNALS:
    void targetChanged();
    void litChanged();
    void blinkingChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
    void targetCursorVisibleChanged();
    void followTarget();

private:
    void settle();
    void setLit(bool lit);
    void hideTargetCaret();

    QPointer<QQuickItem> m_target;
    QTimer m_flash;
    QTimer m_stop;
    bool m_lit = true;
};
