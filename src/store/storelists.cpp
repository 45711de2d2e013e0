#include "storelists.h"

#include "model/environment.h"
#include "store/listmembership.h"
#include "store/store.h"

#include <memory>

namespace {

// Keeps the per-task facts of the last build beside the store, so that the lists asked after
// one change share one walk and one sort. It is rebuilt whenever the store has emptied its list
// cache, and also when the task collection is no longer the one it was built from.
class ListIndexHolder : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    std::unique_ptr<ListMembership> membership;
};

const ListMembership& membership(Store& store)
{
    auto* holder = store.findChild<ListIndexHolder*>(QString(), Qt::FindDirectChildrenOnly);
    if (!holder)
        holder = new ListIndexHolder(&store);
    if (!holder->membership || store.listCache().isEmpty() || !holder->membership->builtFrom(store.tasks()))
        holder->membership
            = std::make_unique<ListMembership>(store.tasks(), store.me(), Environment::now(), Environment::timeZone());
    return *holder->membership;
}

bool hasSource(const Store& store, Origin::Provider provider)
{
    for (const Connection& connection : store.connections()) {
        if (connection.provider == provider)
            return true;
    }
    for (const TaskItem& task : store.tasks()) {
        if (task.origin && task.origin->provider == provider)
            return true;
    }
    return false;
}

} // namespace

namespace StoreLists {

QList<TaskItem> listTasks(Store& store, const ListFilter& list)
{
    if (!store.me())
        return {};
    const QString key = list.identity();
    if (const auto cached = store.listCache().constFind(key); cached != store.listCache().cend())
        return *cached;
    const QList<TaskItem> computed = membership(store).tasks(list);
    store.listCache().insert(key, computed);
    return computed;
}

qsizetype listCount(Store& store, const ListFilter& list)
{
    return listTasks(store, list).size();
}

QList<TaskItem> computeList(const Store& store, const ListFilter& list, const std::optional<Me>& me)
{
    return ::computeList(store.tasks(), list, me, Environment::now(), Environment::timeZone());
}

QString listTitle(const Store& store, const ListFilter& list)
{
    if (list.kind() == ListFilter::Kind::Delegated) {
        if (const auto member = store.members().constFind(list.memberId()); member != store.members().cend())
            return member->name;
    }
    return list.title();
}

bool hasEmailSource(const Store& store)
{
    return hasSource(store, Origin::Provider::Gmail);
}

bool hasSlackSource(const Store& store)
{
    return hasSource(store, Origin::Provider::Slack);
}

void dropTask(Store& store, const QString& id, const ListFilter& list)
{
    const auto stored = store.tasks().constFind(id);
    const TaskItem* task = stored != store.tasks().cend() ? &*stored : nullptr;
    const ListDrop drop = dropOnList(task, list);
    switch (drop.action) {
    case ListDrop::Action::Nothing:
        break;
    case ListDrop::Action::Reminder:
        store.setReminder(id, drop.reminder);
        break;
    case ListDrop::Action::Repeat:
        store.setRepeat(id, drop.rule);
        break;
    case ListDrop::Action::Patch:
        store.update(id, drop.patch);
        break;
    }
}

} // namespace StoreLists

#include "storelists.moc"
