/*
 * Drives VoiceCapture over fakes for the speech permission, the microphone permission, the audio
 * input and the recogniser, so neither a device nor a model is needed. The fakes write to one
 * shared log, whose entries show how far a start got and in which order it called them. Closed
 * gates hold a start halfway, which lets a test stop, destroy or restart the capture in the
 * meantime. Settings and the locale override outlast a single test, so they are cleared or put
 * back between tests.
 */
#include "capture/core/voicecapture.h"

#include "model/environment.h"
#include "testlib/coro.h"
#include "testlib/voicefakes.h"

#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;
using namespace VoiceFakes;
using Status = SpeechRecognition::AuthorizationStatus;

// Lets the savedLanguage table carry a VoiceLanguage in a column, since Qt Test stores and fetches
// its data by meta type.
Q_DECLARE_METATYPE(VoiceLanguage)

class VoiceCaptureTest : public QObject
{
    Q_OBJECT

private:
    // A member, so that the pin made in initTestCase() lives as long as the test object and does
    // not end with that function.
    std::unique_ptr<Environment::Pin> m_pin;

    // A capture in English over fresh fakes.
    static std::unique_ptr<VoiceCapture> english(FakeVoice& fakes)
    {
        auto voice = std::make_unique<VoiceCapture>(fakes.parts());
        // Set explicitly because the constructor otherwise takes the language from the settings or
        // the locale. This also writes voiceLanguage to the settings.
        voice->setLanguage(VoiceLanguage::En);
        return voice;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // These two names decide which store a default QSettings() opens, so they must be set
        // before init() clears it for the first time.
        QCoreApplication::setOrganizationName(u"VelnorTests"_s);
        QCoreApplication::setApplicationName(u"voicecapturetest"_s);
        m_pin = std::make_unique<Environment::Pin>(
            QDateTime(QDate(2025, 3, 13), QTime(18, 30), Qt::UTC), QTimeZone("Europe/Paris"));
    }

    // Qt Test calls this before every test function and every data row, so a language stored by
    // one row cannot decide the result of the next.
    void init() { QSettings().clear(); }

    void startsInOrderAndRecords()
    {
        FakeVoice fakes;
        auto voice = english(fakes);
        QSignalSpy recording(voice.get(), &VoiceCapture::isRecordingChanged);
        Coro::waitFor(voice->start());
        // The slow or refusable steps come first: both permissions, then the model. The recogniser
        // is told to begin only once the input has started.
        QCOMPARE(fakes.log->entries,
            (QStringList{u"speech"_s, u"microphone"_s, u"prepare en-US"_s, u"input start"_s, u"begin"_s}));
        QVERIFY(voice->isRecording());
        // One signal for the whole start: the steps on the way do not announce a recording that
        // might still fail.
        QCOMPARE(recording.count(), 1);
        QCOMPARE(voice->errorMessage(), QString());
    }

    // Each row lets one step fail and lists the calls made up to that step, so the asked column
    // also proves that the later steps were not reached.
    void failedStartsSayWhy_data()
    {
        QTest::addColumn<bool>("speechAllowed");
        QTest::addColumn<bool>("microphoneAllowed");
        QTest::addColumn<bool>("french");
        QTest::addColumn<AudioInput::StartResult>("input");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("asked");
        const auto started = AudioInput::StartResult::Started;
        // Both input failures happen after the recogniser is prepared, so they share this list. It
        // has no begin, because a recogniser must not listen to an input that never ran.
        const QStringList untilInput{u"speech"_s, u"microphone"_s, u"prepare en-US"_s, u"input start"_s};
        QTest::newRow("speech refused, microphone never asked")
            << false << true << false << started << u"Allow Speech Recognition for Velnor in Settings."_s
            << QStringList{u"speech"_s};
        QTest::newRow("microphone refused")
            << true << false << false << started << u"Allow the microphone for Velnor in Settings."_s
            << QStringList{u"speech"_s, u"microphone"_s};
        QTest::newRow("no recogniser for French")
            << true << true << true << started << u"Dictation isn’t available right now."_s
            << QStringList{u"speech"_s, u"microphone"_s, u"prepare fr-FR"_s};
        QTest::newRow("no input device") << true << true << false << AudioInput::StartResult::NoDevice
                                         << u"No microphone found."_s << untilInput;
        QTest::newRow("device would not start") << true << true << false << AudioInput::StartResult::Failed
                                                << u"Couldn’t start the microphone."_s << untilInput;
    }

