/*
 * Turns a list's tasks into the rows of the pane and works out what clicks there do. Typed text is
 * folded by `searchNeedle`, `searched` narrows the tasks with it, and one of the two `rows`
 * functions lays them out through `sectioned`. Selection changes are returned as a new state
 * instead of being applied. Searching is the one step that touches shared data, since it has the
 * folded texts made in the tasks' keys.
 */
#include "shownlist.h"

#include <QCoreApplication>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace ShownList {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("TaskList", text);
}

// `Row::key` returns views into these strings, so they must outlive the rows; a string built
// inside the function would leave the view dangling.
const QString briefKey = u"brief"_s;
const QString lateKey = u"header:late"_s;
const QString restKey = u"header:rest"_s;

} // namespace

QStringView Row::key() const
{
    switch (kind) {
    case RowKind::Brief:
        return briefKey;
    case RowKind::LateHeader:
        return lateKey;
    case RowKind::RestHeader:
        return restKey;
    case RowKind::Task:
        break;
    }
    // Only task rows get here; the other kinds carry a null task. The view is valid only as long
    // as the task's id is.
    return task->id.view();
}

QString searchNeedle(const QString& typed)
{
    return TaskKeys::folded(typed);
}

bool matchesSearch(const TaskKeys::Keyed& task, const QString& needle)
{
    // The folded text must be made before it is read on the next line.
    TaskKeys::foldTexts({&task, 1});
    return task.keys->text.contains(FoldedText::Needle(needle));
}

Tasks searched(std::span<const TaskKeys::Keyed> tasks, const QString& needle)
{
    // An empty search returns before any text is folded.
    if (needle.isEmpty())
        return Tasks(tasks.begin(), tasks.end());
    // Both sides are folded alike, so an exact test is the case-insensitive one.
    const FoldedText::Needle folded(needle);
    Tasks result;
    // Each task's keys and folded text lie in allocations of their own: ask for them a few tasks
    // ahead, the keys first, then the text they point at.
    constexpr size_t farAhead = 16;
    // Half the keys' distance, so the keys have had eight steps to arrive when the text is reached
    // through them. For task 16 the keys are asked for at i = 0, the text at i = 8, and both are
    // read at i = 16.
    constexpr size_t ahead = 8;
    for (size_t i = 0; i < tasks.size(); ++i) {
        if (i + farAhead < tasks.size())
            __builtin_prefetch(tasks[i + farAhead].keys);
        if (i + ahead < tasks.size())
            tasks[i + ahead].keys->text.prefetch();
        // The first search folds every text from here on at once; later ones, the new records'.
        if (!tasks[i].keys->text.isMade())
            TaskKeys::foldTexts(tasks.subspan(i));
        if (tasks[i].keys->text.contains(folded))
            result.push_back(tasks[i]);
    }
    return result;
}

bool showsBrief(const ListFilter& list, const QString& search, const ListRefine& refine)
{
    return list.kind() == ListFilter::Kind::Today && !refine.isActive() && search.isEmpty();
}

bool splitsLate(const ListFilter& list, const ListRefine& refine)
{
    // Under another sort, pulling late tasks to the top would break the order that was chosen.
    return list.kind() != ListFilter::Kind::Completed && refine.sort == ListRefine::Sort::Smart;
}

namespace {

// The rows of `count` tasks, `lateCount` of them late: the brief card, the late section, the rest.
// `write(rows, lateOnes, at)` writes the section's task rows from `at` and returns where it stopped.
template <typename WriteSection>
Rows sectioned(const ListFilter& list, size_t count, size_t lateCount, bool brief, WriteSection write)
{
    // Every change of the list makes its rows again: at 50,000 tasks they are counted first and
    // written in place.
    const size_t restCount = count - lateCount;
    // An empty section gets no header. With the brief card and 5 tasks, 2 of them late, this is 1
    // + 3 + 4 = 8 rows. `lateCount` must not exceed `count`, as the subtraction is unsigned, and
    // `write` must fill exactly the rows counted here, since its writes are not bounds-checked.
    Rows result((brief ? 1 : 0) + (lateCount ? lateCount + 1 : 0) + (restCount ? restCount + 1 : 0));
    size_t at = 0;
    if (brief)
        result[at++] = {nullptr, 0, RowKind::Brief};
    if (lateCount) {
        result[at++] = {nullptr, qint32(lateCount), RowKind::LateHeader};
        at = write(result, true, at);
    }
    if (restCount) {
        // The row before is a task only when a late section was written; after the brief card, or
        // at the very top, there is no padding.
        const bool padded = at > 0 && result[at - 1].kind == RowKind::Task;
        result[at++] = {
            nullptr, qint32(restCount), RowKind::RestHeader, padded, false, list.kind() == ListFilter::Kind::Completed};
        write(result, false, at);
    }
    return result;
}

} // namespace

Rows rows(const Tasks& refined, const ListFilter& list, bool brief, const ListRefine& refine, const QDateTime& now)
{
    // Stays empty when the list is not split, which the writer below takes as every task belonging
    // to the rest.
    std::vector<char> late;
    size_t lateCount = 0;
    if (splitsLate(list, refine)) {
        // Read once, so that all rows are judged against the same moment.
        const TaskKeys::Clock clock = TaskKeys::clockAt(now);
        late.resize(refined.size());
        // Each row's keys lie in their own allocation: ask for those a few rows ahead meanwhile.
        constexpr size_t ahead = 16;
        for (size_t i = 0; i < refined.size(); ++i) {
            if (i + ahead < refined.size())
                __builtin_prefetch(refined[i + ahead].keys);
            late[i] = refined[i].keys->isLate(clock.now, clock.today) ? 1 : 0;
            lateCount += size_t(late[i]);
        }
    }
    // Runs over the tasks once per section, so each section keeps the refined order: flags 0, 1, 0
    // give the second task under the late header, then the first and third under the rest.
    return sectioned(list, refined.size(), lateCount, brief, [&](Rows& result, bool lateOnes, size_t at) {
        for (size_t i = 0; i < refined.size(); ++i) {
            if (late.empty() || bool(late[i]) == lateOnes)
                result[at++] = {refined[i].task, 0, RowKind::Task, false, lateOnes};
        }
        return at;
    });
}

