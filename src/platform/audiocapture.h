#pragma once

#include "platform/audioinput.h"

#include <QByteArray>
#include <functional>

/// Recording from the default input device through Qt Multimedia, made by the module "dictation"
/// (Qt Multimedia and the sound libraries load with it). Main thread.
class AudioCapture
{
public:
    /// The module's factory, of type `Factory`.
    static constexpr const char* factoryName = "velnorCreateAudioCapture";
    using Factory = AudioCapture* (*)();

    virtual ~AudioCapture() = default;

    /// Starts recording 16 kHz mono signed 16-bit samples, ending an earlier recording. `received`
    /// gets the samples as they arrive, in pieces of any size; `broke` is called once when the
    /// device fails, after which the recording is over. Neither is called after `stop()`.
    virtual AudioInput::StartResult start(std::function<void(const QByteArray&)> received, std::function<void()> broke)
        = 0;
    /// Stops recording; safe to call when nothing runs, and from inside `received` or `broke`.
    virtual void stop() = 0;
};
