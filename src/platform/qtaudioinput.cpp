/*
 * Cuts the sample stream of a capture object into blocks of `blockBytes` and emits each one as a
 * signal. The capture object is made by the first `start` that finds its factory and is reused by
 * later ones. `m_running` gates the cutting loop, so a receiver can stop the input from inside the
 * signal.
 */
#include "qtaudioinput.h"

#include "platform/audiocapture.h"
#include "platform/platformmodule.h"

QtAudioInput::QtAudioInput(QObject* parent)
    : AudioInput(parent)
{ }

QtAudioInput::~QtAudioInput()
{
    stop();
}

AudioInput::StartResult QtAudioInput::start()
{
    stop();
    if (!m_capture) {
        const auto create = PlatformModule::factory<AudioCapture::Factory>("dictation", AudioCapture::factoryName);
        if (!create)
            return StartResult::Failed;
        m_capture.reset(create());
    }
    const StartResult result
        = m_capture->start([this](const QByteArray& samples) { received(samples); }, [this] { broke(); });
    // Samples delivered before this line are only collected; the next delivery cuts them.
    m_running = result == StartResult::Started;
    return result;
}

void QtAudioInput::stop()
{
    m_pending.clear();
    if (!m_running)
        return;
    m_running = false;
    m_capture->stop();
}

void QtAudioInput::received(const QByteArray& samples)
{
    m_pending.append(samples);
    qsizetype used = 0;
    while (m_running && m_pending.size() - used >= blockBytes) {
        Q_EMIT this->samples(m_pending.mid(used, blockBytes));
        used += blockBytes;
    }
    // A receiver may have stopped the input, which empties the pending samples.
    if (m_running)
        m_pending.remove(0, used);
}

void QtAudioInput::broke()
{
    m_running = false;
    m_pending.clear();
    Q_EMIT failed();
}
