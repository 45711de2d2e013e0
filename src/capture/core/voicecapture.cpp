/*
 * Runs a dictation: it asks for speech and microphone permission, prepares the recogniser, starts
 * the audio input, then feeds samples to the recogniser and shows its words as a formatted
 * transcript. Starting is a coroutine that may be overtaken while it waits, so stop() advances a
 * generation counter that start() compares after each wait. The recording flag decides whether
 * samples and partial words are accepted. The private setters signal a change after storing it,
 * and stay silent when the value is the same.
 */
#include "voicecapture.h"

#include "capture/core/transcriptformat.h"
#include "model/environment.h"
#include "platform/pocketsphinxrecognizer.h"
#include "platform/qtaudioinput.h"

#include <QPointer>
#include <QSettings>
#include <cmath>

using namespace Qt::StringLiterals;

QString rawValue(VoiceLanguage language)
{
    return language == VoiceLanguage::Fr ? u"fr"_s : u"en"_s;
}

// Compares with what rawValue gives for each language, so reading and writing the setting can't
// drift apart; unknown text gives none.
std::optional<VoiceLanguage> voiceLanguage(QStringView raw)
{
    for (const VoiceLanguage language : allVoiceLanguages) {
        if (raw == rawValue(language))
            return language;
    }
    return std::nullopt;
}

QString localeName(VoiceLanguage language)
{
    return language == VoiceLanguage::Fr ? u"fr-FR"_s : u"en-US"_s;
}

// A part left null gets its default implementation, so a caller can replace just the ones it wants
// to.
VoiceCapture::VoiceCapture(Parts parts, QObject* parent)
    : QObject(parent)
    , m_speech(parts.speech ? std::move(parts.speech) : std::make_shared<SpeechRecognition>())
    , m_microphone(parts.microphone ? std::move(parts.microphone) : std::make_shared<MicrophoneAccess>())
    , m_input(parts.input ? std::move(parts.input) : std::make_unique<QtAudioInput>())
    , m_recognizer(parts.recognizer ? std::move(parts.recognizer) : std::make_unique<PocketsphinxRecognizer>())
    , m_language(savedLanguage())
{
    connect(m_input.get(), &AudioInput::samples, this, &VoiceCapture::receiveSamples);
    // A broken device or recogniser ends the recording with what was heard, without a message.
    connect(m_input.get(), &AudioInput::failed, this, &VoiceCapture::stop);
    connect(m_recognizer.get(), &Recognizer::partial, this, &VoiceCapture::receivePartial);
    connect(m_recognizer.get(), &Recognizer::failed, this, &VoiceCapture::stop);
}

VoiceCapture::~VoiceCapture()
{
    stop();
}

QCoro::Task<> VoiceCapture::start()
{
    // Ends a running recording and overtakes a start still waiting. It has to come before the
    // generation is read below, since it advances the counter.
    stop();
    setTranscript({});
    setErrorMessage({});
    QPointer<VoiceCapture> self(this);
    const quint64 generation = m_generation;
    // The permission services must outlive a capture destroyed while they answer.
    const std::shared_ptr<SpeechRecognition> speech = m_speech;
    const std::shared_ptr<MicrophoneAccess> microphone = m_microphone;
    // After each wait: the capture may be gone, or stopped or started again meanwhile.
    auto overtaken = [&self, generation] { return !self || self->m_generation != generation; };

    auto askingSpeech = speech->speechAuthorized();
    const bool speechAllowed = co_await std::move(askingSpeech);
    if (overtaken())
        co_return;
    if (!speechAllowed) {
        setErrorMessage(tr("Allow Speech Recognition for Velnor in Settings."));
        co_return;
    }

    auto askingMicrophone = microphone->microphoneAuthorized();
    const bool microphoneAllowed = co_await std::move(askingMicrophone);
    if (overtaken())
        co_return;
    if (!microphoneAllowed) {
        setErrorMessage(tr("Allow the microphone for Velnor in Settings."));
        co_return;
    }

    // The language is read here, after both permissions, so a change made while they were being
    // asked still counts for this recording.
    auto preparing = m_recognizer->prepare(localeName(m_language));
    const bool recognizerReady = co_await std::move(preparing);
    if (overtaken())
        co_return;
    if (!recognizerReady) {
        setErrorMessage(tr("Dictation isn’t available right now."));
        co_return;
    }

    // Nothing is awaited from here on, so no further check for being overtaken follows. A failed
    // start returns before the recogniser begins.
    switch (m_input->start()) {
    case AudioInput::StartResult::NoDevice:
        setErrorMessage(tr("No microphone found."));
        co_return;
    case AudioInput::StartResult::Failed:
        setErrorMessage(tr("Couldn’t start the microphone."));
        co_return;
    case AudioInput::StartResult::Started:
        break;
    }
    // The recogniser begins before the flag is set, because samples are dropped until then and it
    // must be ready for the first one passed on.
    m_recognizer->begin();
    setRecording(true);
}

