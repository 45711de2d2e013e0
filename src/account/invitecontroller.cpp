/*
 * Checks and sends an invitation and holds the form's state around it. The field setters store,
 * signal and then let updateCanInvite re-evaluate the button. invite guards sendInvitation, which
 * marks the form busy, asks the server, syncs the store after a success and only then shows the
 * outcome. The assistants are read from the store on each call.
 */
#include "invitecontroller.h"

#include "account/logincontroller.h"
#include "api/apiclient.h"
#include "store/store.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

InviteController::InviteController(QObject* parent)
    : QObject(parent)
    , m_name(u"Zelvie"_s)
{
    // Starts out false, as the e-mail field is empty; later changes are signalled against this
    // value.
    m_canInvite = canInvite();
    watchStore();
}

bool InviteController::canInvite(const QString& name, const QString& email, bool busy)
{
    return !busy && email.contains(u'@') && !LoginController::trimmedAddress(name).isEmpty();
}

QString InviteController::resultText(Outcome outcome, const QString& name)
{
    switch (outcome) {
    case Outcome::Emailed:
        return QCoreApplication::translate("InviteController", "Invited. %1 gets a sign-in email.").arg(name);
    case Outcome::NotEmailed:
        return QCoreApplication::translate("InviteController",
            "%1 is added and shows up as a list. The email couldn’t be sent yet: verify a sending domain in Resend.")
            .arg(name);
    case Outcome::Failed:
        break;
    }
    return QCoreApplication::translate("InviteController", "Couldn’t invite. Check the email address.");
}

Store* InviteController::store() const
{
    return m_store ? m_store.data() : Store::shared();
}

void InviteController::setStore(Store* store)
{
    m_store = store;
    watchStore();
    Q_EMIT assistantsChanged();
}

void InviteController::watchStore()
{
    // On the first call there is no connection yet, and disconnecting an empty one does nothing.
    disconnect(m_membersConnection);
    m_membersConnection = connect(store(), &Store::membersChanged, this, &InviteController::assistantsChanged);
}

QVariantList InviteController::assistants() const
{
    QVariantList shown;
    for (const Member& assistant : store()->assistants())
        shown.append(QVariantMap{{u"id"_s, assistant.id}, {u"name"_s, assistant.name}, {u"email"_s, assistant.email}});
    return shown;
}

void InviteController::setName(const QString& name)
{
    if (m_name == name)
        return;
    m_name = name;
    Q_EMIT nameChanged();
    updateCanInvite();
}

void InviteController::setEmail(const QString& email)
{
    if (m_email == email)
        return;
    m_email = email;
    Q_EMIT emailChanged();
    updateCanInvite();
}

void InviteController::invite()
{
    // sendInvitation runs up to its first wait at once, so busy is set before this returns and a
    // second press fails here.
    if (!canInvite())
        return;
    sendInvitation();
}

QCoro::Task<> InviteController::sendInvitation()
{
    QPointer<InviteController> self(this);
    QPointer<Store> store = this->store();
    setBusy(true);
    // Blanks and tabs only: a line break inside a field is the user's to see.
    const QString name = LoginController::trimmedAddress(m_name);
    const QString email = LoginController::trimmedAddress(m_email);

    // No value means the request failed; false means the person was added but not e-mailed. The
    // tests below ask for a value first, so false still syncs.
    std::optional<bool> emailed;
    try {
        auto connecting = APIClient::signedIn();
        const APIClient client = co_await std::move(connecting);
        auto inviting = client.invite(name, email);
        emailed = co_await std::move(inviting);
    } catch (...) {
        // Every failure reads the same; the fields keep their text for another try.
    }
    if (emailed && store) {
        // The new assistant, and the list that comes with it, are in the store before the outcome.
        auto syncing = store->sync();
        co_await std::move(syncing);
    }
    // Checked after the sync, not before it, so the store is brought up to date even when the form
    // has gone.
    if (!self)
        co_return;
    if (!emailed) {
        setResult(resultText(Outcome::Failed, m_name));
        setBusy(false);
        co_return;
    }
    setResult(resultText(*emailed ? Outcome::Emailed : Outcome::NotEmailed, m_name));
    // Emptied while still busy, so the button does not come on when busy ends.
    setEmail(QString());
    setBusy(false);
}

void InviteController::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
    updateCanInvite();
}

void InviteController::setResult(const QString& result)
{
    // An absent result differs from any text, so the first outcome signals; the same text twice in
    // a row does not.
    const bool changed = m_result != result;
    m_result = result;
    if (changed)
        Q_EMIT resultChanged();
}

void InviteController::updateCanInvite()
{
    // m_canInvite is the last state announced. With a name filled in and no request running,
    // typing "a", "a@", "a@b" signals once, at the "@".
    if (m_canInvite == canInvite())
        return;
    m_canInvite = canInvite();
    Q_EMIT canInviteChanged();
}
