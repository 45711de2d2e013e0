// The real recogniser (pocketsphinx, Debian's en-us model) on sentences spoken by espeak-ng. With
// a grammar of the sentences the words are exact; the language model the application uses hears
// synthetic speech poorly, so its test only checks that it runs.
#include "capture/core/voicecapture.h"
#include "platform/pocketsphinxdecoder.h"
#include "platform/pocketsphinxrecognizer.h"
#include "testlib/coro.h"
#include "testlib/speechfixtures.h"

#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace Qt::StringLiterals;

class RecognizerTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    QHash<QString, QByteArray> m_spoken;

    QByteArray spoken(const QString& words)
    {
        QByteArray& samples = m_spoken[words];
        if (samples.isEmpty()) {
            QString error;
            const QString path = SpeechFixtures::speak(words, m_folder.path(), &error);
            if (path.isEmpty())
                qFatal("cannot speak the fixture: %s", qPrintable(error));
            samples = SpeechFixtures::readSamples(path);
        }
        return samples;
    }

    static std::unique_ptr<VoiceCapture> capture(QByteArray samples)
    {
        VoiceCapture::Parts parts;
        parts.input = std::make_unique<PlayedAudioInput>(std::move(samples));
        parts.recognizer = SpeechFixtures::grammarRecognizer();
        auto voice = std::make_unique<VoiceCapture>(std::move(parts));
        voice->setLanguage(VoiceLanguage::En);
        return voice;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(u"VelnorTests"_s);
        QCoreApplication::setApplicationName(u"recognizertest"_s);
        QSettings().clear();
        QVERIFY(m_folder.isValid());
        // Whatever the caller's environment, this test never reaches a sound server.
        qputenv("PULSE_SERVER", "unix:/nonexistent/velnor-no-sound-server");
    }

    void sentences_data()
    {
        QTest::addColumn<QString>("words");
        for (const SpeechFixtures::Sentence& sentence : SpeechFixtures::sentences())
            QTest::newRow(qPrintable(sentence.words)) << sentence.words;
    }

    // Block by block as dictation feeds it: the partials grow, and ending the utterance gives the
    // whole sentence.
    void sentences()
    {
        QFETCH(QString, words);
        static const auto decoder
            = PocketsphinxDecoder::load(*SpeechRecognition().model(u"en-US"), SpeechFixtures::grammarPath());
        QVERIFY(decoder);
        const QByteArray samples = spoken(words);
        QVERIFY(decoder->start());
        QStringList partials;
        for (qsizetype at = 0; at < samples.size(); at += AudioInput::blockBytes) {
            QVERIFY(decoder->process(
                QByteArrayView(samples).sliced(at, qMin(AudioInput::blockBytes, samples.size() - at))));
            const QString partial = decoder->hypothesis();
            if (!partial.isEmpty() && partials.value(partials.size() - 1) != partial)
                partials.append(partial);
        }
        QVERIFY2(partials.size() >= 3, qPrintable(partials.join(u" | ")));
        QCOMPARE(decoder->end(), words);
    }

    void sentencesThroughTheCapture_data() { sentences_data(); }

    // The whole path but the device: blocks reach the decoder's thread, partials come back to the
    // main thread while recording, and the final transcript is there as soon as stop() returns.
    void sentencesThroughTheCapture()
    {
        QFETCH(QString, words);
        const auto expected = std::find_if(SpeechFixtures::sentences().cbegin(), SpeechFixtures::sentences().cend(),
            [&](const SpeechFixtures::Sentence& sentence) { return sentence.words == words; });
        auto voice = capture(spoken(words));
        QSignalSpy transcripts(voice.get(), &VoiceCapture::transcriptChanged);
        Coro::waitFor(voice->start());
        QVERIFY(voice->isRecording());
        QTRY_VERIFY(!voice->transcript().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(transcripts.count() >= 2, 10000);
        voice->stop();
        QCOMPARE(voice->transcript(), expected->transcript);
        QVERIFY(!voice->isRecording());
    }

    void frenchIsUnavailableThenEnglishWorks()
    {
        auto voice = capture(spoken(u"buy milk tonight"_s));
        voice->setLanguage(VoiceLanguage::Fr);
        Coro::waitFor(voice->start());
        QCOMPARE(voice->errorMessage(), u"Dictation isn’t available right now."_s);
        QVERIFY(!voice->isRecording());
        voice->setLanguage(VoiceLanguage::En);
        Coro::waitFor(voice->start());
        QCOMPARE(voice->errorMessage(), QString());
        QVERIFY(voice->isRecording());
        QTRY_VERIFY(!voice->transcript().isEmpty());
        voice->stop();
        QCOMPARE(voice->transcript(), u"Buy milk tonight"_s);
    }

    // The machine's own input through Qt Multimedia, with no sound server to reach (the tests'
    // environment): no device, and the sentence says so.
    void noSoundServerMeansNoMicrophone()
    {
        VoiceCapture::Parts parts;
        parts.recognizer = SpeechFixtures::grammarRecognizer();
        VoiceCapture voice(std::move(parts));
        voice.setLanguage(VoiceLanguage::En);
        Coro::waitFor(voice.start());
        QCOMPARE(voice.errorMessage(), u"No microphone found."_s);
        QVERIFY(!voice.isRecording());
    }

    // The application's language model: it loads off the main thread and produces text. Its
    // words on synthetic speech are not asserted.
    void languageModelSmoke()
    {
        PocketsphinxRecognizer recognizer;
        int ticks = 0;
        QTimer ticker;
        ticker.setInterval(5);
        connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
        ticker.start();
        QVERIFY(Coro::waitFor(recognizer.prepare(u"en-US"_s)));
        // The main thread kept running while the model loaded.
        QVERIFY2(ticks >= 3, qPrintable(QString::number(ticks)));
        QVERIFY(!Coro::waitFor(recognizer.prepare(u"fr-FR"_s)));

        QStringList partials;
        connect(&recognizer, &Recognizer::partial, this, [&](const QString& text) { partials.append(text); });
        recognizer.begin();
        const QByteArray samples = spoken(u"call the bank tomorrow at nine am"_s);
        for (qsizetype at = 0; at < samples.size(); at += AudioInput::blockBytes)
            recognizer.feed(samples.mid(at, AudioInput::blockBytes));
        QTRY_VERIFY(!partials.isEmpty());
        QVERIFY(!partials.last().isEmpty());
        QVERIFY(!recognizer.finish().isEmpty());
        // Nothing runs after the end.
        QCOMPARE(recognizer.finish(), QString());
    }
};

QTEST_GUILESS_MAIN(RecognizerTest)
#include "recognizertest.moc"
