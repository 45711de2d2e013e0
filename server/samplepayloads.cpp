/*
 * Builds the calendar, day plan, brief, review, article and link preview from the tasks and plans
 * passed in and a fixed meeting timetable, with no network access and nothing stored. `meetingsOn`
 * is the one source of meetings, so the calendar, plan, brief and review agree on them. In the
 * same way `isOpen`, `isLate` and `comesFirst` settle for several screens which tasks count and in
 * what order. Days are reckoned in the context's time zone, and the current time comes in through
 * the context too.
 */
#include "samplepayloads.h"

#include "model/isodates.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTime>
#include <QUrl>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// One entry of the timetable, in wall-clock time without a date. `key` is joined with the date to
// form the event id, so it must differ between meetings of one day.
struct Meeting
{
    QString key;
    QString title;
    QTime start;
    int minutes = 0;
    std::optional<QString> location;
    std::optional<QString> meetUrl;
    QString color;
};

/// A fixed working week: a stand-up every working day, reviews on Tuesday and Thursday, planning on Friday.
QList<Meeting> meetingsOn(const QDate& date)
{
    QList<Meeting> meetings;
    // Qt counts weekdays from 1 for Monday to 7 for Sunday, so anything above 5 is the weekend.
    const int weekday = date.dayOfWeek();
    if (weekday > 5)
        return meetings;
    meetings.append({u"standup"_s, u"Team stand-up"_s, QTime(9, 30), 15, std::nullopt,
        u"https://meet.example.com/team-standup"_s, u"#4F7DF3"_s});
    if (weekday == 2 || weekday == 4)
        meetings.append({u"review"_s, u"Project review"_s, QTime(14, 0), 60, u"Room 2"_s, std::nullopt, u"#E5803B"_s});
    if (weekday == 5)
        meetings.append({u"planning"_s, u"Weekly planning"_s, QTime(16, 0), 30, std::nullopt,
            u"https://meet.example.com/weekly-planning"_s, u"#3BA55C"_s});
    return meetings;
}

// Turns a wall-clock time in the zone into an instant. When the zone yields none, the same clock
// reading is taken as UTC, so callers need not handle an empty result.
QDateTime at(const QDate& date, const QTime& time, const QTimeZone& zone)
{
    return WallTime::toInstant(date, time, zone).value_or(QDateTime(date, time, Qt::UTC));
}

QString dayText(const QDate& date)
{
    return date.toString(u"yyyy-MM-dd"_s);
}

std::optional<QDate> dueDay(const TaskItem& task)
{
    return task.dueDate ? WallTime::parseDayDate(*task.dueDate) : std::nullopt;
}

bool isOpen(const TaskItem& task)
{
    return task.status == TaskStatus::Open && !task.deletedAt;
}

// A deadline is late only once its day is over, a reminder as soon as its moment has passed. At
// 10:00 on 8 May, a task due 7 May is late; one due 8 May is not, unless it also has a reminder
// for, say, 09:00.
bool isLate(const TaskItem& task, const QDateTime& now, const QTimeZone& zone)
{
    if (!isOpen(task))
        return false;
    const QDate today = WallTime::localDate(now, zone);
    if (const auto due = dueDay(task); due && *due < today)
        return true;
    const auto reminder = parseISODate(task.remindAt);
    return reminder && *reminder < now;
}

/// Flagged first, then by deadline, then by reminder, then oldest first.
bool comesFirst(const TaskItem& a, const TaskItem& b)
{
    if (a.important != b.important)
        return a.important;
    const auto dueA = dueDay(a);
    const auto dueB = dueDay(b);
    // When just one of the two has a deadline, that one goes first. Past this check both have one
    // or neither has, so testing `dueA` alone is enough below. The reminders follow the same
    // pattern.
    if (dueA.has_value() != dueB.has_value())
        return dueA.has_value();
    if (dueA && *dueA != *dueB)
        return *dueA < *dueB;
    const auto remindA = parseISODate(a.remindAt);
    const auto remindB = parseISODate(b.remindAt);
    if (remindA.has_value() != remindB.has_value())
        return remindA.has_value();
    if (remindA && *remindA != *remindB)
        return *remindA < *remindB;
    if (a.createdAt != b.createdAt)
        return a.createdAt < b.createdAt;
    // The id settles the last ties, so the order does not depend on how the tasks were stored.
    return a.id < b.id;
}

