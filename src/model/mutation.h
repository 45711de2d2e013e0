#pragma once

#include "jsoncodec.h"
#include "jsonvalue.h"

#include <QObject>
#include <QString>

/// One queued change to server data: which record, how, and the fields to set.
class Mutation
{
    Q_GADGET
    Q_PROPERTY(QString entity MEMBER entity)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString op MEMBER op)

public:
    /// "task", "comment" or "notification"; any text is read.
    QString entity;
    /// The id of the record changed.
    QString id;
    /// "upsert" or "delete"; any text is read.
    QString op;
    /// The fields to set under their JSON keys; empty for "delete".
    JSONObject patch;

    static Mutation fromJson(const Json& json);
    Json toJson() const;

    friend bool operator==(const Mutation&, const Mutation&) = default;
};

size_t qHash(const Mutation& mutation, size_t seed = 0);
