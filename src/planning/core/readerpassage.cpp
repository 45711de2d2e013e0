#include "readerpassage.h"

#include <QStringList>
#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

namespace ReaderPassage {

qsizetype graphemeCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

QString title(const QString& passage)
{
    const QStringList pieces = passage.split(u' ', Qt::SkipEmptyParts);
    const QString joined = pieces.first(std::min(pieces.size(), titleWords)).join(u' ');
    if (graphemeCount(joined) < graphemeCount(passage))
        return joined + u"…"_s;
    return joined;
}

QString notes(const QString& passage, const QString& articleTitle, const QString& articleUrl)
{
    return u"“"_s + passage + u"”\n\n"_s + articleTitle + u" — "_s + articleUrl;
}

} // namespace ReaderPassage
