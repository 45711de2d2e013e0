/*
 * Turns a device token into a registration on the server, and an arriving push into a store sync.
 * `didReceiveToken` reads the stored sign-in token only to decide whether to go on;
 * `postDeviceToken` then obtains a client of its own.
 */
#include "pushdelegate.h"

#include "api/apiclient.h"
#include "api/appgroup.h"
#include "notificationrules.h"
#include "store/store.h"

PushDelegate::PushDelegate(Store* store)
    : m_store(store)
{ }

QCoro::Task<> PushDelegate::didReceiveToken(QByteArray token)
{
    const QString hex = hexString(token);
    auto reading = AppGroup::token();
    const AppGroup::TokenRead stored = co_await std::move(reading);
    if (!stored.token)
        co_return;
    auto posting = postDeviceToken(hex);
    co_await std::move(posting);
}

QCoro::Task<> PushDelegate::postDeviceToken(QString hexToken)
{
    try {
        auto building = APIClient::signedIn();
        const APIClient client = co_await std::move(building);
        // `client` lives in the coroutine's frame, so it outlasts the awaited request.
        auto sending = client.sendRegisterDevice(hexToken, platform.toString(), false);
        co_await std::move(sending);
    } catch (...) {
        // Nothing to tell the user and nothing to retry: the next registration sends it again.
    }
}

void PushDelegate::didReceiveRemoteNotification(const QVariantMap& payload)
{
    Q_UNUSED(payload);
    Store* const store = m_store ? m_store.get() : Store::shared();
    QCoro::connect(store->sync(), store, [] {});
}