    void failedStartsSayWhy()
    {
        QFETCH(bool, speechAllowed);
        QFETCH(bool, microphoneAllowed);
        QFETCH(bool, french);
        QFETCH(AudioInput::StartResult, input);
        QFETCH(QString, message);
        QFETCH(QStringList, asked);
        FakeVoice fakes;
        fakes.speech->status = speechAllowed ? Status::Authorized : Status::Denied;
        fakes.microphone->granted = microphoneAllowed;
        fakes.input->result = input;
        auto voice = english(fakes);
        if (french)
            voice->setLanguage(VoiceLanguage::Fr);

        Coro::waitFor(voice->start());
        QCOMPARE(voice->errorMessage(), message);
        QCOMPARE(fakes.log->entries, asked);
        // A failed start leaves nothing half on: the capture, the input and the recogniser must
        // all be idle, whichever step refused.
        QVERIFY(!voice->isRecording());
        QVERIFY(!fakes.input->isRunning());
        QVERIFY(!fakes.recognizer->listening);
    }

    // Debian has no French model: French says so, and English then records.
    void frenchUnavailableThenEnglishWorks()
    {
        FakeVoice fakes;
        auto voice = english(fakes);
        voice->setLanguage(VoiceLanguage::Fr);
        Coro::waitFor(voice->start());
        QCOMPARE(voice->errorMessage(), u"Dictation isn’t available right now."_s);
        // The same capture is used again, so the failed start must leave nothing behind that
        // blocks the next one.
        voice->setLanguage(VoiceLanguage::En);
        Coro::waitFor(voice->start());
        QCOMPARE(voice->errorMessage(), QString());
        QVERIFY(voice->isRecording());
    }

    void partialsAndTheFinalAreFormatted()
    {
        FakeVoice fakes;
        auto voice = english(fakes);
        Coro::waitFor(voice->start());
        fakes.recognizer->say(u"call the bank"_s);
        QCOMPARE(voice->transcript(), u"Call the bank"_s);
        // A partial holds the whole utterance so far and replaces the transcript; it is not
        // appended. Nine stays a word here because no am has been heard yet.
        fakes.recognizer->say(u"call the bank tomorrow at nine"_s);
        QCOMPARE(voice->transcript(), u"Call the bank tomorrow at nine"_s);
        // The final can bring the last word the partials lacked.
        fakes.recognizer->finalWords = u"call the bank tomorrow at nine am"_s;
        voice->stop();
        // The final words are formatted afresh as a whole, so text already shown can change: nine
        // becomes 9 once am follows it.
        QCOMPARE(voice->transcript(), u"Call the bank tomorrow at 9 am"_s);
        QVERIFY(!voice->isRecording());

        // Late partials of the ended recording change nothing.
        fakes.recognizer->say(u"something else"_s);
        QCOMPARE(voice->transcript(), u"Call the bank tomorrow at 9 am"_s);
    }

    void stopIsSafeAndKeepsTheTranscript()
    {
        FakeVoice fakes;
        auto voice = english(fakes);
        QSignalSpy recording(voice.get(), &VoiceCapture::isRecordingChanged);
        // Stopping a capture that never started calls none of the parts and emits no signal.
        voice->stop();
        QVERIFY(fakes.log->entries.isEmpty());
        QCOMPARE(recording.count(), 0);

        Coro::waitFor(voice->start());
        fakes.recognizer->say(u"buy milk"_s);
        // Drops the entries of the start, so that the comparison below sees only what the two
        // stops did.
        fakes.log->entries.clear();
        voice->stop();
        voice->stop();
        // The input stops before the recogniser is asked to finish. One pair of entries for two
        // calls shows that the second stop() did nothing.
        QCOMPARE(fakes.log->entries, (QStringList{u"input stop"_s, u"finish"_s}));
        QCOMPARE(voice->transcript(), u"Buy milk"_s);
        // One change for the start and one for the first stop; the second stop adds none.
        QCOMPARE(recording.count(), 2);
    }

    // A start during a recording first ends that recording in full, then goes through every step
    // again, permissions and preparation included. The words of the first recording are dropped,
    // not continued.
    void aSecondStartBeginsAfresh()
    {
        FakeVoice fakes;
        auto voice = english(fakes);
        Coro::waitFor(voice->start());
        fakes.recognizer->say(u"buy milk"_s);
        fakes.log->entries.clear();
        Coro::waitFor(voice->start());
        QCOMPARE(fakes.log->entries,
            (QStringList{u"input stop"_s, u"finish"_s, u"speech"_s, u"microphone"_s, u"prepare en-US"_s,
                u"input start"_s, u"begin"_s}));
        QCOMPARE(voice->transcript(), QString());
        QVERIFY(voice->isRecording());
    }

    void aNewStartClearsTheError()
    {
        FakeVoice fakes;
        fakes.microphone->granted = false;
        auto voice = english(fakes);
        Coro::waitFor(voice->start());
        QVERIFY(!voice->errorMessage().isEmpty());
        // Permission is asked for at each start, so a grant given later takes effect on the same
        // capture.
        fakes.microphone->granted = true;
        Coro::waitFor(voice->start());
        QCOMPARE(voice->errorMessage(), QString());
        QVERIFY(voice->isRecording());
    }