// Leaves out tasks saved for reading later, so the day plan and the brief show only work to do.
// `review` goes through the tasks itself and does count them.
QList<TaskItem> openTasksInOrder(const SamplePayloads::Context& context)
{
    QList<TaskItem> open;
    for (const TaskItem& task : context.tasks) {
        if (isOpen(task) && !task.readLater.value_or(false))
            open.append(task);
    }
    std::sort(open.begin(), open.end(), comesFirst);
    return open;
}

// Both end days belong to the period, and the zone decides the day: 23:30 UTC on 31 May is already
// 1 June at UTC+2. A missing or unreadable timestamp is in no period.
bool inPeriod(const std::optional<QString>& timestamp, const QDate& from, const QDate& to, const QTimeZone& zone)
{
    const auto instant = parseISODate(timestamp);
    if (!instant)
        return false;
    const QDate day = WallTime::localDate(*instant, zone);
    return day >= from && day <= to;
}

QString plural(qint64 count, const QString& one, const QString& many)
{
    return u"%1 %2"_s.arg(count).arg(count == 1 ? one : many);
}

std::optional<QString> firstWebAddress(const QString& text)
{
    static const QRegularExpression address(u"https?://[^\\s<>\"]+"_s);
    const auto match = address.match(text);
    return match.hasMatch() ? std::optional(match.captured()) : std::nullopt;
}

QString siteOf(const QUrl& url)
{
    QString host = url.host().toLower();
    if (host.startsWith(u"www."_s))
        host.remove(0, 4);
    return host;
}

QString kindOf(const QString& site)
{
    // The dot in the suffix test keeps lookalikes out: "m.youtube.com" is on "youtube.com",
    // "notyoutube.com" is not.
    auto on = [&](const QString& domain) { return site == domain || site.endsWith(u'.' + domain); };
    if (on(u"x.com"_s) || on(u"twitter.com"_s))
        return u"x"_s;
    if (on(u"instagram.com"_s))
        return u"instagram"_s;
    if (on(u"linkedin.com"_s))
        return u"linkedin"_s;
    if (on(u"youtube.com"_s) || on(u"youtu.be"_s))
        return u"youtube"_s;
    return u"web"_s;
}

qint64 wordCount(const QString& text)
{
    return text.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts).size();
}

} // namespace

