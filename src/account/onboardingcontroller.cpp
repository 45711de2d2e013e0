/*
 * Drives the first-run pages: the page number selects the texts and what the two buttons do, and a
 * permission request runs as a coroutine between the press and the move onward. A press passes the
 * interactive check, then either moves directly or sets busy and starts a step. The step waits for
 * the system's answer, clears busy, then advances or completes whatever the answer was. The
 * controller may be destroyed while a step waits, so the step checks a guarded pointer before it
 * touches members again.
 */
#include "onboardingcontroller.h"

#include "account/notificationaccess.h"
#include "platform/microphoneaccess.h"
#include "platform/notificationcenter.h"
#include "platform/speechrecognition.h"

#include <QCoreApplication>
#include <QMetaObject>

using namespace Qt::StringLiterals;

namespace {

// The constructor copies this value, so a later `setDefaultServices()` does not reach controllers
// that already exist.
OnboardingController::Services& defaultServices()
{
    static OnboardingController::Services services;
    return services;
}

QVariantMap rowMap(const OnboardingController::Row& row)
{
    return {
        {u"symbol"_s, row.symbol},
        {u"tint"_s, QVariant::fromValue(row.tint)},
        {u"title"_s, row.title},
        {u"text"_s, row.text},
    };
}

} // namespace

OnboardingController::OnboardingController(QObject* parent)
    : QObject(parent)
    , m_services(defaultServices())
{ }

OnboardingController::~OnboardingController() = default;

void OnboardingController::setDefaultServices(Services services)
{
    defaultServices() = std::move(services);
}

void OnboardingController::setServices(Services services)
{
    m_services = std::move(services);
}

OnboardingController::Kind OnboardingController::kindOf(int page)
{
    switch (page) {
    case welcomePage:
        return Kind::Welcome;
    case notificationsPage:
        return Kind::Notifications;
    default:
        return Kind::Dictation;
    }
}

QList<OnboardingController::Row> OnboardingController::features()
{
    return {
        {u"mic.fill"_s, Tint::SystemRed, tr("Capture in a sentence"),
            tr("Type or dictate, in French or English. Dates are understood.")},
        {u"person.2.fill"_s, Tint::Delegate, tr("Delegate in a tap"),
            tr("Drop a task on your assistant’s list, talk it through, tag with @.")},
        {u"bell.fill"_s, Tint::SystemOrange, tr("Never miss a deadline"),
            tr("Reminders and deadlines, like Reminders, on every device.")},
    };
}

QList<OnboardingController::Row> OnboardingController::reasonRows()
{
    return {
        {u"alarm.fill"_s, Tint::SystemOrange, tr("Reminders and deadlines"),
            tr("At the time you set, with Done and Snooze right in the alert.")},
        {u"at"_s, Tint::Accent, tr("When someone tags you"), tr("An @mention in a task or a message.")},
        {u"tray.and.arrow.down.fill"_s, Tint::Delegate, tr("When work is delegated to you"),
            tr("And when someone replies on a task you share.")},
    };
}

OnboardingController::Content OnboardingController::content(Kind kind)
{
    switch (kind) {
    case Kind::Welcome:
        return {tr("Welcome to Velnor"), tr("Everything you have to do, in one list."), QString(), Tint::Accent,
            features(), tr("Continue"), QString()};
    case Kind::Notifications:
        return {tr("Stay in the loop"), tr("Velnor only notifies you about what needs you."), u"bell.badge.fill"_s,
            Tint::SystemOrange, reasonRows(), tr("Allow notifications"), tr("Not now")};
    // Leaves the switch, so the dictation content below is also the return value for a number
    // outside the enum.
    case Kind::Dictation:
        break;
    }
    return {tr("Dictate your tasks"),
        tr("Say “Appeler Quenlo demain à 9h” or “Send the deck by Friday”: Velnor sets the reminder and the "
           "deadline."),
        u"waveform"_s, Tint::SystemRed, {}, tr("Allow the microphone"), tr("Not now")};
}

