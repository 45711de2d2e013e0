#pragma once

#include "platform/speechrecognition.h"

#include <QByteArrayView>
#include <QString>
#include <memory>

/// One pocketsphinx decoder, used from one thread at a time. The extra search passes are off, so
/// ending an utterance takes milliseconds and its final transcript is the last partial one.
/// pocketsphinx is called from the module "dictation", loaded by the first `load`.
class PocketsphinxDecoder
{
public:
    /// The module's factory, of type `Factory`: what `load` calls.
    static constexpr const char* factoryName = "velnorLoadPocketsphinxDecoder";
    using Factory = PocketsphinxDecoder* (*)(const SpeechRecognition::Model& model, const QString& grammar);

    /// Loads the model (a few hundred milliseconds for a language model); none when it fails or
    /// the module is missing. With a JSGF `grammar` file the decoder recognises only the grammar's
    /// sentences.
    static std::unique_ptr<PocketsphinxDecoder> load(
        const SpeechRecognition::Model& model, const QString& grammar = {});
    virtual ~PocketsphinxDecoder() = default;
    PocketsphinxDecoder(const PocketsphinxDecoder&) = delete;
    PocketsphinxDecoder& operator=(const PocketsphinxDecoder&) = delete;

    /// Starts an utterance, ending one still running.
    virtual bool start() = 0;
    /// Decodes 16 kHz mono 16-bit little-endian samples of the running utterance.
    virtual bool process(QByteArrayView samples) = 0;
    /// The best transcript so far of the running utterance.
    virtual QString hypothesis() const = 0;
    /// Ends the running utterance and gives its transcript; empty when none runs.
    virtual QString end() = 0;

protected:
    PocketsphinxDecoder() = default;
};
