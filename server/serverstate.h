#pragma once

#include "model/dayplan.h"
#include "model/jsoncodec.h"
#include "model/taskitem.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <map>
#include <optional>

/// Everything the server keeps: users and their sessions, the accounts' tasks, comments and
/// notifications, connections and saved day plans, and the change log that sync cursors index.
/// Not thread-safe: its owner serialises access.
class ServerState
{
public:
    struct User
    {
        QString id;
        QString email;
        QString name;
        /// "owner" or "assistant".
        QString role;
        /// The owner whose account an assistant works in; empty for an owner.
        QString ownerId;
        /// IANA name.
        QString timezone;

        bool isOwner() const { return role == QLatin1String("owner"); }
        /// The id of the owner of the account the user belongs to.
        QString accountId() const { return isOwner() ? id : ownerId; }
        /// The wire form of the signed-in user.
        Json meJson() const;
        /// The wire form of a member of the account.
        Json memberJson() const;
    };

    /// A sign-in. Only the SHA-256 of the token is kept.
    struct Session
    {
        QByteArray tokenHash;
        QString userId;
        QString label;
        QString createdAt;
    };

    struct StoredTask
    {
        TaskItem task;
        qint64 rev = 0;
        /// Assistants who had the task and lost it; their next pull carries its removal.
        QSet<QString> formerViewers;
    };

    struct StoredComment
    {
        QString id;
        QString taskId;
        QString authorId;
        QString body;
        QString createdAt;
        std::optional<QString> deletedAt;
        qint64 rev = 0;

        Json toJson() const;
    };

    struct StoredNotification
    {
        QString id;
        /// The user whose feed shows it.
        QString recipientId;
        /// "mention", "assigned" or "comment".
        QString kind;
        QString taskId;
        QString actorId;
        QString body;
        QString createdAt;
        std::optional<QString> readAt;
        qint64 rev = 0;

        Json toJson() const;
    };

    struct StoredConnection
    {
        QString id;
        QString userId;
        /// "gmail" or "slack".
        QString provider;
        QString account;
        std::optional<QString> lastSyncAt;

        Json toJson() const;
    };

    /// The plan a user last saved for a day.
    struct SavedPlan
    {
        QString userId;
        QString date;
        bool addToCalendar = false;
        QList<DayPlanItem> items;
    };

    enum class Kind
    {
        Task,
        Comment,
        Notification
    };

    struct Change
    {
        Kind kind;
        QString id;
    };

    QHash<QString, User> users;
    QList<Session> sessions;
    QHash<QString, StoredTask> tasks;
    QHash<QString, StoredComment> comments;
    QHash<QString, StoredNotification> notifications;
    QList<StoredConnection> connections;
    QList<SavedPlan> plans;

    /// The revision of the latest change; cursors are revisions.
    qint64 revision() const { return m_revision; }
    /// Gives the entity the next revision, so every pull since an earlier cursor carries it.
    void touch(Kind kind, const QString& id);
    /// Changed entities by revision, each under its latest revision only.
    const std::map<qint64, Change>& changes() const { return m_changes; }

    const User* userByEmail(const QString& email) const;
    /// The owner and the assistants of an account, owner first, then by e-mail.
    QList<const User*> members(const QString& accountId) const;

    Json toJson() const;
    /// Reads a data file's document; throws DecodeError.
    static ServerState fromJson(const Json& document);

    /// Writes the state atomically; false with `error` set when it could not.
    bool save(const QString& path, QString* error) const;
    /// Reads a data file. A missing file gives an empty state; an unreadable one gives none.
    static std::optional<ServerState> load(const QString& path, QString* error);

private:
    qint64* revisionSlot(Kind kind, const QString& id);

    qint64 m_revision = 0;
    std::map<qint64, Change> m_changes;
};
