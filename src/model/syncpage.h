#pragma once

#include "appnotification.h"
#include "comment.h"
#include "jsoncodec.h"
#include "member.h"
#include "taskitem.h"

#include <QList>
#include <QObject>
#include <optional>

/// One page of the incremental sync. Read as a whole: one bad record fails the page.
class SyncPage
{
    Q_GADGET
    Q_PROPERTY(qint64 cursor MEMBER cursor)
    Q_PROPERTY(bool hasMore MEMBER hasMore)

public:
    /// Tasks changed after the cursor of the request, deleted ones included.
    QList<TaskItem> tasks;
    /// Comments changed after that cursor, deleted ones included.
    QList<Comment> comments;
    /// Absent counts as an empty list.
    std::optional<QList<AppNotification>> notifications;
    /// The members of the account.
    QList<Member> users;
    /// The cursor to send with the next request.
    qint64 cursor = 0;
    /// More pages follow.
    bool hasMore = false;

    static SyncPage fromJson(const Json& json);
    /// Reads the text as `fromJson` reads its document, with the same errors, but the tasks
    /// straight into their records without building the document.
    static SyncPage decode(QByteArrayView text);
    /// The same form the reader takes; the stand-in server and the benchmarks write pages with it.
    Json toJson() const;

    friend bool operator==(const SyncPage&, const SyncPage&) = default;
};
