/*
 * Supplies the settings screen with texts, flags and actions based on the store, the notification
 * access and the saved dictation language. Account, online and queue values are read from the
 * store on demand, and the store's signals are passed on so that bindings read them again. Static
 * functions turn plain values into sections and texts, and member functions feed them the current
 * state. Actions that wait run as coroutines, which check a guarded pointer before touching
 * members again. `appeared()`, not the constructor, starts the notification reading and the
 * loading of connections.
 */
#include "settingscontroller.h"

#include "capture/core/voicecapture.h"
#include "store/store.h"

#include <QCoreApplication>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace {

bool isVoiceLanguage(const QString& language)
{
    return voiceLanguage(language).has_value();
}

} // namespace

// The notification access is copied here, so defaults set later do not reach this object.
SettingsController::SettingsController(QObject* parent)
    : QObject(parent)
    , m_notifications(NotificationAccess::defaults())
    , m_voiceLanguage(savedVoiceLanguage())
{
    watchStore();
}

SettingsController::~SettingsController() = default;

QList<SettingsController::Section> SettingsController::sections(const std::optional<Me>& me)
{
    // The order of the appends is the order of the result. An owner gets Account, Team, Voice,
    // Notifications, Import, Connections, Sync, SignOut; another user gets the same without Team
    // and Connections; with no user Account is left out too.
    QList<Section> shown;
    if (me)
        shown.append(Section::Account);
    const bool owner = me && me->role == u"owner"_s;
    if (owner)
        shown.append(Section::Team);
    shown.append({Section::Voice, Section::Notifications, Section::Import});
    if (owner)
        shown.append(Section::Connections);
    shown.append({Section::Sync, Section::SignOut});
    return shown;
}

SettingsController::NotificationRow SettingsController::notificationRow(NotificationAccess::Status status)
{
    switch (status) {
    case NotificationAccess::Status::Authorized:
    case NotificationAccess::Status::Provisional:
    case NotificationAccess::Status::Ephemeral:
        return NotificationRow::On;
    case NotificationAccess::Status::Denied:
        return NotificationRow::Unavailable;
    // Shares the fallback below with a value outside the enum: the row then offers to ask.
    case NotificationAccess::Status::NotDetermined:
        break;
    }
    return NotificationRow::Allow;
}

QString SettingsController::notificationsFooter(const std::optional<QString>& testResult)
{
    if (testResult)
        return *testResult;
    return QCoreApplication::translate(
        "SettingsController", "Reminders, deadlines, and when someone tags you or delegates to you.");
}

QString SettingsController::testNotificationResult(bool shown)
{
    return shown ? QCoreApplication::translate("SettingsController", "Test notification sent.")
                 : QCoreApplication::translate(
                     "SettingsController", "Couldn’t show a notification: no notification service is running.");
}

QString SettingsController::syncStatusText(bool online)
{
    return online ? QCoreApplication::translate("SettingsController", "Online")
                  : QCoreApplication::translate("SettingsController", "Offline");
}

QString SettingsController::syncStatusSymbol(bool online)
{
    return online ? u"checkmark.icloud"_s : u"icloud.slash"_s;
}

QString SettingsController::syncFooter(bool syncing, bool failed)
{
    // A running sync takes precedence, so the failure of an earlier attempt is not shown while a
    // new one is under way.
    if (syncing)
        return QCoreApplication::translate("SettingsController", "Syncing…");
    if (failed) {
        return QCoreApplication::translate("SettingsController",
            "Couldn’t reach the server. Your changes are kept on this computer, and Velnor keeps trying.");
    }
    return {};
}

QString SettingsController::signOutFooter(qsizetype waiting, bool saved)
{
    // Picks one of four texts by count and by whether the changes can be saved. With 3 waiting and
    // `saved` true, the last text is used and %1 becomes 3; a count of 1 has its own wording,
    // without a placeholder.
    if (waiting <= 0)
        return {};
    // The disk does not take the changes: signing out keeps them in memory only, until it does.
    if (!saved && waiting == 1) {
        return QCoreApplication::translate("SettingsController",
            "1 change hasn’t reached the server yet and can’t be saved on this computer for now. Velnor "
            "keeps it while it’s open, and saves it for your next sign-in as soon as it can.");
    }
    if (!saved) {
        return QCoreApplication::translate("SettingsController",
            "%1 changes haven’t reached the server yet and can’t be saved on this computer for now. Velnor "
            "keeps them while it’s open, and saves them for your next sign-in as soon as it can.")
            .arg(waiting);
    }
    if (waiting == 1) {
        return QCoreApplication::translate("SettingsController",
            "1 change hasn’t reached the server yet. It’s kept for your next sign-in on this computer.");
    }
    return QCoreApplication::translate("SettingsController",
        "%1 changes haven’t reached the server yet. They’re kept for your next sign-in on this computer.")
        .arg(waiting);
}

