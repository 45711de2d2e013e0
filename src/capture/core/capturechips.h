#pragma once

#include "capture/core/captureparser.h"
#include "model/area.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <optional>

/// One chip of a capture surface: what was recognised in the sentence, or what the list adds by
/// itself.
struct CaptureChip
{
    enum class Kind
    {
        /// The reminder found in the sentence.
        Reminder,
        /// Stands in for the reminder in the Today list when the sentence names none.
        Today,
        Deadline,
        Repeat,
        /// The list's tag, Work or Personal.
        Area,
    };

    Kind kind = Kind::Reminder;
    /// The symbol name.
    QString symbol;
    /// Shown verbatim.
    QString text;
    /// The name of the palette colour the chip is drawn in ("accent", "flag", "soon",
    /// "inkSecondary", "personal", "work").
    QString tint;
    /// The user may drop the part: the chip has a remove button.
    bool removable = false;

    friend bool operator==(const CaptureChip&, const CaptureChip&) = default;
};

/// The chips a parse result shows, in their order: reminder (or "Today"), deadline, repeat, tag.
namespace CaptureChips {

/// Where the sentence is captured, and which recognised parts the user has dropped.
struct Context
{
    /// Captured from the Today list.
    bool today = false;
    /// The list's tag.
    std::optional<Area> area;
    bool ignoreReminder = false;
    bool ignoreDeadline = false;
    bool ignoreRepeat = false;
};

/// Every chip that applies to `parsed` in `context`, with dates written for `locale` in `zone`.
QList<CaptureChip> chips(
    const CaptureParser::Result& parsed, const Context& context, const QLocale& locale, const QTimeZone& zone);

/// Abbreviated weekday, day, abbreviated month and the short time: "Fri, Mar 14, 9:00 AM".
QString reminderText(const QDateTime& instant, const QLocale& locale, const QTimeZone& zone);
/// Abbreviated weekday, day and abbreviated month: "Fri, Mar 14".
QString deadlineText(const QDateTime& instant, const QLocale& locale, const QTimeZone& zone);

} // namespace CaptureChips
