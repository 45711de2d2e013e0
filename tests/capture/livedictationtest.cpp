// test-labels: audio
// Dictation through Qt Multimedia and a private PulseAudio whose only source is a pipe: the test
// speaks sentences into the pipe at real-time pace while the capture records, as a user would
// into a microphone. The recogniser decodes with the grammar of the sentences.
#include "capture/core/voicecapture.h"
#include "platform/pocketsphinxrecognizer.h"
#include "testlib/coro.h"
#include "testlib/speechfixtures.h"

#include <QAudioDevice>
#include <QDir>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

using namespace Qt::StringLiterals;

class LiveDictationTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_run;
    QProcess m_server;
    QString m_fifo;

    QString pulseServer() const { return u"unix:"_s + m_run.filePath(u"native"_s); }

    QString pactl(const QStringList& arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"PULSE_SERVER"_s, pulseServer());
        process.setProcessEnvironment(environment);
        process.start(u"pactl"_s, arguments);
        process.waitForFinished(5000);
        return process.exitCode() == 0 ? QString::fromUtf8(process.readAllStandardOutput()) : QString();
    }

    // Writes the samples into the pipe at the pace a device would play them, while the event loop
    // runs; returns when all are written. `firstLoud` is when the first loud block went in.
    void speakIntoThePipe(
        const QByteArray& samples, QElapsedTimer& clock, qint64& firstLoud, const std::function<void()>& afterEachBlock)
    {
        const int pipe = ::open(QFile::encodeName(m_fifo).constData(), O_WRONLY | O_NONBLOCK);
        QVERIFY2(pipe >= 0, "the pipe source has no reader");
        QElapsedTimer pace;
        pace.start();
        qsizetype written = 0;
        firstLoud = -1;
        while (written < samples.size()) {
            const qint64 due = qint64(pace.elapsed()) * AudioInput::sampleRate * 2 / 1000;
            while (written < samples.size() && written <= due) {
                const QByteArray block = samples.mid(written, AudioInput::blockBytes);
                if (firstLoud < 0 && SpeechFixtures::isSpeech(block))
                    firstLoud = clock.elapsed();
                QCOMPARE(::write(pipe, block.constData(), size_t(block.size())), ssize_t(block.size()));
                written += block.size();
                afterEachBlock();
            }
            QTest::qWait(16);
        }
        ::close(pipe);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(u"VelnorTests"_s);
        QCoreApplication::setApplicationName(u"livedictationtest"_s);
        QSettings().clear();
        QVERIFY(m_run.isValid());
        m_fifo = m_run.filePath(u"fifo"_s);

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_RUNTIME_DIR"_s, m_run.path());
        environment.insert(u"HOME"_s, m_run.path());
        environment.remove(u"PULSE_SERVER"_s);
        m_server.setProcessEnvironment(environment);
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start(u"pulseaudio"_s,
            {u"-n"_s, u"--daemonize=no"_s, u"--exit-idle-time=-1"_s, u"--use-pid-file=no"_s, u"--disable-shm=yes"_s,
                u"-L"_s, u"module-native-protocol-unix socket=%1 auth-anonymous=1"_s.arg(m_run.filePath(u"native"_s)),
                u"-L"_s,
                u"module-pipe-source source_name=testmic file=%1 format=s16le rate=16000 channels=1"_s.arg(m_fifo),
                u"--log-level=error"_s});
        QVERIFY2(m_server.waitForStarted(5000), qPrintable(m_server.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(pactl({u"info"_s}).contains(u"Server Name"_s), 5000);
        // Qt Multimedia reads the server's address when it first connects.
        qputenv("PULSE_SERVER", pulseServer().toUtf8());
        QCOMPARE(QMediaDevices::defaultAudioInput().isNull(), false);
    }

    void cleanupTestCase()
    {
        m_server.kill();
        m_server.waitForFinished(2000);
    }

    void sentences_data()
    {
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("transcript");
        // Three sentences at real-time pace keep the test short; every sentence is checked word
        // for word without the sound server.
        for (const qsizetype index : {0, 3, 5}) {
            const SpeechFixtures::Sentence& sentence = SpeechFixtures::sentences().at(index);
            QTest::newRow(qPrintable(sentence.words)) << sentence.words << sentence.transcript;
        }
    }

    void sentences()
    {
        QFETCH(QString, words);
        QFETCH(QString, transcript);
        QString error;
        const QByteArray samples = SpeechFixtures::readSamples(SpeechFixtures::speak(words, m_run.path(), &error));
        QVERIFY2(!samples.isEmpty(), qPrintable(error));

        VoiceCapture::Parts parts;
        parts.recognizer = SpeechFixtures::grammarRecognizer();
        VoiceCapture voice(std::move(parts));
        voice.setLanguage(VoiceLanguage::En);
        Coro::waitFor(voice.start());
        QCOMPARE(voice.errorMessage(), QString());
        QVERIFY(voice.isRecording());

        QElapsedTimer clock;
        clock.start();
        // When the meter first shows speech (the same threshold as the loud blocks).
        qint64 firstLevel = -1;
        connect(&voice, &VoiceCapture::levelChanged, this, [&] {
            if (firstLevel < 0 && voice.level() > SpeechFixtures::speechLevel)
                firstLevel = clock.elapsed();
        });
        bool partialBeforeTheEnd = false;
        qint64 firstLoud = -1;
        speakIntoThePipe(samples, clock, firstLoud, [&] { partialBeforeTheEnd |= !voice.transcript().isEmpty(); });
        QVERIFY(firstLoud >= 0);
        // What the server still holds reaches the capture within its buffering time.
        QTest::qWait(400);

        QVERIFY2(firstLevel >= 0 && firstLevel - firstLoud <= 500,
            qPrintable(u"level after %1 ms"_s.arg(firstLevel - firstLoud)));
        QVERIFY(partialBeforeTheEnd);
        voice.stop();
        QCOMPARE(voice.level(), 0.0f);
        QVERIFY(!voice.isRecording());
        QCOMPARE(voice.transcript(), transcript);
        QTRY_COMPARE(pactl({u"list"_s, u"short"_s, u"source-outputs"_s}).trimmed(), QString());
    }

    // Cancel while the model loads: once it has loaded, nothing records.
    void stopWhileTheModelLoads()
    {
        // The language model is not loaded yet in this process, so preparing it takes a while.
        VoiceCapture voice;
        voice.setLanguage(VoiceLanguage::En);
        auto starting = voice.start();
        voice.stop();
        Coro::waitFor(std::move(starting));
        QVERIFY(!voice.isRecording());
        QTest::qWait(100);
        QCOMPARE(pactl({u"list"_s, u"short"_s, u"source-outputs"_s}).trimmed(), QString());
    }
};

// Qt Multimedia's PulseAudio backend can crash in its exit handlers (a race of its main loop
// thread). The verdict is written before that point, and the process ends without them.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int status = 0;
    {
        LiveDictationTest test;
        status = QTest::qExec(&test, argc, argv);
    }
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

#include "livedictationtest.moc"
