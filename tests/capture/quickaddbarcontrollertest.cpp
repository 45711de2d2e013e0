// test-labels: unit
#include "capture/quickaddbarcontroller.h"

#include "model/environment.h"
#include "model/isodates.h"
#include "navigation/router.h"
#include "store/storetesting.h"
#include "testlib/coro.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <qcorosignal.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The days used here, 13 to 17 March, all come before the change to summer time, so Paris stays at
// UTC+1 and the pinned 19:30 is 18:30 UTC.
const QTimeZone paris("Europe/Paris");
// Thursday 13 March 2025, 19:30 in Paris.
const QDateTime pinnedNow(QDate(2025, 3, 13), QTime(19, 30), paris);

// Expected instants share the month and zone of pinnedNow, so at(14, 9) is Friday at 09:00, the
// morning after the pinned evening.
QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2025, 3, day), QTime(hour, minute), paris);
}

using Controller = QuickAddBarController;
using Kind = CaptureChip::Kind;

// Something a test opens when it wants a waiting coroutine to go on.
class Gate : public QObject
{
    Q_OBJECT

public:
    // A gate keeps no memory of being opened: the signal resumes only coroutines already waiting,
    // so open it after the wait has begun.
    void open() { Q_EMIT opened(); }

Q_SIGNALS:
    void opened();
};

// The gate is taken by value so that the suspended coroutine owns a share of it. With a reference,
// the caller's pointer could be gone before the signal comes.
QCoro::Task<> waitOn(std::shared_ptr<Gate> gate)
{
    co_await qCoro(gate.get(), &Gate::opened);
}

QCoro::Task<QString> answerAfter(std::shared_ptr<Gate> gate, QString message)
{
    // Without a gate nothing suspends, and since QCoro tasks start at once the answer is ready
    // when the call returns. That lets most tests check the toast straight after startSubmit().
    if (gate)
        co_await qCoro(gate.get(), &Gate::opened);
    co_return message;
}

// The kinds of the chips shown, with the text of the tag and "Today" chips, as one line.
QString chipLine(const Controller& bar)
{
    // Parts follow the order of the model, so a comparison with this line checks the order of the
    // chips as well as their presence.
    QStringList parts;
    for (const CaptureChip& chip : bar.chips()->chips()) {
        switch (chip.kind) {
        case Kind::Reminder:
            parts << u"reminder"_s;
            break;
        case Kind::Today:
            parts << u"today"_s;
            break;
        case Kind::Deadline:
            parts << u"deadline"_s;
            break;
        case Kind::Repeat:
            parts << u"repeat"_s;
            break;
        // The area's own text is used so that a row can tell "Work" from "Personal"; the other
        // kinds give a fixed word.
        case Kind::Area:
            parts << chip.text;
            break;
        }
    }
    return parts.join(u' ');
}

} // namespace

