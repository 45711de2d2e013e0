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
    QString text = u"BEGIN:VTODO\r\nUID:%1\r\nDTSTAMP:20250301T120000Z\r\nSUMMARY:%2\r\n"_s.arg(uid, summary);
    for (const QString& line : lines)
        text += line + u"\r\n"_s;
    text += u"END:VTODO\r\n"_s;
    return text.toUtf8();
}

/// One row of the recurrence table: an RRULE value and the repeat it becomes (its JSON), or none.
struct RecurrenceCase
{
    const char* name;
    QString rrule;
    std::optional<QByteArray> repeat;
};

/// The recurrence conversion, case by case. Dates are days of Europe/Paris.
inline QList<RecurrenceCase> recurrenceTable()
{
    return {
        {"daily", u"FREQ=DAILY"_s, R"({"freq":"daily","interval":1})"_ba},
        {"daily ignores its weekdays", u"FREQ=DAILY;BYDAY=MO,TU"_s, R"({"freq":"daily","interval":1})"_ba},
        {"weekly days sorted", u"FREQ=WEEKLY;BYDAY=FR,MO"_s, R"({"freq":"weekly","interval":1,"weekdays":[2,6]})"_ba},
        {"every other week", u"FREQ=WEEKLY;INTERVAL=2;BYDAY=TU"_s,
            R"({"freq":"weekly","interval":2,"weekdays":[3]})"_ba},
        {"weekly without days", u"FREQ=WEEKLY"_s, R"({"freq":"weekly","interval":1})"_ba},
        {"second Tuesday", u"FREQ=MONTHLY;BYDAY=2TU"_s,
            R"({"freq":"monthly","interval":1,"setPos":{"ordinal":2,"day":3}})"_ba},
        {"fifth Monday", u"FREQ=MONTHLY;BYDAY=5MO"_s,
            R"({"freq":"monthly","interval":1,"setPos":{"ordinal":5,"day":2}})"_ba},
        {"last Friday by set position", u"FREQ=MONTHLY;BYDAY=FR;BYSETPOS=-1"_s,
            R"({"freq":"monthly","interval":1,"setPos":{"ordinal":-1,"day":6}})"_ba},
        {"last weekday", u"FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1"_s,
            R"({"freq":"monthly","interval":1,"setPos":{"ordinal":-1,"day":"weekday"}})"_ba},
        {"first weekend day", u"FREQ=MONTHLY;BYDAY=SA,SU;BYSETPOS=1"_s,
            R"({"freq":"monthly","interval":1,"setPos":{"ordinal":1,"day":"weekend"}})"_ba},
        {"last day of any kind", u"FREQ=MONTHLY;BYDAY=SU,MO,TU,WE,TH,FR,SA;BYSETPOS=-1"_s,
            R"({"freq":"monthly","interval":1,"setPos":{"ordinal":-1,"day":"day"}})"_ba},
        {"second-to-last weekday is dropped", u"FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-2"_s, std::nullopt},
        {"second-to-last Friday is dropped", u"FREQ=MONTHLY;BYDAY=-2FR"_s, std::nullopt},
        {"Monday and Wednesday by position are dropped", u"FREQ=MONTHLY;BYDAY=MO,WE;BYSETPOS=1"_s, std::nullopt},
        {"two set positions are dropped", u"FREQ=MONTHLY;BYDAY=FR;BYSETPOS=1,-1"_s, std::nullopt},
        {"two numbered days are dropped", u"FREQ=MONTHLY;BYDAY=1MO,-1FR"_s, std::nullopt},
        {"monthly on days, from the end dropped", u"FREQ=MONTHLY;BYMONTHDAY=15,1,-1"_s,
            R"({"freq":"monthly","interval":1,"monthDays":[1,15]})"_ba},
        {"monthly on the last day only", u"FREQ=MONTHLY;BYMONTHDAY=-1"_s, R"({"freq":"monthly","interval":1})"_ba},
        {"every 3 months", u"FREQ=MONTHLY;INTERVAL=3"_s, R"({"freq":"monthly","interval":3})"_ba},
        {"yearly months sorted", u"FREQ=YEARLY;BYMONTH=12,3"_s, R"({"freq":"yearly","interval":1,"months":[3,12]})"_ba},
        {"fourth Thursday of November", u"FREQ=YEARLY;BYMONTH=11;BYDAY=4TH"_s,
            R"({"freq":"yearly","interval":1,"months":[11],"setPos":{"ordinal":4,"day":5}})"_ba},
        {"ten times has no end day", u"FREQ=DAILY;COUNT=10"_s, R"({"freq":"daily","interval":1})"_ba},
        {"until a day", u"FREQ=DAILY;UNTIL=20250630"_s, R"({"freq":"daily","interval":1,"until":"2025-06-30"})"_ba},
        {"until an instant, as a local day", u"FREQ=WEEKLY;UNTIL=20250630T223000Z"_s,
            R"({"freq":"weekly","interval":1,"until":"2025-07-01"})"_ba},
        {"hourly is not a repeat", u"FREQ=HOURLY"_s, std::nullopt},
        {"unreadable", u"EVERY=SOMETIMES"_s, std::nullopt},
    };
}

/// A task store in memory: lists, tasks as VTODO texts, and a record of what was completed.
class MemoryRemindersStore : public RemindersStore
{
public:
    bool access = true;
    QList<List> calendars;
    QList<Reminder> reminders;
    /// The ids prepared for completion and not committed yet.
    QStringList staged;
    /// The ids written as completed, in order.
    QStringList completed;
    int commits = 0;

    void add(const QString& listId, const QByteArray& ical, const QString& uid)
    {
        reminders.append({listId + u'/' + uid, listId, ical});
    }

    QCoro::Task<bool> requestAccess() override { co_return access; }
    QCoro::Task<QList<List>> lists() override { co_return calendars; }
    QCoro::Task<QList<Reminder>> incompleteItems(QStringList listIds) override
    {
        QList<Reminder> found;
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
        for (const Reminder& reminder : std::as_const(reminders)) {
            if (reminder.id == id)
                co_return reminder;
        }
        co_return std::nullopt;
    }
    QCoro::Task<bool> setCompleted(Reminder reminder) override
    {
        staged.append(reminder.id);
        co_return true;
    }
    QCoro::Task<bool> commit() override
    {
        ++commits;
        completed += staged;
        staged.clear();
        co_return true;
    }
};

} // namespace RemindersFixtures
