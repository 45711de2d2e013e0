#pragma once

#include "jsoncodec.h"
#include "recordsupport.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

/// The figures of a reviewed period.
class PeriodReviewStats
{
    Q_GADGET
    Q_PROPERTY(qint64 completed MEMBER completed)
    Q_PROPERTY(qint64 created MEMBER created)
    Q_PROPERTY(qint64 openNow MEMBER openNow)
    Q_PROPERTY(qint64 lateNow MEMBER lateNow)
    Q_PROPERTY(qint64 delegatedDone MEMBER delegatedDone)
    Q_PROPERTY(qint64 emailsHandled MEMBER emailsHandled)
    Q_PROPERTY(qint64 slackHandled MEMBER slackHandled)
    Q_PROPERTY(qint64 meetings MEMBER meetings)
    Q_PROPERTY(double meetingHours MEMBER meetingHours)
    Q_PROPERTY(QVariant busiestDay READ qmlBusiestDay)

public:
    qint64 completed = 0;
    qint64 created = 0;
    qint64 openNow = 0;
    qint64 lateNow = 0;
    qint64 delegatedDone = 0;
    qint64 emailsHandled = 0;
    qint64 slackHandled = 0;
    qint64 meetings = 0;
    /// The only number of the review that may carry a fraction.
    double meetingHours = 0;
    std::optional<QString> busiestDay;

    static PeriodReviewStats fromJson(const Json& json);
    Json toJson() const;

    friend bool operator==(const PeriodReviewStats&, const PeriodReviewStats&) = default;

private:
    QVariant qmlBusiestDay() const { return RecordSupport::toVariant(busiestDay); }
};

/// Hashes `meetingHours` by its bits, with both zeros alike since they compare equal.
size_t qHash(const PeriodReviewStats& stats, size_t seed = 0);

/// A task completed in the period, and by whom when known.
class PeriodReviewDone
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QVariant by READ qmlBy)

public:
    QString id;
    QString title;
    std::optional<QString> by;

    static PeriodReviewDone fromJson(const Json& json);
    Json toJson() const;

    friend bool operator==(const PeriodReviewDone&, const PeriodReviewDone&) = default;

private:
    QVariant qmlBy() const { return RecordSupport::toVariant(by); }
};

size_t qHash(const PeriodReviewDone& done, size_t seed = 0);

/// A task that keeps slipping, and for how many days.
class PeriodReviewSlipping
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(qint64 days MEMBER days)

public:
    QString id;
    QString title;
    qint64 days = 0;

    static PeriodReviewSlipping fromJson(const Json& json);
    Json toJson() const;

    friend bool operator==(const PeriodReviewSlipping&, const PeriodReviewSlipping&) = default;
};

size_t qHash(const PeriodReviewSlipping& slipping, size_t seed = 0);

/// The review of a week, a month or a semester as the server computes it. Every key is required.
class PeriodReview
{
    Q_GADGET
    Q_PROPERTY(QString kind MEMBER kind)
    Q_PROPERTY(QString from MEMBER from)
    Q_PROPERTY(QString to MEMBER to)
    Q_PROPERTY(PeriodReviewStats stats MEMBER stats)
    Q_PROPERTY(QList<PeriodReviewDone> done MEMBER done)
    Q_PROPERTY(QList<PeriodReviewSlipping> slipping MEMBER slipping)
    Q_PROPERTY(QString headline MEMBER headline)
    Q_PROPERTY(QStringList wins MEMBER wins)
    Q_PROPERTY(QStringList notes MEMBER notes)
    Q_PROPERTY(bool written MEMBER written)

public:
    using Stats = PeriodReviewStats;
    using Done = PeriodReviewDone;
    using Slipping = PeriodReviewSlipping;

    /// "week", "month" or "semester", as requested.
    QString kind;
    QString from;
    QString to;
    Stats stats;
    QList<Done> done;
    QList<Slipping> slipping;
    QString headline;
    QStringList wins;
    QStringList notes;
    /// Decides the title of the remarks.
    bool written = false;

    static PeriodReview fromJson(const Json& json);
    Json toJson() const;

    friend bool operator==(const PeriodReview&, const PeriodReview&) = default;
};
