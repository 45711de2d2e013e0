// The dictation recogniser on spoken sentences: how fast it decodes against the length of the
// audio (real-time factor), how long after speech begins the first partial transcript would
// show, and how long ending an utterance takes. Arg 0 decodes with the application's language
// model, arg 1 with the test grammar of the sentences.
#include "platform/audioinput.h"
#include "platform/pocketsphinxdecoder.h"
#include "testlib/speechfixtures.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

struct Spoken
{
    QList<QByteArray> sentences;
    QTemporaryDir folder;

    Spoken()
    {
        for (const SpeechFixtures::Sentence& sentence : SpeechFixtures::sentences())
            sentences.append(SpeechFixtures::readSamples(SpeechFixtures::speak(sentence.words, folder.path())));
    }
};

const Spoken& spoken()
{
    static const Spoken all;
    return all;
}

std::unique_ptr<PocketsphinxDecoder> loadDecoder(bool grammar)
{
    const auto model = SpeechRecognition().model(u"en-US");
    if (!model)
        return nullptr;
    return PocketsphinxDecoder::load(*model, grammar ? SpeechFixtures::grammarPath() : QString());
}

void BM_DictationDecode(benchmark::State& state)
{
    const auto decoder = loadDecoder(state.range(0) == 1);
    const Spoken& audio = spoken();
    if (!decoder || audio.sentences.contains(QByteArray())) {
        state.SkipWithError("no model or no spoken fixtures");
        return;
    }
    double audioSeconds = 0;
    double decodeSeconds = 0;
    double firstPartialMs = 0;
    double endMs = 0;
    qint64 utterances = 0;
    for (auto _ : state) {
        for (const QByteArray& samples : audio.sentences) {
            QElapsedTimer clock;
            clock.start();
            decoder->start();
            qsizetype firstLoud = -1;
            double latency = -1;
            for (qsizetype at = 0; at < samples.size(); at += AudioInput::blockBytes) {
                const QByteArrayView block
                    = QByteArrayView(samples).sliced(at, qMin(AudioInput::blockBytes, samples.size() - at));
                if (firstLoud < 0 && SpeechFixtures::isSpeech(block))
                    firstLoud = at;
                QElapsedTimer blockClock;
                blockClock.start();
                decoder->process(block);
                const bool heard = !decoder->hypothesis().isEmpty();
                // Live, this block ends its real-time span after the first loud one, then decodes.
                if (heard && latency < 0 && firstLoud >= 0) {
                    const double audioMs = double(at + block.size() - firstLoud) / (AudioInput::sampleRate * 2) * 1000;
                    latency = audioMs + double(blockClock.nsecsElapsed()) / 1e6;
                }
            }
            QElapsedTimer endClock;
            endClock.start();
            benchmark::DoNotOptimize(decoder->end());
            endMs += double(endClock.nsecsElapsed()) / 1e6;
            decodeSeconds += double(clock.nsecsElapsed()) / 1e9;
            audioSeconds += double(samples.size()) / (AudioInput::sampleRate * 2);
            firstPartialMs += qMax(latency, 0.0);
            ++utterances;
        }
    }
    state.counters["rtf"] = decodeSeconds / audioSeconds;
    state.counters["first_partial_ms"] = firstPartialMs / double(utterances);
    state.counters["end_ms"] = endMs / double(utterances);
}
BENCHMARK(BM_DictationDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