    void breakdownsEndTheRecordingQuietly_data()
    {
        QTest::addColumn<bool>("device");
        QTest::newRow("the device fails") << true;
        QTest::newRow("the recogniser fails") << false;
    }

    // A breakdown in mid-recording keeps the words heard so far and sets no error message, unlike
    // a failed start. Both sources of failure must lead to the same end state.
    void breakdownsEndTheRecordingQuietly()
    {
        QFETCH(bool, device);
        FakeVoice fakes;
        auto voice = english(fakes);
        Coro::waitFor(voice->start());
        // Raises the level first, so that the check for 0 below proves a reset. By the level
        // formula 8 × 8000 / 32768 is about 1.95, which is clamped to 1.
        fakes.input->play(8000);
        fakes.recognizer->say(u"pay the rent"_s);
        if (device)
            fakes.input->breakDown();
        else
            fakes.recognizer->breakDown();
        QVERIFY(!voice->isRecording());
        QCOMPARE(voice->level(), 0.0f);
        QCOMPARE(voice->transcript(), u"Pay the rent"_s);
        QCOMPARE(voice->errorMessage(), QString());
    }

    void levelFollowsTheBlocks()
    {
        FakeVoice fakes;
        auto voice = english(fakes);
        Coro::waitFor(voice->start());
        fakes.input->play(2048);
        // 8 × 2048 / 32768 = 0.5.
        QCOMPARE(voice->level(), 0.5f);
        // The recogniser receives the whole block as well; measuring the level takes nothing away
        // from it.
        QCOMPARE(fakes.recognizer->fed, qsizetype(AudioInput::blockBytes));
        // The level reflects the latest block alone, with no smoothing: one silent block takes it
        // from 0.5 straight to 0.
        fakes.input->play(0);
        QCOMPARE(voice->level(), 0.0f);
        // Negative samples count by their size, so the level is 0.5 again and stop() has something
        // to reset.
        fakes.input->play(-2048);
        voice->stop();
        QCOMPARE(voice->level(), 0.0f);
    }

    // The level is eight times the root mean square over 32768, limited to 1. A signal at an
    // eighth of full scale, 4096, therefore already gives the highest level.
    void levelFormula_data()
    {
        QTest::addColumn<QList<qint16>>("samples");
        QTest::addColumn<float>("level");
        // With no samples there is no mean to take, and the level must be 0, not the result of a
        // division by zero.
        QTest::newRow("no samples") << QList<qint16>() << 0.0f;
        QTest::newRow("silence") << QList<qint16>{0, 0, 0, 0} << 0.0f;
        QTest::newRow("an eighth of full scale") << QList<qint16>{4096, -4096} << 1.0f;
        QTest::newRow("a sixteenth") << QList<qint16>{2048, -2048, 2048, -2048} << 0.5f;
        // The root mean square of 0 and 4096 is 4096/√2.
        QTest::newRow("mixed") << QList<qint16>{0, 4096} << float(8 * 4096 / 32768.0 / std::sqrt(2.0));
        // The root mean square is about 32767.5, which would give almost 8 without the limit.
        QTest::newRow("loud, clamped") << QList<qint16>{32767, -32768} << 1.0f;
    }

    void levelFormula()
    {
        QFETCH(QList<qint16>, samples);
        QFETCH(float, level);
        // inputLevel() takes raw bytes, two for each 16-bit sample. The view borrows the list's
        // memory, so samples must stay alive and unchanged until the call is over.
        const QByteArrayView bytes(reinterpret_cast<const char*>(samples.constData()), samples.size() * 2);
        QCOMPARE(VoiceCapture::inputLevel(bytes), level);
    }

    // Cancel while the model loads: the start must not go on to record once the load ends.
    void stopDuringAPendingStartRecordsNothing()
    {
        FakeVoice fakes;
        auto voice = english(fakes);
        // Holds prepare() open, so start() returns while its work is still suspended at the model
        // load. The last log entry below confirms that it stopped there.
        fakes.recognizer->gate.closed = true;
        // Not waited for: with the gate closed, the wait could not end.
        voice->start();
        QCOMPARE(fakes.log->entries.last(), u"prepare en-US"_s);
        voice->stop();
        fakes.recognizer->gate.open();
        // Gives a resumed start the chance to run whatever it queued; without this the checks
        // below could pass before it had gone wrong.
        QCoreApplication::processEvents();
        QVERIFY(!fakes.log->entries.contains(u"input start"_s));
        QVERIFY(!voice->isRecording());
        QVERIFY(!fakes.input->isRunning());
        // A cancelled start is not a failed one, so it leaves no message.
        QCOMPARE(voice->errorMessage(), QString());
    }

