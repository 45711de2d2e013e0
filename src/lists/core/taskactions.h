#pragma once

#include <QString>

class Store;
class TaskItem;

/// What the row's menu, its swipe buttons, the bulk bar and a drop do to tasks, by action id.
/// Ids with a value carry it after a colon: "tag:work", "remind:1" (the index of the reminder
/// preset), "deadline:remove", "repeat:weekly", "delegate:" (nobody) or "delegate:<member id>".
/// Values that depend on the time (presets, the next reminder slot) are computed when the action
/// runs, for each task anew.
namespace TaskActions {

inline constexpr QStringView complete = u"complete"; // sets done, never reopens
inline constexpr QStringView toggleDone = u"toggleDone";
inline constexpr QStringView today = u"today";
inline constexpr QStringView flag = u"flag"; // the opposite of the task's flag
inline constexpr QStringView readLater = u"readLater"; // the opposite of the task's read-later mark
inline constexpr QStringView openLink = u"openLink";
inline constexpr QStringView deleteTask = u"delete";

/// Runs `action` on the task with `id` when the action needs nothing but the id (every action
/// but the toggles and "openLink"). False for an action it does not know. An id the store does
/// not hold changes nothing, except a deletion, which is still queued.
bool runOnId(Store& store, const QString& id, QStringView action);

/// Runs `action` on the task, reading the toggles' current values from this copy of it, as one
/// change of the store. False for an unknown action.
bool run(Store& store, const TaskItem& task, QStringView action);

/// Whether the task's link may be opened: an absolute web address with a host.
bool canOpenLink(const TaskItem& task);

} // namespace TaskActions
