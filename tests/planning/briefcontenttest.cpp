/*
 * Checks how the server's morning brief and period review become the sections, rows, tiles and
 * lines of text that the user reads. The tests take a payload from a fixture or a
 * default-constructed struct, overwrite the fields that matter and pass it to a BriefContent
 * function. Sections are reduced to lists of keys or titles, so that one comparison covers both
 * content and order. Nothing is shared between tests: each builds its own data, and no store,
 * network or view takes part.
 */
#include "planning/core/briefcontent.h"

#include "testlib/fixtures.h"

#include <QTest>

using namespace Qt::StringLiterals;
using BriefContent::Row;
using BriefContent::Section;
using BriefContent::Tone;

namespace {

QStringList titles(const Section& section)
{
    QStringList result;
    for (const Row& row : section.rows)
        result.append(row.title);
    return result;
}

QStringList keys(const QList<Section>& sections)
{
    QStringList result;
    for (const Section& section : sections)
        result.append(section.key);
    return result;
}

MorningBrief emptyBrief()
{
    return MorningBrief::fromJson(Fixtures::fixture(u"payload-morning-brief-empty.json"_s));
}

PeriodReview review()
{
    return PeriodReview::fromJson(Fixtures::fixture(u"payload-period-review.json"_s));
}

} // namespace

