#include "connectionscontroller.h"

#include "api/apiclient.h"
#include "api/apierror.h"
#include "model/environment.h"
#include "model/isodates.h"
#include "platform/urlopener.h"
#include "store/listfilter.h"
#include "store/store.h"

#include <QColor>
#include <QCoreApplication>
#include <array>

using namespace Qt::StringLiterals;

namespace {

enum class Unit
{
    Year,
    Month,
    Week,
    Day,
    Hour,
    Minute,
    Second,
};

// How each unit is told: a count in the past and in the future (singular and plural), and the
// names of the neighbouring one ("last week", "tomorrow") where the unit has them.
struct UnitTexts
{
    const char* pastOne;
    const char* past;
    const char* futureOne;
    const char* future;
    const char* previous;
    const char* next;
};

constexpr std::array<UnitTexts, 7> unitTexts{{
    {"1 year ago", "%1 years ago", "in 1 year", "in %1 years", "last year", "next year"},
    {"1 month ago", "%1 months ago", "in 1 month", "in %1 months", "last month", "next month"},
    {"1 week ago", "%1 weeks ago", "in 1 week", "in %1 weeks", "last week", "next week"},
    {"1 day ago", "%1 days ago", "in 1 day", "in %1 days", "yesterday", "tomorrow"},
    {"1 hour ago", "%1 hours ago", "in 1 hour", "in %1 hours", nullptr, nullptr},
    {"1 minute ago", "%1 minutes ago", "in 1 minute", "in %1 minutes", nullptr, nullptr},
    {"1 second ago", "%1 seconds ago", "in 1 second", "in %1 seconds", nullptr, nullptr},
}};

QString translated(const char* text)
{
    return QCoreApplication::translate("RelativeTime", text);
}

// The largest whole calendar unit between two local times, `from` ≤ `to`, and how many of it.
std::pair<Unit, qint64> largestUnit(QDateTime from, const QDateTime& to)
{
    auto whole = [&](qint64 estimate, auto advance) {
        while (estimate > 0 && advance(from, estimate) > to)
            --estimate;
        from = advance(from, estimate);
        return estimate;
    };
    const qint64 years = whole(to.date().year() - from.date().year(),
        [](const QDateTime& at, qint64 n) { return at.addYears(static_cast<int>(n)); });
    if (years > 0)
        return {Unit::Year, years};
    const qint64 months = whole((to.date().year() - from.date().year()) * 12 + to.date().month() - from.date().month(),
        [](const QDateTime& at, qint64 n) { return at.addMonths(static_cast<int>(n)); });
    if (months > 0)
        return {Unit::Month, months};
    const qint64 days
        = whole(from.date().daysTo(to.date()), [](const QDateTime& at, qint64 n) { return at.addDays(n); });
    if (days >= 7)
        return {Unit::Week, days / 7};
    if (days > 0)
        return {Unit::Day, days};
    const qint64 seconds = from.secsTo(to);
    if (seconds >= 3600)
        return {Unit::Hour, seconds / 3600};
    if (seconds >= 60)
        return {Unit::Minute, seconds / 60};
    return {Unit::Second, seconds};
}

} // namespace

ConnectionsController::ConnectionsController(QObject* parent)
    : QObject(parent)
    , m_emailClient(EmailClientSetting::stored())
{
    watchStore();
}

QString ConnectionsController::relativeTime(const QDateTime& moment, const QDateTime& reference)
{
    const QDateTime from = Environment::toLocal(reference);
    const QDateTime to = Environment::toLocal(moment);
    const bool future = to > from;
    const auto [unit, count] = future ? largestUnit(from, to) : largestUnit(to, from);
    if (count == 0)
        return translated("now");
    const UnitTexts& texts = unitTexts[static_cast<size_t>(unit)];
    if (count == 1 && texts.previous)
        return translated(future ? texts.next : texts.previous);
    if (count == 1)
        return translated(future ? texts.futureOne : texts.pastOne);
    return translated(future ? texts.future : texts.past).arg(count);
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

Store* ConnectionsController::store() const
{
    return m_store ? m_store.data() : Store::shared();
}

void ConnectionsController::setStore(Store* store)
{
    m_store = store;
    watchStore();
    Q_EMIT rowsChanged();
}

void ConnectionsController::watchStore()
{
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
    setConnectError(QString());
    if (provider == u"gmail"_s)
        startConnection(Origin::Provider::Gmail);
    else if (provider == u"slack"_s)
        startConnection(Origin::Provider::Slack);
}

QCoro::Task<> ConnectionsController::startConnection(Origin::Provider provider)
{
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

QCoro::Task<> ConnectionsController::removeConnection(QString id)
{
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
    Q_EMIT connectErrorChanged();
}
