#pragma once

// The list types of the core library that QML reaches, declared here because velnor_core knows
// no QML.

#include "store/listfilter.h"
#include "store/tasklistmodel.h"

#include <QtQml/qqml.h>

/// The tasks of one list as the QML type `TaskListModel` (set `store` and `filter`).
struct TaskListModelForeign
{
    Q_GADGET
    QML_FOREIGN(TaskListModel)
    QML_NAMED_ELEMENT(TaskListModel)
};

/// A list of the sidebar as the QML value type `listFilter`. QML receives them from C++ and
/// passes them back; two lists are the same list when their `identity` is equal.
struct ListFilterForeign
{
    Q_GADGET
    QML_FOREIGN(ListFilter)
    QML_VALUE_TYPE(listFilter)
};
