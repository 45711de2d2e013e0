/*
 * Holds the current chips and exposes them to views through named roles. A new list is merged in
 * two passes: rows whose kind has gone are removed, then the rest is updated or filled in from the
 * top until both lists agree. The merge needs each kind at most once per list.
 */
#include "capturechipmodel.h"

CaptureChipModel::CaptureChipModel(QObject* parent)
    : QAbstractListModel(parent)
{ }

void CaptureChipModel::setChips(const QList<CaptureChip>& chips)
{
    if (chips == m_chips)
        return;
    const int before = count();
    auto holds = [](const QList<CaptureChip>& list, CaptureChip::Kind kind) {
        return std::any_of(list.cbegin(), list.cend(), [kind](const CaptureChip& chip) { return chip.kind == kind; });
    };
    // Both lists keep one order of kinds, so gone rows can go first and new rows come in place.
    for (qsizetype row = m_chips.size() - 1; row >= 0; --row) {
        // Going from the last row to the first keeps the remaining row numbers right after a
        // removal.
        if (holds(chips, m_chips[row].kind))
            continue;
        beginRemoveRows({}, int(row), int(row));
        m_chips.removeAt(row);
        endRemoveRows();
    }
    for (qsizetype row = 0; row < chips.size(); ++row) {
        // After the removals each held kind is also in the new list, so a mismatch means a new
        // chip belongs here. With Reminder, Area held and Reminder, Deadline, Area given, row 1
        // inserts Deadline and row 2 then matches Area.
        if (row < m_chips.size() && m_chips[row].kind == chips[row].kind) {
            if (m_chips[row] != chips[row]) {
                m_chips[row] = chips[row];
                Q_EMIT dataChanged(index(int(row)), index(int(row)));
            }
            continue;
        }
        beginInsertRows({}, int(row), int(row));
        m_chips.insert(row, chips[row]);
        endInsertRows();
    }
    // Compared once at the end, so swapping one chip for another sends no signal.
    if (count() != before)
        Q_EMIT countChanged();
}

int CaptureChipModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant CaptureChipModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const CaptureChip& chip = m_chips[index.row()];
    switch (role) {
    case KindRole:
        return int(chip.kind);
    case SymbolRole:
        return chip.symbol;
    case Qt::DisplayRole:
    case TextRole:
        return chip.text;
    case TintRole:
        return chip.tint;
    case RemovableRole:
        return chip.removable;
    default:
        return {};
    }
}

QHash<int, QByteArray> CaptureChipModel::roleNames() const
{
    return {{KindRole, "kind"}, {SymbolRole, "symbol"}, {TextRole, "text"}, {TintRole, "tint"},
        {RemovableRole, "removable"}};
}
