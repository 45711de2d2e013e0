#pragma once

#include "jsoncodec.h"
#include "recordsupport.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

/// One comment of a task's discussion.
class Comment
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString taskId MEMBER taskId)
    Q_PROPERTY(QString authorId MEMBER authorId)
    Q_PROPERTY(QString body MEMBER body)
    Q_PROPERTY(QString createdAt MEMBER createdAt)
    Q_PROPERTY(QVariant deletedAt READ qmlDeletedAt)

public:
    /// Lowercase UUID text when made here.
    QString id;
    QString taskId;
    /// The user or member who wrote it.
    QString authorId;
    QString body;
    /// ISO-8601; comments are ordered by this text.
    QString createdAt;
    /// A comment that has one is deleted.
    std::optional<QString> deletedAt;

    static Comment fromJson(const Json& json);
    Json toJson() const;

    friend bool operator==(const Comment&, const Comment&) = default;

private:
    QVariant qmlDeletedAt() const { return RecordSupport::toVariant(deletedAt); }
};

size_t qHash(const Comment& comment, size_t seed = 0);

/// A discussion reads oldest first. Two comments written at the same instant go by id, so the
/// order (and the comment a row previews) is the same from one launch to the next.
bool commentBefore(const Comment& a, const Comment& b);
