#pragma once

#include "jsoncodec.h"
#include "jsonvalue.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QTimeZone>
#include <compare>
#include <optional>

/// The recurrence rule of a task: how often it repeats, on which days, and until when.
class RepeatRule
{
    Q_GADGET
    Q_PROPERTY(Freq freq MEMBER freq)
    Q_PROPERTY(qint64 interval MEMBER interval)
    Q_PROPERTY(QString summary READ summary)

public:
    /// Unit of repetition; carried in JSON as its lowercase name.
    enum class Freq
    {
        Hourly,
        Daily,
        Weekly,
        Monthly,
        Yearly
    };
    Q_ENUM(Freq)

    /// The fixed rules that the repeat menus offer, in menu order.
    enum class Preset
    {
        Hourly,
        Daily,
        Weekdays,
        Weekends,
        Weekly,
        Biweekly,
        Monthly,
        Every3Months,
        Every6Months,
        Yearly
    };
    Q_ENUM(Preset)

    /// A position in a month such as "the first Monday" or "the last weekday".
    struct SetPos
    {
        /// Which days of a month a set position counts.
        class Kind
        {
        public:
            enum class Case
            {
                Weekday, ///< one weekday, 1 = Sunday … 7 = Saturday
                Day, ///< every day of the month
                WeekdayAny, ///< Monday to Friday
                Weekend ///< Saturday and Sunday
            };

            Kind() = default;
            static Kind weekday(qint64 number) { return Kind(Case::Weekday, number); }
            static Kind day() { return Kind(Case::Day, 0); }
            static Kind weekdayAny() { return Kind(Case::WeekdayAny, 0); }
            static Kind weekend() { return Kind(Case::Weekend, 0); }

            Case kind() const { return m_case; }
            /// The weekday number of a `Weekday` kind; 0 for the other kinds.
            qint64 weekdayNumber() const { return m_weekday; }
            /// Whether a day with this weekday (1 = Sunday … 7 = Saturday) is counted.
            bool accepts(int weekday) const;
            /// The localised word for the kind ("day", "weekday", "weekend day" or a full weekday name).
            QString name() const;

            friend bool operator==(const Kind& a, const Kind& b)
            {
                return a.m_case == b.m_case && (a.m_case != Case::Weekday || a.m_weekday == b.m_weekday);
            }
            friend size_t qHash(const Kind& kind, size_t seed = 0)
            {
                return kind.m_case == Case::Weekday ? qHashMulti(seed, int(kind.m_case), kind.m_weekday)
                                                    : qHashMulti(seed, int(kind.m_case));
            }

        private:
            Kind(Case c, qint64 weekday)
                : m_case(c)
                , m_weekday(weekday)
            { }
            Case m_case = Case::Day;
            qint64 m_weekday = 0;
        };

        /// 1 to 5 count from the start of the month; −1 is the last match.
        qint64 ordinal = 1;
        Kind day;

        /// The localised ordinal word: "first" … "fifth", and "last" for every other value.
        static QString ordinalName(qint64 ordinal);

        static SetPos fromJson(const Json& json);
        Json toJson() const;

        friend bool operator==(const SetPos&, const SetPos&) = default;
        friend size_t qHash(const SetPos& pos, size_t seed = 0) { return qHashMulti(seed, pos.ordinal, pos.day); }
    };

    /// A civil date (year, month 1–12, day of the month) in a Gregorian calendar fixed to UTC.
    /// Nothing validates the values: out-of-range months and days roll over when turned into an instant.
    struct Day
    {
        qint64 y = 0;
        qint64 m = 0;
        qint64 d = 0;

        /// The instant's year, month and day in UTC.
        static Day fromDate(const QDateTime& instant);
        /// Reads "yyyy-MM-dd": the text split at "-", keeping exactly three integer pieces.
        static std::optional<Day> parse(QStringView text);
        /// 00:00 UTC on this day (out-of-range months and days roll over).
        QDateTime date() const;
        /// The day `days` days later (earlier when negative).
        Day adding(qint64 days) const;
        /// 1 = Sunday … 7 = Saturday.
        int weekday() const;
        /// Number of days of that month, 28 to 31.
        static qint64 daysInMonth(qint64 year, qint64 month);
        /// Whole days from `a` to `b`, negative when `b` is earlier.
        static qint64 days(const Day& a, const Day& b);
        /// The `ordinal`-th day of the month that `kind` accepts (−1: the last one), or none.
        static std::optional<Day> nth(qint64 year, qint64 month, qint64 ordinal, const SetPos::Kind& kind);

