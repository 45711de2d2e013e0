#pragma once

#include "jsoncodec.h"
#include "origin.h"
#include "recordsupport.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

/// A connected Gmail or Slack account from which the server fetches starred items.
class Connection
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(Origin::Provider provider MEMBER provider)
    Q_PROPERTY(QString account MEMBER account)
    Q_PROPERTY(QVariant lastSyncAt READ qmlLastSyncAt)

public:
    /// Also the id that disconnecting sends.
    QString id;
    Origin::Provider provider = Origin::Provider::Gmail;
    /// The account as the settings show it.
    QString account;
    /// When the server last fetched from it; absent when it never has.
    std::optional<QString> lastSyncAt;

    static Connection fromJson(const Json& json);
    Json toJson() const;

    friend bool operator==(const Connection&, const Connection&) = default;

private:
    QVariant qmlLastSyncAt() const { return RecordSupport::toVariant(lastSyncAt); }
};

size_t qHash(const Connection& connection, size_t seed = 0);
