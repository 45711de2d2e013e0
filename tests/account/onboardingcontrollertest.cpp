/*
 * Drives the onboarding pages with fake permission services and checks which requests go out,
 * which page follows and what text each page shows. The fakes write to one shared log, so a test
 * can compare the order of requests across services. Page 0 asks for nothing, page 1 asks for
 * notifications, and page 2 asks for the microphone and speech and then finishes without changing
 * the page number. Requests run as tasks, so tests process events to let them proceed and close a
 * gate in a fake to hold an answer back.
 */
#include "account/onboardingcontroller.h"

#include "model/environment.h"
#include "onboardingfakes.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using Kind = OnboardingController::Kind;
using Tint = OnboardingController::Tint;
using namespace OnboardingFakes;

class OnboardingControllerTest : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so that initTestCase() can create it once. It then lasts for all the tests.
    std::unique_ptr<Environment::Pin> m_pin;
    QTemporaryDir m_dir;
    // Shared with each fake, so that entries holds the requests of all services in the order they
    // were made.
    std::shared_ptr<Log> m_log;
    // The controller gets this one as a raw pointer and the others as shared pointers, so the
    // centre has to outlive any controller that uses it. Controllers are local to the test
    // functions, which ensures that.
    std::unique_ptr<FakeCenter> m_center;
    std::shared_ptr<FakePush> m_push;
    std::shared_ptr<FakeMicrophone> m_microphone;
    std::shared_ptr<FakeSpeech> m_speech;

    std::unique_ptr<OnboardingController> makeController()
    {
        auto controller = std::make_unique<OnboardingController>();
        // Services are handed over after construction, in the fixed order centre, push,
        // microphone, speech.
        controller->setServices({m_center.get(), m_push, m_microphone, m_speech});
        return controller;
    }

    // Presses the buttons in order, P the primary one (or Return), S "Not now", letting the tasks
    // each press started run before the next one.
    static void press(OnboardingController& controller, const QString& presses)
    {
        for (const QChar key : presses) {
            if (key == u'P')
                controller.pressPrimary();
            else
                controller.pressSecondary();
            // A press may start a task that needs the event loop. Without this, the next press
            // could come while the controller is still busy and be ignored.
            QCoreApplication::processEvents();
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_pin = std::make_unique<Environment::Pin>(
            QDateTime(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC), QTimeZone("Europe/Paris"));
    }

    void init()
    {
        // Made first because the fakes below take it. New fakes for each test also mean open
        // gates, default answers and an empty log.
        m_log = std::make_shared<Log>();
        m_center = std::make_unique<FakeCenter>(m_dir.filePath(u"Notifications.json"_s), m_log);
        m_push = std::make_shared<FakePush>(m_log);
        m_microphone = std::make_shared<FakeMicrophone>(m_log);
        m_speech = std::make_shared<FakeSpeech>(m_log);
    }

    void pages_data()
    {
        QTest::addColumn<QString>("presses");
        QTest::addColumn<int>("notifications");
        QTest::addColumn<bool>("microphone");
        QTest::addColumn<bool>("speech");
        // The page where the presses end. Finishing does not add a page, so it stays at 2 and the
        // next column tells the two states apart.
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<QStringList>("requests");

        // The answers travel through the table as plain integers, and pages() converts them back
        // to the enum.
        constexpr int grant = int(FakeCenter::Answer::Grant);
        constexpr int refuse = int(FakeCenter::Answer::Refuse);
        constexpr int fail = int(FakeCenter::Answer::Fail);
        QTest::newRow("nothing pressed") << u""_s << grant << true << true << 0 << false << QStringList();
        QTest::newRow("Continue") << u"P"_s << grant << true << true << 1 << false << QStringList();
        // The second button has no effect on page 0, so the page stays there and nothing is
        // logged.
        QTest::newRow("the welcome page has no Not now")
            << u"S"_s << grant << true << true << 0 << false << QStringList();
        // The first P moves from page 0 to 1. The second asks for notifications, and since they
        // are granted, push registration follows and the page becomes 2.
        QTest::newRow("notifications allowed: push registration")
            << u"PP"_s << grant << true << true << 2 << false << QStringList{u"notifications"_s, u"push"_s};
        QTest::newRow("notifications refused: no push registration")
            << u"PP"_s << refuse << true << true << 2 << false << QStringList{u"notifications"_s};
        // A failed request ends like a refusal: the page moves on and no push registration is
        // logged.
        QTest::newRow("notification request fails: moves on")
            << u"PP"_s << fail << true << true << 2 << false << QStringList{u"notifications"_s};
        QTest::newRow("notifications: Not now asks nothing")
            << u"PS"_s << grant << true << true << 2 << false << QStringList();
        QTest::newRow("dictation allowed")
            << u"PSP"_s << grant << true << true << 2 << true << QStringList{u"microphone"_s, u"speech"_s};
        // A refused microphone does not cut the sequence short: speech is still asked, and the
        // pages finish as they do when both are granted.
        QTest::newRow("microphone refused, speech allowed")
            << u"PSP"_s << grant << false << true << 2 << true << QStringList{u"microphone"_s, u"speech"_s};
        QTest::newRow("microphone allowed, speech refused")
            << u"PSP"_s << grant << true << false << 2 << true << QStringList{u"microphone"_s, u"speech"_s};
        QTest::newRow("dictation: Not now asks nothing")
            << u"PSS"_s << grant << true << true << 2 << true << QStringList();
        QTest::newRow("everything allowed") << u"PPP"_s << grant << true << true << 2 << true
                                            << QStringList{u"notifications"_s, u"push"_s, u"microphone"_s, u"speech"_s};
        // The first three presses, P, S and S, already finish the pages. The other three must
        // neither ask for anything nor emit finish again.
        QTest::newRow("presses after the last page do nothing")
            << u"PSSPSP"_s << grant << true << true << 2 << true << QStringList();
    }

    void pages()
    {
        QFETCH(QString, presses);
        QFETCH(int, notifications);
        QFETCH(bool, microphone);
        QFETCH(bool, speech);
        QFETCH(int, page);
        QFETCH(bool, finished);
        QFETCH(QStringList, requests);

        // Answers are set before the controller exists, so the first request already sees them.
        m_center->answer = FakeCenter::Answer(notifications);
        m_microphone->granted = microphone;
        m_speech->status = speech ? SpeechRecognition::AuthorizationStatus::Authorized
                                  : SpeechRecognition::AuthorizationStatus::Denied;
        auto controller = makeController();
        // Connected before any press, so that finish is counted from the start. It must come
        // exactly once, or not at all when the pages are not done.
        QSignalSpy finishes(controller.get(), &OnboardingController::finish);

        press(*controller, presses);
        // One more round after the last press, for a task that was started by another task.
        QCoreApplication::processEvents();

        QCOMPARE(controller->page(), page);
        QCOMPARE(controller->isFinished(), finished);
        QCOMPARE(finishes.size(), finished ? 1 : 0);
        QCOMPARE(controller->busy(), false);
        QCOMPARE(m_log->entries, requests);
    }

    void notificationRequestAsksForBadgeSoundAndAlert()
    {
        auto controller = makeController();
        press(*controller, u"PP"_s);
        // A list with a single value: there is one request, with the three flags combined into one
        // number.
        QCOMPARE(m_center->options,
            QList<int>{NotificationCenter::Badge | NotificationCenter::Sound | NotificationCenter::Alert});
    }

    void withoutNotificationCentreTheRequestCountsAsFailed()
    {
        auto controller = std::make_unique<OnboardingController>();
        // With a null centre there is nobody to ask. The page still has to move on to 2, and push
        // registration must not start.
        controller->setServices({nullptr, m_push, m_microphone, m_speech});
        press(*controller, u"PP"_s);
        QCoreApplication::processEvents();
        QCOMPARE(controller->page(), 2);
        QCOMPARE(m_log->entries, QStringList());
    }

    void busyWhileARequestRuns_data()
    {
        QTest::addColumn<QString>("toPage");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("pageAfter");
        QTest::addColumn<bool>("finishedAfter");
        // One press leads to page 1, and the tested press moves on to page 2.
        QTest::newRow("notifications") << u"P"_s << 1 << 2 << false;
        // Continue and Not now lead to page 2. The tested press finishes there, so the page stays
        // 2 before and after.
        QTest::newRow("dictation") << u"PS"_s << 2 << 2 << true;
    }

    // Both buttons (and Return) do nothing until the answer came; then the flag clears before the
    // page moves on or the pages finish.
    void busyWhileARequestRuns()
    {
        QFETCH(QString, toPage);
        QFETCH(int, page);
        QFETCH(int, pageAfter);
        QFETCH(bool, finishedAfter);

        // Both gates are closed although each row waits at just one of them, so the same body
        // serves both rows.
        m_center->gate.closed = true;
        m_microphone->gate.closed = true;
        auto controller = makeController();
        press(*controller, toPage);
        QCOMPARE(controller->page(), page);

        // The spy and the connections below are made after the page has been reached, so they
        // record the tested press alone.
        QSignalSpy interactive(controller.get(), &OnboardingController::interactiveChanged);
        // Takes the value of busy at the moment of each page change or finish. Exactly one of the
        // two happens per row, so the expected list has a single false.
        QList<bool> busyWhenMoving;
        connect(controller.get(), &OnboardingController::pageChanged, this,
            [&] { busyWhenMoving.append(controller->busy()); });
        connect(
            controller.get(), &OnboardingController::finish, this, [&] { busyWhenMoving.append(controller->busy()); });

        // Called directly, without processing events: the controller has to be busy by the time
        // the call returns.
        controller->pressPrimary();
        QVERIFY(controller->busy());
        QVERIFY(!controller->isInteractive());
        QCOMPARE(interactive.size(), 1);
        controller->pressPrimary();
        controller->pressSecondary();
        // Still one entry after two more presses. For dictation this also shows that speech is not
        // asked until the microphone has answered.
        QCOMPARE(m_log->entries.size(), 1);
        QCOMPARE(controller->page(), page);
        QVERIFY(!controller->isFinished());

        // Opening a gate lets the waiting request answer, and the event loop then carries the
        // controller to its next state.
        m_center->gate.open();
        m_microphone->gate.open();
        QCoreApplication::processEvents();
        QCOMPARE(controller->busy(), false);
        QCOMPARE(controller->page(), pageAfter);
        QCOMPARE(controller->isFinished(), finishedAfter);
        QCOMPARE(busyWhenMoving, QList<bool>{false});
        // Not being busy is not enough to be interactive: once the pages are finished the buttons
        // stay inactive.
        QCOMPARE(controller->isInteractive(), !finishedAfter);
    }

    void pushRegistrationIsNotAwaited()
    {
        // Holds the push registration open for the whole test, to show that neither the move to
        // page 2 nor finishing waits for it.
        m_push->gate.closed = true;
        auto controller = makeController();
        // No events are processed between these presses and the checks, so what is checked is the
        // state reached within the calls themselves.
        controller->pressPrimary();
        controller->pressPrimary();
        // The move to the dictation page comes first; the registration starts in its own task.
        QCOMPARE(controller->page(), 2);
        QVERIFY(!controller->busy());
        QCOMPARE(m_log->entries, QStringList{u"notifications"_s});
        QCoreApplication::processEvents();
        // The extra parentheses keep the comma of the list from being read as another macro
        // argument.
        QCOMPARE(m_log->entries, (QStringList{u"notifications"_s, u"push"_s}));
        controller->pressSecondary();
        QVERIFY(controller->isFinished());
        // Released at the end so that the registration is not left waiting at the gate.
        m_push->gate.open();
    }

    void goingAwayDuringARequestIsSafe()
    {
        m_center->gate.closed = true;
        auto controller = makeController();
        press(*controller, u"PP"_s);
        QVERIFY(controller->busy());
        // The notification request is still waiting in the fake at this point, so its task
        // outlives the controller.
        controller.reset();
        m_center->gate.open();
        QCoreApplication::processEvents();
        // The answer still leads to push registration, so that part of the task must work with the
        // services alone and not with the destroyed controller.
        QCOMPARE(m_log->entries, (QStringList{u"notifications"_s, u"push"_s}));
    }

    void content_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<int>("tint");
        QTest::addColumn<QString>("primary");
        QTest::addColumn<QString>("secondary");
        // Each row is flattened to "symbol|tint|title|text", with the tint as a number, so a whole
        // page compares as one list of strings.
        QTest::addColumn<QStringList>("rows");

        const QStringList features{
            u"mic.fill|0|Capture in a sentence|Type or dictate, in French or English. Dates are understood."_s,
            u"person.2.fill|3|Delegate in a tap|Drop a task on your assistant’s list, talk it through, tag with @."_s,
            u"bell.fill|1|Never miss a deadline|Reminders and deadlines, like Reminders, on every device."_s,
        };
        const QStringList reasons{
            u"alarm.fill|1|Reminders and deadlines|At the time you set, with Done and Snooze right in the alert."_s,
            u"at|2|When someone tags you|An @mention in a task or a message."_s,
            u"tray.and.arrow.down.fill|3|When work is delegated to you|And when someone replies on a task you share."_s,
        };
        const QString dictationSubtitle = u"Say “Appeler Quenlo demain à 9h” or “Send the deck by Friday”: Velnor sets "
                                          u"the reminder and the deadline."_s;

        // The welcome page has neither a symbol nor a second button, hence the two empty strings.
        QTest::newRow("welcome") << 0 << int(Kind::Welcome) << u"Welcome to Velnor"_s
                                 << u"Everything you have to do, in one list."_s << QString() << int(Tint::Accent)
                                 << u"Continue"_s << QString() << features;
        QTest::newRow("notifications") << 1 << int(Kind::Notifications) << u"Stay in the loop"_s
                                       << u"Velnor only notifies you about what needs you."_s << u"bell.badge.fill"_s
                                       << int(Tint::SystemOrange) << u"Allow notifications"_s << u"Not now"_s
                                       << reasons;
        QTest::newRow("dictation") << 2 << int(Kind::Dictation) << u"Dictate your tasks"_s << dictationSubtitle
                                   << u"waveform"_s << int(Tint::SystemRed) << u"Allow the microphone"_s << u"Not now"_s
                                   << QStringList();
        // Page 7 stands for any number past the last page: it must give the dictation content and
        // not an empty map.
        QTest::newRow("any later page is the dictation page")
            << 7 << int(Kind::Dictation) << u"Dictate your tasks"_s << dictationSubtitle << u"waveform"_s
            << int(Tint::SystemRed) << u"Allow the microphone"_s << u"Not now"_s << QStringList();
    }

    void content()
    {
        QFETCH(int, page);
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(QString, symbol);
        QFETCH(int, tint);
        QFETCH(QString, primary);
        QFETCH(QString, secondary);
        QFETCH(QStringList, rows);

        QCOMPARE(int(OnboardingController::kindOf(page)), kind);
        // Has no services at all, since the content of a page depends on its number alone.
        OnboardingController controller;
        const QVariantMap shown = controller.pageContent(page);
        QCOMPARE(shown.value(u"title"_s).toString(), title);
        QCOMPARE(shown.value(u"subtitle"_s).toString(), subtitle);
        QCOMPARE(shown.value(u"symbol"_s).toString(), symbol);
        QCOMPARE(int(shown.value(u"tint"_s).value<Tint>()), tint);
        QCOMPARE(shown.value(u"primaryTitle"_s).toString(), primary);
        QCOMPARE(shown.value(u"secondaryTitle"_s).toString(), secondary);
        QStringList shownRows;
        // Rebuilds the rows in the format of the table. A key missing from a map gives an empty
        // part, which then shows up as a difference.
        for (const QVariant& row : shown.value(u"rows"_s).toList()) {
            const QVariantMap map = row.toMap();
            shownRows.append(map.value(u"symbol"_s).toString() + u'|'
                + QString::number(int(map.value(u"tint"_s).value<Tint>())) + u'|' + map.value(u"title"_s).toString()
                + u'|' + map.value(u"text"_s).toString());
        }
        QCOMPARE(shownRows, rows);
    }
};

// No window is needed, as the controller is driven through its methods, so a core application with
// an event loop is enough.
QTEST_GUILESS_MAIN(OnboardingControllerTest)
#include "onboardingcontrollertest.moc"
