#pragma once

// A private velnor-server with one signed-in account, a store of that account and a network that
// records what the planning screens ask for. The screens build their clients from the shared
// container, so the container and its keyring are private to the test too.

#include "model/environment.h"
#include "store/storetesting.h"
#include "testlib/coro.h"
#include "testlib/serverprocess.h"

#include <QStandardPaths>
#include <memory>

namespace PlanningFixture {

using namespace Qt::StringLiterals;

struct Session
{
    ServerProcess server;
    std::unique_ptr<StoreTesting::Container> container;
    StoreTesting::Effects effects;
    StoreTesting::Account account;
    /// The account's store: the application's shared one for views that take it, else one of the test's.
    Store* store = nullptr;
    std::unique_ptr<Store> ownStore;
    QString error;

    enum class Which
    {
        Own,
        Shared
    };

    /// Starts the server, signs a new account in and syncs its store. False (and `error`) on failure.
    bool start(const QString& email, Which which = Which::Own)
    {
        QStandardPaths::setTestModeEnabled(true);
        if (!server.launch()) {
            error = server.errorText();
            return false;
        }
        container = std::make_unique<StoreTesting::Container>();
        AppGroup::setServerURL(server.baseUrl());
        account = StoreTesting::signIn(server, email);
        if (account.token.isEmpty()) {
            error = u"the sign-in failed"_s;
            return false;
        }
        if (which == Which::Shared) {
            Store::setSharedOptions(effects.options());
            store = Store::shared();
        } else {
            ownStore = std::make_unique<Store>(effects.options());
            store = ownStore.get();
        }
        Coro::waitFor(store->didSignIn(account.token, account.me));
        return true;
    }

    /// Arms a fault on the server for the next request to `path`.
    bool fail(const QString& path, int status, int count = 1)
    {
        return server.injectFault({{u"path"_s, path}, {u"status"_s, status}, {u"count"_s, count}});
    }
    /// The next answer of `path` comes with a body that is no JSON document.
    bool garble(const QString& path)
    {
        return server.injectFault({{u"path"_s, path}, {u"body"_s, u"{\"headline\": "_s}});
    }
    bool delay(const QString& path, int delayMs)
    {
        return server.injectFault({{u"path"_s, path}, {u"delayMs"_s, delayMs}});
    }

    /// Creates a task on the server from a captured sentence and syncs the store.
    bool capture(const QString& id, const QString& text)
    {
        const auto reply = server.request("POST", u"api/capture"_s,
            Json{{"source", "manual"}, {"id", id.toStdString()}, {"text", text.toStdString()}}, account.token);
        if (reply.status != 200)
            return false;
        Coro::waitFor(store->sync());
        return store->tasks().contains(id);
    }
};

} // namespace PlanningFixture
