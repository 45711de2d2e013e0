/*
 * Supplies a reminder source that tests can fill and inspect, together with the expected result of
 * converting recurrence rules. A test makes VTODO texts, adds them to the store under a list and
 * installs the store as the shared one, so that the import reads it through the ordinary
 * RemindersStore interface. Completion takes two steps, as the interface has it: an id is staged
 * first and recorded as completed by the commit, after which its reminder is no longer listed as
 * incomplete. The recurrence table pairs each rule with its repeat and with whether the source
 * task may be completed.
 */
#pragma once

// Shared by the import tests: VTODO texts, the recurrence table, and a task store held in memory.

#include "import/core/remindersimport.h"
#include "model/jsoncodec.h"
#include "platform/remindersstore.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>

namespace RemindersFixtures {

using namespace Qt::StringLiterals;

/// A VTODO with this UID and summary and the given extra lines ("DUE:20250320T143000").
inline QByteArray vtodo(const QString& uid, const QString& summary, const QStringList& lines = {})
{
    // Lines end in CRLF, as iCalendar asks, and the time stamp is fixed so the same arguments give
    // the same bytes. Both texts are filled in by one call, so a "%1" inside a summary stays as it
    // is. Nothing is escaped: a caller with commas, semicolons or line breaks in the summary has
    // to escape them. Only the VTODO is made, without a VCALENDAR around it.
    QString text = u"BEGIN:VTODO\r\nUID:%1\r\nDTSTAMP:20250301T120000Z\r\nSUMMARY:%2\r\n"_s.arg(uid, summary);
    for (const QString& line : lines)
        text += line + u"\r\n"_s;
    text += u"END:VTODO\r\n"_s;
    return text.toUtf8();
}

/// One row of the recurrence table: an RRULE value, the repeat it becomes (its JSON) or none, and
/// whether that repeat falls on exactly the rule's days.
struct RecurrenceCase
{
    // Also the name of the data row in the completion test, so it should be unique and say what is
    // expected.
    const char* name;
    QString rrule;
    // Compared after parsing and writing it out again, so spacing in the table does not matter.
    // None means the task comes in without a repeat.
    std::optional<QByteArray> repeat;
    // Rows without a repeat leave this out and so get false: their reminder stays open in the
    // source.
    bool exact = false;
};

/// The recurrence conversion, case by case: exact, near (the repeat Velnor comes closest with), or
/// none. Dates are days of Europe/Paris.
inline QList<RecurrenceCase> recurrenceTable()
{
    // Weekdays count from 1 for Sunday to 7 for Saturday, so BYDAY=FR,MO becomes [2,6]. The week's
    // start matters once weeks are skipped: counted from Monday, Sunday comes six days after its
    // Monday, counted from Sunday one day before it, and only the second is exact. An UNTIL
    // instant becomes a day in Paris: 22:30 UTC on 30 June 2025 is 00:30 on 1 July there, hence
    // "2025-07-01".
    return {
        {"daily", u"FREQ=DAILY"_s, R"({"freq":"daily","interval":1})"_ba, true},
        {"daily on weekdays is weekly on them", u"FREQ=DAILY;BYDAY=FR,MO,TU,WE,TH"_s,
            R"({"freq":"weekly","interval":1,"weekdays":[2,3,4,5,6]})"_ba, true},
        {"every other day on weekdays is near", u"FREQ=DAILY;INTERVAL=2;BYDAY=MO,TU,WE,TH,FR"_s,
            R"({"freq":"daily","interval":2})"_ba, false},
        {"twice a day is near", u"FREQ=DAILY;BYHOUR=9,17"_s, R"({"freq":"daily","interval":1})"_ba, false},
        {"weekly days sorted", u"FREQ=WEEKLY;BYDAY=FR,MO"_s, R"({"freq":"weekly","interval":1,"weekdays":[2,6]})"_ba,
            true},
        {"every other week", u"FREQ=WEEKLY;INTERVAL=2;BYDAY=TU"_s,
            R"({"freq":"weekly","interval":2,"weekdays":[3]})"_ba, true},
        {"every other Sunday and Monday, weeks from Monday, is near", u"FREQ=WEEKLY;INTERVAL=2;BYDAY=SU,MO"_s,
            R"({"freq":"weekly","interval":2,"weekdays":[1,2]})"_ba, false},
        {"every other Sunday and Monday, weeks from Sunday", u"FREQ=WEEKLY;INTERVAL=2;BYDAY=SU,MO;WKST=SU"_s,
            R"({"freq":"weekly","interval":2,"weekdays":[1,2]})"_ba, true},
        {"weekly without days", u"FREQ=WEEKLY"_s, R"({"freq":"weekly","interval":1})"_ba, true},
        {"second Tuesday", u"FREQ=MONTHLY;BYDAY=2TU"_s,
            R"({"freq":"monthly","interval":1,"setPos":{"ordinal":2,"day":3}})"_ba, true},
        {"fifth Monday", u"FREQ=MONTHLY;BYDAY=5MO"_s,
            R"({"freq":"monthly","interval":1,"setPos":{"ordinal":5,"day":2}})"_ba, true},
        {"last Friday by set position", u"FREQ=MONTHLY;BYDAY=FR;BYSETPOS=-1"_s,
            R"({"freq":"monthly","interval":1,"setPos":{"ordinal":-1,"day":6}})"_ba, true},
        {"last weekday", u"FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1"_s,
            R"({"freq":"monthly","interval":1,"setPos":{"ordinal":-1,"day":"weekday"}})"_ba, true},
        {"first weekend day", u"FREQ=MONTHLY;BYDAY=SA,SU;BYSETPOS=1"_s,
            R"({"freq":"monthly","interval":1,"setPos":{"ordinal":1,"day":"weekend"}})"_ba, true},
        {"last day of any kind", u"FREQ=MONTHLY;BYDAY=SU,MO,TU,WE,TH,FR,SA;BYSETPOS=-1"_s,
            R"({"freq":"monthly","interval":1,"setPos":{"ordinal":-1,"day":"day"}})"_ba, true},
        {"second-to-last weekday is dropped", u"FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-2"_s, std::nullopt},
        {"second-to-last Friday is dropped", u"FREQ=MONTHLY;BYDAY=-2FR"_s, std::nullopt},
        {"Monday and Wednesday by position are dropped", u"FREQ=MONTHLY;BYDAY=MO,WE;BYSETPOS=1"_s, std::nullopt},
        {"two set positions are dropped", u"FREQ=MONTHLY;BYDAY=FR;BYSETPOS=1,-1"_s, std::nullopt},
        {"two numbered days are dropped", u"FREQ=MONTHLY;BYDAY=1MO,-1FR"_s, std::nullopt},
        {"monthly on days, from the end dropped, is near", u"FREQ=MONTHLY;BYMONTHDAY=15,1,-1"_s,
            R"({"freq":"monthly","interval":1,"monthDays":[1,15]})"_ba, false},
        {"monthly on the last day only is near", u"FREQ=MONTHLY;BYMONTHDAY=-1"_s,
            R"({"freq":"monthly","interval":1})"_ba, false},
        {"monthly on days", u"FREQ=MONTHLY;BYMONTHDAY=15,1"_s,
            R"({"freq":"monthly","interval":1,"monthDays":[1,15]})"_ba, true},
        {"every Tuesday of the month is near", u"FREQ=MONTHLY;BYDAY=TU"_s, R"({"freq":"monthly","interval":1})"_ba,
            false},
        {"every 3 months", u"FREQ=MONTHLY;INTERVAL=3"_s, R"({"freq":"monthly","interval":3})"_ba, true},
        {"yearly months sorted", u"FREQ=YEARLY;BYMONTH=12,3"_s, R"({"freq":"yearly","interval":1,"months":[3,12]})"_ba,
            true},
        {"fourth Thursday of November", u"FREQ=YEARLY;BYMONTH=11;BYDAY=4TH"_s,
            R"({"freq":"yearly","interval":1,"months":[11],"setPos":{"ordinal":4,"day":5}})"_ba, true},
        {"first Monday of the year is near", u"FREQ=YEARLY;BYDAY=1MO"_s,
            R"({"freq":"yearly","interval":1,"setPos":{"ordinal":1,"day":2}})"_ba, false},
        {"ten times has no end day, near", u"FREQ=DAILY;COUNT=10"_s, R"({"freq":"daily","interval":1})"_ba, false},
        {"until a day", u"FREQ=DAILY;UNTIL=20250630"_s, R"({"freq":"daily","interval":1,"until":"2025-06-30"})"_ba,
            true},
        {"until an instant, as a local day", u"FREQ=WEEKLY;UNTIL=20250630T223000Z"_s,
            R"({"freq":"weekly","interval":1,"until":"2025-07-01"})"_ba, true},
        {"hourly is not a repeat", u"FREQ=HOURLY"_s, std::nullopt},
        {"unreadable", u"EVERY=SOMETIMES"_s, std::nullopt},
    };
}

/// A task store in memory: lists, tasks as VTODO texts, and a record of what was completed.
class MemoryRemindersStore : public RemindersStore
{
public:
    // What requestAccess() answers. The other calls do not look at it, so it is the caller that
    // has to ask first and stop on a refusal.
    bool access = true;
    QList<List> calendars;
    // Completed reminders stay in here; incompleteItems() leaves them out by looking at the
    // completed ids.
    QList<Reminder> reminders;
    /// The ids prepared for completion and not committed yet.
    QStringList staged;
    /// The ids written as completed, in order.
    QStringList completed;
    // Counts each call, also one with nothing staged, so a test can wait for the end of a
    // completion run even when no id was written.
    int commits = 0;

