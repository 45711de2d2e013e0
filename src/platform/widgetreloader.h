#pragma once

/// Asks the desktop to redraw the application's widgets after the tasks changed.
class WidgetReloader
{
public:
    virtual ~WidgetReloader();

    // Linux desktops have no widget timelines of this application to reload, so this does nothing.
    virtual void reloadAllTimelines();
};
