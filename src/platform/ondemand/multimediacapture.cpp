// The module "dictation", its recording half: the default audio input through Qt Multimedia.

#include "platform/audiocapture.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QMediaDevices>
#include <QPointer>

namespace {

class MultimediaCapture : public AudioCapture
{
public:
    ~MultimediaCapture() override { stop(); }

    AudioInput::StartResult start(std::function<void(const QByteArray&)> received, std::function<void()> broke) override
    {
        // A recording still running ends first, and its callbacks are not called again.
        stop();
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        if (device.isNull())
            return AudioInput::StartResult::NoDevice;
        QAudioFormat format;
        format.setSampleRate(AudioInput::sampleRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        // Nothing here converts samples, so a device that can't deliver 16-bit mono at this rate
        // is refused.
        if (!device.isFormatSupported(format))
            return AudioInput::StartResult::Failed;

        auto* source = new QAudioSource(device, format);
        QIODevice* stream = source->start();
        if (!stream || source->error() != QAudio::NoError || source->state() == QAudio::StoppedState) {
            // Nothing is connected yet, so the source can be deleted at once, unlike in stop().
            delete source;
            return AudioInput::StartResult::Failed;
        }
        m_source = source;
        // The source is the context of both connections, so neither callback outlives it. The
        // stream belongs to the source too.
        m_connections = {
            QObject::connect(stream, &QIODevice::readyRead, source,
                [stream, received = std::move(received)] { received(stream->readAll()); }),
            QObject::connect(source, &QAudioSource::stateChanged, source,
                [this, source, broke = std::move(broke)](QAudio::State state) {
                    // The pipe or device delivering nothing for a while is no failure; only an
                    // error ends the recording.
                    if (state != QAudio::StoppedState || source->error() == QAudio::NoError)
                        return;
                    // Stopping first lets broke() find the recording already ended, so it may
                    // start a new one.
                    stop();
                    broke();
                }),
        };
        return AudioInput::StartResult::Started;
    }

    void stop() override
    {
        QAudioSource* source = m_source;
        if (!source)
            return;
        // Forgetting the source and cutting its connections before stopping it keeps the state
        // change caused by source->stop() from reaching the handler, and makes a nested stop()
        // return at once.
        m_source = nullptr;
        for (const QMetaObject::Connection& connection : std::exchange(m_connections, {}))
            QObject::disconnect(connection);
        source->stop();
        // Stopping may be asked from inside one of the source's own signals.
        source->deleteLater();
    }

private:
    QPointer<QAudioSource> m_source;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace

// The caller owns the capture; deleting it stops the recording.
extern "C" Q_DECL_EXPORT AudioCapture* velnorCreateAudioCapture()
{
    return new MultimediaCapture;
}
