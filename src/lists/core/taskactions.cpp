/*
 * Translates action ids into writes to the store. `run` handles the actions that need the task
 * itself and passes the rest to `runOnId`, which compares whole ids first and then tries the
 * prefixes that carry a value. A true result means that the action was recognised and passed on,
 * not that the task changed.
 */
#include "taskactions.h"

#include "model/isodates.h"
#include "model/repeatrule.h"
#include "model/taskitem.h"
#include "platform/urlopener.h"
#include "store/quickdate.h"
#include "store/store.h"

using namespace Qt::StringLiterals;

namespace {

// The value after "<prefix>:", or none when the action has another prefix.
std::optional<QStringView> valueOf(QStringView action, QStringView prefix)
{
    // The colon must follow the prefix directly, so "tag" alone does not match. "delegate:" does
    // match and yields an empty value, which differs from no value. The result points into the
    // characters of `action` and must not outlive them.
    if (action.size() <= prefix.size() || !action.startsWith(prefix) || action.at(prefix.size()) != u':')
        return std::nullopt;
    return action.mid(prefix.size() + 1);
}

std::optional<QuickDate> preset(const QList<QuickDate>& presets, QStringView index)
{
    bool ok = false;
    const int at = index.toInt(&ok);
    // Text that is no number, a negative index and one past the end all give no preset, which
    // makes the action fail before anything is written. "1" picks the second preset.
    if (!ok || at < 0 || at >= presets.size())
        return std::nullopt;
    return presets.at(at);
}

} // namespace

namespace TaskActions {

bool runOnId(Store& store, const QString& id, QStringView action)
{
    if (action == complete) {
        store.update(id, {{u"status"_s, u"done"_s}});
    } else if (action == toggleDone) {
        store.toggleDone(id);
    } else if (action == today) {
        store.setReminder(id, nextReminderSlot());
    } else if (action == deleteTask) {
        store.deleteTask(id);
    } else if (const auto area = valueOf(action, u"tag")) {
        if (*area == u"none")
            store.setArea(id, std::nullopt);
        else if (*area == u"work")
            store.setArea(id, Area::Work);
        else if (*area == u"perso")
            store.setArea(id, Area::Perso);
        else
            return false;
    } else if (const auto which = valueOf(action, u"important")) {
        // Sets the flag outright instead of inverting it. Any value other than "true" clears it,
        // so "important:yes" stores false and still reports success.
        store.update(id, {{u"important"_s, *which == u"true"}});
    } else if (const auto which = valueOf(action, u"remind")) {
        if (*which == u"remove") {
            store.setReminder(id, std::nullopt);
        } else if (const auto date = preset(QuickDate::reminderPresets(), *which)) {
            store.setReminder(id, date->date());
        } else {
            return false;
        }
    } else if (const auto which = valueOf(action, u"deadline")) {
        if (*which == u"remove") {
            store.setDueDate(id, std::nullopt);
        } else if (const auto date = preset(QuickDate::deadlinePresets(), *which)) {
            store.setDueDate(id, date->date());
        } else {
            return false;
        }
    } else if (const auto which = valueOf(action, u"repeat")) {
        if (*which == u"never") {
            store.setRepeat(id, std::nullopt);
        } else if (const auto known = RepeatRule::presetFromId(*which)) {
            store.setRepeat(id, RepeatRule::rule(*known));
        } else {
            return false;
        }
    } else if (const auto member = valueOf(action, u"delegate")) {
        // "delegate:" alone is "Nobody".
        store.update(id, {{u"assigneeId"_s, member->isEmpty() ? JSONValue() : JSONValue(member->toString())}});
    } else {
        // "flag", "readLater" and "openLink" end here too when passed in directly, as they need
        // the task.
        return false;
    }
    return true;
}

bool run(Store& store, const TaskItem& task, QStringView action)
{
    if (action == openLink) {
        // This check also guarantees that `task.link` holds a value before it is dereferenced
        // below. A link that may not be opened gives false, although the action is known.
        if (!canOpenLink(task))
            return false;
        UrlOpener::shared()->open(QUrl(task.link->url));
        return true;
    }
    // Lives until the function returns, so it also spans the writes made in `runOnId`. Opening a
    // link comes before it because that writes nothing to the store.
    Store::Batch batch(store);
    if (action == flag) {
        // The new value comes from the caller's copy: running this twice with the same unflagged
        // copy writes true both times.
        store.update(task.id, {{u"important"_s, !task.important}});
        return true;
    }
    if (action == readLater) {
        store.update(task.id, {{u"readLater"_s, !task.readLater.value_or(false)}});
        return true;
    }
    return runOnId(store, task.id, action);
}

bool canOpenLink(const TaskItem& task)
{
    return task.link && UrlOpener::isWebUrl(QUrl(task.link->url));
}

} // namespace TaskActions
