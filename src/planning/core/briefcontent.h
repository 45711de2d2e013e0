#pragma once

#include "model/morningbrief.h"
#include "model/periodreview.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>

/// What the morning brief and the period review show of the server's payload: their sections in
/// order, each row's text and marker, the review's six figures and the lines outside sections.
/// The texts the server wrote are shown as they came; the fixed ones are translatable.
namespace BriefContent {

/// The palette colour a marker, a figure's symbol or a row is drawn in.
enum class Tone
{
    Accent,
    Late,
    Soon,
    Tertiary,
    Work,
    Delegate,
    Flag,
    /// The e-mail red of the review's e-mail and Slack figure.
    Mail,
};

/// The name QML resolves to a colour ("accent", "late", …).
QString toneName(Tone tone);

/// One row inside a section.
struct Row
{
    enum class Kind
    {
        /// A task: a number badge or a dot, then the title; opens the task (`id`).
        Item,
        /// A meeting of the brief: its time, title and length; not tappable.
        Meeting,
        /// A plain line of text (a win, a note); not tappable.
        Line,
    };

    Kind kind = Kind::Item;
    QString id;
    QString title;
    /// The badge of a numbered item, counting from 1.
    qint64 number = 0;
    bool dot = false;
    Tone tone = Tone::Accent;
    /// A meeting's time as the server wrote it.
    QString time;
    /// A meeting's length ("45 min").
    QString length;

    friend bool operator==(const Row&, const Row&) = default;
};

/// A titled card of rows (`briefSection`); an empty one shows `emptyText` instead.
struct Section
{
    QString key;
    QString title;
    QString symbol;
    QList<Row> rows;
    QString emptyText;

    friend bool operator==(const Section&, const Section&) = default;
};

/// One of the review's six figures.
struct Tile
{
    QString symbol;
    Tone tone = Tone::Accent;
    QString value;
    QString label;

    friend bool operator==(const Tile&, const Tile&) = default;
};

/// The review shows at most this many done tasks.
inline constexpr qsizetype doneLimit = 15;

/// Focus and Meetings always, then Late and Waiting on when they have entries.
QList<Section> morningSections(const MorningBrief& brief);
/// "Inbox: N starred emails, M Slack messages", or none when both counts are zero.
std::optional<QString> inboxLine(const MorningBriefInbox& inbox);
/// "title · who".
QString waitingTitle(const MorningBriefWaiting& waiting);
/// "45 min".
QString minutesText(qint64 minutes);

/// The period control's label: "Week", "Month", and "Semester" for any other period.
QString periodTitle(const QString& period);
/// The six figures in order. Counts are plain integers; the meeting hours follow `locale`.
QList<Tile> reviewTiles(const PeriodReviewStats& stats, const QLocale& locale);
/// Hours with at most one fraction digit in the locale's number form, then " h": "3 h", "2.5 h",
/// "2,5 h". Halves round to the even tenth.
QString meetingHoursText(double hours, const QLocale& locale);
/// Wins, the notes ("Claude’s take" when `written`, else "Notes"), Slipping and Done (at most
/// `doneLimit` rows), each only when it has entries.
QList<Section> reviewSections(const PeriodReview& review);
/// "Most productive day: …", or none without a busiest day.
std::optional<QString> busiestDayLine(const PeriodReviewStats& stats);
/// "title · 3 d".
QString slippingTitle(const PeriodReviewSlipping& slipping);
/// "title · by", or the title alone when nobody is named.
QString doneTitle(const PeriodReviewDone& done);

} // namespace BriefContent
