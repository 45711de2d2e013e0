#include "capture/core/captureparser.h"

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Thursday evening in Paris: most day words resolve to a later day, some times have passed.
const QDateTime benchNow(QDate(2025, 3, 13), QTime(19, 30), QTimeZone("Europe/Paris"));

const QStringList& corpus()
{
    static const QStringList sentences = [] {
        QStringList list;
        QFile file(QStringLiteral(VELNOR_BENCH_DATA_DIR "/capture-corpus.txt"));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read the capture corpus: %s", qPrintable(file.fileName()));
        for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
            if (!line.isEmpty() && !line.startsWith(u'#'))
                list.append(line);
        }
        return list;
    }();
    return sentences;
}

// The whole corpus, sentence after sentence, as the bar parses at every keystroke: a new parser
// value per sentence, the expressions shared.
void BM_CaptureParseCorpus(benchmark::State& state)
{
    const QStringList& sentences = corpus();
    const QTimeZone zone("Europe/Paris");
    CaptureParser(benchNow, zone).parse(sentences.first());
    for (auto _ : state) {
        for (const QString& sentence : sentences)
            benchmark::DoNotOptimize(CaptureParser(benchNow, zone).parse(sentence));
    }
    state.SetItemsProcessed(state.iterations() * sentences.size());
    state.counters["corpus"] = double(sentences.size());
}
BENCHMARK(BM_CaptureParseCorpus)->Unit(benchmark::kMicrosecond);

// Each sentence timed on its own, many rounds: the tail a keystroke can meet.
void BM_CaptureParseLatency(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const QStringList& sentences = corpus();
    const QTimeZone zone("Europe/Paris");
    std::vector<double> samples;
    samples.reserve(std::size_t(sentences.size()) * 64);
    CaptureParser(benchNow, zone).parse(sentences.first());
    for (auto _ : state) {
        for (const QString& sentence : sentences) {
            const auto start = Clock::now();
            benchmark::DoNotOptimize(CaptureParser(benchNow, zone).parse(sentence));
            samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
    }
    std::sort(samples.begin(), samples.end());
    auto percentile = [&](double p) { return samples[std::min(samples.size() - 1, std::size_t(p * samples.size()))]; };
    state.counters["p50_us"] = percentile(0.50);
    state.counters["p99_us"] = percentile(0.99);
    state.counters["max_us"] = samples.back();
    state.counters["corpus"] = double(sentences.size());
    state.SetItemsProcessed(state.iterations() * sentences.size());
}
BENCHMARK(BM_CaptureParseLatency)->Unit(benchmark::kMicrosecond)->Iterations(64);

} // namespace
