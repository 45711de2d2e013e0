/*
 * Edits a server address as text and decides on save whether it is refused, ignored or stored. The
 * text is parsed first, then checked for sending the token in clear, and an acceptable address is
 * compared with the stored one: a different server signs a signed-in user out before the address
 * is written. The same checks feed the live sign-out warning, which is announced again when the
 * text, the store or the store's phase changes.
 */
#include "serverformcontroller.h"

#include "account/logincontroller.h"
#include "api/apiclient.h"
#include "api/appgroup.h"
#include "store/store.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

ServerFormController::ServerFormController(QObject* parent)
    : QObject(parent)
    , m_url(AppGroup::serverURL().toString(QUrl::FullyEncoded))
{
    watchStore();
}

void ServerFormController::setUrl(const QString& url)
{
    if (m_url == url)
        return;
    m_url = url;
    Q_EMIT urlChanged();
    Q_EMIT savingSignsOutChanged();
    // A refusal was about the previous text, so an edit clears it.
    setMessage({});
}

void ServerFormController::setMessage(const QString& message)
{
    if (m_message == message)
        return;
    m_message = message;
    Q_EMIT messageChanged();
}

Store* ServerFormController::store() const
{
    return m_store ? m_store.data() : Store::shared();
}

void ServerFormController::setStore(Store* store)
{
    m_store = store;
    watchStore();
    Q_EMIT savingSignsOutChanged();
}

void ServerFormController::watchStore()
{
    // Drops the link to the previous store first; otherwise that store would go on triggering the
    // warning's signal.
    disconnect(m_phaseConnection);
    m_phaseConnection = connect(store(), &Store::phaseChanged, this, &ServerFormController::savingSignsOutChanged);
}

bool ServerFormController::signedIn() const
{
    // A start-up still deciding may hold a token too.
    return store()->phase() != Store::Phase::SignedOut;
}

bool ServerFormController::changesServer(const QUrl& url) const
{
    return !sameServer(url, AppGroup::serverURL());
}

bool ServerFormController::savingSignsOut() const
{
    const auto address = parsedAddress(m_url);
    return address && !exposesToken(*address) && signedIn() && changesServer(*address);
}

void ServerFormController::useDefault()
{
    setUrl(AppGroup::defaultServerURL().toString(QUrl::FullyEncoded));
}

ServerFormController::SaveResult ServerFormController::save()
{
    const auto address = parsedAddress(m_url);
    if (address && exposesToken(*address)) {
        setMessage(QCoreApplication::translate("ServerFormController",
            "This address isn’t secure: your sign-in would travel unencrypted. Use an https address "
            "(http is only for a server on this computer)."));
        return SaveResult::Refused;
    }
    setMessage({});
    SaveResult result = SaveResult::Ignored;
    if (address) {
        // Has to come before `setServerURL()`: `changesServer()` compares with the stored address,
        // and once the new one is written the two would be equal and the sign-out skipped.
        if (signedIn() && changesServer(*address))
            store()->signOut();
        AppGroup::setServerURL(*address);
        result = SaveResult::Stored;
    }
    Q_EMIT dismissRequested();
    return result;
}

std::optional<QUrl> ServerFormController::parsedAddress(const QString& text)
{
    // Strict parsing makes malformed text invalid instead of letting QUrl correct it.
    const QUrl url(LoginController::trimmedAddress(text), QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

bool ServerFormController::sameServer(const QUrl& a, const QUrl& b)
{
    // An https address without a port and one with port 443 both yield 443 and match; with port
    // 8443 they differ. For other schemes than http and https a missing port stays -1, so it
    // matches just another missing port.
    const auto defaultPort = [](const QString& scheme) {
        if (scheme == u"https")
            return 443;
        return scheme == u"http" ? 80 : -1;
    };
    const QString scheme = a.scheme().toLower();
    // QUrl keeps hosts in lower case and in their ASCII form.
    return scheme == b.scheme().toLower() && a.host(QUrl::FullyEncoded) == b.host(QUrl::FullyEncoded)
        && a.port(defaultPort(scheme)) == b.port(defaultPort(scheme));
}

bool ServerFormController::exposesToken(const QUrl& url)
{
    return url.scheme().compare(u"http"_s, Qt::CaseInsensitive) == 0 && !APIClient::mayCarryToken(url);
}
