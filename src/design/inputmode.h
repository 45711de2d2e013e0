#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

/// Whether the user is working the window with the keyboard or with a pointer, for the marks that
/// only the keyboard needs (focus rings, the list's keyboard row): a key press turns the keyboard
/// on, any press of a mouse button, a touch or a wheel turns it off, so a ring shown after Tab goes
/// as soon as the mouse is used.
class InputMode : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool keyboard READ keyboard NOTIFY keyboardChanged)

public:
    /// The one mode of the application, watching every window's input from its first use.
    static InputMode* instance();
    static InputMode* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    bool keyboard() const { return m_keyboard; }

Q_SIGNALS:
    void keyboardChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit InputMode(QObject* parent = nullptr);
    void setKeyboard(bool keyboard);

    bool m_keyboard = false;
};
