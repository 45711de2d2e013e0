#pragma once

#include "model/area.h"
#include "model/jsonvalue.h"
#include "model/repeatrule.h"
#include "platform/remindersstore.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>

class Store;

/// Bringing the open tasks of the desktop's task store (`RemindersStore`) into Velnor: reading
/// them as import items grouped by list, turning the chosen ones into tasks, and completing them
/// in the source afterwards. Everything but the store's own calls runs on the main thread.
namespace RemindersImport {

/// A task list of the source that holds open tasks.
struct List
{
    QString id;
    QString title;
    /// Open tasks of the last load in this list; at least 1.
    qint64 count = 0;
    /// Guessed from the title; none when it suggests neither.
    std::optional<Area> area;

    friend bool operator==(const List&, const List&) = default;
};

/// An open task of the source, ready to become a Velnor task.
struct Item
{
    /// The source's id of the task (`RemindersStore::Reminder::id`).
    QString id;
    QString listId;
    /// Trimmed of white space and line breaks; never empty.
    QString title;
    /// Empty when the task has none.
    QString notes;
    std::optional<QString> url;
    /// When the task is to remind (`alertDate`).
    std::optional<QDateTime> alert;
    /// Priority 1 to 4, the high ones.
    bool important = false;
    /// The first recurrence rule as Velnor says it: exactly, or the nearest repeat when
    /// `ruleExact` is false; none when there is no rule or no repeat comes near.
    std::optional<RepeatRule> rule;
    /// Whether `rule` repeats on exactly the source task's days; true when the task does not
    /// repeat. False when the source repeats in a way `RepeatRule` cannot hold: a count of
    /// occurrences, days added or taken out one by one, several rules, ...
    bool ruleExact = true;
    std::optional<QDateTime> created;

    friend bool operator==(const Item&, const Item&) = default;
};

/// What a load found: the lists with open tasks, largest first, and their tasks in store order.
struct Loaded
{
    QList<List> lists;
    QList<Item> items;
};

/// What a recurrence rule of the source becomes.
struct Repeat
{
    /// None when no repeat of Velnor comes near.
    std::optional<RepeatRule> rule;
    /// Whether `rule` repeats on exactly the days the source's rule does.
    bool exact = false;
};

/// What an import did.
struct ImportOutcome
{
    /// Tasks created.
    qint64 count = 0;
    /// The items whose task is in Velnor now, created by this import or already there as an open
    /// task of the same title, and repeats there as in the source. Only these may be completed in
    /// the source.
    QStringList settled;
    /// The items whose task is in Velnor now but whose repeat only the source holds exactly: they
    /// stay open there.
    qint64 repeatsLeft = 0;
};

// Reading

/// Whether the source answers and holds a task list. Never throws.
QCoro::Task<bool> requestAccess(std::shared_ptr<RemindersStore> store);
/// Every open task of every list, with the lists that hold them. Never throws.
QCoro::Task<Loaded> load(std::shared_ptr<RemindersStore> store);

/// The item of a stored task; none when it has no list or no title, is completed or cancelled,
/// or cannot be read.
std::optional<Item> item(const RemindersStore::Reminder& reminder);
/// The items of the stored tasks that make one, in order.
QList<Item> items(const QList<RemindersStore::Reminder>& reminders);
/// The repeat of an iCalendar recurrence rule ("FREQ=MONTHLY;BYDAY=2TU"), and whether it is
/// exact. None when its frequency is not daily, weekly, monthly or yearly, or when a position
/// cannot be held (a repeat would move to other days of the month).
Repeat repeat(QStringView rrule);
/// `repeat(rrule).rule`.
std::optional<RepeatRule> repeatRule(QStringView rrule);
/// Whether the task made from the item repeats as the source task does: its rule is exact and
/// travels with the task (a repeat needs a reminder to move).
bool keepsRepeat(const Item& item);
/// Work or Personal from keywords in a list's title (Work first, by substring), or none.
std::optional<Area> guessArea(const QString& title);
/// Largest count first; lists with equal counts keep their order.
void sortListsByCount(QList<List>& lists);

// Writing

/// The notes of the task made from an item: its notes, then its link unless the notes quote it.
QString composedNotes(const Item& item);
/// The patch of the task made from an item, with `area` as its tag.
JSONObject patch(const Item& item, std::optional<Area> area);
/// The first web address in a text, as an absolute URL; none when there is none.
std::optional<QString> firstLink(const QString& text);

/// Makes one task for each item whose title (lowercased) no open task has, tagged with its list's
/// area, and starts the unfurl of each new task's link. Runs to its end without suspending, making
/// one change to the store's tasks.
ImportOutcome importItems(const QList<Item>& items, const QHash<QString, Area>& areas, Store& store);
/// Asks the server for the link's card and sets it on the task. Failures leave the task as it is.
QCoro::Task<> unfurlLink(QString link, QString taskId, QPointer<Store> store);
/// Completes the tasks with these ids in the source and commits once, also for no id. Ids the
/// source no longer holds are skipped; failures are dropped.
QCoro::Task<> markCompleted(std::shared_ptr<RemindersStore> store, QStringList ids);
/// `markCompleted` once the store's file holds the tasks made so far, so that a crash or a kill
/// in between never leaves a task completed in the source and missing in Velnor. Nothing is
/// completed when the store signs out or goes first.
QCoro::Task<> markCompletedOnceSaved(std::shared_ptr<RemindersStore> source, QPointer<Store> store, QStringList ids);

} // namespace RemindersImport
