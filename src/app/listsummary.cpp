/*
 * Computes the late and total counts of one task list and words them for display. The static
 * functions do the counting and wording without an object; an instance keeps a store, a filter and
 * the last counts, and recounts when either is replaced or the store signals a change.
 */
#include "listsummary.h"

#include "store/store.h"
#include "store/storelists.h"

using namespace Qt::StringLiterals;

ListSummary::ListSummary(QObject* parent)
    : QObject(parent)
{ }

ListSummary::Counts ListSummary::counts(Store& store, const ListFilter& filter)
{
    // The store's index knows both counts of every list; nothing is cut or walked.
    const ListMembership::Counts counts = StoreLists::listCounts(store, filter);
    return {counts.late, counts.total};
}

QString ListSummary::lateText(qsizetype late)
{
    // `%n` lets the translation choose the plural form for the number.
    return tr("%n late", nullptr, int(late));
}

QString ListSummary::separator()
{
    return tr("·");
}

QString ListSummary::totalText(const ListFilter& filter, qsizetype total)
{
    if (filter.kind() == ListFilter::Kind::Completed)
        return tr("%n completed", nullptr, int(total));
    return tr("%n to do", nullptr, int(total));
}

// Late 0 and total 3 give "3 to do" alone, without the dot.
QString ListSummary::line(const ListFilter& filter, const Counts& counts)
{
    const QString total = totalText(filter, counts.total);
    if (counts.late <= 0)
        return total;
    return lateText(counts.late) + u' ' + separator() + u' ' + total;
}

void ListSummary::setStore(Store* store)
{
    if (m_store == store)
        return;
    // Drops every connection from the old store to this object, so its changes no longer trigger a
    // recount.
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (m_store) {
        for (auto signal : {&Store::tasksChanged, &Store::meChanged, &Store::clockChanged})
            connect(m_store, signal, this, &ListSummary::recount);
    }
    // Recounts first, so handlers of storeChanged already read the new store's counts.
    recount();
    Q_EMIT storeChanged();
}

void ListSummary::setFilter(const ListFilter& filter)
{
    if (m_filter == filter)
        return;
    m_filter = filter;
    recount();
    Q_EMIT filterChanged();
}

void ListSummary::recount()
{
    // Without a store, or once it has been destroyed and the QPointer is null, both counts are 0.
    const Counts next = m_store ? counts(*m_store, m_filter) : Counts{};
    // The Completed list words its total differently, so a list change always notifies.
    m_counts = next;
    Q_EMIT countsChanged();
}
