#pragma once

#include "model/appnotification.h"
#include "model/comment.h"
#include "model/jsoncodec.h"
#include "model/me.h"
#include "model/member.h"
#include "model/mutation.h"
#include "model/taskitem.h"
#include "store/taskmap.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFuture>
#include <QHash>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

/// The part of the store that survives a restart: the signed-in user's data and the mutations not
/// yet sent. The maps are keyed by the records' ids.
struct StoreSnapshot
{
    /// None when nobody is signed in.
    std::optional<Me> me;
    TaskMap tasks;
    QHash<QString, Comment> comments;
    QHash<QString, Member> members;
    /// Absent when the file has no feed; the store reads absent as empty.
    std::optional<QHash<QString, AppNotification>> notifications;
    /// The sync cursor of the next pull.
    qint64 cursor = 0;
    /// Oldest first.
    QList<Mutation> queue;
    /// Which write of the files of this computer this is: a later write has a larger number, so of
    /// two files kept for the same user the newer can be told. 0 when unknown (a file of an earlier
    /// version). A mark of the file, not of the state: equality leaves it out.
    qint64 generation = 0;

    /// Reads the eight keys in any order and ignores others; "me", "notifications" and
    /// "generation" may be missing or null. Any bad value at any depth throws `DecodeError`.
    static StoreSnapshot fromJson(const Json& json);
    /// Reads the file's text as `fromJson` reads its document, record by record without building
    /// the whole document. Malformed text throws `DecodeError` as well.
    static StoreSnapshot decode(QByteArrayView text);
    /// `decode` of what the device holds, read a chunk at a time.
    static StoreSnapshot decode(QIODevice& device);
    /// What a damaged file's text still holds: every record that decodes whole, read up to the
    /// point where the text stops making sense, with cursor 0 so that a full pull brings back what
    /// was lost. None when not even the user decodes: records nobody can be named the owner of
    /// are never sent under someone's account.
    static std::optional<StoreSnapshot> salvage(QByteArrayView text);
    Json toJson() const;
    /// The file's bytes: one compact JSON object, the generation first when known, "me" left out
    /// when absent, the queue next and then the other keys in declaration order. The unsent edits
    /// come early, so a file cut short still holds them.
    QByteArray encoded() const;

    friend bool operator==(const StoreSnapshot& a, const StoreSnapshot& b)
    {
        return a.me == b.me && a.tasks == b.tasks && a.comments == b.comments && a.members == b.members
            && a.notifications == b.notifications && a.cursor == b.cursor && a.queue == b.queue;
    }
};

/// "store.json" in the shared container. Writes replace the file atomically, off the calling
/// thread, and the last one asked for is the one that stays.
class SnapshotFile
{
public:
    static constexpr QStringView fileName = u"store.json";

    /// The file's path inside `containerDir`.
    static QString path(const QString& containerDir);

    /// The stored snapshot, or none when the file is missing, unreadable or does not decode. A file
    /// that does not decode is left where it is.
    static std::optional<StoreSnapshot> load(const QString& containerDir);

    /// What the start-up read of the file found.
    struct Reading
    {
        /// The snapshot, whole or as salvaged from a damaged file.
        std::optional<StoreSnapshot> snapshot;
        /// The file was there but did not decode, or it was missing while a damaged copy set aside
        /// by an earlier start had not been salvaged: `snapshot` is what could be salvaged.
        bool damaged = false;
        /// The salvage is in the snapshot's place on disk. Until then the damaged file stays there,
        /// so a start that ends early finds it again.
        bool salvageWritten = false;
        /// The damaged copy kept aside, the owner's alone; empty when none could be made.
        QString setAside;
    };
    /// `load`, except for a damaged file: it is kept aside in the same folder under a dated name
    /// ("store.damaged-<UTC time>.json"), what still decodes of it is salvaged and written in its
    /// place (with the generation the damaged file had), and only then does the damaged file leave
    /// the snapshot's place. In place of a missing file, the newest copy set aside whose salvage
    /// never landed is salvaged the same way. A copy dealt with is renamed
    /// "store.damaged-<UTC time>.salvaged.json", and later starts leave it alone. Never throws.
    static Reading read(const QString& containerDir);

    /// Encodes and writes the snapshot on a background thread, creating the folder when needed.
    /// The file is replaced whole or not at all, and never by a snapshot older than the one it
    /// holds: a write overtaken by a later one is dropped and still reports true. The result is
    /// false when the encoding or the disk failed (the previous file stays), or when `remove` was
    /// called for the folder after this write was asked for.
    static QFuture<bool> write(const QString& containerDir, StoreSnapshot snapshot);

    /// How a write ended.
    enum class Outcome
    {
        /// The file holds the snapshot, or a later one that overtook it.
        Written,
        /// `remove` was called for the folder after the write was asked for.
        Dropped,
        /// The disk (or the user's quota) had no room for it; the previous file stays.
        NoSpace,
        /// Any other failure; the previous file stays.
        Failed,
    };
    /// `write`, telling why a write did not land. The file gets the next generation.
    static QFuture<Outcome> save(const QString& containerDir, StoreSnapshot snapshot);

    /// Deletes the file; a missing file is fine. Writes asked for before this call never land.
    static void remove(const QString& containerDir);
};