    void add(const QString& listId, const QByteArray& ical, const QString& uid)
    {
        // The id joins list and UID, so UID "w1" in list "work" is "work/w1". Duplicates are not
        // checked: with two equal ids, item() finds the first.
        reminders.append({listId + u'/' + uid, listId, ical});
    }

    QCoro::Task<bool> requestAccess() override { co_return access; }
    QCoro::Task<QList<List>> lists() override { co_return calendars; }
    QCoro::Task<QList<Reminder>> incompleteItems(QStringList listIds) override
    {
        QList<Reminder> found;
        // Follows the order of the asked lists, then the order of adding, and the completed ids in
        // the tests come out in that same order. Ids that are staged but not committed still count
        // as incomplete.
        for (const QString& listId : listIds) {
            for (const Reminder& reminder : std::as_const(reminders)) {
                if (reminder.listId == listId && !completed.contains(reminder.id))
                    found.append(reminder);
            }
        }
        co_return found;
    }
    QCoro::Task<std::optional<Reminder>> item(QString id) override
    {
        // Finds completed reminders too. An unknown id gives no value, which lets a test play a
        // reminder that has vanished from the source since it was loaded.
        for (const Reminder& reminder : std::as_const(reminders)) {
            if (reminder.id == id)
                co_return reminder;
        }
        co_return std::nullopt;
    }
    QCoro::Task<bool> setCompleted(Reminder reminder) override
    {
        // Stages the id and leaves the stored VTODO text unchanged. Until commit() is called,
        // nothing shows up as completed.
        staged.append(reminder.id);
        co_return true;
    }
    QCoro::Task<bool> commit() override
    {
        // The staged ids are cleared once they are recorded, so a second commit raises the count
        // without writing them again.
        ++commits;
        completed += staged;
        staged.clear();
        co_return true;
    }
};

} // namespace RemindersFixtures