// What the brief and the review show of the server's payload.
class BriefContentTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyBriefKeepsFocusAndMeetings()
    {
        MorningBrief brief = emptyBrief();
        // The four lists are cleared here even though the fixture is an empty brief, so the test
        // does not depend on what the fixture holds.
        brief.focus.clear();
        brief.meetings.clear();
        brief.late.clear();
        brief.waiting.clear();
        const QList<Section> sections = BriefContent::morningSections(brief);
        // Focus and meetings stay when empty, each with a text to show instead of rows, while the
        // late and waiting sections disappear.
        QCOMPARE(keys(sections), (QStringList{u"focus"_s, u"meetings"_s}));
        QVERIFY(sections[0].rows.isEmpty());
        QCOMPARE(sections[0].emptyText, u"Nothing pressing. Pick something you’ve been putting off."_s);
        QCOMPARE(sections[1].emptyText, u"No meetings. A good day to get deep work done."_s);
    }

    void briefRows()
    {
        MorningBrief brief = emptyBrief();
        brief.focus = {{u"t-1"_s, u"Budget"_s}, {u"t-2"_s, u"Hiring plan"_s}, {u"t-3"_s, u"Offsite"_s}};
        // Title, start time and length in minutes: the 45 comes out as "45 min" in the row.
        brief.meetings = {{u"Design review"_s, u"14:30"_s, 45}};
        brief.late = {{u"t-4"_s, u"Invoices"_s}};
        brief.waiting = {{u"t-5"_s, u"Budget"_s, u"Ops"_s}};
        const QList<Section> sections = BriefContent::morningSections(brief);
        QCOMPARE(keys(sections), (QStringList{u"focus"_s, u"meetings"_s, u"late"_s, u"waiting"_s}));

        // Focus: numbered from 1 in the server's order, accent badges, each opening its task.
        const Section& focus = sections[0];
        QCOMPARE(focus.title, u"Focus"_s);
        QCOMPARE(focus.symbol, u"scope"_s);
        QCOMPARE(titles(focus), (QStringList{u"Budget"_s, u"Hiring plan"_s, u"Offsite"_s}));
        for (qsizetype i = 0; i < focus.rows.size(); ++i) {
            // The badge number is the position counted from 1, so the row at index 0 shows 1. Rows
            // of the later sections carry a dot instead.
            QCOMPARE(focus.rows[i].number, i + 1);
            QVERIFY(!focus.rows[i].dot);
            QCOMPARE(focus.rows[i].tone, Tone::Accent);
            QCOMPARE(focus.rows[i].kind, Row::Kind::Item);
        }
        QCOMPARE(focus.rows[1].id, u"t-2"_s);

        const Row& meeting = sections[1].rows.at(0);
        QCOMPARE(meeting.kind, Row::Kind::Meeting);
        QCOMPARE(meeting.time, u"14:30"_s);
        QCOMPARE(meeting.length, u"45 min"_s);
        // A meeting is not a task, so its row has no id to open.
        QVERIFY(meeting.id.isEmpty());

        const Row& late = sections[2].rows.at(0);
        QVERIFY(late.dot);
        QCOMPARE(late.tone, Tone::Late);
        QCOMPARE(sections[2].symbol, u"exclamationmark.circle"_s);

        const Row& waiting = sections[3].rows.at(0);
        // The title and the third field of the entry are joined by a middle dot.
        QCOMPARE(waiting.title, u"Budget · Ops"_s);
        QVERIFY(waiting.dot);
        QCOMPARE(waiting.tone, Tone::Accent);
        QCOMPARE(waiting.id, u"t-5"_s);
        QCOMPARE(sections[3].title, u"Waiting on"_s);
    }

    void inboxLine_data()
    {
        QTest::addColumn<qint64>("emails");
        QTest::addColumn<qint64>("slack");
        QTest::addColumn<QString>("line");

        // With both counts at zero there is no line at all. One count above zero is enough for a
        // line, which then names both, the zero included.
        QTest::newRow("nothing waiting") << 0LL << 0LL << QString();
        QTest::newRow("two e-mails") << 2LL << 0LL << u"Inbox: 2 starred emails, 0 Slack messages"_s;
        QTest::newRow("one of each, no singular") << 1LL << 1LL << u"Inbox: 1 starred emails, 1 Slack messages"_s;
        // The digits stay together whatever the size of the number, unlike the hours in
        // meetingHours_data().
        QTest::newRow("no grouping") << 12345LL << 3LL << u"Inbox: 12345 starred emails, 3 Slack messages"_s;
    }

    void inboxLine()
    {
        QFETCH(qint64, emails);
        QFETCH(qint64, slack);
        QFETCH(QString, line);
        // The missing line is turned into an empty string, so one column can hold the expectation
        // for rows with and without a line.
        QCOMPARE(BriefContent::inboxLine({emails, slack}).value_or(QString()), line);
    }

    void periodTitle_data()
    {
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("title");

        QTest::newRow("week") << u"week"_s << u"Week"_s;
        QTest::newRow("month") << u"month"_s << u"Month"_s;
        QTest::newRow("semester") << u"semester"_s << u"Semester"_s;
        // The match is case-sensitive: "Week" with a capital is not "week" and falls through to
        // the last case, "Semester".
        QTest::newRow("anything else") << u"Week"_s << u"Semester"_s;
    }

    void periodTitle()
    {
        QFETCH(QString, period);
        QFETCH(QString, title);
        QCOMPARE(BriefContent::periodTitle(period), title);
    }

    // Hours in the user's number form with at most one fraction digit; halves go to the even tenth.
    void meetingHours_data()
    {
        QTest::addColumn<double>("hours");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");

        const QLocale english(QLocale::English, QLocale::UnitedStates);
        const QLocale french(QLocale::French, QLocale::France);
        QTest::newRow("whole") << 3.0 << english << u"3 h"_s;
        QTest::newRow("half") << 2.5 << english << u"2.5 h"_s;
        QTest::newRow("French decimal comma") << 2.5 << french << u"2,5 h"_s;
        QTest::newRow("zero") << 0.0 << english << u"0 h"_s;
        // 2.25 is exact in binary, so this is a real tie: 22.5 tenths go to the even 22, which
        // gives 2.2, where rounding halves up would give 2.3. In the next row 27.5 tenths go to
        // 28, which gives 2.8.
        QTest::newRow("rounded down to the even tenth") << 2.25 << english << u"2.2 h"_s;
        QTest::newRow("rounded up to the even tenth") << 2.75 << english << u"2.8 h"_s;
        // 2.96 rounds to 3.0, and a zero after the point is not shown.
        QTest::newRow("rounds to whole") << 2.96 << english << u"3 h"_s;
        QTest::newRow("grouped like the locale") << 1234.5 << english << u"1,234.5 h"_s;
    }

    void meetingHours()
    {
        QFETCH(double, hours);
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        QCOMPARE(BriefContent::meetingHoursText(hours, locale), text);
    }

    void reviewTiles()
    {
        PeriodReviewStats stats;
        // Large enough to show grouping. The tile must read "12000" even with the French locale,
        // because the locale applies only to the meeting hours.
        stats.completed = 12000;
        stats.created = 7;
        stats.lateNow = 2;
        stats.delegatedDone = 1;
        // E-mails and Slack messages share a tile that shows their sum, 4 + 5 = 9.
        stats.emailsHandled = 4;
        stats.slackHandled = 5;
        stats.meetings = 1;
        stats.meetingHours = 2.5;
        // Has no tile of its own. A 99 turning up in one would fail the comparison below.
        stats.openNow = 99;
        const QList<BriefContent::Tile> tiles
            = BriefContent::reviewTiles(stats, QLocale(QLocale::French, QLocale::France));
        // Must come before the loop, which indexes `expected` by the number of tiles and would run
        // past its end if there were more than six.
        QCOMPARE(tiles.size(), 6);
        // Symbol, tone, value and label, in the order in which the tiles are shown. A tile that
        // changes its place has to move here too.
        const QList<std::tuple<QString, Tone, QString, QString>> expected{
            {u"checkmark.circle.fill"_s, Tone::Accent, u"12000"_s, u"Completed"_s},
            {u"plus.circle.fill"_s, Tone::Work, u"7"_s, u"Added"_s},
            {u"exclamationmark.circle.fill"_s, Tone::Late, u"2"_s, u"Late now"_s},
            {u"person.fill"_s, Tone::Delegate, u"1"_s, u"By Zelvie"_s},
            {u"tray.fill"_s, Tone::Mail, u"9"_s, u"Emails & Slack"_s},
            {u"calendar"_s, Tone::Flag, u"2,5 h"_s, u"1 meetings"_s},
        };
        for (qsizetype i = 0; i < tiles.size(); ++i) {
            const auto& [symbol, tone, value, label] = expected[i];
            QCOMPARE(tiles[i].symbol, symbol);
            QCOMPARE(tiles[i].tone, tone);
            QCOMPARE(tiles[i].value, value);
            QCOMPARE(tiles[i].label, label);
        }
    }

    void reviewSections()
    {
        PeriodReview full = review();
        full.wins = {u"Shipped the beta"_s};
        full.notes = {u"A steady week."_s};
        full.written = true;
        // The last field is a number of days, shown after the title as "3 d".
        full.slipping = {{u"t-1"_s, u"Report"_s, 3}};
        full.done.clear();
        // Twenty entries give the section something to cut: it has to stop at doneLimit. The check
        // of row 14 further down needs a limit of at least 15 and shows that the first entries are
        // kept, in their order.
        for (int i = 0; i < 20; ++i)
            full.done.append({u"d-%1"_s.arg(i), u"Task %1"_s.arg(i), std::nullopt});
        // Two entries with the same title, one with a third field and one without, show that the
        // dot and the name are added only when there is a name.
        full.done[0] = {u"d-0"_s, u"Report"_s, u"Ops"_s};
        full.done[1] = {u"d-1"_s, u"Report"_s, std::nullopt};

        const QList<Section> sections = BriefContent::reviewSections(full);
        QCOMPARE(keys(sections), (QStringList{u"wins"_s, u"notes"_s, u"slipping"_s, u"done"_s}));
        // The bullet is part of a win's title. The note below it is shown without one.
        QCOMPARE(titles(sections[0]), QStringList{u"• Shipped the beta"_s});
        QCOMPARE(sections[0].rows[0].kind, Row::Kind::Line);
        QCOMPARE(sections[1].title, u"Claude’s take"_s);
        QCOMPARE(titles(sections[1]), QStringList{u"A steady week."_s});
        QCOMPARE(titles(sections[2]), QStringList{u"Report · 3 d"_s});
        QCOMPARE(sections[2].rows[0].tone, Tone::Soon);
        QCOMPARE(sections[3].rows.size(), BriefContent::doneLimit);
        QCOMPARE(sections[3].rows[0].title, u"Report · Ops"_s);
        QCOMPARE(sections[3].rows[1].title, u"Report"_s);
        QCOMPARE(sections[3].rows[14].id, u"d-14"_s);
        QCOMPARE(sections[3].rows[0].tone, Tone::Tertiary);

        // The flag changes only the heading of the notes section, which is still the second one.
        full.written = false;
        QCOMPARE(BriefContent::reviewSections(full)[1].title, u"Notes"_s);
        // Without notes there is no notes section, whatever `written` says.
        full.written = true;
        // With all four lists empty no section is left. Unlike the morning brief, the review keeps
        // no empty section with a text in place of rows.
        full.notes.clear();
        full.wins.clear();
        full.slipping.clear();
        full.done.clear();
        QVERIFY(BriefContent::reviewSections(full).isEmpty());
    }

    void busiestDay()
    {
        PeriodReviewStats stats;
        // Default stats name no day, so there is no line, rather than one with a gap at its end.
        QVERIFY(!BriefContent::busiestDayLine(stats));
        stats.busiestDay = u"Tuesday"_s;
        QCOMPARE(BriefContent::busiestDayLine(stats), u"Most productive day: Tuesday"_s);
    }
};

// Only values are compared and nothing is drawn, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(BriefContentTest)
#include "briefcontenttest.moc"
