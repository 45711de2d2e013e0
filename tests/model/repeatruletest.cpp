/*
 * Exercises the repeat rule from JSON text to displayed words: decoding and writing back, rejected
 * input, matching against the named presets, summaries, and equality with hashing. In most tests a
 * data slot supplies JSON, ruleFrom() decodes it and the result is compared with the row's
 * expectation. Summaries take weekday and month names from the process-wide locale, so the class
 * pins an environment before the first test and holds it until the last. The one test that
 * switches the locale has to put the English one back for those that follow.
 */
#include "model/repeatrule.h"

#include "model/environment.h"

#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Throws DecodeError when the text cannot be read as a rule. Only rejects() catches it; in the
// other tests the exception escapes and counts as a failure.
RepeatRule ruleFrom(const QByteArray& json)
{
    return JsonCodec::decodeDocument<RepeatRule>(json);
}

// Builds a rule without going through JSON. The weekdays are optional because an absent list and
// an empty one are different rules, and they are stored in the order given, unsorted.
RepeatRule weekly(qint64 interval, std::optional<QList<qint64>> weekdays)
{
    RepeatRule rule;
    rule.freq = RepeatRule::Freq::Weekly;
    rule.interval = interval;
    rule.weekdays = std::move(weekdays);
    return rule;
}

} // namespace

// A slot named with the suffix _data fills the table for the slot of the same name, which then
// runs once per row. The pin is a member so that it outlives each single test function.
class RepeatRuleTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<Environment::Pin> m_pin;

