#pragma once

#include "jsoncodec.h"
#include "recordsupport.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

/// One event of the calendar screen as the server sends it. `start` and `end` are kept as the
/// server wrote them; read them with `parseCalendarTime`.
class CalendarEvent
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString account MEMBER account)
    Q_PROPERTY(QString calendar MEMBER calendar)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString start MEMBER start)
    Q_PROPERTY(QString end MEMBER end)
    Q_PROPERTY(bool allDay MEMBER allDay)
    Q_PROPERTY(QVariant location READ qmlLocation)
    Q_PROPERTY(QVariant meetUrl READ qmlMeetUrl)
    Q_PROPERTY(QVariant color READ qmlColor)
    Q_PROPERTY(QVariant taskId READ qmlTaskId)

public:
    QString id;
    QString account;
    QString calendar;
    QString title;
    QString start;
    QString end;
    bool allDay = false;
    std::optional<QString> location;
    std::optional<QString> meetUrl;
    std::optional<QString> color;
    /// Set when the event is the block of a task.
    std::optional<QString> taskId;

    static CalendarEvent fromJson(const Json& json);
    Json toJson() const;

    friend bool operator==(const CalendarEvent&, const CalendarEvent&) = default;

private:
    QVariant qmlLocation() const { return RecordSupport::toVariant(location); }
    QVariant qmlMeetUrl() const { return RecordSupport::toVariant(meetUrl); }
    QVariant qmlColor() const { return RecordSupport::toVariant(color); }
    QVariant qmlTaskId() const { return RecordSupport::toVariant(taskId); }
};

size_t qHash(const CalendarEvent& event, size_t seed = 0);
