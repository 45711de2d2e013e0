#include "syncpage.h"

SyncPage SyncPage::fromJson(const Json& json)
{
    SyncPage page;
    page.tasks = JsonCodec::required<QList<TaskItem>>(json, "tasks");
    page.comments = JsonCodec::required<QList<Comment>>(json, "comments");
    page.notifications = JsonCodec::optional<QList<AppNotification>>(json, "notifications");
    page.users = JsonCodec::required<QList<Member>>(json, "users");
    page.cursor = JsonCodec::required<qint64>(json, "cursor");
    page.hasMore = JsonCodec::required<bool>(json, "hasMore");
    return page;
}

Json SyncPage::toJson() const
{
    Json json = Json::object();
    JsonCodec::put(json, "tasks", tasks);
    JsonCodec::put(json, "comments", comments);
    JsonCodec::put(json, "notifications", notifications);
    JsonCodec::put(json, "users", users);
    JsonCodec::put(json, "cursor", cursor);
    JsonCodec::put(json, "hasMore", hasMore);
    return json;
}
