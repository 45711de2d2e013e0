#pragma once

#include <QString>

/// A long text for the tests of long titles and notes: `piece` again and again, cut at `size`
/// UTF-16 code units (which may fall inside the last piece).
inline QString repeatedText(const QString& piece, qsizetype size)
{
    QString text;
    text.reserve(size + piece.size());
    while (text.size() < size)
        text += piece;
    text.truncate(size);
    return text;
}
