#include "taskpreview.h"

namespace {

bool isLineBreak(QChar c)
{
    const char16_t unit = c.unicode();
    return (unit >= 0x000A && unit <= 0x000D) || unit == 0x0085 || unit == 0x2028 || unit == 0x2029;
}

// Tabs and the space separators; the line breaks never reach here.
bool isBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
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

    while (!line.isEmpty() && isBlank(line.front()))
        line = line.sliced(1);
    while (!line.isEmpty() && isBlank(line.back()))
        line.chop(1);
    if (line.startsWith(u"\u2022 "))
        line = line.sliced(2);
    if (line.isEmpty())
        return std::nullopt;
    return line.toString();
}
