#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>
#include <QTimeZone>
#include <memory>
#include <optional>

struct icalcomponent_impl;

/// One iCalendar VTODO component, read from its text with libical: the fields the import reads,
/// and the completed form that the source stores back.
class Vtodo
{
public:
    /// A due date: a day, with a time of day in a zone when it has one.
    struct Due
    {
        QDate date;
        std::optional<QTime> time;
        /// The zone of `time`: its TZID, UTC, or none for a floating time (the user's zone).
        std::optional<QTimeZone> zone;
    };

    /// The first VTODO of the text, a bare component or inside a VCALENDAR; none when there is none.
    static std::optional<Vtodo> parse(const QByteArray& text);

    Vtodo(Vtodo&&) noexcept;
    Vtodo& operator=(Vtodo&&) noexcept;
    ~Vtodo();

    QString uid() const;
    /// Completed (by its status, its completion time or 100 % done) or cancelled.
    bool isClosed() const;
    bool hasRecurrenceId() const;
    std::optional<QString> summary() const;
    std::optional<QString> description() const;
    std::optional<QString> url() const;
    std::optional<Due> due() const;
    /// The alarms' absolute trigger times, in order; relative triggers give none.
    QList<std::optional<QDateTime>> alarmTimes() const;
    /// 0 (undefined) to 9.
    int priority() const;
    /// The recurrence rules' values ("FREQ=WEEKLY;BYDAY=MO"), in order.
    QStringList recurrenceRules() const;
    /// Whether the series has more than its rules: days added or taken out one by one (RDATE,
    /// EXDATE), or a recurrence property that could not be read (and was left out).
    bool hasRecurrenceBeyondRules() const;
    std::optional<QDateTime> created() const;

    /// The text with the task completed at `now`: status COMPLETED, its completion time and 100 %
    /// done, the modification time set; every other property kept.
    QByteArray completed(const QDateTime& now) const;
    QByteArray text() const;

    /// A TZID as a zone: an IANA name, also behind a path prefix
    /// ("/freeassociation.sourceforge.net/Europe/Paris"), or a Windows name; none when unknown.
    static std::optional<QTimeZone> zoneForTzid(const QByteArray& tzid);

private:
    // Owns the parsed root; `m_todo` points into it.
    explicit Vtodo(icalcomponent_impl* root, icalcomponent_impl* todo);
    struct Deleter
    {
        void operator()(icalcomponent_impl* root) const;
    };
    std::unique_ptr<icalcomponent_impl, Deleter> m_root;
    icalcomponent_impl* m_todo = nullptr;
};
