#pragma once

#include "platform/audioinput.h"
#include "platform/microphoneaccess.h"
#include "platform/recognizer.h"
#include "platform/speechrecognition.h"

#include <QByteArrayView>
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <array>
#include <memory>

/// The languages of dictation, French first.
enum class VoiceLanguage
{
    Fr,
    En,
};

inline constexpr std::array allVoiceLanguages{VoiceLanguage::Fr, VoiceLanguage::En};
/// "fr" or "en": the value of the "voiceLanguage" setting.
QString rawValue(VoiceLanguage language);
std::optional<VoiceLanguage> voiceLanguage(QStringView raw);
/// The recognition locale: "fr-FR" or "en-US".
QString localeName(VoiceLanguage language);

/// Speech capture for dictation: records from the default input, streams the audio to the
/// recogniser in the chosen language, and publishes the live transcript, whether it records, the
/// input level and the sentence to show when a start failed. Lives on the main thread; the sheet
/// that dictates owns one while it is shown.
class VoiceCapture : public QObject
{
    Q_OBJECT
    /// The best transcript so far of the current recording, formatted for reading.
    Q_PROPERTY(QString transcript READ transcript NOTIFY transcriptChanged)
    /// From the moment audio runs until `stop()`.
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY isRecordingChanged)
    /// The level of the latest audio block, 0 to 1.
    Q_PROPERTY(float level READ level NOTIFY levelChanged)
    /// What to show when a start failed; empty otherwise.
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)

public:
    /// What the capture is built from; each one left empty gets the Linux default (pocketsphinx,
    /// Qt Multimedia, and the permission checks of this platform).
    struct Parts
    {
        std::shared_ptr<SpeechRecognition> speech;
        std::shared_ptr<MicrophoneAccess> microphone;
        std::unique_ptr<AudioInput> input;
        std::unique_ptr<Recognizer> recognizer;
    };

    /// The settings key of the dictation language (default settings, not the shared ones).
    static constexpr QStringView languageKey = u"voiceLanguage";

    /// Idle, in the saved language.
    explicit VoiceCapture(Parts parts = {}, QObject* parent = nullptr);
    ~VoiceCapture() override;

    /// Stops what runs, clears the transcript and the error, checks the permissions, readies the
    /// recogniser and starts recording. Ends when recording runs or an error sentence is set;
    /// never throws. A `stop()` while it waits ends it without recording.
    QCoro::Task<> start();
    /// Ends the recording and takes the recogniser's final transcript. Keeps `transcript` and
    /// `errorMessage`. Safe at any time.
    void stop();

    QString transcript() const { return m_transcript; }
    bool isRecording() const { return m_isRecording; }
    float level() const { return m_level; }
    QString errorMessage() const { return m_errorMessage; }
    VoiceLanguage language() const { return m_language; }
    /// Also stores the language as the "voiceLanguage" setting, equal or not.
    void setLanguage(VoiceLanguage language);

    /// The stored dictation language; without one, French when the user's first preferred
    /// language is French, else English.
    static VoiceLanguage savedLanguage();
    /// 8 × the root mean square of the samples (16-bit), within 0 and 1.
    static float inputLevel(QByteArrayView samples);

Q_SIGNALS:
    void transcriptChanged();
    void isRecordingChanged();
    void levelChanged();
    void errorMessageChanged();
    void languageChanged();

private:
    void receiveSamples(const QByteArray& samples);
    void receivePartial(const QString& words);
    void setTranscript(const QString& transcript);
    void setRecording(bool recording);
    void setLevel(float level);
    void setErrorMessage(const QString& message);

    std::shared_ptr<SpeechRecognition> m_speech;
    std::shared_ptr<MicrophoneAccess> m_microphone;
    std::unique_ptr<AudioInput> m_input;
    std::unique_ptr<Recognizer> m_recognizer;

    QString m_transcript;
    bool m_isRecording = false;
    float m_level = 0;
    QString m_errorMessage;
    VoiceLanguage m_language;
    /// Moves on at every stop, so that a start still waiting knows it was overtaken.
    quint64 m_generation = 0;
};