private Q_SLOTS:
    // Runs once before all the tests. The US English locale is what makes expectations such as
    // "Mon, Wed, & Fri" hold on a machine with other regional settings.
    void initTestCase()
    {
        m_pin = std::make_unique<Environment::Pin>(QDateTime(QDate(2025, 3, 10), QTime(10, 0), Qt::UTC),
            QTimeZone("Europe/Paris"), QLocale(QLocale::English, QLocale::UnitedStates));
    }
    // Lets go of the pin after the last test rather than leaving it to the destruction of the test
    // object.
    void cleanupTestCase() { m_pin.reset(); }

    // The second column is what the rule must write back, which differs from the input wherever
    // decoding drops or normalises something: nulls, unknown keys, and unrecognised strings for
    // the day.
    void decodes_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QByteArray>("written");

        QTest::newRow("minimal") << R"({"freq":"daily","interval":1})"_ba
                                 << R"({"freq":"daily","interval":1})"_ba;
        QTest::newRow("nulls read as absent and are not written")
            << R"({"freq":"weekly","interval":2,"weekdays":null,"monthDays":null,"setPos":null,"months":null,"until":null})"_ba
            << R"({"freq":"weekly","interval":2})"_ba;
        QTest::newRow("unknown keys are ignored") << R"({"freq":"hourly","interval":3,"byHour":[1],"tz":"UTC"})"_ba
                                                  << R"({"freq":"hourly","interval":3})"_ba;
        QTest::newRow("every field")
            << R"({"freq":"yearly","interval":2,"weekdays":[2,4],"monthDays":[1,15],"setPos":{"ordinal":-1,"day":"weekday"},"months":[3,1],"until":"2026-12-31"})"_ba
            << R"({"freq":"yearly","interval":2,"monthDays":[1,15],"months":[3,1],"setPos":{"day":"weekday","ordinal":-1},"until":"2026-12-31","weekdays":[2,4]})"_ba;
        // An empty list must not collapse into an absent one. The two compare as unequal and match
        // presets differently, so losing the brackets on a round trip would change the rule.
        QTest::newRow("empty lists stay present") << R"({"freq":"weekly","interval":1,"weekdays":[]})"_ba
                                                  << R"({"freq":"weekly","interval":1,"weekdays":[]})"_ba;
        // Out-of-range numbers are kept as they came. Clamping or refusing them while decoding
        // would alter or lose a rule that merely passes through.
        QTest::newRow("values are not range-checked") << R"({"freq":"monthly","interval":-4,"monthDays":[0,32,-1]})"_ba
                                                      << R"({"freq":"monthly","interval":-4,"monthDays":[0,32,-1]})"_ba;
        QTest::newRow("set position weekday number without range check")
            << R"({"freq":"monthly","interval":1,"setPos":{"ordinal":2,"day":9}})"_ba
            << R"({"freq":"monthly","interval":1,"setPos":{"day":9,"ordinal":2}})"_ba;
        // Any string other than the exact lower-case "weekday" and "weekend" falls back to "day",
        // and the original spelling is not kept: "Day" is written back as "day".
        QTest::newRow("set position any other string reads as day")
            << R"({"freq":"monthly","interval":1,"setPos":{"ordinal":1,"day":"Day"}})"_ba
            << R"({"freq":"monthly","interval":1,"setPos":{"day":"day","ordinal":1}})"_ba;
        QTest::newRow("set position weekend")
            << R"({"freq":"monthly","interval":1,"setPos":{"ordinal":5,"day":"weekend"}})"_ba
            << R"({"freq":"monthly","interval":1,"setPos":{"day":"weekend","ordinal":5}})"_ba;
        QTest::newRow("set position Weekday is case-sensitive")
            << R"({"freq":"monthly","interval":1,"setPos":{"ordinal":1,"day":"Weekday"}})"_ba
            << R"({"freq":"monthly","interval":1,"setPos":{"day":"day","ordinal":1}})"_ba;
    }
    void decodes()
    {
        QFETCH(QByteArray, json);
        QFETCH(QByteArray, written);
        const RepeatRule rule = ruleFrom(json);
        // The expected text is parsed and serialised again, so both sides carry the codec's own
        // formatting and only the content is compared.
        QCOMPARE(JsonCodec::serialize(rule.toJson()), JsonCodec::serialize(JsonCodec::parse(written)));
        // Decoding the written form must give an equal rule, which shows that writing loses
        // nothing the rule had kept.
        QCOMPARE(ruleFrom(JsonCodec::serialize(rule.toJson())), rule);
    }

    // Each row gives the path that the error must name: a dot leads into a nested object and
    // brackets hold a zero-based index, so the text "3" in second place of the list is reported as
    // weekdays[1].
    void rejects_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("path");

        QTest::newRow("freq missing") << R"({"interval":1})"_ba << u"freq"_s;
        QTest::newRow("freq null") << R"({"freq":null,"interval":1})"_ba << u"freq"_s;
        QTest::newRow("freq capitalised") << R"({"freq":"Weekly","interval":1})"_ba << u"freq"_s;
        QTest::newRow("freq unknown") << R"({"freq":"fortnightly","interval":1})"_ba << u"freq"_s;
        QTest::newRow("interval missing") << R"({"freq":"daily"})"_ba << u"interval"_s;
        QTest::newRow("interval with a fraction") << R"({"freq":"daily","interval":1.5})"_ba << u"interval"_s;
        QTest::newRow("interval as text") << R"({"freq":"daily","interval":"1"})"_ba << u"interval"_s;
        QTest::newRow("weekday not an integer")
            << R"({"freq":"weekly","interval":1,"weekdays":[2,"3"]})"_ba << u"weekdays[1]"_s;
        QTest::newRow("set position without day")
            << R"({"freq":"monthly","interval":1,"setPos":{"ordinal":1}})"_ba << u"setPos.day"_s;
        // The fallback to "day" applies to strings only. A null, a boolean or a fraction is an
        // error, and so is leaving the key out.
        QTest::newRow("set position day null")
            << R"({"freq":"monthly","interval":1,"setPos":{"ordinal":1,"day":null}})"_ba << u"setPos.day"_s;
        QTest::newRow("set position day boolean")
            << R"({"freq":"monthly","interval":1,"setPos":{"ordinal":1,"day":true}})"_ba << u"setPos.day"_s;
        QTest::newRow("set position day with a fraction")
            << R"({"freq":"monthly","interval":1,"setPos":{"ordinal":1,"day":2.5}})"_ba << u"setPos.day"_s;
        // This is 2^64 - 1, above the largest signed 64-bit value of 9223372036854775807. It must
        // be refused rather than wrapped or rounded into some weekday.
        QTest::newRow("set position day beyond 64 bits")
            << R"({"freq":"monthly","interval":1,"setPos":{"ordinal":1,"day":18446744073709551615}})"_ba
            << u"setPos.day"_s;
        QTest::newRow("set position without ordinal")
            << R"({"freq":"monthly","interval":1,"setPos":{"day":"day"}})"_ba << u"setPos.ordinal"_s;
        QTest::newRow("until not a string") << R"({"freq":"daily","interval":1,"until":20251231})"_ba << u"until"_s;
        // When the document itself has the wrong shape there is no field to name, so the path is
        // empty.
        QTest::newRow("not an object") << R"(["daily",1])"_ba << QString();
    }
    void rejects()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, path);
        try {
            // The decoded value is of no interest; the next line is reached only if no exception
            // was thrown, and that is the failure.
            ruleFrom(json);
            QFAIL("an unreadable rule was decoded");
        } catch (const DecodeError& error) {
            QCOMPARE(error.path(), path);
        }
    }

    // Ties together the ways to reach a preset: its id must lead back to it, its rule must be
    // recognised as it, and that rule's summary must equal its title. A preset added to only some
    // of those tables fails here.
    void presetsRoundTrip()
    {
        const QList<RepeatRule::Preset> presets = RepeatRule::allPresets();
        QCOMPARE(presets.size(), 10);
        QStringList ids;
        QStringList titles;
        for (const RepeatRule::Preset preset : presets) {
            ids.append(RepeatRule::id(preset));
            titles.append(RepeatRule::title(preset));
            // The lookup returns an optional, and an empty optional never equals a value, so this
            // one check covers both "not found" and "found the wrong one".
            QVERIFY(RepeatRule::presetFromId(RepeatRule::id(preset)) == preset);
            QVERIFY(RepeatRule::rule(preset).preset() == preset);
            QCOMPARE(RepeatRule::rule(preset).summary(), RepeatRule::title(preset));
        }
        // Compares order as well as spelling, so reordering allPresets() fails here too. The ids
        // are also read back by presetFromId(), so changing one makes previously written ids
        // unreadable.
        QCOMPARE(ids,
            QStringList({u"hourly"_s, u"daily"_s, u"weekdays"_s, u"weekends"_s, u"weekly"_s, u"biweekly"_s,
                u"monthly"_s, u"every3Months"_s, u"every6Months"_s, u"yearly"_s}));
        QCOMPARE(titles,
            QStringList({u"Hourly"_s, u"Daily"_s, u"Weekdays"_s, u"Weekends"_s, u"Weekly"_s, u"Biweekly"_s,
                u"Monthly"_s, u"Every 3 Months"_s, u"Every 6 Months"_s, u"Yearly"_s}));
        // Weekdays are numbered from Sunday as 1 to Saturday as 7, so a weekend is 1 and 7, the
        // two ends of the range.
        QVERIFY(RepeatRule::rule(RepeatRule::Preset::Weekends).weekdays == QList<qint64>({1, 7}));
        QCOMPARE(RepeatRule::rule(RepeatRule::Preset::Every6Months).interval, qint64(6));
    }

    // Preset ids and frequency names are separate vocabularies that overlap: "weekly" belongs to
    // both, "every3Months" only to the presets. Both lookups want the exact text, so a capital
    // letter or a trailing space gives no value.
    void readsRawValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isPreset");
        QTest::addColumn<bool>("isFreq");
        QTest::newRow("weekly") << u"weekly"_s << true << true;
        QTest::newRow("hourly") << u"hourly"_s << true << true;
        QTest::newRow("every3Months") << u"every3Months"_s << true << false;
        QTest::newRow("Every3Months") << u"Every3Months"_s << false << false;
        QTest::newRow("Weekly") << u"Weekly"_s << false << false;
        QTest::newRow("monthly with a space") << u"monthly "_s << false << false;
        QTest::newRow("empty") << QString() << false << false;
    }
    void readsRawValues()
    {
        QFETCH(QString, text);
        QFETCH(bool, isPreset);
        QFETCH(bool, isFreq);
        QCOMPARE(RepeatRule::presetFromId(text).has_value(), isPreset);
        QCOMPARE(RepeatRule::freqFromString(text).has_value(), isFreq);
    }

    // The second column holds the id of the expected preset, or an empty string where the rule
    // matches none.
    void matchesPreset_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("preset");

        QTest::newRow("weekdays in order")
            << R"({"freq":"weekly","interval":1,"weekdays":[2,3,4,5,6]})"_ba << u"weekdays"_s;
        // Lists are compared element by element, so the same five days in reverse are no preset,
        // even though summary() sorts them for display.
        QTest::newRow("weekdays reversed")
            << R"({"freq":"weekly","interval":1,"weekdays":[6,5,4,3,2]})"_ba << QString();
        QTest::newRow("weekends") << R"({"freq":"weekly","interval":1,"weekdays":[1,7]})"_ba << u"weekends"_s;
        QTest::newRow("weekends every other week")
            << R"({"freq":"weekly","interval":2,"weekdays":[1,7]})"_ba << QString();
        // A field the preset leaves absent has to be absent in the rule as well; the additional
        // month is enough to prevent the match with weekends.
        QTest::newRow("weekdays with months")
            << R"({"freq":"weekly","interval":1,"weekdays":[1,7],"months":[1]})"_ba << QString();
        QTest::newRow("empty weekdays") << R"({"freq":"weekly","interval":1,"weekdays":[]})"_ba << QString();
        // The end day is the one field left out of the comparison: a daily rule that stops in
        // December is still the daily preset.
        QTest::newRow("end day is not compared")
            << R"({"freq":"daily","interval":1,"until":"2025-12-31"})"_ba << u"daily"_s;
        QTest::newRow("biweekly") << R"({"freq":"weekly","interval":2})"_ba << u"biweekly"_s;
        QTest::newRow("every 3 months") << R"({"freq":"monthly","interval":3})"_ba << u"every3Months"_s;
        QTest::newRow("every 4 months") << R"({"freq":"monthly","interval":4})"_ba << QString();
        QTest::newRow("interval 0") << R"({"freq":"daily","interval":0})"_ba << QString();
        QTest::newRow("monthly with empty month days")
            << R"({"freq":"monthly","interval":1,"monthDays":[]})"_ba << QString();
        QTest::newRow("yearly with set position")
            << R"({"freq":"yearly","interval":1,"setPos":{"ordinal":1,"day":"day"}})"_ba << QString();
        // Weekdays have no effect on the summary of an hourly rule, yet their presence still rules
        // out the preset.
        QTest::newRow("hourly with unread weekdays")
            << R"({"freq":"hourly","interval":1,"weekdays":[2]})"_ba << QString();
    }
    void matchesPreset()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, preset);
        const auto matched = ruleFrom(json).preset();
        // No match becomes an empty string, so a failure prints the ids rather than a bare true or
        // false.
        QCOMPARE(matched ? RepeatRule::id(*matched) : QString(), preset);
    }

    // A rule that matches a preset reads as the preset's title; the others are put together from
    // interval, months, weekdays or position. The rows also settle which fields each frequency
    // takes into account.
    void summary_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("summary");

        QTest::newRow("preset") << R"({"freq":"weekly","interval":1,"weekdays":[2,3,4,5,6]})"_ba << u"Weekdays"_s;
        // The end day does not appear in the text, since the rule still matches the preset and
        // takes its title.
        QTest::newRow("preset with end day")
            << R"({"freq":"daily","interval":1,"until":"2025-12-31"})"_ba << u"Daily"_s;
        QTest::newRow("weekdays sorted for display") << R"({"freq":"weekly","interval":1,"weekdays":[6,5,4,3,2]})"_ba
                                                     << u"Weekly on Mon, Tue, Wed, Thu, & Fri"_s;
        // 5 is Thursday and 2 is Monday, sorted before they are named. Two names are joined by "&"
        // alone, three or more also get a comma before it.
        QTest::newRow("two weekdays") << R"({"freq":"weekly","interval":2,"weekdays":[5,2]})"_ba
                                      << u"Every 2 weeks on Mon & Thu"_s;
        QTest::newRow("three weekdays") << R"({"freq":"weekly","interval":3,"weekdays":[2,4,6]})"_ba
                                        << u"Every 3 weeks on Mon, Wed, & Fri"_s;
        QTest::newRow("one weekday") << R"({"freq":"weekly","interval":1,"weekdays":[4]})"_ba << u"Weekly on Wed"_s;
        QTest::newRow("empty weekdays") << R"({"freq":"weekly","interval":1,"weekdays":[]})"_ba << u"Weekly"_s;
        QTest::newRow("month days") << R"({"freq":"monthly","interval":1,"monthDays":[15,1]})"_ba
                                    << u"Monthly on the 1 & 15"_s;
        // When both are present, the set position wins and the month days are left out of the
        // text.
        QTest::newRow("month days and set position")
            << R"({"freq":"monthly","interval":1,"monthDays":[1,15],"setPos":{"ordinal":-1,"day":"weekday"}})"_ba
            << u"Monthly on the last weekday"_s;
        QTest::newRow("yearly months and set position")
            << R"({"freq":"yearly","interval":1,"months":[3,1],"setPos":{"ordinal":2,"day":1}})"_ba
            << u"Yearly in Jan & Mar on the second Sunday"_s;
        QTest::newRow("every 2 years")
            << R"({"freq":"yearly","interval":2,"months":[3],"setPos":{"ordinal":2,"day":1}})"_ba
            << u"Every 2 years in Mar on the second Sunday"_s;
        // Month days count only for monthly rules. This rule matches no preset because the list is
        // present, but the composed text comes out as "Yearly" all the same.
        QTest::newRow("yearly ignores month days")
            << R"({"freq":"yearly","interval":1,"monthDays":[4]})"_ba << u"Yearly"_s;
        QTest::newRow("weekend day") << R"({"freq":"monthly","interval":2,"setPos":{"ordinal":1,"day":"weekend"}})"_ba
                                     << u"Every 2 months on the first weekend day"_s;
        // Only 1 to 5 have their own ordinal word, so 7 reads as "last", just as -1 does.
        QTest::newRow("any day, ordinal 7 reads last")
            << R"({"freq":"monthly","interval":1,"setPos":{"ordinal":7,"day":"day"}})"_ba
            << u"Monthly on the last day"_s;
        // An interval other than 1 is printed as it is, including zero and negative numbers.
        QTest::newRow("interval 0") << R"({"freq":"daily","interval":0})"_ba << u"Every 0 days"_s;
        QTest::newRow("negative interval") << R"({"freq":"hourly","interval":-3})"_ba << u"Every -3 hours"_s;
        QTest::newRow("daily ignores other fields")
            << R"({"freq":"daily","interval":3,"weekdays":[2],"monthDays":[1],"months":[2]})"_ba << u"Every 3 days"_s;
        QTest::newRow("weekly ignores month fields")
            << R"({"freq":"weekly","interval":1,"weekdays":[1],"months":[2],"setPos":{"ordinal":1,"day":2}})"_ba
            << u"Weekly on Sun"_s;
        // Numbers outside the data model come from other clients; they must read as something, never crash.
        QTest::newRow("weekday 8 wraps to Sunday")
            << R"({"freq":"weekly","interval":1,"weekdays":[8,2]})"_ba << u"Weekly on Mon & Sun"_s;
        // Weekdays repeat every seven: 0 is the day before Sunday, so Saturday, and -6 is 1 - 7,
        // so Sunday. Sorting uses the raw numbers, -6 before 0. In the row above, 8 likewise sorts
        // after 2, which puts Sunday behind Monday.
        QTest::newRow("weekdays 0 and negative")
            << R"({"freq":"weekly","interval":1,"weekdays":[0,-6]})"_ba << u"Weekly on Sun & Sat"_s;
        // 2^63 - 1 is a multiple of 7, so it lands on the same day as 0, Saturday.
        QTest::newRow("huge weekday") << R"({"freq":"weekly","interval":1,"weekdays":[9223372036854775807]})"_ba
                                      << u"Weekly on Sat"_s;
        // Months do not wrap as weekdays do. A number with no month is printed as a number, in its
        // sorted place: -1, 0, 2, 13 gives "-1, 0, Feb, & 13".
        QTest::newRow("months out of range")
            << R"({"freq":"yearly","interval":1,"months":[13,0,-1,2]})"_ba << u"Yearly in -1, 0, Feb, & 13"_s;
        QTest::newRow("set position weekday 0")
            << R"({"freq":"monthly","interval":1,"setPos":{"ordinal":1,"day":0}})"_ba
            << u"Monthly on the first Saturday"_s;
        // This is the lowest 64-bit value. Subtracting 1 before taking the remainder by 7 would
        // overflow, so the reduction has to come first; the result is 6, Friday.
        QTest::newRow("set position weekday far below range")
            << R"({"freq":"monthly","interval":1,"setPos":{"ordinal":-1,"day":-9223372036854775808}})"_ba
            << u"Monthly on the last Friday"_s;
    }
    void summary()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, summary);
        QCOMPARE(ruleFrom(json).summary(), summary);
    }

    // Only the names and the word joining them follow the locale; the sentence around them stays
    // English, hence "Every 2 weeks on lun. et jeu.".
    void summaryFollowsTheLocale()
    {
        Environment::setLocaleOverride(QLocale(QLocale::French, QLocale::France));
        const QString text = weekly(2, QList<qint64>{5, 2}).summary();
        // The interval is not set here, so the expected "Yearly" also relies on a new rule
        // starting with an interval of 1.
        RepeatRule yearly;
        yearly.freq = RepeatRule::Freq::Yearly;
        yearly.months = QList<qint64>{3};
        const QString yearlyText = yearly.summary();
        // Restored before the comparisons, because a failing QCOMPARE leaves the function at once
        // and the later tests would then run in French.
        Environment::setLocaleOverride(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(text, u"Every 2 weeks on lun. et jeu."_s);
        QCOMPARE(yearlyText, u"Yearly in mars"_s);
    }

    // The words stop at "fifth"; zero, other negatives and anything larger read as "last", down to
    // the smallest 64-bit number.
    void words_data()
    {
        QTest::addColumn<qint64>("ordinal");
        QTest::addColumn<QString>("word");
        QTest::newRow("1") << qint64(1) << u"first"_s;
        QTest::newRow("2") << qint64(2) << u"second"_s;
        QTest::newRow("3") << qint64(3) << u"third"_s;
        QTest::newRow("4") << qint64(4) << u"fourth"_s;
        QTest::newRow("5") << qint64(5) << u"fifth"_s;
        QTest::newRow("-1") << qint64(-1) << u"last"_s;
        QTest::newRow("0") << qint64(0) << u"last"_s;
        QTest::newRow("6") << qint64(6) << u"last"_s;
        QTest::newRow("min") << std::numeric_limits<qint64>::min() << u"last"_s;
    }
    void words()
    {
        QFETCH(qint64, ordinal);
        QFETCH(QString, word);
        QCOMPARE(RepeatRule::SetPos::ordinalName(ordinal), word);
    }

    void kindNames()
    {
        using Kind = RepeatRule::SetPos::Kind;
        QCOMPARE(Kind::day().name(), u"day"_s);
        QCOMPARE(Kind::weekdayAny().name(), u"weekday"_s);
        QCOMPARE(Kind::weekend().name(), u"weekend day"_s);
        QCOMPARE(Kind::weekday(1).name(), u"Sunday"_s);
        QCOMPARE(Kind::weekday(7).name(), u"Saturday"_s);
        // 9 is two past Saturday, the 7, so it wraps to 2, Monday. The number itself is kept when
        // the rule is written to JSON.
        QCOMPARE(Kind::weekday(9).name(), u"Monday"_s);
    }

    // Checks the second JSON form, the in-memory JSONValue, against the same rules as the written
    // text: absent fields have no key, while an empty list keeps its own.
    void jsonValue()
    {
        const JSONValue biweekly = RepeatRule::rule(RepeatRule::Preset::Biweekly).jsonValue();
        QVERIFY(biweekly.isObject());
        QCOMPARE(biweekly.toObject(), (JSONObject{{u"freq"_s, JSONValue(u"weekly"_s)}, {u"interval"_s, JSONValue(2)}}));

        const RepeatRule full = ruleFrom(
            R"({"freq":"monthly","interval":1,"weekdays":[],"setPos":{"ordinal":-1,"day":3},"until":"2025-06-30"})");
        const JSONObject object = full.jsonValue().toObject();
        // The empty weekdays list is there, whereas monthDays and months, which the input did not
        // mention, have no key, not even with a null.
        QCOMPARE(object.keys(), QStringList({u"freq"_s, u"interval"_s, u"setPos"_s, u"until"_s, u"weekdays"_s}));
        QCOMPARE(object.value(u"weekdays"_s), JSONValue(JSONArray()));
        QCOMPARE(
            object.value(u"setPos"_s), JSONValue(JSONObject{{u"ordinal"_s, JSONValue(-1)}, {u"day"_s, JSONValue(3)}}));
        // The value must read back as the same rule when it reaches the server inside a patch.
        QCOMPARE(RepeatRule::fromJson(full.jsonValue().toJson()), full);
    }

    // Most rows change a single field of one full rule, so a field forgotten in the comparison or
    // in the hash makes exactly its own row fail.
    void equality_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<bool>("equal");

        const QByteArray base
            = R"({"freq":"monthly","interval":2,"weekdays":[2],"monthDays":[1,15],"setPos":{"ordinal":1,"day":2},"months":[3],"until":"2025-12-31"})";
        QTest::newRow("same") << base << base << true;
        QTest::newRow("null and missing") << R"({"freq":"weekly","interval":1,"weekdays":null})"_ba
                                          << R"({"freq":"weekly","interval":1})"_ba << true;
        QTest::newRow("key order") << R"({"interval":1,"freq":"daily"})"_ba
                                   << R"({"freq":"daily","interval":1})"_ba << true;
        // replace() edits the array in place, so each row works on a copy of the base. It also
        // changes every occurrence, which is why the search texts are ones that appear only once.
        QTest::newRow("freq") << base << QByteArray(base).replace("monthly", "yearly") << false;
        QTest::newRow("interval") << base << QByteArray(base).replace("\"interval\":2", "\"interval\":3") << false;
        QTest::newRow("weekdays") << base << QByteArray(base).replace("[2]", "[3]") << false;
        QTest::newRow("month days order") << base << QByteArray(base).replace("[1,15]", "[15,1]") << false;
        QTest::newRow("ordinal") << base << QByteArray(base).replace("\"ordinal\":1", "\"ordinal\":-1") << false;
        QTest::newRow("kind number") << base << QByteArray(base).replace("\"day\":2", "\"day\":3") << false;
        QTest::newRow("kind case") << base << QByteArray(base).replace("\"day\":2", "\"day\":\"weekday\"") << false;
        QTest::newRow("months") << base << QByteArray(base).replace("[3]", "[4]") << false;
        QTest::newRow("until") << base << QByteArray(base).replace("2025-12-31", "2025-12-30") << false;
        // The leading comma is removed together with the key, otherwise the remaining text would
        // not be valid JSON.
        QTest::newRow("until absent") << base << QByteArray(base).replace(R"(,"until":"2025-12-31")", "") << false;
        QTest::newRow("empty and absent list") << R"({"freq":"weekly","interval":1,"weekdays":[]})"_ba
                                               << R"({"freq":"weekly","interval":1})"_ba << false;
        // Both rules hold one empty list, but in different fields. A hash that mixed in only the
        // contents, without regard to the field, would make them collide.
        QTest::newRow("empty list in another field") << R"({"freq":"weekly","interval":1,"weekdays":[]})"_ba
                                                     << R"({"freq":"weekly","interval":1,"monthDays":[]})"_ba << false;
    }
    void equality()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(bool, equal);
        const RepeatRule first = ruleFrom(a);
        const RepeatRule second = ruleFrom(b);
        // Equal rules must hash alike for hashed containers to work. Demanding different hashes
        // for unequal rules is stricter than that contract, so a changed hash function may fail
        // here through a mere collision. The fixed seed keeps the outcome repeatable.
        QCOMPARE(first == second, equal);
        if (equal)
            QCOMPARE(qHash(first, 7), qHash(second, 7));
        else
            QVERIFY(qHash(first, 7) != qHash(second, 7));
    }

    void kindEquality()
    {
        using Kind = RepeatRule::SetPos::Kind;
        QCOMPARE(Kind::weekday(2), Kind::weekday(2));
        QVERIFY(Kind::weekday(2) != Kind::weekday(3));
        QVERIFY(Kind::day() != Kind::weekdayAny());
        // Sunday is a weekend day, but the kind "weekend" and the single weekday 1 are different
        // choices and must stay unequal.
        QVERIFY(Kind::weekend() != Kind::weekday(1));
        QCOMPARE(qHash(Kind::weekday(4), 1), qHash(Kind::weekday(4), 1));
        QVERIFY(qHash(Kind::weekday(4), 1) != qHash(Kind::weekday(5), 1));
        // The enums need distinct hashes for distinct values too, with the same seed on both sides
        // so that only the value can make the difference.
        QVERIFY(qHash(RepeatRule::Freq::Daily, 1) != qHash(RepeatRule::Freq::Weekly, 1));
        QVERIFY(qHash(RepeatRule::Preset::Weekly, 1) != qHash(RepeatRule::Preset::Biweekly, 1));
    }
};

QTEST_GUILESS_MAIN(RepeatRuleTest)
#include "repeatruletest.moc"
