#pragma once

#include <QString>

/// A passage of an article turned into a task: its title and its notes.
namespace ReaderPassage {

/// The title holds at most this many words.
inline constexpr qsizetype titleWords = 12;

/// The first 12 pieces of the passage split at spaces (U+0020 only; tabs and line breaks do not
/// split), joined by single spaces, with "…" appended when the title came out shorter than the
/// passage in user-perceived characters. A passage of up to 12 words between single spaces keeps
/// its exact text.
QString title(const QString& passage);

/// “passage”, a blank line, then the article's title, " — " and its address.
QString notes(const QString& passage, const QString& articleTitle, const QString& articleUrl);

} // namespace ReaderPassage
