/*
 * Converts the morning brief and its four small part records to and from JSON. Each part has its
 * own pair of conversions and its own hash; the brief gathers the parts as lists, plus a single
 * inbox. Readers fill a local record field by field and return it at the end, so a read that
 * throws hands no half-filled record to the caller. A key must be spelled the same in a reader and
 * its writer.
 */
#include "morningbrief.h"

using namespace JsonCodec;

MorningBriefMeeting MorningBriefMeeting::fromJson(const Json& json)
{
    MorningBriefMeeting meeting;
    meeting.title = required<QString>(json, "title");
    meeting.time = required<QString>(json, "time");
    meeting.minutes = required<qint64>(json, "minutes");
    return meeting;
}

Json MorningBriefMeeting::toJson() const
{
    Json json = Json::object();
    put(json, "title", title);
    put(json, "time", time);
    put(json, "minutes", minutes);
    return json;
}

size_t qHash(const MorningBriefMeeting& meeting, size_t seed)
{
    // The time counts as text, so "9:00" and "09:00" make two different meetings.
    return qHashMulti(seed, meeting.title, meeting.time, meeting.minutes);
}

MorningBriefRef MorningBriefRef::fromJson(const Json& json)
{
    MorningBriefRef ref;
    ref.id = required<QString>(json, "id");
    ref.title = required<QString>(json, "title");
    return ref;
}

Json MorningBriefRef::toJson() const
{
    Json json = Json::object();
    put(json, "id", id);
    put(json, "title", title);
    return json;
}

size_t qHash(const MorningBriefRef& ref, size_t seed)
{
    // The title counts as well as the id, matching equality: two references to one task with
    // different titles are different values.
    return qHashMulti(seed, ref.id, ref.title);
}

MorningBriefWaiting MorningBriefWaiting::fromJson(const Json& json)
{
    MorningBriefWaiting waiting;
    waiting.id = required<QString>(json, "id");
    waiting.title = required<QString>(json, "title");
    waiting.who = required<QString>(json, "who");
    return waiting;
}

Json MorningBriefWaiting::toJson() const
{
    Json json = Json::object();
    put(json, "id", id);
    put(json, "title", title);
    put(json, "who", who);
    return json;
}

size_t qHash(const MorningBriefWaiting& waiting, size_t seed)
{
    // One task waiting on two people gives two distinct values, since the person is part of both
    // equality and hash.
    return qHashMulti(seed, waiting.id, waiting.title, waiting.who);
}

MorningBriefInbox MorningBriefInbox::fromJson(const Json& json)
{
    MorningBriefInbox inbox;
    inbox.emails = required<qint64>(json, "emails");
    inbox.slack = required<qint64>(json, "slack");
    return inbox;
}

Json MorningBriefInbox::toJson() const
{
    Json json = Json::object();
    put(json, "emails", emails);
    put(json, "slack", slack);
    return json;
}

size_t qHash(const MorningBriefInbox& inbox, size_t seed)
{
    // The order of the arguments matters to the combined hash, so 2 e-mails with 3 messages are
    // not treated like 3 with 2.
    return qHashMulti(seed, inbox.emails, inbox.slack);
}

MorningBrief MorningBrief::fromJson(const Json& json)
{
    MorningBrief brief;
    brief.date = required<QString>(json, "date");
    brief.meetings = required<QList<Meeting>>(json, "meetings");
    // This list and the next have the same element type, so the compiler would not notice if their
    // keys were swapped.
    brief.focus = required<QList<Ref>>(json, "focus");
    brief.late = required<QList<Ref>>(json, "late");
    brief.waiting = required<QList<Waiting>>(json, "waiting");
    brief.inbox = required<Inbox>(json, "inbox");
    brief.headline = required<QString>(json, "headline");
    brief.notes = required<QStringList>(json, "notes");
    brief.written = required<bool>(json, "written");
    return brief;
}

// Hands every field to the writer, empty lists and a false flag included, because the reader
// requires all nine keys.
Json MorningBrief::toJson() const
{
    Json json = Json::object();
    put(json, "date", date);
    put(json, "meetings", meetings);
    put(json, "focus", focus);
    put(json, "late", late);
    put(json, "waiting", waiting);
    put(json, "inbox", inbox);
    put(json, "headline", headline);
    put(json, "notes", notes);
    put(json, "written", written);
    return json;
}
