#pragma once

#include "account/notificationaccess.h"
#include "model/me.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

class Store;

/// The settings sheet: which sections it shows for the signed-in user, the dictation language, the
/// notification status with its permission request and test notification, the sync status, "Sync
/// now" and "Sign out". Its state lives as long as the sheet; `appeared()` starts the two reads of
/// an opening sheet, whose answers are dropped once the sheet (and with it this object) is gone.
/// Tasks that buttons start run to their end, also after the sheet closed.
class SettingsController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    /// Account: the store knows the signed-in user.
    Q_PROPERTY(bool showAccount READ showAccount NOTIFY userChanged)
    /// Team and Connections: the user's role is exactly "owner".
    Q_PROPERTY(bool showOwnerSections READ showOwnerSections NOTIFY userChanged)
    Q_PROPERTY(QString accountName READ accountName NOTIFY userChanged)
    Q_PROPERTY(QString accountEmail READ accountEmail NOTIFY userChanged)

    /// "fr" or "en": the selection of the dictation-language picker.
    Q_PROPERTY(QString voiceLanguage READ voiceLanguage WRITE setVoiceLanguage NOTIFY voiceLanguageChanged)
    /// The picker's options in order: [{value, text}], the names as written, not translated.
    Q_PROPERTY(QVariantList voiceLanguages READ voiceLanguages CONSTANT)
    Q_PROPERTY(QString voiceFooter READ voiceFooter CONSTANT)

    /// What the Notifications section offers for the last status read.
    Q_PROPERTY(NotificationRow notificationRow READ notificationRow NOTIFY notificationStatusChanged)
    /// A test notification is under way; its button is disabled meanwhile.
    Q_PROPERTY(bool testing READ testing NOTIFY testingChanged)
    /// The latest test result verbatim once a test has returned, else the usual text.
    Q_PROPERTY(QString notificationsFooter READ notificationsFooter NOTIFY testResultChanged)

    /// "Online" or "Offline", following the store.
    Q_PROPERTY(QString syncStatusText READ syncStatusText NOTIFY onlineChanged)
    Q_PROPERTY(QString syncStatusSymbol READ syncStatusSymbol NOTIFY onlineChanged)
    /// A sync is running; "Sync now" shows it is busy meanwhile.
    Q_PROPERTY(bool syncing READ syncing NOTIFY syncingChanged)
    /// Under the Sync section: "Syncing…" while a sync that "Sync now" asked for runs, then its
    /// failure until a later sync (the poll's too) succeeds, else empty.
    Q_PROPERTY(QString syncFooter READ syncFooter NOTIFY syncFooterChanged)
    /// Under "Sign out": how many changes have not reached the server and wait for the next
    /// sign-in, and whether the disk takes them; empty when none wait.
    Q_PROPERTY(QString signOutFooter READ signOutFooter NOTIFY queueChanged)

