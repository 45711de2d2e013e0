#pragma once

#include "store/listfilter.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class SplitRootState;
// The meta-object needs the whole class of a pointer it exposes.
Q_MOC_INCLUDE("navigation/splitrootstate.h")

/// The drop target of one sidebar list row: takes the window's hover while a drag is over an
/// accepting row and applies a dropped text of task ids to the row's list as one change. All,
/// Starred emails and Slack refuse drops and never take the hover.
class TaskDropTarget : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SplitRootState* windowState READ windowState WRITE setWindowState NOTIFY windowStateChanged)
    Q_PROPERTY(ListFilter filter READ filter WRITE setFilter NOTIFY filterChanged)
    Q_PROPERTY(bool accepts READ accepts NOTIFY filterChanged)

public:
    explicit TaskDropTarget(QObject* parent = nullptr);

    SplitRootState* windowState() const { return m_state; }
    void setWindowState(SplitRootState* state);
    ListFilter filter() const { return m_filter; }
    void setFilter(const ListFilter& filter);
    bool accepts() const;

    /// A drag came over the row.
    Q_INVOKABLE void enter();
    /// The drag left the row (possibly after entering the next one).
    Q_INVOKABLE void exit();
    /// A text was dropped on the row: the hover ends and the ids it names are applied. Returns
    /// whether the drop is accepted (every drop on an accepting row, even of unknown ids).
    Q_INVOKABLE bool drop(const QString& text);

Q_SIGNALS:
    void windowStateChanged();
    void filterChanged();

private:
    QPointer<SplitRootState> m_state;
    ListFilter m_filter = ListFilter::all();
};