void VoiceCapture::stop()
{
    // Advanced even when nothing is recording, which is how a start still waiting for an answer
    // gets cancelled.
    ++m_generation;
    m_input->stop();
    // finish() is called just for a recogniser that has begun. The flag is cleared afterwards, so
    // a second stop skips this step.
    if (m_isRecording) {
        const QString final = m_recognizer->finish();
        // An empty final result leaves the last partial transcript in place instead of wiping it.
        if (!final.isEmpty())
            setTranscript(formatTranscript(final));
    }
    setRecording(false);
    setLevel(0);
}

void VoiceCapture::setLanguage(VoiceLanguage language)
{
    // Saved even when the language is unchanged: the current one may come from the system locale,
    // and choosing it makes it a stored preference.
    QSettings().setValue(languageKey.toString(), rawValue(language));
    if (m_language == language)
        return;
    m_language = language;
    Q_EMIT languageChanged();
}

VoiceLanguage VoiceCapture::savedLanguage()
{
    const QVariant stored = QSettings().value(languageKey.toString());
    // A missing, non-text or unknown setting falls through to the first interface language, where
    // "fr-CA" gives French and anything not starting with "fr" gives English.
    if (stored.typeId() == QMetaType::QString) {
        if (const auto language = voiceLanguage(stored.toString()))
            return *language;
    }
    const QString preferred = Environment::locale().uiLanguages().value(0, u"en"_s);
    return preferred.startsWith(u"fr"_s) ? VoiceLanguage::Fr : VoiceLanguage::En;
}

float VoiceCapture::inputLevel(QByteArrayView samples)
{
    // Two bytes make one sample; an odd last byte is ignored, and fewer than two bytes give level
    // 0, which also avoids dividing by zero below.
    const qsizetype count = samples.size() / 2;
    if (count == 0)
        return 0;
    const auto* values = reinterpret_cast<const qint16*>(samples.data());
    double sum = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const double value = values[i] / 32768.0;
        sum += value * value;
    }
    // The root mean square times eight, so that moderate sound already moves the meter: a steady
    // amplitude of 1024 is 0.03125 and gives 0.25, while 4096 is 0.125 and reaches the top at 1.
    const double level = 8 * std::sqrt(sum / double(count));
    if (std::isnan(level))
        return 0;
    return float(std::clamp(level, 0.0, 1.0));
}

void VoiceCapture::receiveSamples(const QByteArray& samples)
{
    // Samples that arrive outside a recording are dropped, so a late one can't raise the level
    // again after stop() has set it to 0.
    if (!m_isRecording)
        return;
    m_recognizer->feed(samples);
    setLevel(inputLevel(samples));
}

void VoiceCapture::receivePartial(const QString& words)
{
    // Each partial replaces the whole transcript and is formatted afresh, so a time can change
    // from words to digits as more is heard.
    if (m_isRecording)
        setTranscript(formatTranscript(words));
}

void VoiceCapture::setTranscript(const QString& transcript)
{
    if (m_transcript == transcript)
        return;
    m_transcript = transcript;
    Q_EMIT transcriptChanged();
}

void VoiceCapture::setRecording(bool recording)
{
    if (m_isRecording == recording)
        return;
    m_isRecording = recording;
    Q_EMIT isRecordingChanged();
}

void VoiceCapture::setLevel(float level)
{
    if (m_level == level)
        return;
    m_level = level;
    Q_EMIT levelChanged();
}

void VoiceCapture::setErrorMessage(const QString& message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    Q_EMIT errorMessageChanged();
}
