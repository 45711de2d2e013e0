#pragma once

// Stand-ins for what the first-run pages ask the system: each records its request in a shared log,
// gives the answer the test chose, and can hold it back until the test opens its gate.

#include "platform/notificationcenter.h"
#include "platform/pushregistrar.h"
#include "testlib/permissionfakes.h"

#include <QDBusConnection>
#include <QStringList>
#include <memory>
#include <optional>
#include <stdexcept>

namespace OnboardingFakes {

using namespace Qt::StringLiterals;
using PermissionFakes::FakeMicrophone;
using PermissionFakes::FakeSpeech;
using PermissionFakes::Gate;
using PermissionFakes::Log;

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

} // namespace OnboardingFakes