QString SettingsController::savedVoiceLanguage()
{
    return rawValue(VoiceCapture::savedLanguage());
}

Store* SettingsController::store() const
{
    // The guarded pointer becomes null when the store it points to is destroyed, and the shared
    // store is then used again.
    return m_store ? m_store.data() : Store::shared();
}

void SettingsController::setStore(Store* store)
{
    m_store = store;
    watchStore();
    // The new store may differ in these values, and its own signals report just later changes, so
    // the dependent signals are emitted by hand.
    Q_EMIT userChanged();
    Q_EMIT onlineChanged();
    Q_EMIT syncingChanged();
    Q_EMIT syncFooterChanged();
    Q_EMIT queueChanged();
}

void SettingsController::watchStore()
{
    // Cuts the links to the previous store before making new ones; otherwise a second `setStore()`
    // would leave both stores driving these signals.
    for (const QMetaObject::Connection& connection : std::as_const(m_storeConnections))
        disconnect(connection);
    // A save problem is passed on as `queueChanged` because the sign-out footer depends both on
    // the queue's size and on whether it can be saved. The online signal goes through
    // `storeOnlineChanged()`, which also clears an outdated sync failure.
    m_storeConnections = {
        connect(store(), &Store::meChanged, this, &SettingsController::userChanged),
        connect(store(), &Store::onlineChanged, this, &SettingsController::storeOnlineChanged),
        connect(store(), &Store::syncTaskChanged, this,
            [this] {
                Q_EMIT syncingChanged();
                Q_EMIT syncFooterChanged();
            }),
        connect(store(), &Store::queueChanged, this, &SettingsController::queueChanged),
        connect(store(), &Store::saveProblemChanged, this, &SettingsController::queueChanged),
    };
}

bool SettingsController::showAccount() const
{
    return sections(store()->me()).contains(Section::Account);
}

bool SettingsController::showOwnerSections() const
{
    // Team stands for both owner sections, since `sections()` adds Team and Connections under the
    // same condition.
    return sections(store()->me()).contains(Section::Team);
}

QString SettingsController::accountName() const
{
    const auto& me = store()->me();
    return me ? me->name : QString();
}

QString SettingsController::accountEmail() const
{
    const auto& me = store()->me();
    return me ? me->email : QString();
}

void SettingsController::setVoiceLanguage(const QString& language)
{
    // A language that `voiceLanguage()` does not know is dropped here, so it reaches neither the
    // member nor the saved settings. An unchanged value causes no write and no signal.
    if (language == m_voiceLanguage || !isVoiceLanguage(language))
        return;
    m_voiceLanguage = language;
    QSettings().setValue(VoiceCapture::languageKey.toString(), language);
    Q_EMIT voiceLanguageChanged();
}

QVariantList SettingsController::voiceLanguages() const
{
    return {
        QVariantMap{{u"value"_s, u"fr"_s}, {u"text"_s, u"Français"_s}},
        QVariantMap{{u"value"_s, u"en"_s}, {u"text"_s, u"English"_s}},
    };
}

QString SettingsController::voiceFooter() const
{
    // The desktop's counterparts of a spoken shortcut, a widget and a control-centre button: the
    // launcher's actions and the window's dictation shortcut.
    return QCoreApplication::translate("SettingsController",
        "Right-click Velnor in your launcher for “Add a Task” and “Dictate a Task”, or press Shift+Ctrl+D in "
        "Velnor’s window.");
}

QString SettingsController::syncStatusText() const
{
    return syncStatusText(store()->online());
}

QString SettingsController::syncStatusSymbol() const
{
    return syncStatusSymbol(store()->online());
}

bool SettingsController::syncing() const
{
    return store()->isSyncing();
}

