/*
 * Registration here is a coroutine that completes at once without suspending.
 */
#include "pushregistrar.h"

PushRegistrar::~PushRegistrar() = default;

QCoro::Task<> PushRegistrar::registerForPushIfAuthorized()
{
    co_return;
}