// The quick-add bar's controller without a view: its chips, submit, toast, dictation and the
// router's focus and paste requests, with the store's capture, the toast's wait and the
// clipboard replaced by fakes the test drives.
class QuickAddBarControllerTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<Environment::Pin> m_pin;
    // Declared before m_bar, which holds a bare pointer to it, so that the bar is destroyed first
    // even without cleanup().
    std::unique_ptr<Router> m_router;
    std::unique_ptr<Controller> m_bar;
    QList<Controller::Capture> m_captures;
    // One gate for each toast wait, in the order the replies were shown; opening one ends that
    // toast's time.
    QList<std::shared_ptr<Gate>> m_toastTimers;
    // Null means the capturer answers at once; set it before startSubmit() to hold a capture in
    // flight.
    std::shared_ptr<Gate> m_captureGate;
    QString m_reply = u"Added “it”."_s;
    // Empty optional means a clipboard without text, which differs from one holding only white
    // space.
    std::optional<QString> m_clipboard;

    // The router is left out on purpose of this helper: aPendingRequestDoesNotStick() needs to
    // attach it later, after its spy. The fakes capture this and read the members when called, so
    // a test can change the reply or the clipboard after the bar is made.
    std::unique_ptr<Controller> makeBar()
    {
        auto bar = std::make_unique<Controller>();
        // Gate and reply are copied into the coroutine at the call, so changing m_reply afterwards
        // affects only the next submit.
        bar->setCapturer([this](Controller::Capture capture) {
            m_captures.append(capture);
            return answerAfter(m_captureGate, m_reply);
        });
        bar->setWaiter([this](std::chrono::milliseconds duration) {
            auto gate = std::make_shared<Gate>();
            // Only waits of the toast's length are kept for the tests. A gate for another duration
            // belongs to its coroutine alone and never opens, so that wait doesn't end and can't
            // shift the indexes in m_toastTimers.
            if (duration == Controller::toastDuration)
                m_toastTimers.append(gate);
            return waitOn(gate);
        });
        bar->setPasteboard([this] { return m_clipboard; });
        return bar;
    }

    // The bar of a list: "today", "work", "perso" or "all".
    void showList(const QString& list)
    {
        m_bar->setToday(list == u"today"_s);
        // Both "today" and "all" leave the area unset; only setToday() tells them apart.
        m_bar->setArea(list == u"work"_s ? std::optional(Area::Work)
                : list == u"perso"_s     ? std::optional(Area::Perso)
                                         : std::nullopt);
    }

    // Lets the coroutines whose gates opened run on.
    static void settle()
    {
        // Several passes, because an event handled in one can queue more work for the next. Tests
        // use this rather than QTRY macros when they must also show that a value did not change.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    // Call it after setText(): a removal is dropped when the text lacks its part. Names other than
    // these three are passed over, as Today and area chips are not removed here.
    void removeChips(const QStringList& kinds)
    {
        for (const QString& kind : kinds) {
            if (kind == u"reminder"_s)
                m_bar->removeChip(int(Kind::Reminder));
            else if (kind == u"deadline"_s)
                m_bar->removeChip(int(Kind::Deadline));
            else if (kind == u"repeat"_s)
                m_bar->removeChip(int(Kind::Repeat));
        }
    }

private Q_SLOTS:
    void init()
    {
        // The clock is pinned before the bar exists, so that relative words such as "tomorrow" are
        // read against Thursday 13 March from the start.
        m_pin = std::make_unique<Environment::Pin>(pinnedNow.toUTC(), paris);
        m_router = std::make_unique<Router>(nullptr);
        m_bar = makeBar();
        m_bar->setRouter(m_router.get());
        m_captures.clear();
        m_toastTimers.clear();
        m_captureGate.reset();
        m_reply = u"Added “it”."_s;
        m_clipboard.reset();
    }

    void cleanup()
    {
        // Reverse order of init(): the bar goes while its router still exists, and the pinned
        // clock is released last.
        m_bar.reset();
        m_router.reset();
        m_pin.reset();
    }

    void chips_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("removed");
        QTest::addColumn<bool>("hasChips");
        QTest::addColumn<QString>("chips");
        QTest::addColumn<Controller::TrailingControl>("trailing");

        using T = Controller::TrailingControl;
        QTest::newRow("empty field") << u"today"_s << u""_s << QStringList() << false << u""_s << T::Dictate;
        // In Today any text, even spaces, brings up the Today chip, yet the trailing control still
        // offers dictation because spaces alone are nothing to add.
        QTest::newRow("spaces in Today") << u"today"_s << u"   "_s << QStringList() << true << u"today"_s << T::Dictate;
        // Line breaks, unlike spaces, switch the trailing control to Add, although
        // blankSentencesAreNotSent() shows that such a text isn't sent.
        QTest::newRow("line breaks only") << u"all"_s << u"\n\n"_s << QStringList() << false << u""_s << T::Add;
        QTest::newRow("nothing recognised") << u"all"_s << u"Buy milk"_s << QStringList() << false << u""_s << T::Add;
        // A recognised reminder takes the place of the Today chip rather than standing beside it.
        QTest::newRow("reminder in Today")
            << u"today"_s << u"Call the bank tomorrow at 9am"_s << QStringList() << true << u"reminder"_s << T::Add;
        // Here hasChips() is true with no chip in the model, so it can't be replaced by a count of
        // the chips.
        QTest::newRow("removed reminder in Today shows neither")
            << u"today"_s << u"Call the bank tomorrow at 9am"_s << QStringList{u"reminder"_s} << true << u""_s
            << T::Add;
        QTest::newRow("Work list deadline")
            << u"work"_s << u"Send the deck by Friday"_s << QStringList() << true << u"deadline Work"_s << T::Add;
        QTest::newRow("Work list without the deadline")
            << u"work"_s << u"Send the deck by Friday"_s << QStringList{u"deadline"_s} << true << u"Work"_s << T::Add;
        // A repeat phrase without a time gives two parts, the repeat and a reminder for its first
        // occurrence; the area comes last.
        QTest::newRow("Personal list repeat") << u"perso"_s << u"Water the plants every day"_s << QStringList() << true
                                              << u"reminder repeat Personal"_s << T::Add;
        // The two parts are removed separately: dropping the repeat leaves the reminder it
        // brought.
        QTest::newRow("repeat removed") << u"all"_s << u"Water the plants every day"_s << QStringList{u"repeat"_s}
                                        << true << u"reminder"_s << T::Add;
        // With neither Today nor an area, removing the three recognised parts makes hasChips()
        // false, unlike the Today row above.
        QTest::newRow("everything removed")
            << u"all"_s << u"Report every day by Friday at 3pm"_s
            << QStringList{u"reminder"_s, u"deadline"_s, u"repeat"_s} << false << u""_s << T::Add;
    }

    void chips()
    {
        QFETCH(QString, list);
        QFETCH(QString, text);
        QFETCH(QStringList, removed);
        QFETCH(bool, hasChips);
        QFETCH(QString, chips);
        QFETCH(Controller::TrailingControl, trailing);

        // Attached before the first change, so that the model's row signals are checked through
        // both the text change and the removals.
        QAbstractItemModelTester tester(m_bar->chips(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        showList(list);
        m_bar->setText(text);
        removeChips(removed);
        QCOMPARE(m_bar->hasChips(), hasChips);
        QCOMPARE(chipLine(*m_bar), chips);
        QCOMPARE(m_bar->trailingControl(), trailing);
    }

    void chipLooks()
    {
        showList(u"work"_s);
        m_bar->setText(u"Report every day by Friday at 3pm"_s);
        // From Thursday evening, "by Friday" and "every day" both point to the 14th, hence the
        // same day in two chips. The final flag is true for just the three kinds that
        // removeChips() handles.
        const QList<CaptureChip> expected{
            {Kind::Reminder, u"bell.fill"_s, u"Fri, Mar 14, 3:00 PM"_s, u"accent"_s, true},
            {Kind::Deadline, u"calendar"_s, u"Fri, Mar 14"_s, u"soon"_s, true},
            {Kind::Repeat, u"repeat"_s, u"Daily"_s, u"inkSecondary"_s, true},
            {Kind::Area, u"briefcase"_s, u"Work"_s, u"work"_s, false},
        };
        QCOMPARE(m_bar->chips()->chips(), expected);
        // The same bar moves from Work to Today, which shows that the area chip and the old parts
        // leave nothing behind.
        showList(u"today"_s);
        m_bar->setText(u"Buy milk"_s);
        QCOMPARE(m_bar->chips()->chips(),
            QList<CaptureChip>({{Kind::Today, u"sun.max.fill"_s, u"Today"_s, u"flag"_s, false}}));
    }

    // A removed chip stays removed while its part is recognised, even with a new value, and comes
    // back once the part has been gone.
    void removalLastsWhileThePartIsThere()
    {
        m_bar->setText(u"Call at 9am"_s);
        m_bar->removeChip(int(Kind::Reminder));
        QVERIFY(m_bar->ignoreReminder());
        m_bar->setText(u"Call at 10am"_s);
        QVERIFY(m_bar->ignoreReminder());
        QCOMPARE(chipLine(*m_bar), QString());
        // Without a time no reminder is recognised, and that clears the removal; typing 10am again
        // then counts as a new part.
        m_bar->setText(u"Call at "_s);
        QVERIFY(!m_bar->ignoreReminder());
        m_bar->setText(u"Call at 10am"_s);
        QCOMPARE(chipLine(*m_bar), u"reminder"_s);
    }

    void submit_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("removed");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QDateTime>("remindAt");
        QTest::addColumn<QDateTime>("dueDate");
        QTest::addColumn<bool>("repeats");
        QTest::addColumn<QString>("title");

        // An invalid QDateTime stands for "no date", matching the value_or() in submit(), as the
        // table's columns hold plain values.
        const QDateTime none;
        QTest::newRow("trimmed of white space, title without the repeat")
            << u"all"_s << u"  Water the plants every day \n"_s << QStringList() << u"Water the plants every day"_s
            << at(14, 9) << none << true << u"Water the plants"_s;
        // Taking out the phrase leaves nothing, so the capture must carry no title at all rather
        // than an empty one.
        QTest::newRow("only the repeat phrase: no title")
            << u"all"_s << u"every day"_s << QStringList() << u"every day"_s << at(14, 9) << none << true << QString();
        QTest::newRow("every occurrence, any case")
            << u"all"_s << u"Every day water the plants every day"_s << QStringList()
            << u"Every day water the plants every day"_s << at(14, 9) << none << true << u"water the plants"_s;
        // Only the phrase is cut, so the blanks on either side of it both stay. The first Monday
        // after the 13th is the 17th.
        QTest::newRow("a name after the weekday stays")
            << u"all"_s << u"Call every Monday Andrew"_s << QStringList() << u"Call every Monday Andrew"_s << at(17, 9)
            << none << true << u"Call  Andrew"_s;
        // The phrase matches whole words only: "Daily" inside "Dailyn" is kept while the final
        // "daily" goes.
        QTest::newRow("a name holding the phrase stays")
            << u"all"_s << u"Call Dailyn daily"_s << QStringList() << u"Call Dailyn daily"_s << at(14, 9) << none
            << true << u"Call Dailyn"_s;
        // The reminder survives the removed repeat, and with no phrase to cut no title is sent.
        QTest::newRow("removed repeat: whole sentence as title")
            << u"all"_s << u"Water the plants every day"_s << QStringList{u"repeat"_s}
            << u"Water the plants every day"_s << at(14, 9) << none << false << QString();
        // At 19:30 today's 9am has passed, so the reminder moves to the 14th.
        QTest::newRow("dates stay in the title")
            << u"all"_s << u"Call the bank at 9am"_s << QStringList() << u"Call the bank at 9am"_s << at(14, 9) << none
            << false << QString();
        // In Today a sentence without a time still gets a reminder on the same day, here at 20:00,
        // half an hour after the pinned time.
        QTest::newRow("Today without a time") << u"today"_s << u"Buy milk"_s << QStringList() << u"Buy milk"_s
                                              << at(13, 20) << none << false << QString();
        // Removing the recognised reminder falls back to that same Today reminder instead of
        // sending none.
        QTest::newRow("Today after removing the reminder")
            << u"today"_s << u"Call the bank tomorrow at 9am"_s << QStringList{u"reminder"_s}
            << u"Call the bank tomorrow at 9am"_s << at(13, 20) << none << false << QString();
        QTest::newRow("Work list without the deadline")
            << u"work"_s << u"Send the deck by Friday"_s << QStringList{u"deadline"_s} << u"Send the deck by Friday"_s
            << none << none << false << QString();
        // The deadline is a day, carried as noon on the 14th; the 3pm goes to the reminder alone.
        QTest::newRow("deadline and reminder")
            << u"perso"_s << u"Send the deck by Friday at 3pm"_s << QStringList() << u"Send the deck by Friday at 3pm"_s
            << at(14, 15) << at(14, 12) << false << QString();
    }

    void submit()
    {
        QFETCH(QString, list);
        QFETCH(QString, text);
        QFETCH(QStringList, removed);
        QFETCH(QString, sent);
        QFETCH(QDateTime, remindAt);
        QFETCH(QDateTime, dueDate);
        QFETCH(bool, repeats);
        QFETCH(QString, title);

        showList(list);
        m_bar->setText(text);
        removeChips(removed);
        // With no capture gate the reply arrives within this call, so everything below is checked
        // without running the event loop.
        m_bar->startSubmit();

        QCOMPARE(m_captures.size(), 1);
        const Controller::Capture& capture = m_captures.first();
        QCOMPARE(capture.text, sent);
        QCOMPARE(capture.source, u"web"_s);
        QCOMPARE(capture.area, m_bar->area());
        QCOMPARE(capture.remindAt.value_or(QDateTime()), remindAt);
        QCOMPARE(capture.dueDate.value_or(QDateTime()), dueDate);
        QCOMPARE(capture.repeatRule.has_value(), repeats);
        QCOMPARE(capture.title.value_or(QString()), title);
        // Needed beside the comparison above, where value_or() makes a missing title and an empty
        // one look alike.
        QVERIFY(!capture.title || !capture.title->isEmpty());
        // The field and the removals are reset.
        QCOMPARE(m_bar->text(), QString());
        QVERIFY(!m_bar->ignoreReminder() && !m_bar->ignoreDeadline() && !m_bar->ignoreRepeat());
        QCOMPARE(m_bar->toastText(), m_reply);
    }

    void blankSentencesAreNotSent_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("spaces") << u"   "_s;
        QTest::newRow("line breaks") << u"\n \n"_s;
        // The no-break space counts as white space too, so it can't make a sentence worth sending.
        QTest::newRow("no-break spaces and tabs") << u"\u00A0\t"_s;
    }

    void blankSentencesAreNotSent()
    {
        QFETCH(QString, text);
        // Today is the strictest case, since its chip shows for spaces and must not make them
        // sendable.
        showList(u"today"_s);
        m_bar->setText(text);
        m_bar->startSubmit();
        QVERIFY(m_captures.isEmpty());
        // A refused submit leaves the field as typed, unlike an accepted one, which empties it.
        QCOMPARE(m_bar->text(), text);
        QVERIFY(!m_bar->sending());
    }

    // The field empties at once; while the store has the capture the next sentence can be typed
    // but not sent.
    void oneCaptureAtATime()
    {
        m_captureGate = std::make_shared<Gate>();
        m_bar->setText(u"First task"_s);
        m_bar->startSubmit();
        QCOMPARE(m_bar->text(), QString());
        QVERIFY(m_bar->sending());
        QCOMPARE(m_bar->trailingControl(), Controller::TrailingControl::Progress);
        QVERIFY(!m_bar->ownsAddShortcut());

        m_bar->setText(u"Second task"_s);
        // The second submit is ignored, not queued: nothing more reaches the capturer and its text
        // stays in the field.
        m_bar->startSubmit();
        QCOMPARE(m_captures.size(), 1);
        QCOMPARE(m_bar->text(), u"Second task"_s);

        m_captureGate->open();
        QTRY_VERIFY(!m_bar->sending());
        QCOMPARE(m_bar->toastText(), m_reply);
        // The second sentence is still in the field, so the control goes from Progress back to
        // Add.
        QCOMPARE(m_bar->trailingControl(), Controller::TrailingControl::Add);
    }

    // Each reply shows until its own timer ends, unless a different newer one replaced it.
    void toastTimers_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("afterFirstTimer");

        QTest::newRow("different replies") << u"Added “A”."_s << u"Added “B”."_s << u"Added “B”."_s;
        // A timer hides the toast if the text shown is the one it was started for. Equal replies
        // can't be told apart, so the first timer already hides the second toast.
        QTest::newRow("equal replies") << u"Saved offline. It will sync when you’re back online."_s
                                       << u"Saved offline. It will sync when you’re back online."_s << QString();
    }

    void toastTimers()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, afterFirstTimer);

        QSignalSpy changes(m_bar.get(), &Controller::toastChanged);
        m_reply = first;
        m_bar->setText(u"A"_s);
        m_bar->startSubmit();
        QCOMPARE(m_bar->toastText(), first);
        m_reply = second;
        m_bar->setText(u"B"_s);
        m_bar->startSubmit();
        QCOMPARE(m_bar->toastText(), second);
        // Also proves that both waits asked for toastDuration, as others aren't recorded.
        QCOMPARE(m_toastTimers.size(), 2);

        m_toastTimers[0]->open();
        settle();
        QCOMPARE(m_bar->toastText(), afterFirstTimer);
        QCOMPARE(m_bar->showsToast(), !afterFirstTimer.isEmpty());
        m_toastTimers[1]->open();
        settle();
        QVERIFY(!m_bar->showsToast());
        // A lower bound, because the number of changes depends on the row: equal replies need only
        // one showing and one hiding.
        QVERIFY(changes.count() >= 2);
    }

    void dictation()
    {
        // The bar does no recording itself; it only asks the router to show the voice screen.
        m_bar->openDictation();
        QVERIFY(m_router->showVoice());
    }

    void pasteRequests_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QString>>("clipboard");
        QTest::addColumn<bool>("paste");
        QTest::addColumn<QString>("result");

        const std::optional<QString> link = u" \n https://example.com/a \t\n"_s;
        QTest::newRow("a link into an empty field") << QString() << link << true << u"https://example.com/a"_s;
        // One space is put between the text and the trimmed paste, whether or not the text already
        // ends in a blank; the next row therefore has two.
        QTest::newRow("a link after a word") << u"Read"_s << link << true << u"Read https://example.com/a"_s;
        QTest::newRow("the field's own blanks stay") << u"Read "_s << link << true << u"Read  https://example.com/a"_s;
        // Trimming leaves nothing to paste, so not even the separating space is added.
        QTest::newRow("only white space") << u"Read"_s << std::optional<QString>(u" \n\t"_s) << true << u"Read"_s;
        QTest::newRow("no text on the clipboard") << u"Read"_s << std::optional<QString>() << true << u"Read"_s;
        QTest::newRow("focus alone does not paste") << u"Read"_s << link << false << u"Read"_s;
    }

    void pasteRequests()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<QString>, clipboard);
        QFETCH(bool, paste);
        QFETCH(QString, result);

        m_bar->setText(text);
        m_clipboard = clipboard;
        QSignalSpy focus(m_bar.get(), &Controller::focusRequested);
        // The paste flag goes first so that it is in place when the focus request is handled.
        m_router->setPasteIntoNewTask(paste);
        m_router->setFocusNewTask(true);
        QTRY_COMPARE(focus.count(), 1);
        QCOMPARE(m_bar->text(), result);
        QVERIFY(m_bar->focused());
        // Taking a request clears both flags, also when only focus was asked for.
        QVERIFY(!m_router->focusNewTask());
        QVERIFY(!m_router->pasteIntoNewTask());
    }

    // A request made while no bar exists is taken by the first bar that appears, and the next
    // request still reaches it.
    void aPendingRequestDoesNotStick()
    {
        m_bar.reset();
        m_clipboard = u"Milk"_s;
        m_router->setPasteIntoNewTask(true);
        m_router->setFocusNewTask(true);

        m_bar = makeBar();
        // The spy must exist before setRouter(), which is what makes the bar see the waiting
        // request.
        QSignalSpy focus(m_bar.get(), &Controller::focusRequested);
        m_bar->setRouter(m_router.get());
        QTRY_COMPARE(focus.count(), 1);
        QCOMPARE(m_bar->text(), u"Milk"_s);
        QVERIFY(!m_router->focusNewTask());
        QVERIFY(!m_router->pasteIntoNewTask());

        // The clipboard still holds "Milk", so a paste flag left set would turn the text into
        // "Milk Milk".
        m_router->setFocusNewTask(true);
        QTRY_COMPARE(focus.count(), 2);
        QCOMPARE(m_bar->text(), u"Milk"_s);
        QVERIFY(!m_router->focusNewTask());
    }

    // With the real store: the task it makes at once carries what the bar handed over, and an
    // unreachable server gives the offline reply as the toast.
    void throughTheStore()
    {
        StoreTesting::Container container;
        StoreTesting::Effects effects;
        StoreTesting::RecordingNetwork network;
        // Every request is refused, which plays the unreachable server.
        network.refuse = [](const auto&) { return true; };
        Store store(effects.options());
        store.setMe(StoreTesting::userWithRole(u"owner"_s));
        store.setPhase(Store::Phase::Ready);

        // A separate bar, since m_bar's fake capturer would keep the capture from the store.
        // Declared after the store, it is destroyed before it.
        Controller bar;
        bar.setStore(&store);
        // This gate never opens, so the toast stays until it is compared below.
        bar.setWaiter([](std::chrono::milliseconds) { return waitOn(std::make_shared<Gate>()); });
        // The fixture's bar serves only to turn the list name into an area.
        showList(u"work"_s);
        bar.setArea(m_bar->area());
        bar.setText(u"Water the plants every day"_s);
        bar.startSubmit();
        // The task is there before any event runs, so it doesn't depend on the server's answer.
        QCOMPARE(store.tasks().size(), 1);
        const TaskItem task = *store.tasks().cbegin();
        QCOMPARE(task.title, u"Water the plants"_s);
        QCOMPARE(task.area, std::optional(Area::Work));
        QCOMPARE(task.repeat, std::optional(RepeatRule::rule(RepeatRule::Preset::Daily)));
        QCOMPARE(parseISODate(task.remindAt), std::optional(at(14, 9)));
        QCOMPARE(task.source, u"web"_s);
        // The reply needs the request to fail first, so this waits up to 20 seconds rather than
        // the macro's usual five.
        QTRY_COMPARE_WITH_TIMEOUT(bar.toastText(), u"Saved offline. It will sync when you’re back online."_s, 20000);
        const auto posted = network.matching("POST", u"api/capture"_s);
        QCOMPARE(posted.size(), 1);
        // The server is sent the whole sentence; only the local task has the shortened title.
        QCOMPARE(JsonCodec::required<QString>(posted.first().json(), "text"), u"Water the plants every day"_s);
    }

    void title_data()
    {
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<QString>("title");
        QTest::newRow("end") << u"Water the plants every day"_s << u"every day"_s << u"Water the plants"_s;
        QTest::newRow("inner double space kept")
            << u"Call every Monday Andrew"_s << u"every Monday"_s << u"Call  Andrew"_s;
        // Spaces and tabs are trimmed from the result but line breaks are not: the final tab goes,
        // the leading break stays.
        QTest::newRow("line breaks are not trimmed") << u"\nWater daily\t"_s << u"daily"_s << u"\nWater"_s;
        QTest::newRow("nothing left") << u"DAILY"_s << u"daily"_s << QString();
    }

    void title()
    {
        QFETCH(QString, sentence);
        QFETCH(QString, phrase);
        QFETCH(QString, title);
        QCOMPARE(Controller::title(sentence, phrase), title);
    }
};

// No window is needed, so this runs on QCoreApplication alone; the clipboard, which would need a
// GUI application, is a fake.
QTEST_GUILESS_MAIN(QuickAddBarControllerTest)
#include "quickaddbarcontrollertest.moc"
