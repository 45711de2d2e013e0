#pragma once

#include "model/member.h"
#include "model/taskitem.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

/// One capsule of a task row's chips line: a symbol or a tag dot, a verbatim text and a tone.
class RowChip
{
    Q_GADGET
    QML_VALUE_TYPE(rowChip)
    Q_PROPERTY(QString symbol MEMBER symbol)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(Dot dot MEMBER dot)
    Q_PROPERTY(Tone tone MEMBER tone)
    Q_PROPERTY(QString accessibleName MEMBER accessibleName)

public:
    /// Same order as the chip's tones in the design system.
    enum Tone
    {
        Neutral,
        Late,
        Soon,
        Delegate
    };
    Q_ENUM(Tone)
    enum Dot
    {
        NoDot,
        WorkDot,
        PersonalDot
    };
    Q_ENUM(Dot)

    QString symbol;
    QString text;
    Dot dot = NoDot;
    Tone tone = Neutral;
    /// Empty: read by its contents.
    QString accessibleName;

    friend bool operator==(const RowChip&, const RowChip&) = default;
};

/// What a task row shows under its title, besides the task itself.
struct RowChipFacts
{
    qint64 commentCount = 0;
    bool unread = false;
    /// The assignee's member record, when the store knows it.
    std::optional<Member> assignee;
};

namespace RowChips {

/// The chips of the task, in slot order; tones of dates measured at `now`.
QList<RowChip> chips(const TaskItem& task, const RowChipFacts& facts, const QDateTime& now);
/// Whether the row has a chips line at all. A done task kept to read later keeps an empty one.
bool hasLine(const TaskItem& task, const RowChipFacts& facts);

} // namespace RowChips
