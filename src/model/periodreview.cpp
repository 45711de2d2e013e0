/*
 * Converts the records of a period review between JSON and C++ values, and hashes the three
 * smaller records that a review holds. Each fromJson fills a default record key by key and the
 * matching toJson writes the same keys, so a key renamed or added on one side must change on the
 * other too. PeriodReview sits on top: its stats, done and slipping keys carry the other records.
 * The functions share no state.
 */
#include "periodreview.h"

#include "recordsupport.h"

#include <bit>

using namespace JsonCodec;

PeriodReviewStats PeriodReviewStats::fromJson(const Json& json)
{
    PeriodReviewStats stats;
    stats.completed = required<qint64>(json, "completed");
    stats.created = required<qint64>(json, "created");
    stats.openNow = required<qint64>(json, "openNow");
    stats.lateNow = required<qint64>(json, "lateNow");
    stats.delegatedDone = required<qint64>(json, "delegatedDone");
    stats.emailsHandled = required<qint64>(json, "emailsHandled");
    stats.slackHandled = required<qint64>(json, "slackHandled");
    stats.meetings = required<qint64>(json, "meetings");
    stats.meetingHours = required<double>(json, "meetingHours");
    // Only this figure may be absent: the optional keeps a missing day distinct from an empty
    // string.
    stats.busiestDay = optional<QString>(json, "busiestDay");
    return stats;
}

Json PeriodReviewStats::toJson() const
{
    Json json = Json::object();
    put(json, "completed", completed);
    put(json, "created", created);
    put(json, "openNow", openNow);
    put(json, "lateNow", lateNow);
    put(json, "delegatedDone", delegatedDone);
    put(json, "emailsHandled", emailsHandled);
    put(json, "slackHandled", slackHandled);
    put(json, "meetings", meetings);
    put(json, "meetingHours", meetingHours);
    put(json, "busiestDay", busiestDay);
    return json;
}

size_t qHash(const PeriodReviewStats& stats, size_t seed)
{
    // -0.0 == 0 holds although its sign bit is set, so without this step two equal records, one
    // with -0.0 and one with 0.0, would feed different bits to the hash and a QHash could miss
    // one.
    const double hours = stats.meetingHours == 0 ? 0.0 : stats.meetingHours;
    return RecordSupport::hashFields(seed, stats.completed, stats.created, stats.openNow, stats.lateNow,
        stats.delegatedDone, stats.emailsHandled, stats.slackHandled, stats.meetings, std::bit_cast<quint64>(hours),
        stats.busiestDay);
}

PeriodReviewDone PeriodReviewDone::fromJson(const Json& json)
{
    PeriodReviewDone done;
    done.id = required<QString>(json, "id");
    done.title = required<QString>(json, "title");
    done.by = optional<QString>(json, "by");
    return done;
}

Json PeriodReviewDone::toJson() const
{
    Json json = Json::object();
    put(json, "id", id);
    put(json, "title", title);
    put(json, "by", by);
    return json;
}

size_t qHash(const PeriodReviewDone& done, size_t seed)
{
    // An absent `by` folds in just false, while a present empty one folds in true and then the
    // string, as the two compare unequal.
    return RecordSupport::hashFields(seed, done.id, done.title, done.by);
}

PeriodReviewSlipping PeriodReviewSlipping::fromJson(const Json& json)
{
    PeriodReviewSlipping slipping;
    slipping.id = required<QString>(json, "id");
    slipping.title = required<QString>(json, "title");
    slipping.days = required<qint64>(json, "days");
    return slipping;
}

Json PeriodReviewSlipping::toJson() const
{
    Json json = Json::object();
    put(json, "id", id);
    put(json, "title", title);
    put(json, "days", days);
    return json;
}

size_t qHash(const PeriodReviewSlipping& slipping, size_t seed)
{
    // With no optional field there is no absence to mark, so combining the values in order is
    // enough; they are exactly the fields operator== compares.
    return qHashMulti(seed, slipping.id, slipping.title, slipping.days);
}

PeriodReview PeriodReview::fromJson(const Json& json)
{
    PeriodReview review;
    // Kept as plain text: `kind` is not checked here against the known periods, nor are `from` and
    // `to` parsed.
    review.kind = required<QString>(json, "kind");
    review.from = required<QString>(json, "from");
    review.to = required<QString>(json, "to");
    review.stats = required<Stats>(json, "stats");
    review.done = required<QList<Done>>(json, "done");
    review.slipping = required<QList<Slipping>>(json, "slipping");
    review.headline = required<QString>(json, "headline");
    review.wins = required<QStringList>(json, "wins");
    review.notes = required<QStringList>(json, "notes");
    review.written = required<bool>(json, "written");
    return review;
}

Json PeriodReview::toJson() const
{
    Json json = Json::object();
    put(json, "kind", kind);
    put(json, "from", from);
    put(json, "to", to);
    put(json, "stats", stats);
    put(json, "done", done);
    put(json, "slipping", slipping);
    put(json, "headline", headline);
    put(json, "wins", wins);
    put(json, "notes", notes);
    put(json, "written", written);
    return json;
}
