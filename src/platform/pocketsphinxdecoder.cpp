/*
 * Has the module "dictation" build the decoder and wraps the raw pointer it returns, so the caller
 * owns it.
 */
#include "pocketsphinxdecoder.h"

#include "platform/platformmodule.h"

std::unique_ptr<PocketsphinxDecoder> PocketsphinxDecoder::load(
    const SpeechRecognition::Model& model, const QString& grammar)
{
    const auto create = PlatformModule::factory<Factory>("dictation", factoryName);
    return std::unique_ptr<PocketsphinxDecoder>(create ? create(model, grammar) : nullptr);
}
