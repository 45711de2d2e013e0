#include "qtaudioinput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QMediaDevices>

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
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        return StartResult::NoDevice;
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format))
        return StartResult::Failed;

    auto* source = new QAudioSource(device, format, this);
    QIODevice* stream = source->start();
    if (!stream || source->error() != QAudio::NoError || source->state() == QAudio::StoppedState) {
        delete source;
        return StartResult::Failed;
    }
    m_source = source;
    m_device = stream;
    connect(stream, &QIODevice::readyRead, this, &QtAudioInput::read);
    connect(source, &QAudioSource::stateChanged, this, &QtAudioInput::sourceStateChanged);
    return StartResult::Started;
}

void QtAudioInput::stop()
{
    m_pending.clear();
    if (!m_source)
        return;
    QAudioSource* source = m_source;
    m_source = nullptr;
    m_device = nullptr;
    source->disconnect(this);
    source->stop();
    // Stopping may be asked from inside one of the source's own signals.
    source->deleteLater();
}

void QtAudioInput::read()
{
    if (!m_device)
        return;
    m_pending.append(m_device->readAll());
    qsizetype used = 0;
    while (m_source && m_pending.size() - used >= blockBytes) {
        Q_EMIT samples(m_pending.mid(used, blockBytes));
        used += blockBytes;
    }
    // A receiver may have stopped the input, which empties the pending samples.
    if (m_source)
        m_pending.remove(0, used);
}

void QtAudioInput::sourceStateChanged(QAudio::State state)
{
    // The pipe or device delivering nothing for a while is no failure; only an error ends the
    // recording.
    if (state != QAudio::StoppedState || !m_source || m_source->error() == QAudio::NoError)
        return;
    stop();
    Q_EMIT failed();
}
