/*
 * Turns a sync page into JSON and back, with two readers that must agree. `fromJson` reads a
 * finished document; `decode` streams the text, so that task objects go through one `TaskReader`
 * into records while the remaining keys are kept as values and read after the parse, in the order
 * `fromJson` uses. A key added to one reader belongs in the other and in `toJson` as well.
 */
#include "syncpage.h"

#include "jsonstream.h"
#include "taskreader.h"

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
    // Only what is kept here can be read from `values()` below. "tasks" is among them for the
    // fallback that reads the list unstreamed.
    for (const char* kept : {"tasks", "comments", "notifications", "users", "cursor", "hasMore"})
        document.keep(kept);
    TextPool pool;
    TaskReader reader(&pool);
    QList<TaskItem> tasks;
    // The first bad task in page order, as a document tree reports it.
    std::optional<DecodeError> failure;
    // After the first failure later tasks are passed over. The prefixes go on from the inside out:
    // a bad title in the third task gets 2, then "tasks" in front of it.
    const auto take = [&](const StreamedObject::Element& element, auto&& decode) {
        if (failure)
            return;
        try {
            tasks.append(decode());
        } catch (const DecodeError& error) {
            failure = error.prefixed(element.index).prefixed("tasks");
        }
    };
    StreamedObject::Section section;
    section.shape = StreamedObject::Shape::List;
    // Tasks and failure are cleared together, so nothing from an abandoned pass over the list
    // reaches the page.
    section.restart = [&] {
        tasks.clear();
        failure.reset();
    };
    // An element that arrives as a finished value is read by `TaskItem::fromJson`, which gives the
    // same error as the document path.
    section.value = [&](const StreamedObject::Element& element, Json value) {
        take(element, [&] { return TaskItem::fromJson(value); });
    };
    section.object = [&](const StreamedObject::Element&) {
        reader.start();
        return &reader;
    };
    section.objectEnded
        = [&](const StreamedObject::Element& element) { take(element, [&] { return reader.finish(); }); };
    document.addSection("tasks", std::move(section));
    document.parse(text);

    const Json& json = document.values();
    SyncPage page;
    // The stored failure is thrown only now, so an error thrown by `parse` comes first, and still
    // ahead of the other keys' errors, since `fromJson` reads the tasks first.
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
