#pragma once

#include "platform/speechrecognition.h"

#include <QByteArrayView>
#include <QString>
#include <memory>

struct ps_decoder_s;

/// One pocketsphinx decoder, used from one thread at a time. The extra search passes are off, so
/// ending an utterance takes milliseconds and its final transcript is the last partial one.
class PocketsphinxDecoder
{
public:
    /// Loads the model (a few hundred milliseconds for a language model); none when it fails.
    /// With a JSGF `grammar` file the decoder recognises only the grammar's sentences.
    static std::unique_ptr<PocketsphinxDecoder> load(
        const SpeechRecognition::Model& model, const QString& grammar = {});
    ~PocketsphinxDecoder();
    PocketsphinxDecoder(const PocketsphinxDecoder&) = delete;
    PocketsphinxDecoder& operator=(const PocketsphinxDecoder&) = delete;

    /// Starts an utterance, ending one still running.
    bool start();
    /// Decodes 16 kHz mono 16-bit little-endian samples of the running utterance.
    bool process(QByteArrayView samples);
    /// The best transcript so far of the running utterance.
    QString hypothesis() const;
    /// Ends the running utterance and gives its transcript; empty when none runs.
    QString end();

private:
    explicit PocketsphinxDecoder(ps_decoder_s* decoder);

    ps_decoder_s* m_decoder;
    bool m_inUtterance = false;
};
