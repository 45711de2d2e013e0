#pragma once

#include <QString>

namespace Graphemes {

/// The first `count` user-perceived characters of `text` (grapheme clusters: an accented letter,
/// a flag or a family emoji counts as one); the whole text when it has no more.
QString left(const QString& text, qsizetype count);

/// The number of user-perceived characters of `text`.
qsizetype count(const QString& text);

} // namespace Graphemes
