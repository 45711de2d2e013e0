/*
 * Turns the store's connections into rows for the settings and sends the connect, disconnect and
 * fetch requests. Rows are computed from the current store on each read, and the store's signals
 * say when to read again, so no copy of the list is kept here. The static functions hold the rules
 * and take their input as arguments; the members of the same name feed them the current state.
 * Requests are coroutines that can outlive this object, so they hold a QPointer across their
 * waits.
 */
#include "connectionscontroller.h"

#include "api/apiclient.h"
#include "api/apierror.h"
#include "model/environment.h"
#include "model/isodates.h"
#include "model/relativetime.h"
#include "platform/urlopener.h"
#include "store/listfilter.h"
#include "store/store.h"

#include <QColor>
#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace { } // namespace

ConnectionsController::ConnectionsController(QObject* parent)
    : QObject(parent)
    , m_emailClient(EmailClientSetting::stored())
{
    // No store has been set yet, so this follows the shared one until setStore is called.
    watchStore();
}

QString ConnectionsController::relativeTime(const QDateTime& moment, const QDateTime& reference)
{
    return RelativeTime::format(moment, reference, Environment::timeZone(), Environment::locale());
}

QList<ConnectionsController::Row> ConnectionsController::rows(
    const QList<Connection>& connections, const QDateTime& now)
{
    QList<Row> result;
    result.reserve(connections.size());
    for (const Connection& connection : connections) {
        Row row;
        row.id = connection.id;
        row.provider = connection.provider;
        row.symbol = connection.provider == Origin::Provider::Gmail ? u"envelope.fill"_s : u"number"_s;
        row.account = connection.account;
        if (const auto synced = parseISODate(connection.lastSyncAt))
            row.synced
                = QCoreApplication::translate("ConnectionsController", "Synced %1").arg(relativeTime(*synced, now));
        result.append(row);
    }
    return result;
}

bool ConnectionsController::showMailPicker(const QList<Connection>& connections)
{
    return std::any_of(connections.begin(), connections.end(),
        [](const Connection& connection) { return connection.provider == Origin::Provider::Gmail; });
}

// Only a server answer with status 503 gets its own text. The cast yields null for an exception of
// another type, and the "bad url" error thrown in startConnection carries status 0, so both get
// the general description.
QString ConnectionsController::connectErrorText(const std::exception& error)
{
    const auto* refused = dynamic_cast<const APIError*>(&error);
    if (refused && refused->kind() == APIError::Kind::Server && refused->status() == 503)
        return QCoreApplication::translate("ConnectionsController", "This connection isn’t set up on the server yet.");
    return APIError::describe(error);
}

QString ConnectionsController::footer(const QString& connectError)
{
    if (!connectError.isEmpty())
        return connectError;
    return QCoreApplication::translate("ConnectionsController",
        "Starred Gmail messages and Slack messages you react to with ⭐ land in their own lists, summarized. Done in "
        "Velnor = un-starred there.");
}

// QPointer turns null when the store that was set is destroyed, so the shared one takes over then
// too.
Store* ConnectionsController::store() const
{
    return m_store ? m_store.data() : Store::shared();
}

void ConnectionsController::setStore(Store* store)
{
    m_store = store;
    watchStore();
    // Another store can hold other connections before it signals anything. The signal also covers
    // showMailPicker and showFetch.
    Q_EMIT rowsChanged();
}

void ConnectionsController::watchStore()
{
    // Without this a replaced store would keep triggering rowsChanged, and setting the same store
    // twice would double each signal.
    for (const QMetaObject::Connection& connection : std::as_const(m_storeConnections))
        disconnect(connection);
    m_storeConnections = {
        connect(store(), &Store::connectionsChanged, this, &ConnectionsController::rowsChanged),
        // "Synced …" moves on with the store's minute clock.
        connect(store(), &Store::clockChanged, this, &ConnectionsController::rowsChanged),
    };
}

