#pragma once

#include "platform/audioinput.h"

#include <QAudioSource>
#include <QIODevice>
#include <QPointer>

/// The default audio input through Qt Multimedia (PulseAudio, or PipeWire's PulseAudio server),
/// read on the main thread as it arrives and cut into blocks.
class QtAudioInput : public AudioInput
{
    Q_OBJECT

public:
    explicit QtAudioInput(QObject* parent = nullptr);
    ~QtAudioInput() override;

    StartResult start() override;
    void stop() override;
    bool isRunning() const override { return m_source != nullptr; }

private:
    void read();
    void sourceStateChanged(QAudio::State state);

    QPointer<QAudioSource> m_source;
    QPointer<QIODevice> m_device;
    /// Samples read but not yet a whole block.
    QByteArray m_pending;
};
