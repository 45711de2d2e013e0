// Next occurrence of a repeating task, by frequency, for series that started long ago: the cost must
// not grow with the age of the start.

#include "model/repeatrule.h"

#include <QTimeZone>
#include <benchmark/benchmark.h>

namespace {

RepeatRule rule(const char* json)
{
    return JsonCodec::decodeDocument<RepeatRule>(QByteArrayView(json));
}

const char* const kRules[] = {
    R"({"freq":"hourly","interval":3})",
    R"({"freq":"daily","interval":1})",
    R"({"freq":"weekly","interval":2,"weekdays":[2,4]})",
    R"({"freq":"monthly","interval":1,"monthDays":[31]})",
    R"({"freq":"monthly","interval":1,"setPos":{"ordinal":-1,"day":"weekday"}})",
    R"({"freq":"yearly","interval":1,"months":[2],"setPos":{"ordinal":5,"day":6}})",
    // Rules that scan their whole bound before giving up.
    R"({"freq":"monthly","interval":12,"monthDays":[30,31]})",
    R"({"freq":"weekly","interval":999,"weekdays":[1]})",
};

const char* const kNames[] = {
    "hourly/3",
    "daily",
    "weekly/2 Mon+Wed",
    "monthly 31st",
    "monthly last weekday",
    "yearly 5th Fri of Feb",
    "monthly/12 30th+31st from Feb (no match)",
    "weekly/999 Sun",
};

// range(0): rule index; range(1): years between the start and now (negative: a start in the years
// past 2037, which the zone database describes only by its rule).
void nextDay(benchmark::State& state)
{
    const RepeatRule repeat = rule(kRules[state.range(0)]);
    RepeatRule::Day start{2025 - state.range(1), 2, 14};
    for (auto _ : state) {
        auto next = repeat.nextDay(start);
        benchmark::DoNotOptimize(next);
    }
    state.SetLabel(kNames[state.range(0)]);
}

void advance(benchmark::State& state)
{
    const RepeatRule repeat = rule(kRules[state.range(0)]);
    const QTimeZone zone("Europe/Paris");
    const std::optional<QDateTime> reminder = QDateTime(QDate(2025 - int(state.range(1)), 2, 14), QTime(9, 30), zone);
    const std::optional<QString> deadline = QStringLiteral("2025-02-16");
    for (auto _ : state) {
        auto moved = repeat.advance(reminder, deadline, zone);
        benchmark::DoNotOptimize(moved);
    }
    state.SetLabel(kNames[state.range(0)]);
}

void firstFire(benchmark::State& state)
{
    const RepeatRule repeat = rule(R"({"freq":"weekly","interval":1,"weekdays":[2]})");
    const QTimeZone zone("Europe/Paris");
    const QDateTime now(QDate(2025, 3, 11), QTime(10, 0), zone);
    for (auto _ : state) {
        auto fire = repeat.firstFire(now, zone);
        benchmark::DoNotOptimize(fire);
    }
}

void ruleAndAge(benchmark::internal::Benchmark* benchmark)
{
    for (int64_t index = 0; index < int64_t(std::size(kRules)); ++index) {
        for (int64_t years : {0, 25, -15})
            benchmark->Args({index, years});
    }
}

} // namespace

BENCHMARK(nextDay)->Apply(ruleAndAge);
BENCHMARK(advance)->Apply(ruleAndAge);
BENCHMARK(firstFire);
