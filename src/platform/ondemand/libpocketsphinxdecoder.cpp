// The module "dictation", its recogniser half: a decoder of pocketsphinx.

#include "platform/pocketsphinxdecoder.h"

#include <QFile>
#include <pocketsphinx.h>

namespace {

class LibPocketsphinxDecoder : public PocketsphinxDecoder
{
public:
    // Takes over the decoder, which the destructor frees.
    explicit LibPocketsphinxDecoder(ps_decoder_t* decoder)
        : m_decoder(decoder)
    { }

    ~LibPocketsphinxDecoder() override
    {
        if (m_inUtterance)
            ps_end_utt(m_decoder);
        ps_free(m_decoder);
    }

    bool start() override
    {
        // Closes a running utterance and drops its transcript. If the new start then fails,
        // process() refuses samples until a later start succeeds.
        end();
        m_inUtterance = ps_start_utt(m_decoder) >= 0;
        return m_inUtterance;
    }

    bool process(QByteArrayView samples) override
    {
        if (!m_inUtterance)
            return false;
        const auto* data = reinterpret_cast<const int16*>(samples.constData());
        // The decoder counts samples, not bytes: 3200 bytes are 1600 samples, a tenth of a second
        // at 16 kHz. The two FALSE arguments keep the search running as data arrives and say that
        // this is not the whole utterance.
        return ps_process_raw(m_decoder, data, size_t(samples.size() / 2), FALSE, FALSE) >= 0;
    }

    QString hypothesis() const override
    {
        if (!m_inUtterance)
            return {};
        // Null means nothing has been recognised yet, which becomes an empty string.
        const char* text = ps_get_hyp(m_decoder, nullptr);
        return text ? QString::fromUtf8(text) : QString();
    }

    QString end() override
    {
        if (!m_inUtterance)
            return {};
        m_inUtterance = false;
        // Ending comes before reading the transcript, because it runs the frames still buffered
        // through the search.
        ps_end_utt(m_decoder);
        const char* text = ps_get_hyp(m_decoder, nullptr);
        return text ? QString::fromUtf8(text) : QString();
    }

private:
    ps_decoder_t* m_decoder;
    bool m_inUtterance = false;
};

} // namespace

extern "C" Q_DECL_EXPORT PocketsphinxDecoder* velnorLoadPocketsphinxDecoder(
    const SpeechRecognition::Model& model, const QString& grammar)
{
    const QByteArray acoustic = QFile::encodeName(model.acousticModel);
    const QByteArray dictionary = QFile::encodeName(model.dictionary);
    // A grammar takes the place of the language model, so only one of the two flags is passed,
    // with its matching file.
    const QByteArray searchFlag = grammar.isEmpty() ? QByteArrayLiteral("-lm") : QByteArrayLiteral("-jsgf");
    const QByteArray search = QFile::encodeName(grammar.isEmpty() ? model.languageModel : grammar);
    // Without the flat-lexicon and best-path passes the final result is ready as soon as the
    // utterance ends, and it is what the user last saw.
    cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", acoustic.constData(), "-dict",
        dictionary.constData(), searchFlag.constData(), search.constData(), "-fwdflat", "no", "-bestpath", "no",
        "-logfn", "/dev/null", nullptr);
    if (!config)
        return nullptr;
    ps_decoder_t* decoder = ps_init(config);
    // The decoder keeps its own reference to the configuration, so this one is dropped whether or
    // not ps_init succeeded.
    cmd_ln_free_r(config);
    if (!decoder)
        return nullptr;
    return new LibPocketsphinxDecoder(decoder);
}
