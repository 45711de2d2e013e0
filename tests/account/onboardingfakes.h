#pragma once

// Stand-ins for what the first-run pages ask the system: each records its request in a shared log,
// gives the answer the test chose, and can hold it back until the test opens its gate.

#include "platform/microphoneaccess.h"
#include "platform/notificationcenter.h"
#include "platform/pushregistrar.h"
#include "platform/speechrecognition.h"
#include "store/completion.h"

#include <QDBusConnection>
#include <QStringList>
#include <memory>
#include <optional>
#include <stdexcept>

namespace OnboardingFakes {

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

// Every system request of the pages, in the order made.
struct Log
{
    QStringList entries;
};

class FakeCenter : public NotificationCenter
{
public:
    enum class Answer
    {
        Grant,
        Refuse,
        Fail,
    };

    FakeCenter(const QString& path, std::shared_ptr<Log> log)
        : NotificationCenter(path, QDBusConnection(u"onboarding-no-bus"_s))
        , m_log(std::move(log))
    { }

    Answer answer = Answer::Grant;
    Gate gate;
    QList<int> options;
    /// What a status read answers (after `statusGate`); the real centre's answer when unset.
    std::optional<AuthorizationStatus> status;
    Gate statusGate;

    QCoro::Task<AuthorizationStatus> authorizationStatus() override
    {
        auto waiting = statusGate.pass();
        co_await std::move(waiting);
        if (status)
            co_return *status;
        auto reading = NotificationCenter::authorizationStatus();
        co_return co_await std::move(reading);
    }

    QCoro::Task<bool> requestAuthorization(int requested) override
    {
        options.append(requested);
        m_log->entries.append(u"notifications"_s);
        auto waiting = gate.pass();
        co_await std::move(waiting);
        if (answer == Answer::Fail)
            throw std::runtime_error("no notification service");
        co_return answer == Answer::Grant;
    }

private:
    std::shared_ptr<Log> m_log;
};

class FakePush : public PushRegistrar
{
public:
    explicit FakePush(std::shared_ptr<Log> log)
        : m_log(std::move(log))
    { }

    Gate gate;

    QCoro::Task<> registerForPushIfAuthorized() override
    {
        m_log->entries.append(u"push"_s);
        auto waiting = gate.pass();
        co_await std::move(waiting);
    }

private:
    std::shared_ptr<Log> m_log;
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

} // namespace OnboardingFakes
