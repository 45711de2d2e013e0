// test-labels: unit
#include "detail/core/repeatchoices.h"
#include "model/jsoncodec.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Empty bytes mean no rule, both for the rule a test starts from and for the one it expects. They
// must be caught before parsing, as they are not a JSON document.
std::optional<RepeatRule> ruleFrom(const QByteArray& json)
{
    if (json.isEmpty())
        return std::nullopt;
    return RepeatRule::fromJson(JsonCodec::parse(json));
}

} // namespace

// Covers the repeat menu as plain functions: selectionTag() maps a rule to the tag of its row,
// options() lists the rows for that rule, and select() maps a tapped tag back to a rule. The
// current rule is passed to each, because it decides whether a custom row exists and which end day
// a new pick inherits.
class RepeatMenuTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Which row is marked, and whether the rule gets a row of its own under the presets.
    void selection_data()
    {
        QTest::addColumn<QByteArray>("rule");
        QTest::addColumn<QString>("tag");

        QTest::newRow("no rule") << QByteArray() << u"never"_s;
        // The end day plays no part in the match, so a weekly rule that ends is still "weekly".
        QTest::newRow("weekly with an end day")
            << QByteArray(R"({"freq": "weekly", "interval": 1, "until": "2026-06-30"})") << u"weekly"_s;
        QTest::newRow("Monday to Friday")
            << QByteArray(R"({"freq": "weekly", "interval": 1, "weekdays": [2, 3, 4, 5, 6]})") << u"weekdays"_s;
        QTest::newRow("weekends") << QByteArray(R"({"freq": "weekly", "interval": 1, "weekdays": [1, 7]})")
                                  << u"weekends"_s;
        QTest::newRow("every two weeks") << QByteArray(R"({"freq": "weekly", "interval": 2})") << u"biweekly"_s;
        QTest::newRow("every three months") << QByteArray(R"({"freq": "monthly", "interval": 3})") << u"every3Months"_s;
        // The frequency and interval fit the weekly preset, but the weekdays do not, so the rule
        // is custom.
        QTest::newRow("Monday and Wednesday")
            << QByteArray(R"({"freq": "weekly", "interval": 1, "weekdays": [2, 4]})") << u"custom"_s;
        QTest::newRow("every three days") << QByteArray(R"({"freq": "daily", "interval": 3})") << u"custom"_s;
        QTest::newRow("a monthly position")
            << QByteArray(R"({"freq": "monthly", "interval": 1, "setPos": {"ordinal": 1, "day": 2}})") << u"custom"_s;
        // Weekday lists are compared in order: the same five days reversed do not match [2, 3, 4,
        // 5, 6].
        QTest::newRow("weekdays stored backwards")
            << QByteArray(R"({"freq": "weekly", "interval": 1, "weekdays": [6, 5, 4, 3, 2]})") << u"custom"_s;
        // An empty list is not the same as a missing one, and the weekly preset has no list.
        QTest::newRow("an empty weekday list is no preset")
            << QByteArray(R"({"freq": "weekly", "interval": 1, "weekdays": []})") << u"custom"_s;
    }

    void selection()
    {
        QFETCH(QByteArray, rule);
        QFETCH(QString, tag);
        const auto given = ruleFrom(rule);
        QCOMPARE(RepeatMenuChoices::selectionTag(given), tag);

        const QList<RepeatMenuChoices::Option> options = RepeatMenuChoices::options(given);
        QStringList tags;
        for (const auto& option : options)
            tags.append(option.tag);
        // The presets keep this order whatever the rule is, and the custom row can only follow
        // them. A new preset has to be added here in its place.
        QStringList expected{u"never"_s, u"hourly"_s, u"daily"_s, u"weekdays"_s, u"weekends"_s, u"weekly"_s,
            u"biweekly"_s, u"monthly"_s, u"every3Months"_s, u"every6Months"_s, u"yearly"_s};
        if (tag == u"custom")
            expected.append(u"custom"_s);
        QCOMPARE(tags, expected);
        // The comparison above ends the test on a mismatch, so these positions exist. Counting
        // from 0, "every3Months" is at 8.
        QCOMPARE(options.at(0).title, u"Never"_s);
        QCOMPARE(options.at(8).title, u"Every 3 Months"_s);
        // The custom row is titled with the rule's own summary. Every row of data tagged "custom"
        // has a rule, so the dereference holds.
        if (tag == u"custom")
            QCOMPARE(options.last().title, given->summary());
    }

    // What a pick hands on: "never" nothing, a preset its rule with the current end day, the
    // custom row and unknown tags no pick at all.
    void select_data()
    {
        QTest::addColumn<QByteArray>("rule");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<bool>("picks");
        QTest::addColumn<QByteArray>("picked");

        QTest::newRow("daily from no rule")
            << QByteArray() << u"daily"_s << true << QByteArray(R"({"freq": "daily", "interval": 1})");
        QTest::newRow("monthly keeps the end day")
            << QByteArray(R"({"freq": "weekly", "interval": 1, "until": "2026-06-30"})") << u"monthly"_s << true
            << QByteArray(R"({"freq": "monthly", "interval": 1, "until": "2026-06-30"})");
        // Only the end day carries over: the weekdays [2, 4] give way to the preset's five.
        QTest::newRow("a preset from a custom rule keeps the end day")
            << QByteArray(R"({"freq": "weekly", "interval": 1, "weekdays": [2, 4], "until": "2026-01-31"})")
            << u"weekdays"_s << true
            << QByteArray(R"({"freq": "weekly", "interval": 1, "weekdays": [2, 3, 4, 5, 6], "until": "2026-01-31"})");
        // This is a pick whose result is no rule, unlike the rows below, which are no pick at all.
        QTest::newRow("never drops the rule and its end day")
            << QByteArray(R"({"freq": "weekly", "interval": 1, "until": "2026-06-30"})") << u"never"_s << true
            << QByteArray();
        QTest::newRow("the custom row picks nothing")
            << QByteArray(R"({"freq": "daily", "interval": 3})") << u"custom"_s << false << QByteArray();
        QTest::newRow("an unknown tag picks nothing") << QByteArray() << u"fortnightly"_s << false << QByteArray();
    }

    void select()
    {
        QFETCH(QByteArray, rule);
        QFETCH(QString, tag);
        QFETCH(bool, picks);
        QFETCH(QByteArray, picked);
        // The result has two levels: the outer optional tells whether anything was picked, the
        // inner one holds the rule or, for "never", nothing.
        const auto choice = RepeatMenuChoices::select(tag, ruleFrom(rule));
        QCOMPARE(choice.has_value(), picks);
        // Without a pick there is no value to read, so "picked" is left unchecked.
        if (choice)
            QCOMPARE(*choice, ruleFrom(picked));
    }
};

QTEST_GUILESS_MAIN(RepeatMenuTest)
#include "repeatmenutest.moc"