// Lists what overlaps the span from `from` up to, but not including, `to`: first the meetings day
// by day, then the entries of saved plans. The two groups are not merged into one order by time.
// An invalid or empty span gives an empty list.
QList<CalendarEvent> SamplePayloads::events(const Context& context, const QDateTime& from, const QDateTime& to)
{
    QList<CalendarEvent> events;
    if (!from.isValid() || !to.isValid() || from >= to)
        return events;
    const QDate first = WallTime::localDate(from, context.zone);
    // At most 93 days of meetings are made, the first day and 92 more, however long the span asked
    // for. Plan entries are not bound by this limit.
    const QDate last = std::min(WallTime::localDate(to, context.zone), first.addDays(92));
    for (QDate date = first; date <= last; date = date.addDays(1)) {
        for (const Meeting& meeting : meetingsOn(date)) {
            const QDateTime start = at(date, meeting.start, context.zone);
            const QDateTime end = start.addSecs(meeting.minutes * 60);
            // Touching the edge is not overlapping: with `from` at 09:45, the stand-up from 09:30
            // to 09:45 is left out.
            if (end <= from || start >= to)
                continue;
            CalendarEvent event;
            // The id is made of key and day, such as "standup-2024-05-06", so asking again for an
            // overlapping span gives the same meeting the same id.
            event.id = meeting.key + u'-' + dayText(date);
            event.account = context.userEmail;
            event.calendar = u"Work"_s;
            event.title = meeting.title;
            event.start = formatISOPlain(start);
            event.end = formatISOPlain(end);
            event.allDay = false;
            event.location = meeting.location;
            event.meetUrl = meeting.meetUrl;
            event.color = meeting.color;
            events.append(event);
        }
    }
    for (const ServerState::SavedPlan& plan : context.plans) {
        if (!plan.addToCalendar)
            continue;
        for (const DayPlanItem& item : plan.items) {
            const auto start = parseISODate(item.start);
            const auto end = parseISODate(item.end);
            // The span is checked only when both times can be read; otherwise the entry is passed
            // on with its texts as they are.
            if (start && end && (*end <= from || *start >= to))
                continue;
            CalendarEvent event;
            event.id = u"plan-"_s + plan.date + u'-' + item.taskId;
            event.account = context.userEmail;
            event.calendar = u"Velnor"_s;
            event.title = item.title;
            event.start = item.start;
            event.end = item.end;
            event.allDay = false;
            event.color = u"#8E6CEF"_s;
            event.taskId = item.taskId;
            events.append(event);
        }
    }
    return events;
}

// Fills the day from 09:00 to 18:00 greedily: each task, in order of priority, gets the earliest
// gap that holds it whole. On a Monday a first task of 30 minutes fits from 09:00 to 09:30, just
// before the stand-up. One of 45 minutes does not, and goes to 09:45.
DayPlan SamplePayloads::dayPlan(const Context& context, const QDate& date)
{
    DayPlan plan;
    plan.date = dayText(date);
    const QDateTime dayStart = at(date, QTime(9, 0), context.zone);
    const QDateTime dayEnd = at(date, QTime(18, 0), context.zone);

    // Busy intervals, kept sorted by start.
    QList<std::pair<QDateTime, QDateTime>> busy;
    for (const Meeting& meeting : meetingsOn(date)) {
        const QDateTime start = at(date, meeting.start, context.zone);
        busy.append({start, start.addSecs(meeting.minutes * 60)});
    }
    auto sortBusy = [&] { std::sort(busy.begin(), busy.end()); };
    sortBusy();

    // Only the first 12 tasks are considered. Later ones show up neither as placed nor as
    // unplaced.
    const QList<TaskItem> candidates = openTasksInOrder(context).mid(0, 12);
    for (const TaskItem& task : candidates) {
        // A task without a duration counts as 30 minutes; others are held between 5 minutes and 4
        // hours.
        const qint64 minutes = std::clamp<qint64>(task.durationMin.value_or(30), 5, 240);
        std::optional<QDateTime> slot;
        QDateTime cursor = dayStart;
        // This walk relies on `busy` being sorted by start. The cursor stands at the end of the
        // time taken so far, and the loop stops at the first gap long enough.
        for (const auto& [start, end] : busy) {
            if (cursor.secsTo(start) >= minutes * 60)
                break;
            // Taking the later of the two keeps the cursor from moving back to an interval that
            // ended before it.
            cursor = std::max(cursor, end);
        }
        // Reached both after a gap was found and after the last interval, so the end of the
        // working day is checked in either case.
        if (cursor.secsTo(dayEnd) >= minutes * 60)
            slot = cursor;
        if (!slot) {
            // The search goes on, as a shorter task further down may still fit.
            plan.unplaced.append({task.id, task.title, minutes});
            continue;
        }
        const QDateTime end = slot->addSecs(minutes * 60);
        plan.items.append({task.id, task.title, formatISOPlain(*slot), formatISOPlain(end), minutes});
        // A placed task becomes busy time, and sorting again keeps the walk for the next task
        // valid.
        busy.append({*slot, end});
        sortBusy();
    }

    // The intervals do not overlap, as tasks went only into gaps, so their lengths can simply be
    // added. A Monday without tasks has 540 minutes less 15 for the stand-up, which leaves 525
    // free.
    qint64 busySeconds = 0;
    for (const auto& [start, end] : busy) {
        const QDateTime clippedStart = std::max(start, dayStart);
        const QDateTime clippedEnd = std::min(end, dayEnd);
        if (clippedStart < clippedEnd)
            busySeconds += clippedStart.secsTo(clippedEnd);
    }
    plan.freeMinutes = std::max<qint64>(0, (dayStart.secsTo(dayEnd) - busySeconds) / 60);
    return plan;
}

