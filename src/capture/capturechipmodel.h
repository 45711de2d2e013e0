#pragma once

#include "capture/core/capturechips.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

/// The chips of a capture surface as a list model. A new list is applied as differences (rows
/// removed, inserted or changed in place, keyed by their kind), so a chip that stays is not
/// rebuilt and one that goes leaves at once.
class CaptureChipModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the capture controllers")

    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role
    {
        /// `CaptureChip::Kind` as an integer.
        KindRole = Qt::UserRole + 1,
        /// The symbol name.
        SymbolRole,
        TextRole,
        /// The palette colour name.
        TintRole,
        /// The chip has a remove button.
        RemovableRole,
    };
    Q_ENUM(Role)

    /// `CaptureChip::Kind`, for QML.
    enum class Kind
    {
        Reminder = int(CaptureChip::Kind::Reminder),
        Today = int(CaptureChip::Kind::Today),
        Deadline = int(CaptureChip::Kind::Deadline),
        Repeat = int(CaptureChip::Kind::Repeat),
        Area = int(CaptureChip::Kind::Area),
    };
    Q_ENUM(Kind)

    explicit CaptureChipModel(QObject* parent = nullptr);

    const QList<CaptureChip>& chips() const { return m_chips; }
    void setChips(const QList<CaptureChip>& chips);
    int count() const { return int(m_chips.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<CaptureChip> m_chips;
};
