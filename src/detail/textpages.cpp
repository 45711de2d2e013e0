/*
 * Keeps a long text whole and exposes one stretch of it, from m_start up to but not including
 * m_end, as the editable page. Loading a text cuts its first page; moving on or back reuses one
 * edge of the shown page and searches for the other, so neighbouring pages meet without gap or
 * overlap. Edits are spliced into the whole text, and only they emit textEdited.
 */
#include "textpages.h"

#include "model/environment.h"
#include "model/graphemes.h"

#include <QCoreApplication>

namespace {

// How far back from a page's limit a blank is looked for, so that a page ends between words.
qsizetype blankReach(qsizetype pageSize)
{
    return pageSize / 10;
}

bool isBlank(QChar c)
{
    return c.isSpace();
}

} // namespace

TextPages::TextPages(qsizetype pageSize, QObject* parent)
    : QObject(parent)
    , m_pageSize(std::max<qsizetype>(pageSize, 1))
{ }

void TextPages::setText(const QString& text)
{
    m_text = text;
    m_start = 0;
    m_end = endFrom(0);
    Q_EMIT pageChanged();
}

QString TextPages::page() const
{
    if (m_start == 0 && m_end == m_text.size())
        return m_text;
    return m_text.sliced(m_start, m_end - m_start);
}

// The page isn't cut again after an edit: m_end follows the new length, so the page may outgrow
// the page size until another one is shown.
void TextPages::setPage(const QString& page)
{
    // An unchanged page emits nothing, so an editor writing back what it was just given doesn't
    // count as an edit.
    if (QStringView(m_text).sliced(m_start, m_end - m_start) == page)
        return;
    if (m_start == 0 && m_end == m_text.size()) {
        m_text = page;
    } else {
        QString joined;
        joined.reserve(m_start + page.size() + m_text.size() - m_end);
        joined.append(QStringView(m_text).first(m_start));
        joined.append(page);
        joined.append(QStringView(m_text).sliced(m_end));
        m_text = std::move(joined);
    }
    m_end = m_start + page.size();
    Q_EMIT pageChanged();
    Q_EMIT textEdited();
}

QString TextPages::position() const
{
    if (!paged())
        return {};
    const QLocale locale = Environment::locale();
    //: The stretch of a long title or notes the editor shows.
    return QCoreApplication::translate("TextPages", "Characters %1–%2 of %3")
        .arg(locale.toString(qlonglong(m_start + 1)), locale.toString(qlonglong(m_end)),
            locale.toString(qlonglong(m_text.size())));
}

void TextPages::showPrevious()
{
    if (!hasPrevious())
        return;
    m_end = m_start;
    m_start = startBefore(m_end);
    Q_EMIT pageChanged();
}

void TextPages::showNext()
{
    if (!hasNext())
        return;
    m_start = m_end;
    m_end = endFrom(m_start);
    Q_EMIT pageChanged();
}

qsizetype TextPages::endFrom(qsizetype start) const
{
    const qsizetype limit = start + m_pageSize;
    if (limit >= m_text.size())
        return m_text.size();
    // With a page size of 400 and start 0, blanks are sought from index 399 down to 360, giving a
    // page of 361 to 400 units.
    const qsizetype floor = limit - blankReach(m_pageSize);
    for (qsizetype i = limit; i > floor; --i) {
        if (isBlank(m_text[i - 1]))
            return i;
    }
    const qsizetype end = Graphemes::boundaryAtOrBefore(m_text, limit);
    // A single cluster longer than the page still makes a page of its own.
    return end > start ? end : Graphemes::boundaryAtOrAfter(m_text, limit);
}

// Measured backwards from `end`, so going back may cut at other places than going forward did.
qsizetype TextPages::startBefore(qsizetype end) const
{
    const qsizetype limit = end - m_pageSize;
    if (limit <= 0)
        return 0;
    const qsizetype ceiling = limit + blankReach(m_pageSize);
    for (qsizetype i = limit; i < ceiling; ++i) {
        if (isBlank(m_text[i - 1]))
            return i;
    }
    // Rounding forward keeps the page within its size, unless one cluster reaches from before the
    // limit to `end`.
    const qsizetype start = Graphemes::boundaryAtOrAfter(m_text, limit);
    return start < end ? start : Graphemes::boundaryAtOrBefore(m_text, limit);
}
