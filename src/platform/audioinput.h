#pragma once

#include <QByteArray>
#include <QObject>

/// A source of speech audio for dictation: 16 kHz mono signed 16-bit samples, handed over on the
/// main thread in blocks of `blockFrames` frames.
class AudioInput : public QObject
{
    Q_OBJECT

public:
    static constexpr int sampleRate = 16000;
    /// 64 ms at 16 kHz: the block the level meter and the recogniser see.
    static constexpr int blockFrames = 1024;
    static constexpr int blockBytes = blockFrames * 2;

    enum class StartResult
    {
        Started,
        /// There is no input device to record from.
        NoDevice,
        /// A device exists but would not start.
        Failed,
    };
    Q_ENUM(StartResult)

    using QObject::QObject;

    /// Starts recording; blocks follow through `samples` until `stop()`.
    virtual StartResult start() = 0;
    /// Stops recording; no block follows. Safe to call when nothing runs.
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;

Q_SIGNALS:
    /// One block of little-endian 16-bit samples (`blockBytes` long, except perhaps the last).
    void samples(const QByteArray& block);
    /// The device failed while recording; nothing more will come.
    void failed();
};
