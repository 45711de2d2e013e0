/*
 * Cuts a one-line preview from a text: leading line breaks are skipped, then the next line is
 * trimmed and loses its bullet.
 */
#include "taskpreview.h"

#include "model/blanks.h"

namespace {

bool isLineBreak(QChar c)
{
    const char16_t unit = c.unicode();
    return (unit >= 0x000A && unit <= 0x000D) || unit == 0x0085 || unit == 0x2028 || unit == 0x2029;
}

} // namespace

std::optional<QString> firstLine(QStringView text)
{
    qsizetype start = 0;
    while (start < text.size() && isLineBreak(text[start]))
        ++start;
    qsizetype end = start;
    while (end < text.size() && !isLineBreak(text[end]))
        ++end;
    QStringView line = text.sliced(start, end - start);

    // Trimming first brings an indented bullet to the start, so "  • Milk" gives "Milk".
    line = Blanks::trimmed(line);
    if (line.startsWith(u"\u2022 "))
        line = line.sliced(2);
    if (line.isEmpty())
        return std::nullopt;
    return line.toString();
}