        friend bool operator==(const Day&, const Day&) = default;
        friend std::strong_ordering operator<=>(const Day&, const Day&) = default;
        friend size_t qHash(const Day& day, size_t seed = 0) { return qHashMulti(seed, day.y, day.m, day.d); }
    };

    /// Where a completed repeating task moves to.
    struct Advance
    {
        std::optional<QDateTime> reminder;
        /// "yyyy-MM-dd"
        std::optional<QString> deadline;

        friend bool operator==(const Advance&, const Advance&) = default;
    };

    Freq freq = Freq::Daily;
    /// Units from one occurrence to the next; the engine reads values below 1 as 1.
    qint64 interval = 1;
    /// Weekly rules: 1 = Sunday … 7 = Saturday, in stored order.
    std::optional<QList<qint64>> weekdays;
    /// Monthly rules: days of the month, 1 to 31.
    std::optional<QList<qint64>> monthDays;
    /// Monthly and yearly rules.
    std::optional<SetPos> setPos;
    /// Yearly rules: 1 = January … 12 = December.
    std::optional<QList<qint64>> months;
    /// Last day of the series, "yyyy-MM-dd"; that day still belongs to the series.
    std::optional<QString> until;

    // Presets
    /// All presets in menu order.
    static QList<Preset> allPresets();
    /// The localised title of a preset ("Every 3 Months").
    static QString title(Preset preset);
    /// The rule of a preset; every field it does not name is absent.
    static RepeatRule rule(Preset preset);
    /// The preset's identifier, its raw value ("every3Months").
    static QString id(Preset preset);
    /// The preset whose raw value is `id`, or none.
    static std::optional<Preset> presetFromId(QStringView id);
    /// The frequency named exactly `name` ("weekly"), or none.
    static std::optional<Freq> freqFromString(QStringView name);

    /// The first preset equal to this rule (the end day is not compared), or none.
    std::optional<Preset> preset() const;
    /// The localised one-line description, such as "Every 2 weeks on Mon & Thu".
    QString summary() const;
    /// The rule's JSON form as a value for task patches and capture bodies; null if it cannot be converted.
    JSONValue jsonValue() const;

    // Next occurrence. Every step works on civil days in UTC; the user's zone is only read at the edges.
    /// The rule's candidate days in one month, ascending.
    QList<Day> candidates(qint64 year, qint64 month, qint64 anchor) const;
    /// The first occurrence day strictly after `after`, or none when the series has no further day.
    std::optional<Day> nextDay(const Day& after) const;
    /// The next reminder and deadline of a completed task, or none when the series is over.
    /// `zone` is the user's calendar: it reads the reminder's day and time and forms the new instant.
    std::optional<Advance> advance(
        const std::optional<QDateTime>& reminder, const std::optional<QString>& deadline, const QTimeZone& zone) const;
    /// The first reminder of a rule set on a task without dates: the next 09:00 after `now` that suits the rule.
    QDateTime firstFire(const QDateTime& now, const QTimeZone& zone) const;

    static RepeatRule fromJson(const Json& json);
    Json toJson() const;

    friend bool operator==(const RepeatRule&, const RepeatRule&) = default;
};

size_t qHash(const RepeatRule& rule, size_t seed = 0);
size_t qHash(RepeatRule::Freq freq, size_t seed = 0);
size_t qHash(RepeatRule::Preset preset, size_t seed = 0);

template <> struct JsonEnumNames<RepeatRule::Freq>
{
    static constexpr std::pair<RepeatRule::Freq, std::string_view> values[] = {
        {RepeatRule::Freq::Hourly, "hourly"},
        {RepeatRule::Freq::Daily, "daily"},
        {RepeatRule::Freq::Weekly, "weekly"},
        {RepeatRule::Freq::Monthly, "monthly"},
        {RepeatRule::Freq::Yearly, "yearly"},
    };
};

template <> struct JsonEnumNames<RepeatRule::Preset>
{
    static constexpr std::pair<RepeatRule::Preset, std::string_view> values[] = {
        {RepeatRule::Preset::Hourly, "hourly"},
        {RepeatRule::Preset::Daily, "daily"},
        {RepeatRule::Preset::Weekdays, "weekdays"},
        {RepeatRule::Preset::Weekends, "weekends"},
        {RepeatRule::Preset::Weekly, "weekly"},
        {RepeatRule::Preset::Biweekly, "biweekly"},
        {RepeatRule::Preset::Monthly, "monthly"},
        {RepeatRule::Preset::Every3Months, "every3Months"},
        {RepeatRule::Preset::Every6Months, "every6Months"},
        {RepeatRule::Preset::Yearly, "yearly"},
    };
};
