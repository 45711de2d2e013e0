/*
 * Tests for and trims blanks by narrowing a view, without copying; the result is valid only while
 * the caller's text lives.
 */
#include "blanks.h"

bool Blanks::isBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QStringView Blanks::trimmed(QStringView text)
{
    // The emptiness check guards `front` when the text is nothing but blanks.
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}
