#include "blanks.h"

namespace {

template <typename Predicate> QStringView trimmedBy(QStringView text, Predicate trim)
{
    while (!text.isEmpty() && trim(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && trim(text.back()))
        text.chop(1);
    return text;
}

} // namespace

namespace Blanks {

bool isBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

bool isLineBreak(QChar c)
{
    const char16_t unit = c.unicode();
    return (unit >= 0x000A && unit <= 0x000D) || unit == 0x0085 || unit == 0x2028 || unit == 0x2029;
}

QStringView trimmed(QStringView text)
{
    return trimmedBy(text, isBlank);
}

QStringView trimmedWhiteSpace(QStringView text)
{
    return trimmedBy(text, [](QChar c) { return isBlank(c) || isLineBreak(c) || c.isSpace(); });
}

} // namespace Blanks
