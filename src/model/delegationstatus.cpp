/*
 * Hashes a delegation status and turns it into translated text for display, separate from its JSON
 * name: InProgress is "in_progress" in JSON but "in progress" here.
 */
#include "delegationstatus.h"

#include "recordsupport.h"

#include <QCoreApplication>

size_t DelegationStatusEnum::qHash(DelegationStatus value, size_t seed)
{
    return RecordSupport::hashEnum(value, seed);
}

QString delegationStatusLabel(std::optional<DelegationStatus> status)
{
    switch (status.value_or(DelegationStatus::Todo)) {
    case DelegationStatus::Todo:
        break;
    case DelegationStatus::InProgress:
        return QCoreApplication::translate("DelegationStatus", "in progress");
    case DelegationStatus::Blocked:
        return QCoreApplication::translate("DelegationStatus", "blocked");
    case DelegationStatus::Done:
        return QCoreApplication::translate("DelegationStatus", "done");
    }
    return QCoreApplication::translate("DelegationStatus", "to do");
}