QString SettingsController::signOutFooter() const
{
    // Without a user the count passed is 0, so the footer is empty even if the queue holds
    // changes. A save problem other than None selects the texts that say the changes can't be
    // saved for now.
    return signOutFooter(
        store()->me() ? store()->queue().size() : 0, store()->saveProblem() == Store::SaveProblem::None);
}

void SettingsController::appeared()
{
    refreshNotificationStatus();
    store()->loadConnectionsFor(this);
}

QCoro::Task<> SettingsController::refreshNotificationStatus()
{
    QPointer<SettingsController> self(this);
    auto reading = NotificationAccess::status(m_notifications);
    const NotificationAccess::Status status = co_await std::move(reading);
    if (self)
        setNotificationStatus(status);
}

void SettingsController::allowNotifications()
{
    requestNotifications();
}

QCoro::Task<> SettingsController::requestNotifications()
{
    QPointer<SettingsController> self(this);
    auto request = NotificationAccess::requestPermission(m_notifications);
    co_await std::move(request);
    if (!self)
        co_return;
    // The status is read again rather than derived from the answer, because a false does not tell
    // a denial from a question still undecided.
    auto refresh = refreshNotificationStatus();
    co_await std::move(refresh);
}

void SettingsController::startTestNotification()
{
    if (m_testing)
        return;
    // Set before the coroutine starts, so a further press returns above until
    // `sendTestNotification()` clears the flag at its end.
    setTesting(true);
    sendTestNotification();
}

QCoro::Task<> SettingsController::sendTestNotification()
{
    QPointer<SettingsController> self(this);
    NotificationAccess::startPushRegistration(m_notifications);
    bool shown = false;
    if (NotificationCenter* center = m_notifications.center) {
        auto showing = center->showNow(QCoreApplication::translate("SettingsController", "Velnor"),
            QCoreApplication::translate("SettingsController", "This is a test notification."));
        shown = co_await std::move(showing);
    }
    if (!self)
        co_return;
    // The result is in place before the testing flag drops, so a handler of `testingChanged` finds
    // the new text. Without a centre `shown` is still false, and the text reports that nothing
    // could be shown.
    m_testResult = testNotificationResult(shown);
    Q_EMIT testResultChanged();
    setTesting(false);
}

void SettingsController::syncNow()
{
    runSyncNow();
}

QCoro::Task<> SettingsController::runSyncNow()
{
    QPointer<SettingsController> self(this);
    // Holds on to the store that is asked: `setStore()` may switch to another during the wait, and
    // the outcome has to be read from the one that synced. Being guarded, it turns null if that
    // store is destroyed.
    QPointer<Store> store = this->store();
    // A count rather than a flag, because runs can overlap: with two asked for, the first to
    // finish leaves 1.
    ++m_syncsAsked;
    m_syncFailed = false;
    Q_EMIT syncFooterChanged();
    auto syncing = store->sync();
    co_await std::move(syncing);
    if (!self)
        co_return;
    // A failure needs both an offline store and the Ready phase: offline and SignedOut gives
    // false. If the store is gone, the flag stays as it is.
    --m_syncsAsked;
    // The store records the outcome in its online flag; a run that signed the user out replaces
    // the window and says nothing here.
    if (store)
        m_syncFailed = !store->online() && store->phase() == Store::Phase::Ready;
    Q_EMIT syncFooterChanged();
}

void SettingsController::storeOnlineChanged()
{
    // The store goes online only when a sync succeeds: whoever started it, the failure of an
    // earlier "Sync now" no longer holds.
    if (m_syncFailed && store()->online()) {
        m_syncFailed = false;
        Q_EMIT syncFooterChanged();
    }
    Q_EMIT onlineChanged();
}

void SettingsController::signOut()
{
    store()->signOut();
    Q_EMIT dismissRequested();
}

void SettingsController::setNotificationStatus(NotificationAccess::Status status)
{
    // An unchanged status emits nothing, so repeated `appeared()` calls do not cause needless
    // updates.
    if (m_notificationStatus == status)
        return;
    m_notificationStatus = status;
    Q_EMIT notificationStatusChanged();
}

void SettingsController::setTesting(bool testing)
{
    if (m_testing == testing)
        return;
    m_testing = testing;
    Q_EMIT testingChanged();
}