Rows rows(std::span<const TaskItem* const> tasks, const ListFilter& list, qsizetype late, bool brief)
{
    // Keeps the count within the tasks, so the ranges below and the unsigned subtraction in
    // `sectioned` hold: for 5 tasks, 7 becomes 5 and -1 becomes 0.
    const size_t lateCount = size_t(std::clamp<qsizetype>(late, 0, qsizetype(tasks.size())));
    return sectioned(list, tasks.size(), lateCount, brief, [&](Rows& result, bool lateOnes, size_t at) {
        // The late tasks are the leading run: with 3 late of 10, places 0 to 2 are late and 3 to 9
        // are the rest.
        const size_t from = lateOnes ? 0 : lateCount;
        const size_t to = lateOnes ? lateCount : tasks.size();
        for (size_t i = from; i < to; ++i)
            result[at++] = {tasks[i], 0, RowKind::Task, false, lateOnes};
        return at;
    });
}

EmptyState emptyState(const ListFilter& list, const ListRefine& refine)
{
    // Tested before the list's kind, because tasks hidden by a filter would make a text such as
    // "All clear" untrue.
    if (refine.isActive())
        return {u"line.3.horizontal.decrease"_s, tr("No tasks match"), tr("Remove a filter to see more.")};
    const QString tagged = tr("Tasks you tag this way show up here. Velnor tags them for you when it can tell.");
    switch (list.kind()) {
    case ListFilter::Kind::Today:
        return {u"sun.max"_s, tr("Nothing for today"),
            tr("Tasks reminded or due today land here. Drag a task onto Today, or swipe right on it.")};
    case ListFilter::Kind::All:
        return {u"checkmark"_s, tr("All clear"), tr("Type a task below or tap the mic and just say it.")};
    case ListFilter::Kind::Work:
    case ListFilter::Kind::Perso:
        return {list.symbol(), tr("Nothing here"), tagged};
    case ListFilter::Kind::Flagged:
    case ListFilter::Kind::Delegated:
        return {list.symbol(), tr("Nothing here"), {}};
    case ListFilter::Kind::Repeating:
        return {u"repeat"_s, tr("No repeating tasks"),
            tr("Tasks you set to repeat live here, out of your other lists. Drag a task here to make it weekly.")};
    case ListFilter::Kind::Reading:
        return {u"book"_s, tr("Nothing to read"),
            tr("Share an article, a post or a video to Velnor: it lands here with its reading time and a TL;DR.")};
    case ListFilter::Kind::Email:
        return {u"envelope"_s, tr("No starred emails"),
            tr("Star an email in Gmail or Superhuman and it shows up here, summarized.")};
    case ListFilter::Kind::Slack:
        return {u"number"_s, tr("Nothing from Slack"),
            tr("React with \u2B50 to a Slack message and it shows up here, summarized.")};
    case ListFilter::Kind::Completed:
        return {u"checkmark"_s, tr("Nothing completed yet"), {}};
    }
    return {};
}

Click clicked(const Selection& state, const QString& id, Qt::KeyboardModifiers modifiers, const QStringList& orderedIds)
{
    Click click{state, std::nullopt};
    Selection& next = click.state;
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    // A plain click drops the picks and makes this row the anchor. `selection` is left as it was;
    // the row to open is only reported in `open`.
    if (!shift && !modifiers.testFlag(Qt::ControlModifier)) {
        next.picked.clear();
        next.lastPicked = id;
        click.open = id;
        return click;
    }
    // The first Ctrl or Shift click turns the selected task into a pick, so it is not lost: with
    // "a" selected, Ctrl on "c" picks both. Ctrl on "a" itself adds it here and removes it again
    // below.
    if (next.picked.isEmpty() && state.selection)
        next.picked.insert(*state.selection);
    // Stays -1 without Shift, without an earlier click, or when the anchor row is no longer shown;
    // `target` is then -1 too and the click toggles.
    const qsizetype anchor = shift && state.lastPicked ? orderedIds.indexOf(*state.lastPicked) : -1;
    const qsizetype target = anchor >= 0 ? orderedIds.indexOf(id) : -1;
    if (target >= 0) {
        // The range runs either way and includes both ends: in a, b, c, d with anchor d, Shift on
        // b adds b, c and d. Picks outside the range stay.
        for (qsizetype i = std::min(anchor, target); i <= std::max(anchor, target); ++i)
            next.picked.insert(orderedIds.at(i));
    } else if (!next.picked.remove(id)) {
        // `remove` returned false, so the task was not picked yet; had it been, that call would
        // already have unpicked it.
        next.picked.insert(id);
    }
    // The anchor moves after Shift clicks too: after a plain click on a and Shift on c, Shift on e
    // adds c to e.
    next.lastPicked = id;
    // The selected task was carried into the picks above, so the picks alone now describe the
    // state.
    next.selection.reset();
    return click;
}

OpenTarget openTarget(const TaskItem& task, bool picking)
{
    // An unset read-later flag counts as false.
    return task.readLater.value_or(false) && task.link.has_value() && !picking ? OpenTarget::Reader : OpenTarget::Owner;
}

bool refreshesSources(const ListFilter& list)
{
    return list.kind() == ListFilter::Kind::Email || list.kind() == ListFilter::Kind::Slack;
}

} // namespace ShownList
