#include "syncpage.h"

#include "jsonstream.h"
#include "taskbatches.h"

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

SyncPage SyncPage::decode(QByteArrayView text)
{
    StreamedObject document;
    for (const char* kept : {"tasks", "comments", "notifications", "users", "cursor", "hasMore"})
        document.keep(kept);
    QList<TaskItem> tasks;
    // The first bad task in page order, as a document tree reports it.
    std::optional<DecodeError> failure;
    const auto take = [&](const StreamedObject::Element& element, auto&& decode) {
        if (failure)
            return;
        try {
            tasks.append(decode());
        } catch (const DecodeError& error) {
            failure = error.prefixed(element.index).prefixed("tasks");
        }
    };
    // Task objects are read on other threads; whatever else stands in their place is taken after
    // the tasks before it.
    TaskBatches<TaskItem> batches([](TaskItem task) { return task; },
        [&](TaskBatches<TaskItem>::Outcome& outcome) {
            take(outcome.element, [&] {
                if (!outcome.made)
                    throw *outcome.error;
                return std::move(*outcome.made);
            });
        });
    StreamedObject::Section section;
    section.shape = StreamedObject::Shape::List;
    section.restart = [&] {
        batches.drop();
        tasks.clear();
        failure.reset();
    };
    section.value = [&](const StreamedObject::Element& element, Json value) {
        batches.drain();
        take(element, [&] { return TaskItem::fromJson(value); });
    };
    section.objectText
        = [&](const StreamedObject::Element& element, QByteArrayView text) { batches.add(element, text); };
    document.addSection("tasks", std::move(section));
    document.parse(text);
    batches.drain();

    const Json& json = document.values();
    SyncPage page;
    if (document.streamed("tasks")) {
        if (failure)
            throw *failure;
        page.tasks = std::move(tasks);
    } else {
        page.tasks = JsonCodec::required<QList<TaskItem>>(json, "tasks");
    }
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
