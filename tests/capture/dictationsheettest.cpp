// test-labels: integration
// The dictation sheet's logic over a speech capture of fakes and a store signed in to a private
// velnor-server: what the sheet shows, and what Add creates from the transcript in each list.
#include "capture/dictationsheetcontroller.h"
#include "model/environment.h"
#include "model/isodates.h"
#include "store/storetesting.h"
#include "testlib/coro.h"
#include "testlib/speechfixtures.h"
#include "testlib/voicefakes.h"

#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace StoreTesting;
using namespace VoiceFakes;
using Tone = DictationSheetController::ChipTone;

// Drives the dictation sheet's controller from listening to the created task. The early tests call
// its static functions for the status line, the Add button, the bars and the chips; the later ones
// set up a signed-in store and a sheet of fakes, speak words into it, call add() and follow the
// sending flag, the created id, the card and the request to close. Clock, server and account
// counter are shared by all tests, while each test that creates tasks signs in to its own account.
// Registering the tone as a metatype lets it travel through a test table.
Q_DECLARE_METATYPE(DictationSheetController::ChipTone)

namespace {

// Friday 14 March 2025, 08:00 in Paris.
const QDateTime pinnedNow(QDate(2025, 3, 14), QTime(7, 0), Qt::UTC);

// A sheet over fakes, its second shortened for the elapsed time; the fakes stay reachable.
struct Sheet
{
    // Must stand before the controller: the constructor takes its parts from here, and members are
    // destroyed in reverse, so the controller goes while the fakes still exist.
    FakeVoice fakes;
    std::unique_ptr<DictationSheetController> controller;

    // The parts are moved into the capture, yet the tests go on steering them through `fakes`. The
    // argument is the length the controller takes for one second of elapsed time; a test that does
    // not look at the counter can leave it at 1s.
    explicit Sheet(std::chrono::milliseconds second = 1s)
        : controller(std::make_unique<DictationSheetController>(std::make_unique<VoiceCapture>(fakes.parts()), second))
    {
        // Sets the language outright, since it is stored in the settings and an earlier test may
        // have left another one there.
        controller->voice()->setLanguage(VoiceLanguage::En);
        // Comes after the language is set, so whatever that logs is dropped and a test sees just
        // its own entries.
        fakes.log->entries.clear();
    }

    /// Listens, hears `words`, and waits for the recording to run.
    void hear(const QString& words)
    {
        // Waits for the start to finish before any words are said, since they are meant for a
        // running recording. The same words are set as the final ones, so stopping does not change
        // what was heard.
        Coro::waitFor(controller->voice()->start());
        fakes.recognizer->say(words);
        fakes.recognizer->finalWords = words;
    }
};

// Formats the time the way the chips are expected to, instead of spelling it out: depending on its
// locale data, Qt puts a plain or a narrow no-break space before AM.
QString shortTime(int hour)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(QTime(hour, 0), QLocale::ShortFormat);
}

} // namespace

class DictationSheetTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<Environment::Pin> m_pin;
    // One server process serves the whole run; starting one for each test would be slow. Tests are
    // kept apart by account instead.
    ServerProcess m_server;
    // Counts up for each sign-in, so addresses do not repeat and a test that expects an empty
    // store is not given an earlier test's tasks.
    int m_accounts = 0;

    // A store signed in to a new account of the test server.
    std::unique_ptr<Store> signedIn(Container& container, const Effects& effects)
    {
        // The server address is set before signing in, and the token is put in the container
        // before the store is made. The store is built from the options of `effects`, so callers
        // declare the container and the effects first and the store is destroyed before them.
        AppGroup::setServerURL(m_server.baseUrl());
        const Account account = signIn(m_server, u"dictation%1@example.com"_s.arg(++m_accounts));
        // A failed sign-in is reported as null because QVERIFY cannot leave a function that
        // returns a value; each caller checks the pointer before using it.
        if (account.token.isEmpty())
            return nullptr;
        container.setToken(account.token);
        auto store = std::make_unique<Store>(effects.options());
        store->setMe(account.me);
        // User and phase are set by hand, which puts the store straight into its signed-in state
        // without running its own start-up.
        store->setPhase(Store::Phase::Ready);
        return store;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // The names have to be set before the first QSettings, whose default constructor uses them
        // to find its storage. The clear() below then empties this test's settings and no one
        // else's.
        QCoreApplication::setOrganizationName(u"VelnorTests"_s);
        QCoreApplication::setApplicationName(u"dictationsheettest"_s);
        QSettings().clear();
        // Kept in a member so that the pinned clock and zone last beyond this function, for all
        // the tests.
        m_pin = std::make_unique<Environment::Pin>(pinnedNow, QTimeZone("Europe/Paris"));
        QVERIFY2(m_server.launch(), qPrintable(m_server.errorText()));
        // The server reads day words too, so both sides have to agree on what "tomorrow" is.
        QVERIFY(m_server.setClock(pinnedNow));
    }

    // Runs after each test function and table row, failed ones included, so a delayed capture does
    // not slow down the tests that follow.
    void cleanup() { m_server.clearFaults(); }

    void statusLine_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("listening");
        QTest::addColumn<int>("elapsed");
        QTest::addColumn<bool>("created");
        QTest::addColumn<QString>("transcript");
        QTest::addColumn<QString>("line");
        const QString error = u"No microphone found."_s;
        // Every input is set at once, so the row proves that the error outranks them all. The
        // later rows take the inputs away in turn: listening comes before created, and created
        // before the two hints.
        QTest::newRow("an error first") << error << true << 5 << true << u"x"_s << error;
        QTest::newRow("listening, just started")
            << QString() << true << 0 << false << QString() << u"Listening… 0:00"_s;
        QTest::newRow("listening, 7 s") << QString() << true << 7 << false << u"x"_s << u"Listening… 0:07"_s;
        QTest::newRow("listening, 65 s") << QString() << true << 65 << false << u"x"_s << u"Listening… 1:05"_s;
        // 750 seconds are 12 minutes and 30 seconds. Minutes are not padded, while seconds have
        // two digits, as 0:07 shows.
        QTest::newRow("listening, 750 s") << QString() << true << 750 << false << u"x"_s << u"Listening… 12:30"_s;
        // An empty line is expected here, not a hint, because the card takes over once a task
        // exists.
        QTest::newRow("created") << QString() << false << 3 << true << u"x"_s << QString();
        QTest::newRow("nothing heard") << QString() << false << 0 << false << QString() << u"Tap the mic and speak"_s;
        QTest::newRow("words heard") << QString() << false << 4 << false << u"Buy milk"_s
                                     << u"Tap the mic to add more"_s;
    }

    void statusLine()
    {
        QFETCH(QString, error);
        QFETCH(bool, listening);
        QFETCH(int, elapsed);
        QFETCH(bool, created);
        QFETCH(QString, transcript);
        QFETCH(QString, line);
        // This is the static overload, which takes the state as arguments and so needs no sheet.
        QCOMPARE(DictationSheetController::statusLine(error, listening, elapsed, created, transcript), line);
    }

    void addButton_data()
    {
        QTest::addColumn<QString>("transcript");
        QTest::addColumn<bool>("sending");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<qreal>("opacity");
        // Two different rules apply: the opacity asks whether the transcript is empty, while
        // enabling asks whether anything is left after trimming. Spaces alone therefore give full
        // opacity with a disabled button.
        QTest::newRow("nothing heard") << QString() << false << false << 0.55;
        QTest::newRow("spaces only: disabled at full opacity") << u"   "_s << false << false << 1.0;
        QTest::newRow("tabs and no-break spaces") << u"\t\u00A0"_s << false << false << 1.0;
        QTest::newRow("a line break is not trimmed") << u"\n"_s << false << true << 1.0;
        QTest::newRow("words") << u"Buy milk"_s << false << true << 1.0;
        // Sending disables the button without fading it.
        QTest::newRow("words while sending") << u"Buy milk"_s << true << false << 1.0;
    }

    void addButton()
    {
        QFETCH(QString, transcript);
        QFETCH(bool, sending);
        QFETCH(bool, enabled);
        QFETCH(qreal, opacity);
        QCOMPARE(DictationSheetController::addEnabled(transcript, sending), enabled);
        QCOMPARE(DictationSheetController::addOpacity(transcript), opacity);
    }

    void barHeights_data()
    {
        QTest::addColumn<qreal>("level");
        QTest::addColumn<QList<qreal>>("heights");
        // The figures fit a base of 10 plus a span for each bar times the level, with the level
        // held at 0.08 or more. The first bar has a span of 16.1, so silence gives 10 + 16.1 ×
        // 0.08 = 11.288.
        QTest::newRow("silent") << 0.0 << QList<qreal>{11.288, 12.576, 13.68, 12.208, 13.128, 11.104};
        // 0.05 lies under that floor and so looks the same as silence.
        QTest::newRow("below the floor") << 0.05 << QList<qreal>{11.288, 12.576, 13.68, 12.208, 13.128, 11.104};
        // At full level the whole span is added: 10 + 16.1 = 26.1 for the first bar, and 10 + 46 =
        // 56 for the tallest.
        QTest::newRow("full") << 1.0 << QList<qreal>{26.1, 42.2, 56, 37.6, 49.1, 23.8};
    }

    void barHeights()
    {
        QFETCH(qreal, level);
        QFETCH(QList<qreal>, heights);
        // QCOMPARE allows for rounding between floating-point values, which these products need.
        // The number of expected heights decides how many bars are asked for.
        for (int bar = 0; bar < heights.size(); ++bar)
            QCOMPARE(DictationSheetController::barHeight(bar, level), heights[bar]);
    }

    void understoodChips_data()
    {
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("symbolsAndDots");
        QTest::addColumn<QList<Tone>>("tones");
        QTest::newRow("nothing") << QByteArray("{}") << QStringList() << QStringList() << QList<Tone>();
        // 08:00 UTC is 09:00 in Paris in March, hence the nine in the expected text.
        QTest::newRow("reminder tomorrow")
            << QByteArray(R"({"remindAt":"2025-03-15T08:00:00Z"})") << QStringList{u"Tomorrow "_s + shortTime(9)}
            << QStringList{u"bell.fill"_s} << QList<Tone>{Tone::Neutral};
        // Today is Friday the 14th. A deadline of yesterday, today or tomorrow gets the Soon tone;
        // from two days ahead it is Neutral and, in these rows, carries the name of the weekday.
        QTest::newRow("due tomorrow: soon") << QByteArray(R"({"dueDate":"2025-03-15"})") << QStringList{u"Tomorrow"_s}
                                            << QStringList{u"calendar"_s} << QList<Tone>{Tone::Soon};
        QTest::newRow("due in two days: neutral")
            << QByteArray(R"({"dueDate":"2025-03-16"})") << QStringList{u"Sunday"_s} << QStringList{u"calendar"_s}
            << QList<Tone>{Tone::Neutral};
        QTest::newRow("overdue: soon") << QByteArray(R"({"dueDate":"2025-03-13"})") << QStringList{u"Yesterday"_s}
                                       << QStringList{u"calendar"_s} << QList<Tone>{Tone::Soon};
        // A deadline that cannot be read gives no chip at all, neither an empty one nor the raw
        // text.
        QTest::newRow("unreadable deadline")
            << QByteArray(R"({"dueDate":"soon"})") << QStringList() << QStringList() << QList<Tone>();
        QTest::newRow("work") << QByteArray(R"({"area":"work"})") << QStringList{u"Work"_s}
                              << QStringList{u"dot work"_s} << QList<Tone>{Tone::Neutral};
        // The JSON order does not matter to the chips: they come as reminder, deadline, area,
        // flag. The reminder at 17:30 UTC reads 18:30, and the flag shares the deadline's Soon
        // tone.
        QTest::newRow("everything, in order")
            << QByteArray(
                   R"({"remindAt":"2025-03-14T17:30:00Z","dueDate":"2025-03-14","area":"perso","important":true})")
            << QStringList{u"Today "_s
                       + QLocale(QLocale::English, QLocale::UnitedStates).toString(QTime(18, 30), QLocale::ShortFormat),
                   u"Today"_s, u"Personal"_s, u"Flagged"_s}
            << QStringList{u"bell.fill"_s, u"calendar"_s, u"dot personal"_s, u"flag.fill"_s}
            << QList<Tone>{Tone::Neutral, Tone::Soon, Tone::Neutral, Tone::Soon};
    }

    void understoodChips()
    {
        QFETCH(QByteArray, fields);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, symbolsAndDots);
        QFETCH(QList<Tone>, tones);
        TaskItem task;
        task.id = u"t-1"_s;
        task.title = u"Task"_s;
        // Applies the fields to a task that has just an id and a title, so the chips come from the
        // row's JSON and nothing else.
        task.apply(JsonCodec::decodeDocument<JSONObject>(fields));
        QStringList gotTexts;
        QStringList gotLooks;
        QList<Tone> gotTones;
        for (const DictationSheetController::Chip& chip : DictationSheetController::understoodChips(task)) {
            gotTexts.append(chip.text);
            // A chip shows a symbol or a coloured dot. Folding both into one string, with "dot "
            // in front of a dot, lets a single column check which of the two was used.
            gotLooks.append(chip.dot.isEmpty() ? chip.symbol : u"dot "_s + chip.dot);
            gotTones.append(chip.tone);
        }
        QCOMPARE(gotTexts, texts);
        QCOMPARE(gotLooks, symbolsAndDots);
        QCOMPARE(gotTones, tones);
    }

    // Each start of listening counts from 0; stopping shows the tap hint again.
    void elapsedTime()
    {
        // With a second of 20 ms, three counted seconds take about 60 ms of real time.
        Sheet sheet(20ms);
        DictationSheetController& controller = *sheet.controller;
        controller.appear();
        QTRY_VERIFY(controller.voice()->isRecording());
        QTRY_VERIFY(controller.elapsed() >= 3);
        // Just the start of the line is compared, since the count may move on between reading it
        // and checking it.
        QVERIFY(controller.statusLine().startsWith(u"Listening… 0:0"_s));
        sheet.fakes.recognizer->say(u"buy milk"_s);
        controller.toggleListening();
        QCOMPARE(controller.elapsed(), 0);
        QCOMPARE(controller.statusLine(), u"Tap the mic to add more"_s);
        // As long as three ticks, so a timer left running after the stop would show in the next
        // check.
        QTest::qWait(60);
        QCOMPARE(controller.elapsed(), 0);
        controller.toggleListening();
        QTRY_VERIFY(controller.voice()->isRecording());
        QCOMPARE(controller.statusLine(), u"Listening… 0:00"_s);
        // A new start drops the "buy milk" heard before; words are not carried from one recording
        // to the next.
        QCOMPARE(controller.voice()->transcript(), QString());
    }

    // Choosing a language starts listening afresh, whether it listened or not; there is no
    // French model on this platform.
    void languageSwitchRestarts()
    {
        Sheet sheet;
        DictationSheetController& controller = *sheet.controller;
        sheet.hear(u"buy milk"_s);
        controller.toggleListening();
        QCOMPARE(controller.voice()->transcript(), u"Buy milk"_s);
        // Made after the first recording, so it counts the two real changes below, to French and
        // back to English.
        QSignalSpy languages(&controller, &DictationSheetController::languageChanged);

        controller.setLanguage(u"fr"_s);
        // Polled, because the restart goes on in the event loop after setLanguage() returns.
        QTRY_COMPARE(controller.statusLine(), u"Dictation isn’t available right now."_s);
        QVERIFY(controller.statusIsError());
        QCOMPARE(controller.voice()->transcript(), QString());
        QCOMPARE(controller.language(), u"fr"_s);
        // The choice is stored even though listening in that language failed.
        QCOMPARE(QSettings().value(u"voiceLanguage"_s), QVariant(u"fr"_s));

        controller.setLanguage(u"en"_s);
        QTRY_VERIFY(controller.voice()->isRecording());
        QVERIFY(!controller.statusIsError());
        QCOMPARE(languages.count(), 2);
        // The same language again stores it but does not restart.
        sheet.fakes.log->entries.clear();
        // The log records what is asked of the fakes, so an empty one shows that the recording in
        // progress was left alone.
        controller.setLanguage(u"en"_s);
        QVERIFY(sheet.fakes.log->entries.isEmpty());
    }

    // A recording that ends by itself (the device or the recogniser gives up) adds nothing.
    void aRecordingThatEndsByItselfAddsNothing()
    {
        Container container;
        Effects effects;
        auto store = signedIn(container, effects);
        QVERIFY(store);
        Sheet sheet;
        sheet.controller->setStore(store.get());
        QSignalSpy dismissed(sheet.controller.get(), &DictationSheetController::dismissRequested);
        sheet.hear(u"buy milk"_s);
        // Ends the recording from the recogniser's side, with neither add() nor toggleListening()
        // called.
        sheet.fakes.recognizer->breakDown();
        QVERIFY(!sheet.controller->voice()->isRecording());
        // The words survive the breakdown, so the user can still add them by hand.
        QVERIFY(sheet.controller->addEnabled());
        // Nothing is expected to happen, so there is no condition to poll for; the pause gives a
        // wrongly started add time to show itself.
        QTest::qWait(50);
        QVERIFY(store->tasks().isEmpty());
        QCOMPARE(dismissed.count(), 0);
    }

    void returnDoesNothingWithoutWords()
    {
        Container container;
        Effects effects;
        auto store = signedIn(container, effects);
        QVERIFY(store);
        Sheet sheet;
        sheet.controller->setStore(store.get());
        sheet.hear(u"   "_s);
        sheet.controller->add();
        QVERIFY(!sheet.controller->sending());
        // The recording still runs, so add() turned back before it stopped the microphone, and the
        // user can simply go on speaking.
        QVERIFY(sheet.controller->voice()->isRecording());
        QVERIFY(store->tasks().isEmpty());
    }

    void addFlows_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QDateTime>("remindAt");
        QTest::addColumn<QByteArray>("fields");
        const QDateTime none;
        const QDateTime tomorrowAtThree(QDate(2025, 3, 15), QTime(14, 0), Qt::UTC);
        // The slot is worked out while the table is filled. That is after initTestCase() has
        // pinned the clock, so it matches what the controller works out later.
        QTest::newRow("Today: the next reminder slot")
            << u"today"_s << u"call the bank"_s << nextReminderSlot()
            << QByteArray(R"({"title":"Call the bank","area":null,"dueDate":null})");
        // An invalid date means that no reminder is expected, where the same words said in Today
        // get the next slot.
        QTest::newRow("All: no reminder")
            << u"all"_s << u"call the bank"_s << none << QByteArray(R"({"title":"Call the bank","area":null})");
        // The time is said in words and has to become digits before it can be read. Three in the
        // afternoon in Paris is 14:00 UTC, and a time that was said replaces the slot of the Today
        // list.
        QTest::newRow("Today: the time said") << u"today"_s << u"call quenlo tomorrow at three pm"_s << tomorrowAtThree
                                              << QByteArray(R"({"title":"Call quenlo"})");
        QTest::newRow("All: the time said")
            << u"all"_s << u"call quenlo tomorrow at three pm"_s << tomorrowAtThree << QByteArray("{}");
        QTest::newRow("Work: the tag and the deadline")
            << u"work"_s << u"send the report by monday"_s << none
            << QByteArray(R"({"title":"Send the report","area":"work","dueDate":"2025-03-17"})");
        // The reminder is not compared in this row: the date is invalid and the task repeats, so
        // neither branch in addFlows() runs. The rule itself is checked there instead.
        QTest::newRow("the server titles a repeating task without its repeat")
            << u"all"_s << u"water the plants every monday"_s << QDateTime()
            << QByteArray(R"({"title":"Water the plants","dueDate":null})");
    }

    void addFlows()
    {
        QFETCH(QString, list);
        QFETCH(QString, words);
        QFETCH(QDateTime, remindAt);
        QFETCH(QByteArray, fields);
        Container container;
        Effects effects;
        auto store = signedIn(container, effects);
        QVERIFY(store);
        Sheet sheet(10ms);
        DictationSheetController& controller = *sheet.controller;
        controller.setStore(store.get());
        controller.setToday(list == u"today"_s);
        controller.setArea(list == u"work"_s ? std::optional(Area::Work) : std::nullopt);
        QSignalSpy dismissed(&controller, &DictationSheetController::dismissRequested);
        sheet.hear(words);

        controller.add();
        // These three are checked without waiting, so add() has to stop listening and mark itself
        // as sending before it returns; a second press then finds the button disabled.
        QVERIFY(controller.sending());
        QVERIFY(!controller.addEnabled());
        QVERIFY(!controller.voice()->isRecording());
        // The id is set once the task has been created, so it marks the point from which store and
        // card can be read.
        QTRY_VERIFY(!controller.createdId().isEmpty());
        QVERIFY(!controller.sending());
        const TaskItem task = store->tasks().value(controller.createdId());
        QCOMPARE(task.source, u"voice"_s);
        // Compares the fields named in the row, so "{}" asks for nothing beyond the checks made
        // here for all rows.
        verifyFields(task, fields);
        if (remindAt.isValid())
            QCOMPARE(parseISODate(task.remindAt), std::optional(remindAt));
        else if (!task.repeat)
            QVERIFY(!task.remindAt);
        // The word in the sentence decides, not the task, so a rule that got lost fails here
        // instead of skipping the check. Day 2 is Monday.
        if (words.contains(u"every"_s)) {
            QVERIFY(task.repeat);
            QCOMPARE(task.repeat->freq, RepeatRule::Freq::Weekly);
            QCOMPARE(task.repeat->weekdays, std::optional(QList<qint64>{2}));
        }
        QVERIFY(controller.cardShown());
        QCOMPARE(controller.cardTitle(), task.title);
        QVERIFY(!controller.addShown());
        QCOMPARE(controller.cancelLabel(), u"Close"_s);
        QCOMPARE(controller.statusLine(), QString());
        // The deadline's chip comes first and the area's second. value() gives an empty chip when
        // there are too few, so a missing one fails the comparison instead of reading past the
        // end.
        if (list == u"work"_s)
            QCOMPARE(controller.cardChips().value(1).dot, u"work"_s);

        // The card stays for 1.1 s, then the sheet asks to close (timed once: the wait is long).
        if (QByteArrayView(QTest::currentDataTag()).startsWith("Today: the next")) {
            // 800 ms is well inside the pause, so a sheet that asks to close at once is caught;
            // the wait after it leaves room for a slow machine.
            QTest::qWait(800);
            QCOMPARE(dismissed.count(), 0);
            QTRY_COMPARE_WITH_TIMEOUT(dismissed.count(), 1, 2000);
        }
    }

    // The whole road of a dictated task: spoken audio through the real recogniser, the
    // transcript's spoken time as digits, the parser, the store and the server.
    void spokenSentenceBecomesATask()
    {
        Container container;
        Effects effects;
        auto store = signedIn(container, effects);
        QVERIFY(store);
        QTemporaryDir folder;
        QString error;
        // The audio is written into the temporary folder, which lives until the test ends.
        const QString wav = SpeechFixtures::speak(u"call the bank tomorrow at nine am"_s, folder.path(), &error);
        QVERIFY2(!wav.isEmpty(), qPrintable(error));
        VoiceCapture::Parts parts;
        parts.input = std::make_unique<PlayedAudioInput>(SpeechFixtures::readSamples(wav));
        parts.recognizer = SpeechFixtures::grammarRecognizer();
        DictationSheetController controller(std::make_unique<VoiceCapture>(std::move(parts)), 1s);
        controller.voice()->setLanguage(VoiceLanguage::En);
        controller.setStore(store.get());
        controller.setToday(true);

        controller.appear();
        QTRY_VERIFY(controller.voice()->isRecording());
        // add() follows as soon as "at" has been transcribed, when the last words may still be on
        // their way. The reminder at nine shows that the end of the recording was waited for.
        QTRY_VERIFY(controller.voice()->transcript().startsWith(u"Call the bank tomorrow at"_s));
        controller.add();
        QTRY_VERIFY(!controller.createdId().isEmpty());
        const QString id = controller.createdId();
        const TaskItem task = store->tasks().value(id);
        // The server reads the sentence: the recognised phrases leave the title.
        QCOMPARE(task.title, u"Call the bank"_s);
        QCOMPARE(task.source, u"voice"_s);
        // Nine in the morning in Paris is 08:00 UTC.
        QCOMPARE(parseISODate(task.remindAt), std::optional(QDateTime(QDate(2025, 3, 15), QTime(8, 0), Qt::UTC)));
        QCOMPARE(controller.cardTitle(), task.title);
        QCOMPARE(controller.cardChips().value(0).text, u"Tomorrow "_s + shortTime(9));
        // Asks the server itself, so a task that exists in the local store alone would fail.
        const QHash<QString, TaskItem> onServer = serverTasks(m_server, container.token().value());
        QVERIFY(onServer.contains(id));
        QCOMPARE(onServer.value(id).title, task.title);
        QCOMPARE(onServer.value(id).source, u"voice"_s);
    }

    // A sync that adds tasks while the capture is out must not take the card's place.
    void theCardShowsTheCapturedTask()
    {
        Container container;
        Effects effects;
        auto store = signedIn(container, effects);
        QVERIFY(store);
        // Holds the capture back for 300 ms, long enough for the other tasks to arrive while it is
        // out.
        QVERIFY(m_server.injectFault({{u"path"_s, u"api/capture"_s}, {u"delayMs"_s, 300}}));
        Sheet sheet;
        sheet.controller->setStore(store.get());
        sheet.hear(u"buy milk tonight"_s);
        sheet.controller->add();
        // Starts from a copy taken after add(), since setTasks() is given the whole table;
        // starting from an empty one would drop whatever add() had put there.
        QHash<QString, TaskItem> pulled = store->tasks().toHash();
        // The table is unordered, so with twenty newcomers, code that looked for just any new task
        // would almost surely pick a wrong one.
        for (int i = 0; i < 20; ++i) {
            TaskItem other;
            other.id = u"pulled-%1"_s.arg(i);
            other.ownerId = store->me()->id;
            other.title = u"Pulled meanwhile"_s;
            other.createdAt = other.updatedAt = formatISOFractional(pinnedNow);
            pulled.insert(other.id, other);
        }
        store->setTasks(pulled);
        QTRY_VERIFY(!sheet.controller->createdId().isEmpty());
        QVERIFY(!sheet.controller->createdId().startsWith(u"pulled-"_s));
        // "tonight" is read as a time and leaves the title.
        QCOMPARE(sheet.controller->cardTitle(), u"Buy milk"_s);
    }

    // Cancel while the capture is out closes the sheet at once; the task is made all the same,
    // and no dismissal follows from the sheet that is gone.
    void cancelDuringTheCaptureStillCreates()
    {
        Container container;
        Effects effects;
        auto store = signedIn(container, effects);
        QVERIFY(store);
        QVERIFY(m_server.injectFault({{u"path"_s, u"api/capture"_s}, {u"delayMs"_s, 300}}));
        // Held by pointer so that the sheet can be destroyed in the middle of the test, while the
        // capture is still out.
        auto sheet = std::make_unique<Sheet>();
        sheet->controller->setStore(store.get());
        sheet->hear(u"pay the rent"_s);
        sheet->controller->add();
        QSignalSpy dismissed(sheet->controller.get(), &DictationSheetController::dismissRequested);
        sheet->controller->cancel();
        // The one request comes from cancel() itself, without waiting for the delayed capture.
        QCOMPARE(dismissed.count(), 1);
        sheet->controller->disappear();
        sheet.reset();
        // The task is in the store although the server has not answered yet. The check also makes
        // sure that there is a first entry for the next line to read.
        QCOMPARE(store->tasks().size(), 1);
        const QString id = store->tasks().cbegin().key();
        // Allows five seconds, since the answer is delayed and each try asks the server again.
        QTRY_VERIFY_WITH_TIMEOUT(serverTasks(m_server, container.token().value()).contains(id), 5000);
        QCOMPARE(store->tasks().value(id).title, u"Pay the rent"_s);
        QCOMPARE(store->tasks().value(id).source, u"voice"_s);
    }

    // The delayed dismissal belongs to its presentation: once the sheet has gone it closes
    // nothing, so a sheet opened again meanwhile stays.
    void theDismissalNeverOutlivesItsSheet()
    {
        Container container;
        Effects effects;
        auto store = signedIn(container, effects);
        QVERIFY(store);
        Sheet sheet;
        sheet.controller->setStore(store.get());
        QSignalSpy dismissed(sheet.controller.get(), &DictationSheetController::dismissRequested);
        sheet.hear(u"buy milk"_s);
        sheet.controller->add();
        QTRY_VERIFY(!sheet.controller->createdId().isEmpty());
        // Called during the pause in which the card is shown, when the closing request is already
        // on its way.
        sheet.controller->disappear();
        // Longer than the 1.1 s pause, so a request that had not been dropped would have come by
        // now.
        QTest::qWait(1400);
        QCOMPARE(dismissed.count(), 0);
    }

    // Nobody signed in: nothing is created, no card shows, Add comes back, and the sheet still
    // closes after the pause.
    void nothingCreatedWithoutAUser()
    {
        Container container;
        Effects effects;
        // Built without a user or a phase, unlike the stores from signedIn().
        Store store(effects.options());
        Sheet sheet;
        sheet.controller->setStore(&store);
        QSignalSpy dismissed(sheet.controller.get(), &DictationSheetController::dismissRequested);
        sheet.hear(u"buy milk"_s);
        sheet.controller->add();
        // There will be no id to wait for, so the end of sending is the sign that the attempt is
        // over.
        QTRY_VERIFY(!sheet.controller->sending());
        QVERIFY(!sheet.controller->cardShown());
        QVERIFY(sheet.controller->addShown());
        QVERIFY(store.tasks().isEmpty());
        // The close request does not depend on a created task, so the sheet is not left open when
        // nothing came of the words.
        QTRY_COMPARE_WITH_TIMEOUT(dismissed.count(), 1, 2000);
    }
};

// Controller, store and server are tested without any window, so a core application is enough.
QTEST_GUILESS_MAIN(DictationSheetTest)
#include "dictationsheettest.moc"
