#pragma once

// Spoken sentences for the dictation tests: synthesised with espeak-ng and converted with sox to
// the 16 kHz mono 16-bit audio that dictation records, plus a JSGF grammar of the same sentences
// with which the recogniser hears them exactly.

#include "platform/audioinput.h"
#include "platform/recognizer.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTimer>
#include <memory>

namespace SpeechFixtures {

struct Sentence
{
    /// What espeak-ng says, and the recogniser's raw words for it.
    QString words;
    /// The transcript dictation shows for it.
    QString transcript;
};

/// The sentences of the grammar in tests/data/speech/tasks.gram.
const QList<Sentence>& sentences();
QString grammarPath();
/// The application's recogniser, decoding with the grammar of the sentences.
std::unique_ptr<Recognizer> grammarRecognizer();

/// Speaks `words` into a WAV file in `folder` (0.3 s of silence before and after); empty when
/// espeak-ng or sox failed, with the reason in `error`.
QString speak(const QString& words, const QString& folder, QString* error = nullptr);
/// The samples of a 16-bit PCM WAV file; empty when it is not one.
QByteArray readSamples(const QString& wavPath);
/// The input level above which a block is speech rather than the silence around it.
inline constexpr float speechLevel = 0.05f;
/// Whether a block of samples is loud enough to be speech.
bool isSpeech(QByteArrayView block);

} // namespace SpeechFixtures

/// An audio input that plays samples as if a microphone heard them: a block per `interval` (0: as
/// fast as the event loop runs), then silence.
class PlayedAudioInput : public AudioInput
{
    Q_OBJECT

public:
    explicit PlayedAudioInput(QByteArray samples, int intervalMs = 0, QObject* parent = nullptr);

    StartResult start() override;
    void stop() override;
    bool isRunning() const override { return m_running; }
    /// Whether every sample has been handed over.
    bool finished() const { return m_position >= m_samples.size(); }

private:
    void next();

    QByteArray m_samples;
    qsizetype m_position = 0;
    bool m_running = false;
    QTimer m_timer;
};
