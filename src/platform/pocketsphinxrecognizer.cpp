#include "pocketsphinxrecognizer.h"

#include "platform/pocketsphinxdecoder.h"

#include <QCoroFuture>
#include <QFuture>
#include <QHash>
#include <QThread>
#include <QtConcurrent>
#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

/// One loaded model with the thread that decodes with it. Made on first use of its model and kept
/// for the life of the process, since loading costs a third of a second and 100 MB. Every decoder
/// call runs on the engine's thread, in the order the main thread asked for them; utterances are
/// numbered so that a new one takes over and stale results are recognised.
class SpeechEngine : public QObject
{
    Q_OBJECT

public:
    /// The engine for the model and grammar; loading starts on first request.
    static SpeechEngine* obtain(const SpeechRecognition::Model& model, const QString& grammar)
    {
        // Only the main thread asks for engines.
        static QHash<QString, SpeechEngine*> engines;
        const QString key = model.acousticModel + u'|' + model.languageModel + u'|' + model.dictionary + u'|' + grammar;
        SpeechEngine*& engine = engines[key];
        if (!engine)
            engine = new SpeechEngine(model, grammar);
        return engine;
    }

    /// Finishes when the model has loaded or failed to.
    QFuture<void> loading() const { return m_loading; }
    /// Whether the model loaded; valid once `loading()` has finished.
    bool ready() const { return m_decoder != nullptr; }

    quint64 begin()
    {
        static std::atomic<quint64> lastUtterance = 0;
        const quint64 utterance = ++lastUtterance;
        QMetaObject::invokeMethod(
            this, [this, utterance] { startUtterance(utterance); }, Qt::QueuedConnection);
        return utterance;
    }

    void feed(quint64 utterance, const QByteArray& samples)
    {
        QMetaObject::invokeMethod(
            this, [this, utterance, samples] { process(utterance, samples); }, Qt::QueuedConnection);
    }

    /// Waits until the samples handed over so far are decoded, then ends the utterance.
    QString finish(quint64 utterance)
    {
        QString text;
        QMetaObject::invokeMethod(
            this, [this, utterance, &text] { text = endUtterance(utterance); }, Qt::BlockingQueuedConnection);
        return text;
    }

Q_SIGNALS:
    /// Emitted on the engine's thread whenever the utterance's best transcript changes.
    void hypothesis(quint64 utterance, const QString& text);
    void broke(quint64 utterance);

private:
    SpeechEngine(const SpeechRecognition::Model& model, const QString& grammar)
    {
        auto* thread = new QThread;
        thread->setObjectName(u"speech"_s);
        thread->start();
        moveToThread(thread);
        m_loading
            = QtConcurrent::run([this, model, grammar] { m_decoder = PocketsphinxDecoder::load(model, grammar); });
    }

    void startUtterance(quint64 utterance)
    {
        m_last.clear();
        m_current = m_decoder->start() ? utterance : 0;
        if (!m_current)
            Q_EMIT broke(utterance);
    }

    void process(quint64 utterance, const QByteArray& samples)
    {
        if (utterance != m_current)
            return;
        if (!m_decoder->process(samples)) {
            m_decoder->end();
            m_current = 0;
            Q_EMIT broke(utterance);
            return;
        }
        const QString text = m_decoder->hypothesis();
        if (text != m_last) {
            m_last = text;
            Q_EMIT hypothesis(utterance, text);
        }
    }

    QString endUtterance(quint64 utterance)
    {
        if (utterance != m_current)
            return {};
        m_current = 0;
        return m_decoder->end();
    }

    QFuture<void> m_loading;
    // Written once by the loading job, then used only on the engine's thread.
    std::unique_ptr<PocketsphinxDecoder> m_decoder;
    quint64 m_current = 0;
    QString m_last;
};

PocketsphinxRecognizer::PocketsphinxRecognizer(QObject* parent)
    : PocketsphinxRecognizer(Options(), parent)
{ }

PocketsphinxRecognizer::PocketsphinxRecognizer(Options options, QObject* parent)
    : Recognizer(parent)
    , m_options(std::move(options))
{ }

PocketsphinxRecognizer::~PocketsphinxRecognizer()
{
    finish();
}

QCoro::Task<bool> PocketsphinxRecognizer::prepare(QString localeName)
{
    const std::optional<SpeechRecognition::Model> model = SpeechRecognition(m_options.modelRoot).model(localeName);
    if (!model)
        co_return false;
    QPointer<PocketsphinxRecognizer> self(this);
    SpeechEngine* engine = SpeechEngine::obtain(*model, m_options.grammar);
    co_await engine->loading();
    if (!self || !engine->ready())
        co_return false;
    useEngine(engine);
    co_return true;
}

void PocketsphinxRecognizer::useEngine(SpeechEngine* engine)
{
    if (engine == m_engine)
        return;
    finish();
    if (m_engine)
        disconnect(m_engine, nullptr, this, nullptr);
    m_engine = engine;
    connect(engine, &SpeechEngine::hypothesis, this, &PocketsphinxRecognizer::engineHypothesis);
    connect(engine, &SpeechEngine::broke, this, &PocketsphinxRecognizer::engineBroke);
}

void PocketsphinxRecognizer::begin()
{
    if (!m_engine)
        return;
    finish();
    m_utterance = m_engine->begin();
}

void PocketsphinxRecognizer::feed(const QByteArray& samples)
{
    if (m_utterance)
        m_engine->feed(m_utterance, samples);
}

QString PocketsphinxRecognizer::finish()
{
    if (!m_utterance)
        return {};
    return m_engine->finish(std::exchange(m_utterance, 0));
}

void PocketsphinxRecognizer::engineHypothesis(quint64 utterance, const QString& text)
{
    if (utterance == m_utterance)
        Q_EMIT partial(text);
}

void PocketsphinxRecognizer::engineBroke(quint64 utterance)
{
    if (utterance != m_utterance)
        return;
    m_utterance = 0;
    Q_EMIT failed();
}

#include "pocketsphinxrecognizer.moc"
