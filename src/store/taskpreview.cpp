#include "taskpreview.h"

#include "model/blanks.h"

std::optional<QString> firstLine(QStringView text)
{
    qsizetype start = 0;
    while (start < text.size() && Blanks::isLineBreak(text[start]))
        ++start;
    qsizetype end = start;
    while (end < text.size() && !Blanks::isLineBreak(text[end]))
        ++end;
    QStringView line = Blanks::trimmed(text.sliced(start, end - start));
    if (line.startsWith(u"\u2022 "))
        line = line.sliced(2);
    if (line.isEmpty())
        return std::nullopt;
    return line.toString();
}
