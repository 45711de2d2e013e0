#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

/// The two sets of characters that texts are trimmed of. "Blanks" are the horizontal ones: tabs
/// and every space separator (the no-break spaces included), never a line break. "White space"
/// adds the line breaks.
namespace Blanks {

/// A tab or a space separator.
bool isBlank(QChar c);
/// LF, VT, FF, CR, NEL and the line and paragraph separators.
bool isLineBreak(QChar c);

/// The text without the blanks at both ends; line breaks stay.
QStringView trimmed(QStringView text);
/// The text without blanks and line breaks at both ends.
QStringView trimmedWhiteSpace(QStringView text);

} // namespace Blanks
