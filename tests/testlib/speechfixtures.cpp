/*
 * Makes speech audio for dictation tests and plays it back. `speak` runs two external programs in
 * turn and returns the path of the finished WAV file, `readSamples` takes the raw sample bytes out
 * of such a file, and `PlayedAudioInput` emits those bytes block by block from a timer. Failures
 * come back as empty values, so callers check for emptiness before going on.
 */
#include "speechfixtures.h"

#include "capture/core/voicecapture.h"
#include "platform/pocketsphinxrecognizer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace SpeechFixtures {

const QList<Sentence>& sentences()
{
    static const QList<Sentence> all{
        {u"call the bank tomorrow at nine am"_s, u"Call the bank tomorrow at 9 am"_s},
        {u"send the report by friday"_s, u"Send the report by Friday"_s},
        {u"water the plants every monday"_s, u"Water the plants every Monday"_s},
        {u"buy milk tonight"_s, u"Buy milk tonight"_s},
        {u"pay the rent every month"_s, u"Pay the rent every month"_s},
        {u"book a table tomorrow at seven thirty pm"_s, u"Book a table tomorrow at 7:30 pm"_s},
        {u"email the team on tuesday at ten am"_s, u"Email the team on Tuesday at 10 am"_s},
        {u"clean the kitchen every week"_s, u"Clean the kitchen every week"_s},
    };
    return all;
}

QString grammarPath()
{
    return QStringLiteral(VELNOR_TEST_DATA_DIR "/speech/tasks.gram");
}

std::unique_ptr<Recognizer> grammarRecognizer()
{
    PocketsphinxRecognizer::Options options;
    options.grammar = grammarPath();
    return std::make_unique<PocketsphinxRecognizer>(options);
}

namespace {

bool run(const QString& program, const QStringList& arguments, QString* error)
{
    QProcess process;
    process.start(program, arguments);
    // A program that can't start, takes over 20 seconds, crashes or exits non-zero counts as
    // failed. After a timeout the `QProcess` destructor kills it.
    if (process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    if (error)
        *error
            = program + u": "_s + process.errorString() + u' ' + QString::fromLocal8Bit(process.readAllStandardError());
    return false;
}

} // namespace

QString speak(const QString& words, const QString& folder, QString* error)
{
    // The words name the files: "buy milk tonight" gives buy_milk_tonight-22k.wav, then
    // buy_milk_tonight.wav, so repeating a sentence in one folder reuses its paths.
    const QString name = QString(words).replace(u' ', u'_');
    const QString spoken = QDir(folder).filePath(name + u"-22k.wav"_s);
    const QString converted = QDir(folder).filePath(name + u".wav"_s);
    if (!run(u"espeak-ng"_s, {u"-v"_s, u"en-us"_s, u"-s"_s, u"150"_s, u"-w"_s, spoken, words}, error))
        return {};
    if (!run(u"sox"_s,
            {spoken, u"-r"_s, u"16000"_s, u"-c"_s, u"1"_s, u"-b"_s, u"16"_s, u"-e"_s, u"signed-integer"_s, converted,
                u"pad"_s, u"0.3"_s, u"0.3"_s},
            error))
        return {};
    return converted;
}

QByteArray readSamples(const QString& wavPath)
{
    QFile file(wavPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return {};
    // Chunks follow the 12-byte header: a 4-byte id and a little-endian 32-bit size each.
    qsizetype at = 12;
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const auto size = qsizetype(qFromLittleEndian<quint32>(bytes.constData() + at + 4));
        // `mid` stops at the end of the file, so a size larger than what is left yields the
        // remaining bytes.
        if (id == "data")
            return bytes.mid(at + 8, size);
        // Odd-sized chunks carry a pad byte that their size leaves out: size 5 moves on by 14,
        // while a 16-byte chunk at 12 leads to 36.
        at += 8 + size + (size % 2);
    }
    return {};
}

bool isSpeech(QByteArrayView block)
{
    return VoiceCapture::inputLevel(block) > speechLevel;
}

} // namespace SpeechFixtures

PlayedAudioInput::PlayedAudioInput(QByteArray samples, int intervalMs, QObject* parent)
    : AudioInput(parent)
    , m_samples(std::move(samples))
{
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &PlayedAudioInput::next);
}

AudioInput::StartResult PlayedAudioInput::start()
{
    m_running = true;
    m_timer.start();
    return StartResult::Started;
}

void PlayedAudioInput::stop()
{
    m_running = false;
    m_timer.stop();
}

// The last block may be shorter than `blockBytes`. The tick after it only stops the timer, so
// `isRunning` stays true until `stop`.
void PlayedAudioInput::next()
{
    if (finished()) {
        m_timer.stop();
        return;
    }
    const QByteArray block = m_samples.mid(m_position, blockBytes);
    // Moved on before the signal, so a directly connected slot that asks `finished` during the
    // last block gets true.
    m_position += block.size();
    Q_EMIT samples(block);
}
