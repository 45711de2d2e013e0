#pragma once

#include "platform/notificationresponder.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <memory>

class Router;
class Store;
// The meta-object needs the whole class of a pointer it exposes.
Q_MOC_INCLUDE("navigation/router.h")

/// Carries out the answers to desktop notifications: Done and the snoozes of a task reminder become
/// store edits, a click opens the task, and a brief or review push opens its sheet. An answer to a
/// pushed notification applies its action first and then starts a sync, so the sync already carries
/// the change. Main thread.
class NotificationHandler : public NotificationResponder
{
public:
    /// Null means the shared store and router, looked up at each answer.
    explicit NotificationHandler(Store* store = nullptr, Router* router = nullptr);

    /// The one handler of the process.
    static std::shared_ptr<NotificationHandler> shared();

    void didReceive(const NotificationResponse& response) override;

    /// The options for a notification shown while the app is in front. A pushed one is shown only
    /// once a sync has finished, whatever its outcome, so the app already holds what it tells.
    QCoro::Task<int> willPresent(bool isPush);

    /// Applies a task reminder's action to `taskId`, then (for a push) starts a sync nobody awaits.
    void performAction(bool isPush, const QString& action, const QString& taskId);

private:
    Store* store() const;
    Router* router() const;

    QPointer<Store> m_store;
    QPointer<Router> m_router;
};
