/*
 * Covers both ends of a drag: choosing the ids and joining them into text, then splitting that
 * text again and applying it to a list. `entered` and `exited` hold no state; the caller keeps the
 * hovered list and replaces it with what they return. They and `applyDrop` all ask `acceptsDrops`,
 * so the hover target and the drop follow the same rule.
 */
#include "taskdrag.h"

#include "store/store.h"
#include "store/storelists.h"

using namespace Qt::StringLiterals;

namespace {

// The platform's whitespace for trimming ids: Unicode space separators and the tab.
bool isBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QStringView trimBlanks(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text.at(start)))
        ++start;
    while (end > start && isBlank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

namespace TaskDrag {

QStringList draggedIds(const QString& taskId, const QStringList& orderedIds, const QSet<QString>& picked)
{
    // With a and c picked in the order a, b, c, dragging c carries a and c, while dragging b
    // carries b alone. Picked ids absent from `orderedIds` are left out.
    if (!picked.contains(taskId) || picked.size() < 2)
        return {taskId};
    QStringList ids;
    for (const QString& id : orderedIds) {
        if (picked.contains(id))
            ids.append(id);
    }
    return ids;
}

QString payload(const QStringList& ids)
{
    return ids.join(u',');
}

QStringList parseDroppedIds(const QStringList& texts)
{
    QStringList ids;
    for (const QString& text : texts) {
        for (const QStringView piece : QStringView(text).split(u',', Qt::SkipEmptyParts)) {
            const QStringView id = trimBlanks(piece);
            // A piece made only of blanks survives the split and becomes empty after trimming. "a,
            // ,b,a" gives a, b, a.
            if (!id.isEmpty())
                ids.append(id.toString());
        }
    }
    return ids;
}

bool acceptsDrops(const ListFilter& list)
{
    switch (list.kind()) {
    case ListFilter::Kind::All:
    case ListFilter::Kind::Email:
    case ListFilter::Kind::Slack:
        return false;
    // A kind not named above accepts drops, including one added to the enum later.
    default:
        return true;
    }
}

std::optional<ListFilter> entered(const std::optional<ListFilter>& target, const ListFilter& list)
{
    return acceptsDrops(list) ? std::optional(list) : target;
}

std::optional<ListFilter> exited(const std::optional<ListFilter>& target, const ListFilter& list)
{
    // When B is entered before A is left, the target is already B, so leaving A keeps B.
    if (!acceptsDrops(list) || target != list)
        return target;
    return std::nullopt;
}

qsizetype applyDrop(Store& store, const QString& text, const ListFilter& list)
{
    if (!acceptsDrops(list))
        return 0;
    // Ids are checked before the first write, so the count does not depend on what the drop
    // changes. If only a is held, "a,x,a" applies a twice and returns 2.
    QStringList known;
    for (const QString& id : parseDroppedIds({text})) {
        if (store.tasks().contains(id))
            known.append(id);
    }
    Store::Batch batch(store);
    for (const QString& id : known)
        StoreLists::dropTask(store, id, list);
    return known.size();
}

} // namespace TaskDrag
