/*
 * Carries a calendar event between JSON and its record, and hashes it. Times pass through as plain
 * text, neither parsed nor checked here, so a malformed one shows up only where it is read.
 */
#include "calendarevent.h"

#include "recordsupport.h"

using namespace JsonCodec;

CalendarEvent CalendarEvent::fromJson(const Json& json)
{
    CalendarEvent event;
    event.id = required<QString>(json, "id");
    event.account = required<QString>(json, "account");
    event.calendar = required<QString>(json, "calendar");
    event.title = required<QString>(json, "title");
    event.start = required<QString>(json, "start");
    event.end = required<QString>(json, "end");
    event.allDay = required<bool>(json, "allDay");
    // From here on the fields may be absent and then stay empty optionals; the ones above are
    // required.
    event.location = optional<QString>(json, "location");
    event.meetUrl = optional<QString>(json, "meetUrl");
    event.color = optional<QString>(json, "color");
    event.taskId = optional<QString>(json, "taskId");
    return event;
}

Json CalendarEvent::toJson() const
{
    Json json = Json::object();
    put(json, "id", id);
    put(json, "account", account);
    put(json, "calendar", calendar);
    put(json, "title", title);
    put(json, "start", start);
    put(json, "end", end);
    put(json, "allDay", allDay);
    put(json, "location", location);
    put(json, "meetUrl", meetUrl);
    put(json, "color", color);
    put(json, "taskId", taskId);
    return json;
}

size_t qHash(const CalendarEvent& event, size_t seed)
{
    // Takes in each field that `==` compares, optionals included, so equal events hash alike. A
    // new field belongs here as well as in both JSON methods.
    return RecordSupport::hashFields(seed, event.id, event.account, event.calendar, event.title, event.start, event.end,
        event.allDay, event.location, event.meetUrl, event.color, event.taskId);
}
