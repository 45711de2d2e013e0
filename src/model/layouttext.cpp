/*
 * Cuts over-long text before a trailing ellipsis without splitting a user-perceived character.
 */
#include "layouttext.h"

#include "graphemes.h"

using namespace Qt::StringLiterals;

QString LayoutText::bounded(const QString& text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    const qsizetype cut = Graphemes::boundaryAtOrBefore(text, limit);
    // The ellipsis comes on top of the limit: a cut at 2000 gives 2001 code units.
    return text.first(cut) + u'…';
}
