#pragma once

#include "jsoncodec.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

/// A meeting of the day in the morning brief.
class MorningBriefMeeting
{
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString time MEMBER time)
    Q_PROPERTY(qint64 minutes MEMBER minutes)

public:
    QString title;
    /// The start time, shown as the server wrote it.
    QString time;
    qint64 minutes = 0;

    static MorningBriefMeeting fromJson(const Json& json);
    Json toJson() const;

    friend bool operator==(const MorningBriefMeeting&, const MorningBriefMeeting&) = default;
};

size_t qHash(const MorningBriefMeeting& meeting, size_t seed = 0);

/// A task the brief refers to; `id` is the task's id.
class MorningBriefRef
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)

public:
    QString id;
    QString title;

    static MorningBriefRef fromJson(const Json& json);
    Json toJson() const;

    friend bool operator==(const MorningBriefRef&, const MorningBriefRef&) = default;
};

size_t qHash(const MorningBriefRef& ref, size_t seed = 0);

/// A task waiting on someone (`who`).
class MorningBriefWaiting
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString who MEMBER who)

public:
    QString id;
    QString title;
    QString who;

    static MorningBriefWaiting fromJson(const Json& json);
    Json toJson() const;

    friend bool operator==(const MorningBriefWaiting&, const MorningBriefWaiting&) = default;
};

size_t qHash(const MorningBriefWaiting& waiting, size_t seed = 0);

/// Starred e-mails and Slack messages still to deal with.
class MorningBriefInbox
{
    Q_GADGET
    Q_PROPERTY(qint64 emails MEMBER emails)
    Q_PROPERTY(qint64 slack MEMBER slack)

public:
    qint64 emails = 0;
    qint64 slack = 0;

    static MorningBriefInbox fromJson(const Json& json);
    Json toJson() const;

    friend bool operator==(const MorningBriefInbox&, const MorningBriefInbox&) = default;
};

size_t qHash(const MorningBriefInbox& inbox, size_t seed = 0);

/// The brief of a morning as the server computes it. Every key is required.
class MorningBrief
{
    Q_GADGET
    Q_PROPERTY(QString date MEMBER date)
    Q_PROPERTY(QList<MorningBriefMeeting> meetings MEMBER meetings)
    Q_PROPERTY(QList<MorningBriefRef> focus MEMBER focus)
    Q_PROPERTY(QList<MorningBriefRef> late MEMBER late)
    Q_PROPERTY(QList<MorningBriefWaiting> waiting MEMBER waiting)
    Q_PROPERTY(MorningBriefInbox inbox MEMBER inbox)
    Q_PROPERTY(QString headline MEMBER headline)
    Q_PROPERTY(QStringList notes MEMBER notes)
    Q_PROPERTY(bool written MEMBER written)

public:
    using Meeting = MorningBriefMeeting;
    using Ref = MorningBriefRef;
    using Waiting = MorningBriefWaiting;
    using Inbox = MorningBriefInbox;

    QString date;
    QList<Meeting> meetings;
    QList<Ref> focus;
    QList<Ref> late;
    QList<Waiting> waiting;
    Inbox inbox;
    QString headline;
    QStringList notes;
    bool written = false;

    static MorningBrief fromJson(const Json& json);
    Json toJson() const;

    friend bool operator==(const MorningBrief&, const MorningBrief&) = default;
};
