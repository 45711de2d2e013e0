#pragma once

#include <QString>
#include <QStringView>

/// Blanks are tabs and the space separators (a no-break space included), never line breaks:
/// what a one-line field trims where a text area keeps its lines.
namespace Blanks {

bool isBlank(QChar c);
/// The text without blanks at either end.
QStringView trimmed(QStringView text);

} // namespace Blanks
