#pragma once

// Stand-ins for the system's permission requests: each records its request in a shared log, gives
// the answer the test chose, and can hold it back until the test opens its gate.

#include "platform/microphoneaccess.h"
#include "platform/speechrecognition.h"
#include "store/completion.h"

#include <QStringList>
#include <memory>

namespace PermissionFakes {

using namespace Qt::StringLiterals;

// Holds an answer back until the test opens it.
struct Gate
{
    bool closed = false;
    std::shared_ptr<Completion> event = std::make_shared<Completion>();

    QCoro::Task<> pass()
    {
        if (!closed)
            co_return;
        const std::shared_ptr<Completion> waited = event;
        co_await Completion::wait(waited);
    }
    /// Lets every held answer through at once.
    void open()
    {
        closed = false;
        event->finish();
    }
};

// Every system request, in the order made.
struct Log
{
    QStringList entries;
};

class FakeMicrophone : public MicrophoneAccess
{
public:
    explicit FakeMicrophone(std::shared_ptr<Log> log)
        : m_log(std::move(log))
    { }

    bool granted = true;
    Gate gate;

    QCoro::Task<bool> microphoneAuthorized() override
    {
        m_log->entries.append(u"microphone"_s);
        auto waiting = gate.pass();
        co_await std::move(waiting);
        co_return granted;
    }

private:
    std::shared_ptr<Log> m_log;
};

class FakeSpeech : public SpeechRecognition
{
public:
    explicit FakeSpeech(std::shared_ptr<Log> log)
        : m_log(std::move(log))
    { }

    AuthorizationStatus status = AuthorizationStatus::Authorized;

    QCoro::Task<AuthorizationStatus> requestAuthorization() override
    {
        m_log->entries.append(u"speech"_s);
        co_return status;
    }

private:
    std::shared_ptr<Log> m_log;
};

} // namespace PermissionFakes
