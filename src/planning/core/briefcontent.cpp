/*
 * Turns the server's brief and review payloads into lists of sections, rows and tiles that a view
 * can draw in the order given. morningSections() and reviewSections() go through their payload in
 * display order, make rows mostly with item() and line(), and append each section once it is
 * filled. Nothing is kept between calls: fixed texts are translated at the moment of the call, so
 * a result built before a language change keeps its old wording. Number formatting that follows a
 * locale takes it as an argument.
 */
#include "briefcontent.h"

#include "model/layouttext.h"

#include <QCoreApplication>
#include <cmath>

using namespace Qt::StringLiterals;

namespace BriefContent {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("BriefView", text);
}

// Takes the title as it is, unlike line(), which bounds its text itself. Callers bound the title
// first and then add suffixes such as a name or a day count. A number of 0 means the row has no
// badge.
Row item(const QString& id, const QString& title, bool dot, Tone tone, qint64 number = 0)
{
    Row row;
    row.kind = Row::Kind::Item;
    row.id = id;
    row.title = title;
    row.dot = dot;
    row.tone = tone;
    row.number = number;
    return row;
}

Row line(const QString& text)
{
    Row row;
    row.kind = Row::Kind::Line;
    row.title = LayoutText::bounded(text);
    return row;
}

Section section(const QString& key, const QString& title, const QString& symbol)
{
    Section result;
    result.key = key;
    result.title = title;
    result.symbol = symbol;
    return result;
}

} // namespace

QString toneName(Tone tone)
{
    // There is no default label, so a compiler that checks switches over enums can point out a new
    // Tone without a name. The return after the switch covers values outside the enum.
    switch (tone) {
    case Tone::Accent:
        return u"accent"_s;
    case Tone::Late:
        return u"late"_s;
    case Tone::Soon:
        return u"soon"_s;
    case Tone::Tertiary:
        // Not simply the enumerator in lower case, so these names cannot be derived from the enum.
        return u"inkTertiary"_s;
    case Tone::Work:
        return u"work"_s;
    case Tone::Delegate:
        return u"delegate"_s;
    case Tone::Flag:
        return u"flag"_s;
    case Tone::Mail:
        return u"mail"_s;
    }
    return u"accent"_s;
}

QString waitingTitle(const MorningBriefWaiting& waiting)
{
    // Only the title is bounded; the name is added afterwards and stays whole however long the
    // title is.
    return LayoutText::bounded(waiting.title) + u" · "_s + waiting.who;
}

QString minutesText(qint64 minutes)
{
    return tr("%1 min").arg(minutes);
}

QList<Section> morningSections(const MorningBrief& brief)
{
    QList<Section> sections;

    Section focus = section(u"focus"_s, tr("Focus"), u"scope"_s);
    focus.emptyText = tr("Nothing pressing. Pick something you’ve been putting off.");
    // The first focus task gets number 1, which keeps it apart from the default 0 of unnumbered
    // rows.
    for (qsizetype i = 0; i < brief.focus.size(); ++i)
        focus.rows.append(
            item(brief.focus[i].id, LayoutText::bounded(brief.focus[i].title), false, Tone::Accent, i + 1));
    sections.append(focus);

    Section meetings = section(u"meetings"_s, tr("Meetings"), u"calendar"_s);
    meetings.emptyText = tr("No meetings. A good day to get deep work done.");
    // Built by hand because a meeting fills `time` and `length`, which item() does not set. `id`
    // stays empty, as there is no task to open.
    for (const MorningBriefMeeting& meeting : brief.meetings) {
        Row row;
        row.kind = Row::Kind::Meeting;
        row.title = LayoutText::bounded(meeting.title);
        row.time = meeting.time;
        row.length = minutesText(meeting.minutes);
        meetings.rows.append(row);
    }
    sections.append(meetings);

    // Late and Waiting on are left out when empty, so they need no emptyText. Focus and Meetings
    // are appended regardless and do set one.
    if (!brief.late.isEmpty()) {
        Section late = section(u"late"_s, tr("Late"), u"exclamationmark.circle"_s);
        for (const MorningBriefRef& ref : brief.late)
            late.rows.append(item(ref.id, LayoutText::bounded(ref.title), true, Tone::Late));
        sections.append(late);
    }
    if (!brief.waiting.isEmpty()) {
        Section waiting = section(u"waiting"_s, tr("Waiting on"), u"hourglass"_s);
        for (const MorningBriefWaiting& entry : brief.waiting)
            waiting.rows.append(item(entry.id, waitingTitle(entry), true, Tone::Accent));
        sections.append(waiting);
    }
    return sections;
}

