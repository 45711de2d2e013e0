#pragma once

#include "area.h"
#include "bucket.h"
#include "delegationstatus.h"
#include "duestatus.h"
#include "jsoncodec.h"
#include "linkpreview.h"
#include "optionalrecord.h"
#include "optionaltext.h"
#include "origin.h"
#include "packedoptional.h"
#include "packedtext.h"
#include "reading.h"
#include "recordsupport.h"
#include "repeatrule.h"
#include "sharedtext.h"
#include "slimtext.h"
#include "taskstatus.h"
#include "timestamp.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

/// One task, as the server sends it and the snapshot keeps it. Every date is text: timestamps are
/// ISO-8601, days "yyyy-MM-dd".
class TaskItem
{
    Q_GADGET
    Q_PROPERTY(QString id READ qmlId WRITE setQmlId)
    Q_PROPERTY(QString ownerId READ qmlOwnerId)
    Q_PROPERTY(QVariant assigneeId READ qmlAssigneeId)
    Q_PROPERTY(QString title READ qmlTitle WRITE setQmlTitle)
    Q_PROPERTY(QString notes READ qmlNotes)
    Q_PROPERTY(TaskStatus status MEMBER status)
    Q_PROPERTY(QVariant delegationStatus READ qmlDelegationStatus)
    Q_PROPERTY(Bucket bucket MEMBER bucket)
    Q_PROPERTY(QVariant day READ qmlDay)
    Q_PROPERTY(QVariant scheduledAt READ qmlScheduledAt)
    Q_PROPERTY(QVariant dueDate READ qmlDueDate)
    Q_PROPERTY(QVariant remindAt READ qmlRemindAt)
    Q_PROPERTY(QVariant repeat READ qmlRepeat)
    Q_PROPERTY(QVariant origin READ qmlOrigin)
    Q_PROPERTY(QVariant readLater READ qmlReadLater)
    Q_PROPERTY(QVariant reading READ qmlReading)
    Q_PROPERTY(QVariant durationMin READ qmlDurationMin)
    Q_PROPERTY(bool important MEMBER important)
    Q_PROPERTY(QVariant area READ qmlArea)
    Q_PROPERTY(QString source READ qmlSource)
    Q_PROPERTY(QVariant link READ qmlLink)
    Q_PROPERTY(QVariant aiSummary READ qmlAiSummary)
    Q_PROPERTY(QString sortKey READ qmlSortKey)
    Q_PROPERTY(QVariant completedAt READ qmlCompletedAt)
    Q_PROPERTY(QString createdAt READ qmlCreatedAt)
    Q_PROPERTY(QString updatedAt READ qmlUpdatedAt)
    Q_PROPERTY(QVariant deletedAt READ qmlDeletedAt)

public:
    // The fields sit by size, largest first, so that the record has no padding: at 50,000 tasks
    // every byte of it is 50 kB.

    /// The task's identity; lowercase UUID text when made here.
    SlimText id;
    SlimText title;

    /// The server's ordering key: a few characters, packed in the record.
    PackedText sortKey;
    /// The account owner the task belongs to (the same text in every task of an account).
    SharedText ownerId;
    /// Empty when there are none (as for most tasks).
    SharedText notes;
    /// How the task came in: "manual", "web", "voice", "shortcut", "granola" or any other text.
    SharedText source;

    /// The member the task is delegated to.
    OptionalText assigneeId;
    /// Written by the server.
    OptionalText aiSummary;

    /// The deadline, "yyyy-MM-dd" (a day alone is packed in the record; any other text is kept).
    OptionalTimestamp dueDate;
    Timestamp createdAt;
    Timestamp updatedAt;
    OptionalTimestamp completedAt;
    /// A task that has one is deleted.
    OptionalTimestamp deletedAt;
    /// The reminder, ISO-8601 with or without fractional seconds.
    OptionalTimestamp remindAt;
    /// A day the server assigns, any text.
    OptionalTimestamp day;
    /// A time the server schedules the task for, any text.
    OptionalTimestamp scheduledAt;

    // The rarer, larger parts sit behind a pointer: a task without them stays small.
    OptionalRecord<RepeatRule> repeat;
    OptionalRecord<Origin> origin;
    OptionalRecord<Reading> reading;
    OptionalRecord<LinkPreview> link;

    TaskStatus status = TaskStatus::Open;
    /// Set by the server; tasks made here start in the inbox.
    Bucket bucket = Bucket::Inbox;
    /// Expected length in minutes, set by the server.
    PackedOptional<qint64> durationMin;
    PackedOptional<DelegationStatus> delegationStatus;
    PackedOptional<Area> area;
    /// A link saved for reading later; absent means not saved.
    std::optional<bool> readLater;
    /// The flag.
    bool important = false;

    /// "Tomorrow 9:00 AM": the reminder's day and short time, or none when there is no readable reminder.
    std::optional<QString> reminderLabel() const;
    /// The state of the deadline against today.
    DueStatus dueStatus() const;
    /// An open task whose deadline day has passed or whose reminder lies before now.
    bool isLate() const;
    /// Lateness at `at`, whatever the status.
    bool isLate(const QDateTime& at) const;

    /// Sets the fields that the patch names, under their JSON keys. A key the task does not take,
    /// or a value of a kind its key does not take, changes nothing; some keys clear their field
    /// instead (an unknown delegation status or area, a non-text date). The update and completion
    /// times are the caller's business.
    void apply(const JSONObject& patch);

    static TaskItem fromJson(const Json& json);
    Json toJson() const;

    friend bool operator==(const TaskItem&, const TaskItem&) = default;

private:
    QString qmlId() const { return id; }
    void setQmlId(const QString& text) { id = text; }
    QString qmlTitle() const { return title; }
    void setQmlTitle(const QString& text) { title = text; }
    QString qmlOwnerId() const { return ownerId; }
    QString qmlNotes() const { return notes; }
    QString qmlSource() const { return source; }
    QString qmlSortKey() const { return sortKey; }
    QString qmlCreatedAt() const { return createdAt; }
    QString qmlUpdatedAt() const { return updatedAt; }
    QVariant qmlAssigneeId() const { return RecordSupport::toVariant(assigneeId); }
    QVariant qmlDelegationStatus() const { return RecordSupport::toVariant(delegationStatus); }
    QVariant qmlDay() const { return RecordSupport::toVariant(day); }
    QVariant qmlScheduledAt() const { return RecordSupport::toVariant(scheduledAt); }
    QVariant qmlDueDate() const { return RecordSupport::toVariant(dueDate); }
    QVariant qmlRemindAt() const { return RecordSupport::toVariant(remindAt); }
    QVariant qmlRepeat() const { return RecordSupport::toVariant(repeat); }
    QVariant qmlOrigin() const { return RecordSupport::toVariant(origin); }
    QVariant qmlReadLater() const { return RecordSupport::toVariant(readLater); }
    QVariant qmlReading() const { return RecordSupport::toVariant(reading); }
    QVariant qmlDurationMin() const { return RecordSupport::toVariant(durationMin); }
    QVariant qmlArea() const { return RecordSupport::toVariant(area); }
    QVariant qmlLink() const { return RecordSupport::toVariant(link); }
    QVariant qmlAiSummary() const { return RecordSupport::toVariant(aiSummary); }
    QVariant qmlCompletedAt() const { return RecordSupport::toVariant(completedAt); }
    QVariant qmlDeletedAt() const { return RecordSupport::toVariant(deletedAt); }
};

size_t qHash(const TaskItem& task, size_t seed = 0);
