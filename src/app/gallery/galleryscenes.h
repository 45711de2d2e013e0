#pragma once

// How the gallery stages its pages — which pages read a store, the assistant in the owner's place,
// the connected accounts, and the stand-ins for the desktop's services — shared with the layout
// check, which draws the same pages.

#include "account/notificationaccess.h"
#include "api/appgroup.h"
#include "app/rootsettings.h"
#include "model/environment.h"
#include "platform/remindersstore.h"
#include "store/store.h"

#include <QDBusConnection>
#include <QString>
#include <utility>

namespace GalleryScenes {

using namespace Qt::StringLiterals;

/// The pages that show a signed-in user with a store full of tasks, or a screen that reads the
/// store (the task detail's parts among them); the plan sheets too, for the pinned clock and locale
/// their times are written in.
inline bool needsStore(const QString& page)
{
    return page.startsWith(u"MainWindow") || page.startsWith(u"Dictation") || page.startsWith(u"Settings")
        || page == u"Calendar" || page.startsWith(u"Reader") || page.startsWith(u"PlanSheet")
        || page.startsWith(u"Detail") || page.startsWith(u"Notifications");
}

/// The sidebar footer's two warnings, each on its own page: snapshot writes failing on a full
/// disk, and the notice of a start that found the local data damaged. Every other page shows
/// neither, whatever a page staged before it showed.
inline void stageFooter(const QString& page)
{
    Store* store = Store::shared();
    store->setSaveProblem(page == u"MainWindowDiskFull" ? Store::SaveProblem::DiskFull : Store::SaveProblem::None);
    store->setLocalDataDamaged(page == u"MainWindowDamagedData");
}

/// The loading screen of a start that has a stored sign-in, no user to show and no server: what
/// the window shows once the first-run flow is done.
inline void stageStartWaitingForServer()
{
    RootSettings::instance()->setOnboarded(true);
    Store::shared()->setPhase(Store::Phase::Loading);
    Store::shared()->setWaitingForServer(true);
}

/// Three changes that have not reached the server, on a disk that takes none of them: what the
/// sign-out row says then.
inline void stageUnsavedChanges()
{
    Store* store = Store::shared();
    QList<Mutation> queue;
    for (const QString& id : {u"t-unsaved-1"_s, u"t-unsaved-2"_s, u"t-unsaved-3"_s})
        queue.append(Mutation{u"task"_s, id, u"upsert"_s, {{u"title"_s, u"Unsaved"_s}}});
    store->setQueue(queue);
    store->setSaveProblem(Store::SaveProblem::DiskFull);
}

/// Signs in the fixture owner's assistant Tobias in the owner's place.
inline void signInAssistant()
{
    Store* store = Store::shared();
    Me assistant = *store->me();
    const Member tobias = store->members().value(u"u-tobias"_s);
    assistant.ownerId = assistant.id;
    assistant.id = tobias.id;
    assistant.name = tobias.name;
    assistant.email = tobias.email;
    assistant.role = tobias.role;
    store->setMe(assistant);
}

/// Gmail (the user's own address, synced two hours ago) and Slack connected.
inline void connectAccounts()
{
    Store* store = Store::shared();
    Connection gmail;
    gmail.id = u"c-gmail"_s;
    gmail.provider = Origin::Provider::Gmail;
    gmail.account = store->me()->email;
    gmail.lastSyncAt = Environment::now().addSecs(-2 * 3600).toString(Qt::ISODate);
    Connection slack;
    slack.id = u"c-slack"_s;
    slack.provider = Origin::Provider::Slack;
    slack.account = u"Quorvantic"_s;
    store->setConnections({gmail, slack});
}

/// A notification centre that reports notifications as allowed, without a bus.
class AllowingNotifications : public NotificationCenter
{
public:
    AllowingNotifications()
        : NotificationCenter(QString(), QDBusConnection(u"gallery-no-bus"_s))
    { }
    QCoro::Task<AuthorizationStatus> authorizationStatus() override { co_return AuthorizationStatus::Authorized; }
};

/// The desktop's task store of the import page: a few lists of open tasks, nothing written.
class SampleReminders : public RemindersStore
{
public:
    QCoro::Task<bool> requestAccess() override { co_return true; }
    QCoro::Task<QList<List>> lists() override
    {
        co_return QList<List>{{u"work"_s, u"Work"_s}, {u"home"_s, u"Home"_s}, {u"inbox"_s, u"Inbox"_s}};
    }
    QCoro::Task<QList<Reminder>> incompleteItems(QStringList) override
    {
        QList<Reminder> reminders;
        const QList<std::pair<QString, QString>> tasks{{u"work"_s, u"Send the deck"_s}, {u"work"_s, u"Book flights"_s},
            {u"work"_s, u"Review the budget"_s}, {u"home"_s, u"Fix the lamp"_s}, {u"inbox"_s, u"Stamps"_s}};
        for (qsizetype i = 0; i < tasks.size(); ++i) {
            const QString uid = u"sample-%1"_s.arg(i);
            const QString ical = u"BEGIN:VTODO\r\nUID:%1\r\nSUMMARY:%2\r\nEND:VTODO\r\n"_s.arg(uid, tasks[i].second);
            reminders.append({tasks[i].first + u'/' + uid, tasks[i].first, ical.toUtf8()});
        }
        co_return reminders;
    }
    QCoro::Task<std::optional<Reminder>> item(QString) override { co_return std::nullopt; }
    QCoro::Task<bool> setCompleted(Reminder) override { co_return false; }
    QCoro::Task<bool> commit() override { co_return true; }
};

/// A keyring that cannot be read: a capture made on a page stays on this machine.
class ClosedKeychain : public Keychain
{
public:
    ClosedKeychain()
        : Keychain(u"velnor-gallery"_s)
    { }
    QCoro::Task<ReadResult> read(QString) override { co_return ReadResult{Status::Unavailable, {}, {}}; }
    QCoro::Task<WriteResult> write(QString, QString) override { co_return WriteResult{Status::Unavailable, {}}; }
    QCoro::Task<WriteResult> remove(QString) override { co_return WriteResult{Status::Unavailable, {}}; }
};

} // namespace GalleryScenes
