/*
 * The base reload does nothing; only an override can add an effect.
 */
#include "widgetreloader.h"

WidgetReloader::~WidgetReloader() = default;

void WidgetReloader::reloadAllTimelines() { }