    // The capture goes away while its start waits for the microphone permission. When the answer
    // arrives, the resumed start must notice this before it touches the object. The log ending at
    // microphone shows that it did not go on to prepare the recogniser.
    void destroyedDuringAPendingStart()
    {
        FakeVoice fakes;
        auto voice = english(fakes);
        fakes.microphone->gate.closed = true;
        voice->start();
        voice.reset();
        fakes.microphone->gate.open();
        QCoreApplication::processEvents();
        QCOMPARE(fakes.log->entries, (QStringList{u"speech"_s, u"microphone"_s}));
    }

    // Two starts in a row (a language switch while the model loads): only the second records.
    void aLaterStartOvertakesAPendingOne()
    {
        FakeVoice fakes;
        auto voice = english(fakes);
        fakes.recognizer->gate.closed = true;
        voice->start();
        // The first start is still held at the gate when this one begins. Once the gate opens, the
        // overtaken start has to give up before the input, or input start and begin would each be
        // logged twice.
        voice->start();
        fakes.recognizer->gate.open();
        QTRY_VERIFY(voice->isRecording());
        QCOMPARE(fakes.log->entries.count(u"input start"_s), 1);
        QCOMPARE(fakes.log->entries.count(u"begin"_s), 1);
    }

    // A stored fr or en wins over the locale. Any other stored value counts as nothing stored, and
    // then the locale decides: the French ones give Fr, the German and English ones En.
    void savedLanguage_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<VoiceLanguage>("language");
        // An invalid QVariant stands for an absent key; savedLanguage() then writes nothing to the
        // settings.
        const QVariant none;
        QTest::newRow("nothing stored, Canadian French") << none << QLocale(u"fr_CA"_s) << VoiceLanguage::Fr;
        QTest::newRow("nothing stored, German") << none << QLocale(u"de_DE"_s) << VoiceLanguage::En;
        QTest::newRow("nothing stored, English") << none << QLocale(u"en_US"_s) << VoiceLanguage::En;
        QTest::newRow("French stored") << QVariant(u"fr"_s) << QLocale(u"en_US"_s) << VoiceLanguage::Fr;
        QTest::newRow("English stored") << QVariant(u"en"_s) << QLocale(u"fr_FR"_s) << VoiceLanguage::En;
        QTest::newRow("German stored, French user") << QVariant(u"de"_s) << QLocale(u"fr_FR"_s) << VoiceLanguage::Fr;
        QTest::newRow("German stored, German user") << QVariant(u"de"_s) << QLocale(u"de_DE"_s) << VoiceLanguage::En;
        // The comparison is case-sensitive, so FR is ignored and the en_US locale gives En.
        QTest::newRow("upper case is no value") << QVariant(u"FR"_s) << QLocale(u"en_US"_s) << VoiceLanguage::En;
    }

    void savedLanguage()
    {
        QFETCH(QVariant, stored);
        QFETCH(QLocale, locale);
        QFETCH(VoiceLanguage, language);
        if (stored.isValid())
            QSettings().setValue(u"voiceLanguage"_s, stored);
        // Must come before both reads below, since the locale decides whenever no usable value is
        // stored.
        Environment::setLocaleOverride(locale);
        QCOMPARE(VoiceCapture::savedLanguage(), language);
        FakeVoice fakes;
        // A new capture must start with the same language that the static function reports.
        QCOMPARE(VoiceCapture(fakes.parts()).language(), language);
        // The override would otherwise stay in force for later tests, and the next one expects
        // English from empty settings.
        Environment::setLocaleOverride(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void settingTheLanguageAlwaysStoresIt()
    {
        FakeVoice fakes;
        VoiceCapture voice(fakes.parts());
        QCOMPARE(voice.language(), VoiceLanguage::En);
        QSignalSpy changed(&voice, &VoiceCapture::languageChanged);
        // Setting the language it already has still writes it, which turns a default taken from
        // the locale into a stored choice that a later change of locale cannot alter. No signal
        // follows, because the value did not change.
        voice.setLanguage(VoiceLanguage::En);
        QCOMPARE(QSettings().value(u"voiceLanguage"_s), QVariant(u"en"_s));
        QCOMPARE(changed.count(), 0);
        voice.setLanguage(VoiceLanguage::Fr);
        QCOMPARE(QSettings().value(u"voiceLanguage"_s), QVariant(u"fr"_s));
        QCOMPARE(changed.count(), 1);
    }
};

// The pending starts and the QTRY checks need an event loop but no display, so a core application
// is enough.
QTEST_GUILESS_MAIN(VoiceCaptureTest)
#include "voicecapturetest.moc"
