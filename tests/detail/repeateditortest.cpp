// test-labels: unit
#include "detail/core/repeateditorstate.h"
#include "model/jsoncodec.h"

#include <QTest>

using namespace Qt::StringLiterals;
using Freq = RepeatRule::Freq;
using Kind = RepeatRule::SetPos::Kind;
using Anchor = RepeatEditorState::AnchorValues;
using Days = QList<qint64>;

namespace {

// Inputs and expected rules both go through the JSON decoder, so the tests compare decoded rules,
// not texts. An optional field left out of the JSON, such as "monthDays", starts with no value.
RepeatRule ruleFrom(const QByteArray& json)
{
    return RepeatRule::fromJson(JsonCodec::parse(json));
}

// The barest weekly rule: it names no weekdays, so the state has to take one from the anchor.
RepeatRule weeklyStart()
{
    return ruleFrom(R"({"freq": "weekly", "interval": 1})");
}

// Wednesday 16 April 2025.
const Anchor wednesday16April{4, 16, 4};

} // namespace

// Exercises the repeat editor's state without its UI. A rule and an anchor go in, setters and
// toggles change a working rule read through rule(), and normalized() gives the rule to hand on,
// cut to the fields its frequency uses. A check on rule() thus shows what is remembered, a check
// on normalized() what is kept. Weekdays run from 1 for Sunday to 7 for Saturday. An anchor lists
// weekday, day of the month and month in that order.
class RepeatEditorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void anchorValues()
    {
        const QTimeZone paris("Europe/Paris");
        // 23:30 UTC on Tuesday 29 April is already Wednesday 30 April in Paris.
        const QDateTime late(QDate(2025, 4, 29), QTime(23, 30), Qt::UTC);
        // Paris is two hours ahead of UTC in late April, so the instant reads 01:30 on the 30th.
        // Taking the UTC date would give {3, 29, 4}.
        QCOMPARE(Anchor::of(late, paris), (Anchor{4, 30, 4}));
        // An invalid date-time still yields usable values: Monday, the 1st, January.
        QCOMPARE(Anchor::of(QDateTime(), paris), (Anchor{2, 1, 1}));
    }

    // A weekly rule without weekdays opens on the anchor's weekday and hands it back at once.
    void opensWithTheAnchorsDefaults()
    {
        RepeatEditorState state(weeklyStart(), wednesday16April);
        QCOMPARE(state.rule().weekdays, std::optional(Days{4}));
        QCOMPARE(state.normalized(), ruleFrom(R"({"freq": "weekly", "interval": 1, "weekdays": [4]})"));

        // An empty day list counts as no choice and takes the anchor's day, 16.
        const RepeatEditorState monthly(
            ruleFrom(R"({"freq": "monthly", "interval": 2, "monthDays": []})"), wednesday16April);
        QCOMPARE(monthly.rule().monthDays, std::optional(Days{16}));
        // A position takes the place of the days, so a monthly rule that opens with one gets no
        // default day.
        const RepeatEditorState positioned(
            ruleFrom(R"({"freq": "monthly", "interval": 1, "setPos": {"ordinal": -1, "day": "weekday"}})"),
            wednesday16April);
        QVERIFY(!positioned.rule().monthDays);
    }

    // Fields of other frequencies stay while editing and go on Done.
    void frequencyChangesKeepWhatWasChosen()
    {
        // The anchor fills in weekday 4 and the tap adds 6. Each later change of frequency fills a
        // list that is still absent: day 17 for monthly, month 4 for yearly. Coming back to weekly
        // must find [4, 6], not a fresh [4].
        RepeatEditorState state(weeklyStart(), Anchor{4, 17, 4});
        state.toggleWeekday(6);
        state.setFreq(Freq::Monthly);
        QCOMPARE(state.rule().monthDays, std::optional(Days{17}));
        QVERIFY(!state.rule().setPos);
        state.setFreq(Freq::Yearly);
        QCOMPARE(state.rule().months, std::optional(Days{4}));
        state.setFreq(Freq::Weekly);
        QCOMPARE(state.rule().weekdays, std::optional(Days{4, 6}));
        // The state also holds day 17 and month 4 by now; the comparison fails if either leaks
        // into the weekly rule.
        QCOMPARE(state.normalized(), ruleFrom(R"({"freq": "weekly", "interval": 1, "weekdays": [4, 6]})"));
        state.setFreq(Freq::Daily);
        QCOMPARE(state.normalized(), ruleFrom(R"({"freq": "daily", "interval": 1})"));
        state.setFreq(Freq::Hourly);
        QCOMPARE(state.normalized(), ruleFrom(R"({"freq": "hourly", "interval": 1})"));
    }

    // An invalid QVariant in "start" means that there is no list at all. Tapping the only value
    // leaves it in place, so a tap cannot empty a list.
    void toggle_data()
    {
        QTest::addColumn<QVariant>("start");
        QTest::addColumn<Days>("taps");
        QTest::addColumn<Days>("result");
        QTest::newRow("the only value stays") << QVariant::fromValue(Days{4}) << Days{4} << Days{4};
        QTest::newRow("a second value joins") << QVariant::fromValue(Days{4}) << Days{2} << Days{2, 4};
        QTest::newRow("either of two goes") << QVariant::fromValue(Days{2, 4}) << Days{4} << Days{2};
        // Traced: [17], then [17, 20], then [3, 17, 20], then [3, 11, 17, 20].
        QTest::newRow("sorted after each tap")
            << QVariant::fromValue(Days{17}) << Days{20, 3, 11} << Days{3, 11, 17, 20};
        QTest::newRow("no list yet") << QVariant() << Days{5} << Days{5};
    }

    void toggle()
    {
        QFETCH(QVariant, start);
        QFETCH(Days, taps);
        QFETCH(Days, result);
        // The toggle edits the optional itself, which lets the first tap create the list.
        std::optional<Days> list = start.isValid() ? std::optional(start.value<Days>()) : std::nullopt;
        for (const qint64 tap : taps)
            RepeatEditorState::toggle(list, tap);
        QCOMPARE(list, std::optional(result));
    }

    // The ordinal follows from the day alone, in blocks of seven: 1 to 7 is first, 8 to 14 second,
    // 15 to 21 third. The 30th falls in a fifth block but is held at 4, since not every month has
    // a fifth Tuesday.
    void monthlyPosition_data()
    {
        QTest::addColumn<qint64>("weekday");
        QTest::addColumn<qint64>("day");
        QTest::addColumn<qint64>("ordinal");
        QTest::newRow("Tuesday the 30th: fourth, never last") << qint64(3) << qint64(30) << qint64(4);
        QTest::newRow("Monday the 8th: second") << qint64(2) << qint64(8) << qint64(2);
        QTest::newRow("the 7th: first") << qint64(6) << qint64(7) << qint64(1);
        QTest::newRow("the 21st: third") << qint64(1) << qint64(21) << qint64(3);
    }

    void monthlyPosition()
    {
        QFETCH(qint64, weekday);
        QFETCH(qint64, day);
        QFETCH(qint64, ordinal);
        RepeatEditorState state(ruleFrom(R"({"freq": "monthly", "interval": 1})"), Anchor{weekday, day, 5});
        // The anchor's day is already in the list, so this gives [2, day]. Rows need a day above 2
        // for that order to hold.
        state.toggleMonthDay(2);
        state.setMonthlyPosition(true);
        QCOMPARE(state.rule().setPos, std::optional(RepeatRule::SetPos{ordinal, Kind::weekday(weekday)}));
        // The days stay in the state for "Each", and Done hands the position alone.
        QCOMPARE(state.rule().monthDays, std::optional(Days{2, day}));
        QCOMPARE(state.normalized().monthDays, std::nullopt);
        QCOMPARE(state.normalized().setPos, state.rule().setPos);

        // The pickers change it; "On the…" again sets it back from the anchor.
        state.setOrdinal(-1);
        state.setKind(Kind::weekend());
        QCOMPARE(state.rule().setPos, std::optional(RepeatRule::SetPos{-1, Kind::weekend()}));
        state.setMonthlyPosition(true);
        QCOMPARE(state.rule().setPos, std::optional(RepeatRule::SetPos{ordinal, Kind::weekday(weekday)}));

        state.setMonthlyPosition(false);
        QVERIFY(!state.rule().setPos);
        // Leaving the position clears it and brings back the days chosen before, so they appear in
        // the normalized rule again.
        QCOMPARE(state.normalized(),
            ruleFrom("{\"freq\": \"monthly\", \"interval\": 1, \"monthDays\": [2, " + QByteArray::number(day) + "]}"));
    }

    // Back to "Each" with no days chosen falls back to the anchor's day; the pickers do nothing
    // without a position.
    void eachWithoutDays()
    {
        RepeatEditorState state(
            ruleFrom(R"({"freq": "monthly", "interval": 1, "setPos": {"ordinal": 2, "day": 3}})"), wednesday16April);
        QVERIFY(!state.rule().monthDays);
        state.setMonthlyPosition(false);
        QCOMPARE(state.rule().monthDays, std::optional(Days{16}));
        state.setOrdinal(3);
        state.setKind(Kind::day());
        QVERIFY(!state.rule().setPos);
    }

    void yearlyDaysOfWeek()
    {
        // Sunday 13 April 2025.
        RepeatEditorState state(
            ruleFrom(R"({"freq": "yearly", "interval": 1, "until": "2030-01-01"})"), Anchor{1, 13, 4});
        // The 13th is the second Sunday of its month, yet the yearly position starts at ordinal 1:
        // here the anchor supplies the weekday and the month, not the ordinal.
        state.setYearlyDaysOfWeek(true);
        QCOMPARE(state.rule().setPos, std::optional(RepeatRule::SetPos{1, Kind::weekday(1)}));
        QCOMPARE(state.normalized(),
            ruleFrom(
                R"({"freq": "yearly", "interval": 1, "months": [4], "setPos": {"ordinal": 1, "day": 1}, "until": "2030-01-01"})"));
        QCOMPARE(state.normalized().summary(), u"Yearly in Apr on the first Sunday"_s);
        state.setYearlyDaysOfWeek(false);
        QVERIFY(!state.rule().setPos);
        QCOMPARE(state.rule().months, std::optional(Days{4}));
    }

    // An interval from elsewhere stays as it is until the stepper sets another.
    void intervalIsKeptUntilChanged()
    {
        RepeatEditorState state(ruleFrom(R"({"freq": "weekly", "interval": 1500, "weekdays": [2]})"), wednesday16April);
        // Neither opening nor normalizing may clamp the stored value.
        QCOMPARE(state.normalized().interval, 1500);
        state.setInterval(999);
        QCOMPARE(state.normalized().interval, 999);
    }

    void intervalLabel_data()
    {
        QTest::addColumn<int>("freq");
        QTest::addColumn<QString>("one");
        QTest::addColumn<QString>("two");
        QTest::newRow("hourly") << int(Freq::Hourly) << u"Every hour"_s << u"Every 2 hours"_s;
        QTest::newRow("daily") << int(Freq::Daily) << u"Every day"_s << u"Every 2 days"_s;
        QTest::newRow("weekly") << int(Freq::Weekly) << u"Every week"_s << u"Every 2 weeks"_s;
        QTest::newRow("monthly") << int(Freq::Monthly) << u"Every month"_s << u"Every 2 months"_s;
        QTest::newRow("yearly") << int(Freq::Yearly) << u"Every year"_s << u"Every 2 years"_s;
    }

    void intervalLabel()
    {
        QFETCH(int, freq);
        QFETCH(QString, one);
        QFETCH(QString, two);
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        QCOMPARE(RepeatEditorState::intervalLabel(Freq(freq), 1, english), one);
        QCOMPARE(RepeatEditorState::intervalLabel(Freq(freq), 2, english), two);
        // The locale's digits.
        QCOMPARE(RepeatEditorState::intervalLabel(Freq::Weekly, 12, QLocale(QLocale::Arabic, QLocale::Egypt)),
            u"Every ١٢ weeks"_s);
    }

    // The list is the week rotated to the locale's first day: Sunday in the United States, Monday
    // in France, Saturday in Egypt. The values keep their meaning, so 1 is Sunday wherever it
    // stands.
    void weekOrder()
    {
        QCOMPARE(RepeatEditorState::weekOrder(QLocale(QLocale::English, QLocale::UnitedStates)),
            (Days{1, 2, 3, 4, 5, 6, 7}));
        QCOMPARE(RepeatEditorState::weekOrder(QLocale(QLocale::French, QLocale::France)), (Days{2, 3, 4, 5, 6, 7, 1}));
        QCOMPARE(RepeatEditorState::weekOrder(QLocale(QLocale::Arabic, QLocale::Egypt)), (Days{7, 1, 2, 3, 4, 5, 6}));
    }
};

// The class with Q_OBJECT lives in a source file, so its generated moc code has to be included
// after it.
QTEST_GUILESS_MAIN(RepeatEditorTest)
#include "repeateditortest.moc"
