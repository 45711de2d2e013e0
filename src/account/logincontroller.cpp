/*
 * Signs a user in by e-mail in two steps that share one submit: the first requests a code for the
 * address, the second exchanges address and code for a session and hands that to the store. m_step
 * selects the branch and the texts shown, while the busy flag and the error follow each request. A
 * session the store could not save is kept in m_unsaved, so the same entry can be tried again
 * without another verification.
 */
#include "logincontroller.h"

#include "api/apiclient.h"
#include "api/appgroup.h"
#include "model/blanks.h"
#include "store/store.h"

#include <QCoreApplication>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

LoginController::LoginController(QObject* parent)
    : QObject(parent)
{ }

void LoginController::setEmail(const QString& email)
{
    if (m_email == email)
        return;
    m_email = email;
    Q_EMIT emailChanged();
    // Only the code step's prompt quotes the address.
    if (m_step == Step::Code)
        Q_EMIT promptChanged();
}

void LoginController::setCode(const QString& code)
{
    if (m_code == code)
        return;
    m_code = code;
    Q_EMIT codeChanged();
}

void LoginController::setStep(Step step)
{
    if (m_step == step)
        return;
    // The prompt and the button title are computed from m_step, so it changes before the signals
    // go out.
    m_step = step;
    Q_EMIT stepChanged();
    Q_EMIT promptChanged();
}

void LoginController::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void LoginController::setError(const QString& error)
{
    if (m_error == error)
        return;
    m_error = error;
    Q_EMIT errorChanged();
}

void LoginController::setShowServer(bool show)
{
    if (m_showServer == show)
        return;
    m_showServer = show;
    Q_EMIT showServerChanged();
    // The form may have stored another address.
    Q_EMIT serverLineChanged();
}

QString LoginController::prompt() const
{
    if (m_step == Step::Email)
        return QCoreApplication::translate("LoginController", "We’ll email you a sign-in code.");
    // The field's text as typed, blanks included: it is what the user sees above.
    return QCoreApplication::translate("LoginController", "Enter the code sent to %1.").arg(m_email);
}

QString LoginController::submitTitle() const
{
    return m_step == Step::Email ? QCoreApplication::translate("LoginController", "Send code")
                                 : QCoreApplication::translate("LoginController", "Sign in");
}

QString LoginController::serverLine() const
{
    return serverLine(AppGroup::serverURL());
}

Store* LoginController::store() const
{
    return m_store ? m_store.data() : Store::shared();
}

void LoginController::setStore(Store* store)
{
    m_store = store;
}

QCoro::Task<> LoginController::submit()
{
    QPointer<LoginController> self(this);
    setError({});
    setBusy(true);
    // Built on each submit, so a server address stored in the meantime applies to the next try.
    const APIClient client{AppGroup::serverURL(), std::nullopt};
    // Copied before the waits, since the field can change while a request runs.
    const QString address = trimmedAddress(m_email);

    if (m_step == Step::Email) {
        std::optional<QString> devCode;
        // The exception is carried out of the handler so that self is checked before any member is
        // touched; the object may be gone after the wait.
        std::exception_ptr failure;
        try {
            auto requesting = client.requestCode(address);
            devCode = co_await std::move(requesting);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (failure)
            requestFailed(classify(failure));
        else
            codeRequested(devCode ? QVariant(*devCode) : QVariant());
        co_return;
    }

    // The code goes as typed: only the address is trimmed.
    const QString code = m_code;
    std::optional<std::pair<QString, Me>> session;
    std::exception_ptr failure;
    // Both parts have to match. After a keyring failure, the same address and code go straight to
    // didSignIn; changing one digit of the code calls verifyCode again.
    if (m_unsaved && m_unsaved->address == address && m_unsaved->code == code) {
        session = m_unsaved->session;
    } else {
        try {
            auto verifying = client.verifyCode(address, code, deviceLabel());
            session = co_await std::move(verifying);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (!self)
        co_return;
    // Past this check session holds a value, whether newly verified or kept from an earlier try.
    if (failure) {
        requestFailed(classify(failure));
        co_return;
    }
    // The store sets the phase to ready before it syncs, so the screen may be gone when this returns.
    QPointer<Store> target = store();
    bool signedIn = true;
    if (target) {
        auto signingIn = target->didSignIn(session->first, session->second);
        signedIn = co_await std::move(signingIn);
    }
    if (!self)
        co_return;
    // The code step stays, so the user can try again once the keyring is open.
    if (!signedIn && target) {
        // Keeps the copies this request used, not the fields, which may have been edited during
        // the wait.
        m_unsaved = UnsavedSession{address, code, *session};
        requestFailed(Failure::Keyring);
    } else {
        m_unsaved.reset();
        setBusy(false);
    }
}

void LoginController::startSubmit()
{
    // The returned Task is dropped; the coroutine runs on and reports through the signals.
    submit();
}

void LoginController::useAnotherEmail()
{
    // The kept session belongs to the earlier entry. m_email stays, so the user can correct it
    // instead of typing it again.
    m_unsaved.reset();
    setStep(Step::Email);
    setCode({});
    setError({});
}

void LoginController::showServerForm()
{
    setShowServer(true);
}

// The code is filled in before the step changes, so the code step opens with it in place. An
// invalid QVariant stands for no code and leaves the field's text alone.
void LoginController::codeRequested(const QVariant& devCode)
{
    if (!devCode.isNull() && devCode.isValid())
        setCode(devCode.toString());
    setStep(Step::Code);
    setBusy(false);
}

// The step is left as it is, so the user can repeat the same action.
void LoginController::requestFailed(Failure failure)
{
    setError(message(failure));
    setBusy(false);
}

QString LoginController::trimmedAddress(const QString& text)
{
    return Blanks::trimmed(text).toString();
}

QString LoginController::deviceLabel()
{
    // The platform only: the computer's host name would tell the server what the machine is called.
    return u"Linux"_s;
}

// Rethrowing reveals the type behind the exception_ptr. A null pointer, another kind of APIError
// and any other exception all end as Unreachable.
LoginController::Failure LoginController::classify(const std::exception_ptr& failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const APIError& error) {
        if (error.kind() == APIError::Kind::InvalidCode)
            return Failure::InvalidCode;
    } catch (...) { }
    return Failure::Unreachable;
}

QString LoginController::message(Failure failure)
{
    switch (failure) {
    case Failure::InvalidCode:
        return QCoreApplication::translate("LoginController", "That code is wrong or expired.");
    case Failure::Keyring:
        return QCoreApplication::translate("LoginController", "Couldn’t save your sign-in in the keyring.");
    case Failure::Unreachable:
        break;
    }
    return QCoreApplication::translate("LoginController", "Couldn’t reach the server. Check your connection.");
}

QString LoginController::serverLine(const QUrl& url)
{
    // Two servers on one host differ by their ports only; the authority writes an IPv6 host in
    // brackets so that its port stays apart.
    QUrl server = url;
    // Keeps a user name and password in the address off the screen: host "box" with port 8443
    // reads "Server: box:8443", whatever login precedes it.
    server.setUserInfo({});
    // An address without a host leaves just the label.
    const QString where = url.host().isEmpty() ? QString() : server.authority(QUrl::FullyEncoded);
    return QCoreApplication::translate("LoginController", "Server: %1").arg(where);
}
