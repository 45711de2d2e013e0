#pragma once

// Stand-ins for dictation's audio input and recogniser: they log what they are asked in the
// shared permission log, answer as the test chose, and let the test play blocks and partials.

#include "capture/core/voicecapture.h"
#include "testlib/permissionfakes.h"

#include <QStringList>
#include <memory>

namespace VoiceFakes {

using namespace Qt::StringLiterals;
using PermissionFakes::Gate;
using PermissionFakes::Log;

class FakeInput : public AudioInput
{
public:
    explicit FakeInput(std::shared_ptr<Log> log)
        : m_log(std::move(log))
    { }

    StartResult result = StartResult::Started;

    StartResult start() override
    {
        m_log->entries.append(u"input start"_s);
        m_running = result == StartResult::Started;
        return result;
    }
    void stop() override
    {
        if (m_running)
            m_log->entries.append(u"input stop"_s);
        m_running = false;
    }
    bool isRunning() const override { return m_running; }

    /// Hands over a block of `frames` samples of one value, as a running device would.
    void play(qint16 value, int frames = blockFrames)
    {
        if (!m_running)
            return;
        QByteArray block(frames * 2, Qt::Uninitialized);
        auto* samples = reinterpret_cast<qint16*>(block.data());
        std::fill(samples, samples + frames, value);
        Q_EMIT this->samples(block);
    }
    void breakDown()
    {
        m_running = false;
        Q_EMIT failed();
    }

private:
    std::shared_ptr<Log> m_log;
    bool m_running = false;
};

class FakeRecognizer : public Recognizer
{
public:
    explicit FakeRecognizer(std::shared_ptr<Log> log)
        : m_log(std::move(log))
    { }

    /// The locales it can recognise.
    QStringList locales{u"en-US"_s};
    /// Holds `prepare` back, as a model that loads.
    Gate gate;
    /// The transcript `finish` gives.
    QString finalWords;
    /// Bytes fed to the running utterance.
    qsizetype fed = 0;
    bool listening = false;

    QCoro::Task<bool> prepare(QString localeName) override
    {
        m_log->entries.append(u"prepare "_s + localeName);
        auto waiting = gate.pass();
        co_await std::move(waiting);
        co_return locales.contains(localeName);
    }
    void begin() override
    {
        m_log->entries.append(u"begin"_s);
        listening = true;
        fed = 0;
    }
    void feed(const QByteArray& samples) override { fed += samples.size(); }
    QString finish() override
    {
        if (!listening)
            return {};
        m_log->entries.append(u"finish"_s);
        listening = false;
        return finalWords;
    }

    void say(const QString& words) { Q_EMIT partial(words); }
    void breakDown()
    {
        listening = false;
        Q_EMIT failed();
    }

private:
    std::shared_ptr<Log> m_log;
};

/// A capture over fakes that all write to one log; the fakes stay reachable through the pointers.
struct FakeVoice
{
    std::shared_ptr<Log> log = std::make_shared<Log>();
    std::shared_ptr<PermissionFakes::FakeSpeech> speech = std::make_shared<PermissionFakes::FakeSpeech>(log);
    std::shared_ptr<PermissionFakes::FakeMicrophone> microphone
        = std::make_shared<PermissionFakes::FakeMicrophone>(log);
    std::unique_ptr<FakeInput> ownedInput = std::make_unique<FakeInput>(log);
    std::unique_ptr<FakeRecognizer> ownedRecognizer = std::make_unique<FakeRecognizer>(log);
    FakeInput* input = ownedInput.get();
    FakeRecognizer* recognizer = ownedRecognizer.get();

    /// The parts for a `VoiceCapture`, which takes over the input and the recogniser (once).
    VoiceCapture::Parts parts() { return {speech, microphone, std::move(ownedInput), std::move(ownedRecognizer)}; }
};

} // namespace VoiceFakes
