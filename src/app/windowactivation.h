#pragma once

#include <QString>

class QWindow;

/// Brings a window forward on behalf of something the user just clicked elsewhere (a notification),
/// with the activation token that click produced: compositors and window managers refuse the focus
/// to an application that asks without one.
namespace WindowActivation {

/// Shows, raises and activates `window`. On Wayland the token goes through XDG activation
/// (XDG_ACTIVATION_TOKEN, which Qt's Wayland plugin hands to the compositor and clears); on X11 it
/// is the window's startup id (_NET_STARTUP_ID), from which the window manager takes the click's
/// time. An empty token only asks.
void activate(QWindow* window, const QString& token);

} // namespace WindowActivation