MorningBrief SamplePayloads::morningBrief(const Context& context)
{
    MorningBrief brief;
    const QDate today = WallTime::localDate(context.now, context.zone);
    brief.date = dayText(today);
    for (const Meeting& meeting : meetingsOn(today))
        brief.meetings.append({meeting.title, meeting.start.toString(u"HH:mm"_s), meeting.minutes});

    qint64 open = 0;
    for (const TaskItem& task : openTasksInOrder(context)) {
        ++open;
        // A late task never takes one of the three focus places; those go to the first tasks in
        // order that are not late.
        if (isLate(task, context.now, context.zone))
            brief.late.append({task.id, task.title});
        else if (brief.focus.size() < 3)
            brief.focus.append({task.id, task.title});
        // Independent of the split above: a delegated task can be late or in focus and still be
        // listed as waiting. An assignee without a known name is shown by id.
        if (task.assigneeId && *task.assigneeId != context.userId)
            brief.waiting.append({task.id, task.title, context.memberNames.value(*task.assigneeId, *task.assigneeId)});
        // Any origin other than Gmail is counted under Slack.
        if (task.origin)
            (task.origin->provider == Origin::Provider::Gmail ? brief.inbox.emails : brief.inbox.slack) += 1;
    }
    brief.headline = u"%1, %2 late and %3 today."_s.arg(plural(open, u"open task"_s, u"open tasks"_s))
                         .arg(brief.late.size())
                         .arg(plural(brief.meetings.size(), u"meeting"_s, u"meetings"_s));
    if (!brief.late.isEmpty())
        brief.notes.append(u"Start with the late tasks before the first meeting."_s);
    if (!brief.waiting.isEmpty())
        brief.notes.append(
            u"%1 waiting on your assistants."_s.arg(plural(brief.waiting.size(), u"task is"_s, u"tasks are"_s)));
    brief.written = false;
    return brief;
}

