#include "microphoneaccess.h"

#include <QAudioDevice>
#include <QMediaDevices>

MicrophoneAccess::MicrophoneAccess(DeviceLister lister)
    : m_lister(std::move(lister))
{ }

MicrophoneAccess::~MicrophoneAccess() = default;

QCoro::Task<bool> MicrophoneAccess::microphoneAuthorized()
{
    co_return !audioInputs().isEmpty();
}

QStringList MicrophoneAccess::audioInputs() const
{
    return m_lister ? m_lister() : systemAudioInputs();
}

QStringList MicrophoneAccess::systemAudioInputs()
{
    QStringList names;
    const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
    for (const QAudioDevice& device : inputs)
        names.append(device.description());
    return names;
}