QVariantMap OnboardingController::pageContent(int page) const
{
    const Content shown = content(kindOf(page));
    QVariantList rows;
    for (const Row& row : shown.rows)
        rows.append(rowMap(row));
    return {
        {u"title"_s, shown.title},
        {u"subtitle"_s, shown.subtitle},
        {u"symbol"_s, shown.symbol},
        {u"tint"_s, QVariant::fromValue(shown.tint)},
        {u"rows"_s, rows},
        {u"primaryTitle"_s, shown.primaryTitle},
        {u"secondaryTitle"_s, shown.secondaryTitle},
    };
}

void OnboardingController::pressPrimary()
{
    // Keeps a second press from starting a second request: `runBusy()` sets busy before the step
    // starts, and `complete()` leaves the controller finished for good.
    if (!isInteractive())
        return;
    switch (kind()) {
    case Kind::Welcome:
        advance();
        return;
    case Kind::Notifications:
        runBusy(&OnboardingController::allowNotifications);
        return;
    case Kind::Dictation:
        runBusy(&OnboardingController::allowMicrophone);
        return;
    }
}

void OnboardingController::pressSecondary()
{
    if (!isInteractive())
        return;
    switch (kind()) {
    case Kind::Welcome:
        // The welcome page has no second button.
        return;
    case Kind::Notifications:
        advance();
        return;
    case Kind::Dictation:
        complete();
        return;
    }
}

void OnboardingController::advance()
{
    next();
}

void OnboardingController::next()
{
    // There is no upper bound here: the button presses advance from pages 0 and 1 alone, and
    // `shownPage()` clamps, so page 3 would still highlight dot 2.
    ++m_page;
    Q_EMIT pageChanged();
}

void OnboardingController::runBusy(QCoro::Task<> (OnboardingController::*step)())
{
    // Set before the call because the coroutine runs at once up to its first suspension. If the
    // answer is ready without waiting, the step has already cleared busy when the call returns.
    setBusy(true);
    // Runs on its own; the step ends the busy state.
    (this->*step)();
}

QCoro::Task<> OnboardingController::allowNotifications()
{
    QPointer<OnboardingController> self(this);
    // The push registration, when granted, runs concurrently with the move to the next page.
    auto request = NotificationAccess::requestPermission({m_services.notifications, m_services.push});
    co_await std::move(request);
    if (!self)
        co_return;
    // Busy ends before the page changes, so a handler of `pageChanged` already finds the buttons
    // enabled.
    setBusy(false);
    advance();
}

QCoro::Task<> OnboardingController::allowMicrophone()
{
    QPointer<OnboardingController> self(this);
    // A local copy keeps the service alive across the wait, even if this controller and its
    // `m_services` go away meanwhile.
    std::shared_ptr<MicrophoneAccess> microphone = m_services.microphone;
    if (!microphone)
        microphone = std::make_shared<MicrophoneAccess>();
    std::shared_ptr<SpeechRecognition> speech = m_services.speech;
    if (!speech)
        speech = std::make_shared<SpeechRecognition>();

    // Neither answer changes the flow: dictation asks again when it starts.
    try {
        auto asking = microphone->microphoneAuthorized();
        co_await std::move(asking);
    } catch (...) { }
    // Has its own try block, so a microphone question that throws does not skip this one. It needs
    // just the local `speech`, so it also runs when the controller is already gone.
    try {
        auto asking = speech->requestAuthorization();
        co_await std::move(asking);
    } catch (...) { }
    if (!self)
        co_return;
    setBusy(false);
    complete();
}

void OnboardingController::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    // Read before the flag changes, because interactive depends on busy and finished together:
    // clearing busy on a finished controller leaves it false, and no `interactiveChanged` is due.
    const bool wasInteractive = isInteractive();
    m_busy = busy;
    Q_EMIT busyChanged();
    if (wasInteractive != isInteractive())
        Q_EMIT interactiveChanged();
}

void OnboardingController::complete()
{
    if (m_finished)
        return;
    const bool wasInteractive = isInteractive();
    // The flag is set before the signals go out, so a handler that calls back into a press finds
    // the controller finished and cannot cause a second `finish()`.
    m_finished = true;
    Q_EMIT finishedChanged();
    if (wasInteractive != isInteractive())
        Q_EMIT interactiveChanged();
    Q_EMIT finish();
}
