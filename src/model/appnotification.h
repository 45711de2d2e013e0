#pragma once

#include "jsoncodec.h"
#include "recordsupport.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

/// One entry of the in-app feed.
class AppNotification
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(Kind kind MEMBER kind)
    Q_PROPERTY(QString taskId MEMBER taskId)
    Q_PROPERTY(QString actorId MEMBER actorId)
    Q_PROPERTY(QString body MEMBER body)
    Q_PROPERTY(QString createdAt MEMBER createdAt)
    Q_PROPERTY(QVariant readAt READ qmlReadAt)

public:
    /// What happened.
    enum class Kind
    {
        Mention,
        Assigned,
        Comment
    };
    Q_ENUM(Kind)

    QString id;
    Kind kind = Kind::Mention;
    /// The task it is about.
    QString taskId;
    /// The member who did it.
    QString actorId;
    /// Such as the comment that mentions the user.
    QString body;
    /// ISO-8601; the feed is ordered by this text.
    QString createdAt;
    /// Absent while unread.
    std::optional<QString> readAt;

    static AppNotification fromJson(const Json& json);
    Json toJson() const;

    friend bool operator==(const AppNotification&, const AppNotification&) = default;

private:
    QVariant qmlReadAt() const { return RecordSupport::toVariant(readAt); }
};

template <> struct JsonEnumNames<AppNotification::Kind>
{
    static constexpr std::pair<AppNotification::Kind, std::string_view> values[] = {
        {AppNotification::Kind::Mention, "mention"},
        {AppNotification::Kind::Assigned, "assigned"},
        {AppNotification::Kind::Comment, "comment"},
    };
};

size_t qHash(const AppNotification& notification, size_t seed = 0);
size_t qHash(AppNotification::Kind kind, size_t seed = 0);
