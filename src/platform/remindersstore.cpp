#include "platform/remindersstore.h"

#include "platform/edsremindersstore.h"

namespace {

std::shared_ptr<RemindersStore>& sharedOverride()
{
    static std::shared_ptr<RemindersStore> store;
    return store;
}

} // namespace

RemindersStore::~RemindersStore() = default;

std::shared_ptr<RemindersStore> RemindersStore::shared()
{
    if (const auto& override = sharedOverride())
        return override;
    // Never destroyed: its worker thread may still be busy when the process ends.
    static const auto* desktop = new std::shared_ptr<RemindersStore>(std::make_shared<EdsRemindersStore>());
    return *desktop;
}

void RemindersStore::setSharedOverride(std::shared_ptr<RemindersStore> store)
{
    sharedOverride() = std::move(store);
}
