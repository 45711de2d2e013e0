#include "graphemes.h"

#include <QTextBoundaryFinder>
#include <algorithm>

QString Graphemes::left(const QString& text, qsizetype count)
{
    if (count <= 0)
        return {};
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype taken = 0; taken < count; ++taken) {
        const qsizetype next = boundaries.toNextBoundary();
        if (next < 0)
            break;
        end = next;
    }
    return text.left(end);
}

qsizetype Graphemes::count(const QString& text)
{
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (boundaries.toNextBoundary() >= 0)
        ++count;
    return count;
}

namespace {

// The stretch read on each side of a position: far longer than any cluster of real text (a
// family emoji is 11 code units, a flag 4).
constexpr qsizetype lookAround = 64;

// `position`, or one code unit towards `step` when it falls between the halves of a pair.
qsizetype outsidePair(QStringView text, qsizetype position, qsizetype step)
{
    if (position > 0 && position < text.size() && text[position - 1].isHighSurrogate()
        && text[position].isLowSurrogate())
        return position + step;
    return position;
}

qsizetype nearestBoundary(QStringView text, qsizetype position, bool forward)
{
    position = std::clamp<qsizetype>(position, 0, text.size());
    if (position == 0 || position == text.size())
        return position;
    const qsizetype from = std::max<qsizetype>(0, position - lookAround);
    const qsizetype to = std::min(text.size(), position + lookAround);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.sliced(from, to - from));
    finder.setPosition(position - from);
    if (finder.isAtBoundary())
        return position;
    const qsizetype found = forward ? finder.toNextBoundary() : finder.toPreviousBoundary();
    // The ends of the stretch are no boundaries of the text unless they are its own ends.
    const bool inside = found > 0 && found < to - from;
    if (found >= 0 && (inside || (forward ? to == text.size() : from == 0)))
        return from + found;
    return outsidePair(text, position, forward ? 1 : -1);
}

} // namespace

qsizetype Graphemes::boundaryAtOrBefore(QStringView text, qsizetype position)
{
    return nearestBoundary(text, position, false);
}

qsizetype Graphemes::boundaryAtOrAfter(QStringView text, qsizetype position)
{
    return nearestBoundary(text, position, true);
}
