/*
 * Awaits the stored token, then builds the client that each orNone call uses.
 */
#include "screenfetch.h"

namespace ScreenFetch {

QCoro::Task<APIClient> signedClient()
{
    auto reading = AppGroup::token();
    const AppGroup::TokenRead stored = co_await std::move(reading);
    co_return APIClient{AppGroup::serverURL(), stored.token};
}

} // namespace ScreenFetch
