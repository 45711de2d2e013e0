/*
 * Converts a day's plan to and from JSON, together with its two kinds of entry: tasks placed in
 * the day and tasks left over. The plan passes each list whole to the codec, while the entry types
 * define their own fields here. Each reader and its writer use the same keys, and times stay text
 * throughout. Only the entries can be hashed.
 */
#include "dayplan.h"

using namespace JsonCodec;

DayPlanItem DayPlanItem::fromJson(const Json& json)
{
    DayPlanItem item;
    item.taskId = required<QString>(json, "taskId");
    item.title = required<QString>(json, "title");
    item.start = required<QString>(json, "start");
    item.end = required<QString>(json, "end");
    // Taken from its own key, not worked out from start and end, so changing either time leaves it
    // as it was.
    item.minutes = required<qint64>(json, "minutes");
    return item;
}

Json DayPlanItem::toJson() const
{
    Json json = Json::object();
    put(json, "taskId", taskId);
    put(json, "title", title);
    put(json, "start", start);
    put(json, "end", end);
    put(json, "minutes", minutes);
    return json;
}

size_t qHash(const DayPlanItem& item, size_t seed)
{
    // Hashes every field that equality compares, so equal items hash alike; editing one already
    // used as a hash key would make it unfindable.
    return qHashMulti(seed, item.taskId, item.title, item.start, item.end, item.minutes);
}

DayPlanUnplaced DayPlanUnplaced::fromJson(const Json& json)
{
    DayPlanUnplaced unplaced;
    unplaced.taskId = required<QString>(json, "taskId");
    unplaced.title = required<QString>(json, "title");
    unplaced.minutes = required<qint64>(json, "minutes");
    return unplaced;
}

Json DayPlanUnplaced::toJson() const
{
    Json json = Json::object();
    put(json, "taskId", taskId);
    put(json, "title", title);
    put(json, "minutes", minutes);
    return json;
}

size_t qHash(const DayPlanUnplaced& unplaced, size_t seed)
{
    return qHashMulti(seed, unplaced.taskId, unplaced.title, unplaced.minutes);
}

DayPlan DayPlan::fromJson(const Json& json)
{
    DayPlan plan;
    plan.date = required<QString>(json, "date");
    plan.items = required<QList<Item>>(json, "items");
    plan.unplaced = required<QList<Unplaced>>(json, "unplaced");
    plan.freeMinutes = required<qint64>(json, "freeMinutes");
    return plan;
}

Json DayPlan::toJson() const
{
    Json json = Json::object();
    put(json, "date", date);
    put(json, "items", items);
    put(json, "unplaced", unplaced);
    put(json, "freeMinutes", freeMinutes);
    return json;
}