public:
    /// The sections of the sheet, in their order.
    enum class Section
    {
        Account,
        Team,
        Voice,
        Notifications,
        Import,
        Connections,
        Sync,
        SignOut,
    };
    Q_ENUM(Section)

    /// What the Notifications section holds.
    enum class NotificationRow
    {
        /// "Notifications are on" and the test button.
        On,
        /// No notification service runs on the desktop: says so. There is no settings pane to
        /// send the user to.
        Unavailable,
        /// "Allow notifications".
        Allow,
    };
    Q_ENUM(NotificationRow)

    explicit SettingsController(QObject* parent = nullptr);
    ~SettingsController() override;

    /// The sections shown to `me` (none while the store does not know the user), in order.
    static QList<Section> sections(const std::optional<Me>& me);
    static NotificationRow notificationRow(NotificationAccess::Status status);
    static QString notificationsFooter(const std::optional<QString>& testResult);
    static QString syncStatusText(bool online);
    static QString syncStatusSymbol(bool online);
    /// What the Sync section says after "Sync now": while it runs, and once it has failed.
    static QString syncFooter(bool syncing, bool failed);
    /// `saved`: the latest writes to the disk landed, so a sign-out keeps the changes on disk.
    static QString signOutFooter(qsizetype waiting, bool saved = true);
    /// The stored dictation language, "fr" or "en"; without one, French when the user's first
    /// preferred language is French, else English.
    static QString savedVoiceLanguage();

    /// The store the sheet reads and acts on: `Store::shared()` unless another one is set (tests).
    Store* store() const;
    void setStore(Store* store);
    /// `NotificationAccess::defaults()` unless set (tests).
    void setNotificationAccess(NotificationAccess access) { m_notifications = std::move(access); }

    bool showAccount() const;
    bool showOwnerSections() const;
    QString accountName() const;
    QString accountEmail() const;
    QString voiceLanguage() const { return m_voiceLanguage; }
    /// Stores a changed selection under "voiceLanguage"; the selection it already holds, or a text
    /// other than "fr" and "en", writes nothing.
    void setVoiceLanguage(const QString& language);
    QVariantList voiceLanguages() const;
    QString voiceFooter() const;
    NotificationAccess::Status notificationStatus() const { return m_notificationStatus; }
    NotificationRow notificationRow() const { return notificationRow(m_notificationStatus); }
    bool testing() const { return m_testing; }
    const std::optional<QString>& testResult() const { return m_testResult; }
    QString notificationsFooter() const { return notificationsFooter(m_testResult); }
    QString syncStatusText() const;
    QString syncStatusSymbol() const;
    bool syncing() const;
    QString syncFooter() const { return syncFooter(m_syncsAsked > 0, m_syncFailed); }
    QString signOutFooter() const;

    /// The sheet has opened: reads the notification status and reloads the connections, each
    /// answer taken only while this object exists.
    Q_INVOKABLE void appeared();
    /// Reads the notification status into the section.
    QCoro::Task<> refreshNotificationStatus();
    /// "Allow notifications": asks, starts the push registration when granted, then reads the
    /// status again. Refusals and failures are silent.
    Q_INVOKABLE void allowNotifications();
    QCoro::Task<> requestNotifications();
    /// The test button: ignored while a test is under way.
    Q_INVOKABLE void startTestNotification();
    /// Registers for push again (not awaited) and shows a local test notification through the
    /// desktop's notification service: Linux has no push token, so a test push from the server could
    /// never arrive. Keeps what happened as the footer; never fails.
    QCoro::Task<> sendTestNotification();
    /// The footer after a test notification the service took (`shown`) or did not.
    static QString testNotificationResult(bool shown);
    /// "Sync now": joins the store's one running sync or starts one; the footer follows it.
    Q_INVOKABLE void syncNow();
    /// `syncNow`, returning when the sync has ended.
    QCoro::Task<> runSyncNow();
    /// "Sign out": signs out at once, without asking, and closes the sheet.
    Q_INVOKABLE void signOut();

Q_SIGNALS:
    void userChanged();
    void voiceLanguageChanged();
    void notificationStatusChanged();
    void testingChanged();
    void testResultChanged();
    void onlineChanged();
    void syncingChanged();
    void syncFooterChanged();
    void queueChanged();
    /// The sheet closes.
    void dismissRequested();

private:
    void watchStore();
    void storeOnlineChanged();
    void setNotificationStatus(NotificationAccess::Status status);
    void setTesting(bool testing);

    QPointer<Store> m_store;
    QList<QMetaObject::Connection> m_storeConnections;
    NotificationAccess m_notifications;
    NotificationAccess::Status m_notificationStatus = NotificationAccess::Status::NotDetermined;
    QString m_voiceLanguage;
    bool m_testing = false;
    std::optional<QString> m_testResult;
    // The presses of "Sync now" whose sync has not ended yet, and whether the latest one failed.
    int m_syncsAsked = 0;
    bool m_syncFailed = false;
};
