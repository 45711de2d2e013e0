/*
 * Builds a task's title and notes from a quoted passage by string work alone.
 */
#include "readerpassage.h"

#include "model/graphemes.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace ReaderPassage {

QString title(const QString& passage)
{
    const QStringList pieces = passage.split(u' ', Qt::SkipEmptyParts);
    const QString joined = pieces.first(std::min(pieces.size(), titleWords)).join(u' ');
    // Whole texts are compared, so collapsed spaces alone add the ellipsis: "a  b" joins to "a b",
    // 3 against 4.
    if (Graphemes::count(joined) < Graphemes::count(passage))
        return joined + u"…"_s;
    return joined;
}

QString notes(const QString& passage, const QString& articleTitle, const QString& articleUrl)
{
    return u"“"_s + passage + u"”\n\n"_s + articleTitle + u" — "_s + articleUrl;
}

} // namespace ReaderPassage
