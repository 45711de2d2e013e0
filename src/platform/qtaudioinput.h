#pragma once

#include "platform/audioinput.h"

#include <memory>

class AudioCapture;

/// The default audio input through Qt Multimedia (PulseAudio, or PipeWire's PulseAudio server),
/// read on the main thread as it arrives and cut into blocks. Qt Multimedia is called from the
/// module "dictation", loaded by the first `start`; without it the input fails to start.
class QtAudioInput : public AudioInput
{
    Q_OBJECT

public:
    explicit QtAudioInput(QObject* parent = nullptr);
    ~QtAudioInput() override;

    StartResult start() override;
    void stop() override;
    bool isRunning() const override { return m_running; }

private:
    void received(const QByteArray& samples);
    void broke();

    std::unique_ptr<AudioCapture> m_capture;
    bool m_running = false;
    /// Samples read but not yet a whole block.
    QByteArray m_pending;
};
