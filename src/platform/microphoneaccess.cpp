/*
 * Grants each microphone permission request at once, without asking the system.
 */
#include "microphoneaccess.h"

MicrophoneAccess::MicrophoneAccess() = default;

MicrophoneAccess::~MicrophoneAccess() = default;

QCoro::Task<bool> MicrophoneAccess::microphoneAuthorized()
{
    co_return true;
}