std::optional<QString> inboxLine(const MorningBriefInbox& inbox)
{
    // Adding as doubles avoids integer overflow for very large counts. One message is enough for
    // the line: 0 emails and 1 Slack message still give a text that names both counts.
    if (double(inbox.emails) + double(inbox.slack) < 1)
        return std::nullopt;
    return tr("Inbox: %1 starred emails, %2 Slack messages").arg(inbox.emails).arg(inbox.slack);
}

QString periodTitle(const QString& period)
{
    if (period == u"week")
        return tr("Week");
    if (period == u"month")
        return tr("Month");
    return tr("Semester");
}

QString meetingHoursText(double hours, const QLocale& locale)
{
    // Tenths rounded half to even, as the platform's number formatting does.
    const double tenths = std::nearbyint(hours * 10);
    // nearbyint() leaves a whole number, so comparing the remainder with 0 is exact. 2.96 hours
    // become 30 tenths and show as "3 h"; 2.46 become 25 and show as "2.5 h"; 0.25 is a tie that
    // goes to 2 tenths, "0.2 h".
    const bool whole = std::fmod(tenths, 10) == 0;
    const double rounded = tenths / 10;
    return locale.toString(rounded, 'f', whole ? 0 : 1) + u" h"_s;
}

QList<Tile> reviewTiles(const PeriodReviewStats& stats, const QLocale& locale)
{
    // The values fill Tile's fields by position: symbol, tone, value, label. Three of them are
    // strings, so swapping two of these here or in the struct would still compile but show them in
    // the wrong places.
    return {
        {u"checkmark.circle.fill"_s, Tone::Accent, QString::number(stats.completed), tr("Completed")},
        {u"plus.circle.fill"_s, Tone::Work, QString::number(stats.created), tr("Added")},
        {u"exclamationmark.circle.fill"_s, Tone::Late, QString::number(stats.lateNow), tr("Late now")},
        {u"person.fill"_s, Tone::Delegate, QString::number(stats.delegatedDone), tr("By Zelvie")},
        {u"tray.fill"_s, Tone::Mail, QString::number(stats.emailsHandled + stats.slackHandled), tr("Emails & Slack")},
        {u"calendar"_s, Tone::Flag, meetingHoursText(stats.meetingHours, locale),
            tr("%1 meetings").arg(stats.meetings)},
    };
}

QString slippingTitle(const PeriodReviewSlipping& slipping)
{
    // The day count follows the bounded title, so bounding does not affect it.
    return LayoutText::bounded(slipping.title) + u" · "_s + QString::number(slipping.days) + u" d"_s;
}

QString doneTitle(const PeriodReviewDone& done)
{
    const QString title = LayoutText::bounded(done.title);
    return done.by ? title + u" · "_s + *done.by : title;
}

// Each section is appended only with at least one row, so none of them sets emptyText. A review
// without any entries gives an empty list.
QList<Section> reviewSections(const PeriodReview& review)
{
    QList<Section> sections;
    if (!review.wins.isEmpty()) {
        Section wins = section(u"wins"_s, tr("Wins"), u"trophy"_s);
        // The bullet is joined on before line() bounds the text, so it is part of what gets
        // bounded. Notes go in without one.
        for (const QString& win : review.wins)
            wins.rows.append(line(u"• "_s + win));
        sections.append(wins);
    }
    if (!review.notes.isEmpty()) {
        // `written` changes only the heading; the rows are built the same way in both cases.
        Section notes = section(u"notes"_s, review.written ? tr("Claude’s take") : tr("Notes"), u"sparkles"_s);
        for (const QString& note : review.notes)
            notes.rows.append(line(note));
        sections.append(notes);
    }
    if (!review.slipping.isEmpty()) {
        Section slipping = section(u"slipping"_s, tr("Slipping"), u"tortoise"_s);
        for (const PeriodReviewSlipping& entry : review.slipping)
            slipping.rows.append(item(entry.id, slippingTitle(entry), true, Tone::Soon));
        sections.append(slipping);
    }
    if (!review.done.isEmpty()) {
        Section done = section(u"done"_s, tr("Done"), u"checkmark"_s);
        // first() must not be asked for more entries than the list has, hence the minimum: 4 done
        // tasks give 4 rows, 40 give 15. The ones kept are the first in the server's order.
        for (const PeriodReviewDone& entry : review.done.first(std::min(review.done.size(), doneLimit)))
            done.rows.append(item(entry.id, doneTitle(entry), true, Tone::Tertiary));
        sections.append(done);
    }
    return sections;
}

std::optional<QString> busiestDayLine(const PeriodReviewStats& stats)
{
    // The day is optional and is read only after this test; its text goes into the sentence as the
    // server sent it.
    if (!stats.busiestDay)
        return std::nullopt;
    return tr("Most productive day: %1").arg(*stats.busiestDay);
}

} // namespace BriefContent
