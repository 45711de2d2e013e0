#pragma once

#include "store/store.h"

#include <QObject>
#include <QPointer>

/// Points a view-model's `current` store at `store`, dropping every connection `receiver` had to
/// the store it pointed at before. False, and nothing changed, when it already pointed there.
inline bool rebindStore(QPointer<Store>& current, Store* store, const QObject* receiver)
{
    if (current == store)
        return false;
    if (current)
        QObject::disconnect(current, nullptr, receiver, nullptr);
    current = store;
    return true;
}
