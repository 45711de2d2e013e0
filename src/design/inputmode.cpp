#include "inputmode.h"

#include <QCoreApplication>
#include <QEvent>
#include <QQmlEngine>

InputMode::InputMode(QObject* parent)
    : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

InputMode* InputMode::instance()
{
    static InputMode* mode = new InputMode(QCoreApplication::instance());
    return mode;
}

InputMode* InputMode::create(QQmlEngine*, QJSEngine*)
{
    InputMode* mode = instance();
    QQmlEngine::setObjectOwnership(mode, QQmlEngine::CppOwnership);
    return mode;
}

bool InputMode::eventFilter(QObject* watched, QEvent* event)
{
    // Every event of the application passes here: only the kind is read, and only windows'
    // input counts (a key event also visits each item on its way).
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
        if (watched->isWindowType())
            setKeyboard(true);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
    case QEvent::Wheel:
        if (watched->isWindowType())
            setKeyboard(false);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void InputMode::setKeyboard(bool keyboard)
{
    if (m_keyboard == keyboard)
        return;
    m_keyboard = keyboard;
    Q_EMIT keyboardChanged();
}
