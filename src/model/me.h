#pragma once

#include "jsoncodec.h"
#include "recordsupport.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

/// The signed-in user.
class Me
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString email MEMBER email)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString role MEMBER role)
    Q_PROPERTY(QVariant ownerId READ qmlOwnerId)
    Q_PROPERTY(QString timezone MEMBER timezone)

public:
    QString id;
    QString email;
    QString name;
    /// "owner" (case-sensitive) for the account's owner; every other role acts as an assistant.
    QString role;
    /// For a user who is not the owner: the owner whose account the user works in.
    std::optional<QString> ownerId;
    /// An IANA time-zone name.
    QString timezone;

    static Me fromJson(const Json& json);
    Json toJson() const;

    friend bool operator==(const Me&, const Me&) = default;

private:
    QVariant qmlOwnerId() const { return RecordSupport::toVariant(ownerId); }
};

size_t qHash(const Me& me, size_t seed = 0);