QVariantList ConnectionsController::rows() const
{
    QVariantList shown;
    // The current time is read on every call, so a clock tick only has to emit rowsChanged for the
    // "Synced" text to move on.
    for (const Row& row : rows(store()->connections(), Environment::now())) {
        const auto tint = ListFilter::ownTint(
            row.provider == Origin::Provider::Gmail ? ListFilter::Tint::Email : ListFilter::Tint::Slack);
        shown.append(QVariantMap{
            {u"id"_s, row.id},
            {u"provider"_s, row.provider == Origin::Provider::Gmail ? u"gmail"_s : u"slack"_s},
            {u"symbol"_s, row.symbol},
            {u"account"_s, row.account},
            {u"synced"_s, row.synced},
            {u"tintLight"_s, QColor::fromRgb(tint->light)},
            {u"tintDark"_s, QColor::fromRgb(tint->dark)},
        });
    }
    return shown;
}

bool ConnectionsController::showMailPicker() const
{
    return showMailPicker(store()->connections());
}

bool ConnectionsController::showFetch() const
{
    return showFetch(store()->connections());
}

void ConnectionsController::setEmailClient(const QString& client)
{
    const auto chosen = EmailClientSetting::fromRaw(client);
    // Unknown text and the current choice both stop here, so nothing is written and no signal goes
    // out.
    if (!chosen || *chosen == m_emailClient)
        return;
    m_emailClient = *chosen;
    EmailClientSetting::store(*chosen);
    Q_EMIT emailClientChanged();
}

QVariantList ConnectionsController::emailClients() const
{
    return {
        QVariantMap{{u"value"_s, EmailClientSetting::rawValue(EmailClient::Superhuman)}, {u"text"_s, u"Superhuman"_s}},
        QVariantMap{{u"value"_s, EmailClientSetting::rawValue(EmailClient::Gmail)}, {u"text"_s, u"Gmail"_s}},
    };
}

void ConnectionsController::connectProvider(const QString& provider)
{
    // Clearing comes first, so an old failure is gone while the new request runs. Text other than
    // the two names does nothing more.
    setConnectError(QString());
    if (provider == u"gmail"_s)
        startConnection(Origin::Provider::Gmail);
    else if (provider == u"slack"_s)
        startConnection(Origin::Provider::Slack);
}

// The coroutine runs on after the caller drops the returned Task, as QCoro tasks do. Two presses
// can overlap, and each sets the error if its own request fails.
QCoro::Task<> ConnectionsController::startConnection(Origin::Provider provider)
{
    // The object may be deleted during a wait, so no member is touched between the first wait and
    // the check of self at the end.
    QPointer<ConnectionsController> self(this);
    QString failure;
    try {
        auto connecting = APIClient::signedIn();
        const APIClient client = co_await std::move(connecting);
        auto starting = client.startConnection(provider);
        const QUrl page = co_await std::move(starting);
        // The page comes from the server's answer: only a web page the browser may safely get
        // (https, or the stand-in server on this computer) opens; anything else counts as an
        // answer that is no usable address.
        if (!UrlOpener::isAllowed(page, UrlOpener::Allow::SecureWeb))
            throw APIError::server(0, u"bad url"_s);
        UrlOpener::shared()->open(page, UrlOpener::Allow::SecureWeb);
    } catch (const std::exception& error) {
        // A page refused above lands here too and shows in the footer just as a failed request
        // does.
        failure = connectErrorText(error);
    } catch (...) {
        failure = APIError::describe(std::runtime_error("unknown failure"));
    }
    if (self && !failure.isEmpty())
        setConnectError(failure);
}

void ConnectionsController::disconnectAccount(const QString& id)
{
    removeConnection(id);
}

// The id is taken by value because the coroutine may need it after the caller's string is gone.
QCoro::Task<> ConnectionsController::removeConnection(QString id)
{
    // The store is picked before the first wait and this object is not used afterwards: closing
    // the settings does not stop the reload, and a later setStore does not redirect it.
    QPointer<Store> store = this->store();
    try {
        auto connecting = APIClient::signedIn();
        const APIClient client = co_await std::move(connecting);
        auto removing = client.deleteConnection(id);
        co_await std::move(removing);
    } catch (...) {
        // The reload below shows the connection still in place.
    }
    if (!store)
        co_return;
    auto reloading = store->loadConnections();
    co_await std::move(reloading);
}

void ConnectionsController::fetchStarredNow()
{
    store()->syncConnections();
}

void ConnectionsController::setConnectError(const QString& error)
{
    if (m_connectError == error)
        return;
    m_connectError = error;
    // The footer is built from the same field and shares this signal.
    Q_EMIT connectErrorChanged();
}