// Sums up the calendar week, month or half-year that contains today; another `kind` gives nothing.
// Created and completed tasks are counted for the period, open and late ones as they stand now.
// Meetings cover the whole period, including days still to come.
std::optional<PeriodReview> SamplePayloads::review(const Context& context, const QString& kind)
{
    const QDate today = WallTime::localDate(context.now, context.zone);
    QDate from;
    QDate to;
    if (kind == u"week") {
        // Goes back to Monday: on a Wednesday, day 3, this adds 1 - 3 = -2 days.
        from = today.addDays(1 - today.dayOfWeek());
        to = from.addDays(6);
    } else if (kind == u"month") {
        from = QDate(today.year(), today.month(), 1);
        // The day before the first of the next month is the last of this one, whatever its length.
        to = from.addMonths(1).addDays(-1);
    } else if (kind == u"semester") {
        // January to June start on 1 January and end on 30 June; the other months start on 1 July
        // and end on 31 December.
        from = QDate(today.year(), today.month() <= 6 ? 1 : 7, 1);
        to = from.addMonths(6).addDays(-1);
    } else {
        return std::nullopt;
    }

    PeriodReview review;
    review.kind = kind;
    review.from = dayText(from);
    review.to = dayText(to);
    PeriodReview::Stats& stats = review.stats;
    QHash<QDate, int> completedPerDay;
    QList<TaskItem> done;
    for (const TaskItem& task : context.tasks) {
        if (task.deletedAt)
            continue;
        if (inPeriod(task.createdAt.toString(), from, to, context.zone))
            ++stats.created;
        if (isOpen(task)) {
            ++stats.openNow;
            if (isLate(task, context.now, context.zone)) {
                ++stats.lateNow;
                // Only a missed deadline gives a number of days: due 3 May and seen on 8 May makes
                // 5. A task late by its reminder alone counts in `lateNow` but is not listed here.
                if (const auto due = dueDay(task); due && *due < today)
                    review.slipping.append({task.id, task.title, due->daysTo(today)});
            }
        }
        if (task.status != TaskStatus::Done || !inPeriod(task.completedAt, from, to, context.zone))
            continue;
        done.append(task);
        ++stats.completed;
        // `inPeriod` has already read this timestamp, so the optional holds a value here.
        ++completedPerDay[WallTime::localDate(*parseISODate(task.completedAt), context.zone)];
        if (task.assigneeId && *task.assigneeId != context.userId)
            ++stats.delegatedDone;
        if (task.origin)
            ++(task.origin->provider == Origin::Provider::Gmail ? stats.emailsHandled : stats.slackHandled);
    }
    qint64 meetingMinutes = 0;
    // A full week has five stand-ups, two reviews and one planning: 8 meetings and 75 + 120 + 30 =
    // 225 minutes, or 3.75 hours.
    for (QDate date = from; date <= to; date = date.addDays(1)) {
        for (const Meeting& meeting : meetingsOn(date)) {
            ++stats.meetings;
            meetingMinutes += meeting.minutes;
        }
    }
    stats.meetingHours = double(meetingMinutes) / 60.0;
    if (!completedPerDay.isEmpty()) {
        QDate busiest;
        int most = 0;
        for (auto entry = completedPerDay.cbegin(); entry != completedPerDay.cend(); ++entry) {
            // A `QHash` has no fixed order, so a tie goes to the earlier day to give the same
            // answer each time.
            if (entry.value() > most || (entry.value() == most && entry.key() < busiest)) {
                busiest = entry.key();
                most = entry.value();
            }
        }
        stats.busiestDay = QLocale(QLocale::English).toString(busiest, u"dddd d MMMM"_s);
    }

    std::sort(done.begin(), done.end(), [](const TaskItem& a, const TaskItem& b) {
        return a.completedAt != b.completedAt ? a.completedAt > b.completedAt : a.id < b.id;
    });
    // The list stops at the 20 latest, while `stats.completed` counts them all. The up to three
    // flagged wins are picked from these 20, so a flagged task finished before them is not named.
    for (const TaskItem& task : done.mid(0, 20)) {
        PeriodReview::Done entry{task.id, task.title, std::nullopt};
        if (task.assigneeId && *task.assigneeId != context.userId)
            entry.by = context.memberNames.value(*task.assigneeId, *task.assigneeId);
        review.done.append(entry);
        if (task.important && review.wins.size() < 3)
            review.wins.append(task.title);
    }
    // Sorting must come before the cut, so that the ten kept are the ones longest overdue.
    std::sort(review.slipping.begin(), review.slipping.end(),
        [](const auto& a, const auto& b) { return a.days != b.days ? a.days > b.days : a.id < b.id; });
    review.slipping = review.slipping.mid(0, 10);

    review.headline = u"%1 completed, %2 added this %3."_s.arg(plural(stats.completed, u"task"_s, u"tasks"_s))
                          .arg(stats.created)
                          .arg(kind);
    if (stats.delegatedDone > 0)
        review.wins.append(u"Your assistants closed %1."_s.arg(plural(stats.delegatedDone, u"task"_s, u"tasks"_s)));
    if (stats.lateNow > 0)
        review.notes.append(u"%1 late now."_s.arg(plural(stats.lateNow, u"task is"_s, u"tasks are"_s)));
    review.notes.append(u"%1 hours in meetings."_s.arg(stats.meetingHours, 0, 'f', 1));
    review.written = false;
    return review;
}

