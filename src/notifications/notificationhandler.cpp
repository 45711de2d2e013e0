/*
 * Routes the answer to a notification: `didReceive` lets `routeResponse` classify the payload,
 * then raises a sheet through the router or hands the task id to `performAction`, which edits the
 * store or opens the task. `willPresent` is a separate path, taken before a notification is shown.
 */
#include "notificationhandler.h"

#include "model/environment.h"
#include "model/isodates.h"
#include "navigation/router.h"
#include "notifications/core/notificationrules.h"
#include "store/store.h"

using namespace Qt::StringLiterals;

NotificationHandler::NotificationHandler(Store* store, Router* router)
    : m_store(store)
    , m_router(router)
{ }

std::shared_ptr<NotificationHandler> NotificationHandler::shared()
{
    static const auto handler = std::make_shared<NotificationHandler>();
    return handler;
}

Store* NotificationHandler::store() const
{
    // QPointer reads as null once its object is deleted, so the shared store also takes over from
    // a given one that is gone.
    return m_store ? m_store.get() : Store::shared();
}

Router* NotificationHandler::router() const
{
    return m_router ? m_router.get() : Router::shared();
}

void NotificationHandler::didReceive(const NotificationResponse& response)
{
    const ResponseRoute route = routeResponse(response.userInfo);
    switch (route.kind) {
    case ResponseRoute::Kind::Brief:
        router()->setShowBrief(true);
        break;
    case ResponseRoute::Kind::Review:
        router()->setShowReview(true);
        break;
    case ResponseRoute::Kind::Task:
        performAction(response.isPush, response.actionIdentifier, route.taskId);
        break;
    case ResponseRoute::Kind::Ignore:
        break;
    }
}

QCoro::Task<int> NotificationHandler::willPresent(bool isPush)
{
    if (isPush) {
        auto syncing = store()->sync();
        co_await std::move(syncing);
    }
    co_return presentationOptions();
}

void NotificationHandler::performAction(bool isPush, const QString& action, const QString& taskId)
{
    // Looked up once, so the edit and the sync below reach the same store.
    Store* const target = store();
    const QDateTime now = Environment::now();
    switch (reminderAction(action)) {
    case ReminderAction::Done:
        target->update(taskId, {{u"status"_s, JSONValue(u"done"_s)}});
        break;
    case ReminderAction::SnoozeHour:
        // An answer at 14:50 moves the reminder to 15:50: the hour counts from the answer, not
        // from the old reminder.
        target->setReminder(taskId, now.addSecs(3600));
        break;
    case ReminderAction::Snooze15:
        target->setReminder(taskId, now.addSecs(900));
        break;
    case ReminderAction::SnoozeTomorrow: {
        const auto task = target->tasks().constFind(taskId);
        // Stays empty when the store lacks the task or its reminder time does not parse.
        const std::optional<QDateTime> reminder
            = task == target->tasks().cend() ? std::nullopt : parseISODate(task->remindAt);
        target->setReminder(taskId, snoozeTomorrowTime(reminder, now, Environment::timeZone()));
        break;
    }
    case ReminderAction::Nothing:
        break;
    case ReminderAction::Open:
        router()->setOpenTaskId(taskId);
        break;
    }
    // Runs after every action, `Nothing` included. It must stay below the switch, or the sync
    // would start before the edit.
    if (isPush)
        QCoro::connect(target->sync(), target, [] {});
}
