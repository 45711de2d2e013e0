#pragma once

#include <QCoroTask>

/// Access to a microphone for dictation: the permission request the dictation and the first-run
/// pages make before recording.
class MicrophoneAccess
{
public:
    MicrophoneAccess();
    virtual ~MicrophoneAccess();

    // Linux asks no permission for audio capture, so this is always granted; a machine without an
    // input device is told "No microphone found." when recording starts.
    /// Whether the application may record; never fails.
    virtual QCoro::Task<bool> microphoneAuthorized();
};
