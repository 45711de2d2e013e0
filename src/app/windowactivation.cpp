/*
 * Hands an activation token to the window system, then shows, raises and activates the window. The
 * platform name picks the route: an environment variable on Wayland, a window property over xcb on
 * X11, and no token on other platforms. The token has to be in place before the show and
 * activation calls, which is why those come last.
 */
#include "windowactivation.h"

#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>
#include <xcb/xcb.h>

using namespace Qt::StringLiterals;

namespace WindowActivation {

namespace {

constexpr char tokenVariable[] = "XDG_ACTIVATION_TOKEN";

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply
        = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name), nullptr);
    // The 0 passed above lets the server create a missing atom, so XCB_ATOM_NONE here means that
    // no reply came.
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return result;
}

// The window manager activates a mapped window whose startup id changes, with the time the id
// carries.
void setStartupId(QWindow* window, const QByteArray& id)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    const xcb_atom_t startupId = atom(connection, "_NET_STARTUP_ID");
    const xcb_atom_t utf8 = atom(connection, "UTF8_STRING");
    if (startupId == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE)
        return;
    // winId() creates the native window if there is none yet, so the property can be set before
    // the first show().
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), startupId, utf8, 8,
        uint32_t(id.size()), id.constData());
    // xcb only queues the request; the flush sends it.
    xcb_flush(connection);
}

} // namespace

void activate(QWindow* window, const QString& token)
{
    if (!window)
        return;
    const QString platform = QGuiApplication::platformName();
    const bool wayland = platform.startsWith(u"wayland"_s);
    if (!token.isEmpty()) {
        if (wayland)
            qputenv(tokenVariable, token.toUtf8());
        else if (platform == u"xcb"_s)
            setStartupId(window, token.toUtf8());
    }
    window->show();
    window->raise();
    window->requestActivate();
    // Used once: a token left behind would travel to every program the app starts.
    if (wayland)
        qunsetenv(tokenVariable);
}

} // namespace WindowActivation
