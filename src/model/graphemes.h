#pragma once

#include <QString>
#include <QStringView>

namespace Graphemes {

/// The first `count` user-perceived characters of `text` (grapheme clusters: an accented letter,
/// a flag or a family emoji counts as one); the whole text when it has no more.
QString left(const QString& text, qsizetype count);

/// The number of user-perceived characters of `text`.
qsizetype count(const QString& text);

/// The boundary between user-perceived characters nearest to `position` on its side (at or
/// before it, at or after it), clamped to the text. Only the characters around `position` are
/// read, so a text of any length costs the same; a cluster longer than that stretch (a letter
/// under hundreds of combining marks) is cut between code points, never inside a surrogate pair.
qsizetype boundaryAtOrBefore(QStringView text, qsizetype position);
qsizetype boundaryAtOrAfter(QStringView text, qsizetype position);

} // namespace Graphemes
