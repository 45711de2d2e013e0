#pragma once

// Small fixtures of the task detail tests: a task from JSON overrides, people, comments, and a
// store in a private container filled with them.

#include "model/jsoncodec.h"
#include "store/storetesting.h"

#include <QQuickItem>
#include <QStandardPaths>
#include <memory>

namespace DetailFixtures {

using namespace Qt::StringLiterals;

/// Task "t-1", "Budget review", open, with the given fields merged in. Fixtures write "//" in URLs
/// as JSON's "\/\/": moc reads "//" inside a raw string as the start of a comment.
inline TaskItem makeTask(const QByteArray& overrides = "{}")
{
    return StoreTesting::budgetTask(overrides);
}

using StoreTesting::commentsFrom;
using StoreTesting::memberNamed;

/// A store in a private container with the owner "u-1" (Ada Moreau) signed in and the members
/// Ada, Bea Lund ("u-2") and Cem Ayd ("u-3").
struct DetailStore
{
    StoreTesting::Container container;
    std::unique_ptr<Store> store = std::make_unique<Store>();

    DetailStore()
    {
        Me me = StoreTesting::userWithRole(u"owner"_s);
        me.name = u"Ada Moreau"_s;
        store->setMe(me);
        store->setMembers({
            {u"u-1"_s, memberNamed(u"u-1"_s, u"Ada Moreau"_s, u"owner"_s)},
            {u"u-2"_s, memberNamed(u"u-2"_s, u"Bea Lund"_s)},
            {u"u-3"_s, memberNamed(u"u-3"_s, u"Cem Ayd"_s)},
        });
        store->setPhase(Store::Phase::Ready);
    }

    Store& operator*() { return *store; }
    Store* operator->() { return store.get(); }
};

/// Every item drawn under `root`, depth first. Items made by views and repeaters have no QObject
/// parent, so `findChildren` misses them.
inline QList<QQuickItem*> drawnItems(QQuickItem* root)
{
    QList<QQuickItem*> items;
    const QList<QQuickItem*> children = root->childItems();
    for (QQuickItem* child : children)
        items << child << drawnItems(child);
    return items;
}

/// The drawn items under `root` with that object name, in drawing order.
inline QList<QQuickItem*> drawnItems(QQuickItem* root, const QString& name)
{
    QList<QQuickItem*> named;
    for (QQuickItem* item : drawnItems(root)) {
        if (item->objectName() == name)
            named.append(item);
    }
    return named;
}

} // namespace DetailFixtures
