#pragma once

#include "jsoncodec.h"

#include <QList>
#include <QObject>
#include <QString>

/// One task placed in the day. Sent back as it came in the body of a plan request.
class DayPlanItem
{
    Q_GADGET
    Q_PROPERTY(QString taskId MEMBER taskId)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString start MEMBER start)
    Q_PROPERTY(QString end MEMBER end)
    Q_PROPERTY(qint64 minutes MEMBER minutes)

public:
    QString taskId;
    QString title;
    /// Calendar times as the server wrote them; read them with `parseCalendarTime`.
    QString start;
    QString end;
    qint64 minutes = 0;

    static DayPlanItem fromJson(const Json& json);
    Json toJson() const;

    friend bool operator==(const DayPlanItem&, const DayPlanItem&) = default;
};

size_t qHash(const DayPlanItem& item, size_t seed = 0);

/// A task that does not fit in the day.
class DayPlanUnplaced
{
    Q_GADGET
    Q_PROPERTY(QString taskId MEMBER taskId)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(qint64 minutes MEMBER minutes)

public:
    QString taskId;
    QString title;
    /// The time it would need.
    qint64 minutes = 0;

    static DayPlanUnplaced fromJson(const Json& json);
    Json toJson() const;

    friend bool operator==(const DayPlanUnplaced&, const DayPlanUnplaced&) = default;
};

size_t qHash(const DayPlanUnplaced& unplaced, size_t seed = 0);

/// The server's plan of one day. Identified by `date`; plans are not compared as a whole.
class DayPlan
{
    Q_GADGET
    Q_PROPERTY(QString date MEMBER date)
    Q_PROPERTY(QList<DayPlanItem> items MEMBER items)
    Q_PROPERTY(QList<DayPlanUnplaced> unplaced MEMBER unplaced)
    Q_PROPERTY(qint64 freeMinutes MEMBER freeMinutes)

public:
    using Item = DayPlanItem;
    using Unplaced = DayPlanUnplaced;

    QString date;
    /// In the server's order.
    QList<Item> items;
    QList<Unplaced> unplaced;
    qint64 freeMinutes = 0;

    static DayPlan fromJson(const Json& json);
    Json toJson() const;
};