// Makes a reading copy from what the task already holds; the page itself is not fetched. The
// address comes from the link, or else from the first web address in the title, then in the notes.
// Without one there is no article.
std::optional<Article> SamplePayloads::article(const TaskItem& task)
{
    std::optional<QString> address;
    if (task.link)
        address = task.link->url;
    if (!address)
        address = firstWebAddress(task.title);
    if (!address)
        address = firstWebAddress(task.notes);
    if (!address)
        return std::nullopt;

    const QUrl url(*address);
    const QString site = task.link ? task.link->siteName : siteOf(url);
    Article article;
    article.url = *address;
    article.title = task.link && !task.link->title.isEmpty() ? task.link->title : task.title.toString();
    if (task.link)
        article.byline = task.link->author;
    if (!site.isEmpty())
        article.site = site;
    if (task.link)
        article.image = task.link->imageUrl;
    const QString summary = task.link && !task.link->summary.isEmpty()
        ? task.link->summary
        : u"A saved page from %1."_s.arg(site.isEmpty() ? u"the web"_s : site);
    article.blocks = {
        {u"p"_s, summary},
        {u"h"_s, u"What it covers"_s},
        {u"p"_s,
            u"This copy of “%1” was prepared for offline reading. The main points follow, "
            u"in the order the page makes them."_s.arg(article.title)},
        {u"li"_s, u"Why the topic matters now."_s},
        {u"li"_s, u"What changes for the reader."_s},
        {u"li"_s, u"Where to go next."_s},
        {u"q"_s, u"Read it once slowly, then act on one thing."_s},
        {u"p"_s, u"Open the original page for the full text, images and comments."_s},
    };
    // The picture goes to the top. Its block holds an address instead of text, so the count below
    // passes over it.
    if (article.image)
        article.blocks.prepend({u"img"_s, *article.image});
    for (const ArticleBlock& block : article.blocks) {
        if (block.t != u"img")
            article.words += wordCount(block.x);
    }
    // Rounds up at 200 words a minute: 200 words give 399 / 200 = 1, 201 give 400 / 200 = 2.
    article.minutes = std::max<qint64>(1, (article.words + 199) / 200);
    article.tldr = task.reading && task.reading->tldr ? task.reading->tldr : std::optional(summary);
    const bool video = (task.link && task.link->kind == u"youtube") || (task.reading && task.reading->video);
    // The kind named in the reading data wins; "youtube" stands in when only the link shows that
    // it is a video.
    if (video)
        article.video = task.reading && task.reading->video ? *task.reading->video : u"youtube"_s;
    return article;
}

std::optional<LinkPreview> SamplePayloads::unfurl(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || (url.scheme() != u"http" && url.scheme() != u"https"))
        return std::nullopt;
    const QString site = siteOf(url);
    LinkPreview link;
    link.url = address;
    link.siteName = site;
    link.kind = kindOf(site);
    const QStringList segments = url.path().split(u'/', Qt::SkipEmptyParts);
    QString title = segments.isEmpty() ? site : segments.last();
    title.replace(QRegularExpression(u"\\.[A-Za-z0-9]{1,5}$"_s), QString());
    title.replace(u'-', u' ').replace(u'_', u' ');
    title = title.trimmed();
    // A last segment such as "--" is blank by now, so the site name stands in.
    if (title.isEmpty())
        title = site;
    title[0] = title[0].toUpper();
    link.title = title;
    link.summary = u"A page on %1."_s.arg(site);
    link.faviconUrl = url.scheme() + u"://"_s + url.host() + u"/favicon.ico"_s;
    // On this site the first part of the path is taken as the account: "/someone/status/1" gives
    // "@someone".
    if (link.kind == u"x" && !segments.isEmpty())
        link.author = u'@' + segments.first();
    return link;
}
