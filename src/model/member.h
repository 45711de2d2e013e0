#pragma once

#include "jsoncodec.h"

#include <QObject>
#include <QString>

/// One member of the account.
class Member
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString email MEMBER email)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString role MEMBER role)

public:
    QString id;
    QString email;
    QString name;
    /// "owner" or "assistant", compared exactly.
    QString role;

    /// The first word of the name, words being separated by U+0020 only ("Jean-Luc Picard" gives
    /// "Jean-Luc"); a name without a word comes back whole. An @mention names a member by it.
    QString firstName() const;

    static Member fromJson(const Json& json);
    Json toJson() const;

    friend bool operator==(const Member&, const Member&) = default;
};

size_t qHash(const Member& member, size_t seed = 0);
