#pragma once

#include "platform/recognizer.h"
#include "platform/speechrecognition.h"

#include <QPointer>

class SpeechEngine;

/// Dictation's recogniser on Linux: pocketsphinx with Debian's models (English only). Each model
/// loads once per process, off the main thread, and is kept; decoding runs on the model's own
/// thread, so the main thread only hands over samples and receives partial transcripts.
class PocketsphinxRecognizer : public Recognizer
{
    Q_OBJECT

public:
    struct Options
    {
        /// Where the models live.
        QString modelRoot = SpeechRecognition::defaultModelRoot.toString();
        /// A JSGF grammar to decode with instead of the language model: only its sentences are
        /// recognised. For tests of exact transcripts; the application leaves it empty.
        QString grammar;
    };

    /// With the installed models and their language model.
    explicit PocketsphinxRecognizer(QObject* parent = nullptr);
    explicit PocketsphinxRecognizer(Options options, QObject* parent = nullptr);
    ~PocketsphinxRecognizer() override;

    QCoro::Task<bool> prepare(QString localeName) override;
    void begin() override;
    void feed(const QByteArray& samples) override;
    QString finish() override;

private:
    void useEngine(SpeechEngine* engine);
    void engineHypothesis(quint64 utterance, const QString& text);
    void engineBroke(quint64 utterance);

    Options m_options;
    SpeechEngine* m_engine = nullptr;
    /// The running utterance; 0 when none.
    quint64 m_utterance = 0;
};
