#pragma once

#include <QCoroTask>
#include <QStringList>
#include <functional>

/// Access to a microphone for dictation: the permission request the dictation and the first-run
/// pages make before recording.
class MicrophoneAccess
{
public:
    /// Lists the descriptions of the audio input devices.
    using DeviceLister = std::function<QStringList()>;

    /// Without a lister, the devices come from Qt Multimedia.
    explicit MicrophoneAccess(DeviceLister lister = {});
    virtual ~MicrophoneAccess();

    // Linux asks no permission for audio capture: granted when an audio input device exists (QMediaDevices).
    /// Whether the application may record; never fails.
    virtual QCoro::Task<bool> microphoneAuthorized();

    /// The audio input devices this machine offers now.
    QStringList audioInputs() const;
    /// The audio input devices Qt Multimedia reports (needs a QCoreApplication).
    static QStringList systemAudioInputs();

private:
    DeviceLister m_lister;
};
