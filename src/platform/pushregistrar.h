#pragma once

#include <QCoroTask>

/// Registers the application for push notifications once notifications are allowed.
class PushRegistrar
{
public:
    virtual ~PushRegistrar();

    // Linux has no push service that issues a device token, so nothing is registered or uploaded;
    // the polling loop keeps the data fresh instead.
    virtual QCoro::Task<> registerForPushIfAuthorized();
};
