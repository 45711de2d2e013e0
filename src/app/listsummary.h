#pragma once

#include "store/listfilter.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class Store;

/// The one-line summary under the list header's title: how many of the list's tasks are late and
/// how many there are ("1 late · 3 to do", "12 completed"). Counts the list as the store answers
/// it, before search and refinement, and follows the tasks, the user and the minute clock.
class ListSummary : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Store* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(ListFilter filter READ filter WRITE setFilter NOTIFY filterChanged)
    Q_PROPERTY(int late READ late NOTIFY countsChanged)
    Q_PROPERTY(int total READ total NOTIFY countsChanged)
    /// "N late", or empty when no task is late (the late text and its dot are then not shown).
    Q_PROPERTY(QString lateText READ lateText NOTIFY countsChanged)
    /// The dot between the late text and the total.
    Q_PROPERTY(QString separator READ separator CONSTANT)
    /// "N to do", or "N completed" for the Completed list.
    Q_PROPERTY(QString totalText READ totalText NOTIFY countsChanged)
    /// The whole line as one text.
    Q_PROPERTY(QString line READ line NOTIFY countsChanged)

public:
    struct Counts
    {
        qsizetype late = 0;
        qsizetype total = 0;
        friend bool operator==(const Counts&, const Counts&) = default;
    };

    explicit ListSummary(QObject* parent = nullptr);

    /// The list's counts now. Completed tasks are never late, so the Completed list counts none.
    static Counts counts(Store& store, const ListFilter& filter);
    static QString lateText(qsizetype late);
    static QString separator();
    static QString totalText(const ListFilter& filter, qsizetype total);
    static QString line(const ListFilter& filter, const Counts& counts);

    Store* store() const { return m_store; }
    void setStore(Store* store);
    ListFilter filter() const { return m_filter; }
    void setFilter(const ListFilter& filter);

    int late() const { return int(m_counts.late); }
    int total() const { return int(m_counts.total); }
    QString lateText() const { return m_counts.late > 0 ? lateText(m_counts.late) : QString(); }
    QString totalText() const { return totalText(m_filter, m_counts.total); }
    QString line() const { return line(m_filter, m_counts); }

Q_SIGNALS:
    void storeChanged();
    void filterChanged();
    void countsChanged();

private:
    void recount();

    QPointer<Store> m_store;
    ListFilter m_filter;
    Counts m_counts;
};
