#pragma once

#include "api/pendingcapture.h"
#include "platform/keychain.h"

#include <QCoroTask>
#include <QSettings>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

class APIClient;

/// What the application shares with the other programs of its group (the shortcuts and the quick
/// capture tools): the shared settings, the sign-in token, and the shared container folder with
/// the snapshot file and the capture outbox. Every call sees the other programs' writes: a read
/// looks whether the settings file changed and reads it again only then. Settings and folder calls
/// may be made from any thread.
namespace AppGroup {

/// Names the shared settings file and the keyring service of the token.
inline constexpr QStringView identifier = u"group.com.quorvantic.velnor";

/// The action another program of the group leaves for the application.
enum class PendingAction
{
    /// Open the dictation sheet ("voice").
    Voice,
    /// Focus the quick-add bar ("newTask").
    NewTask,
};

/// The built-in base URL: the stand-in server on this machine.
QUrl defaultServerURL();

/// The stored base URL; the built-in one when none is stored or the stored text does not parse.
QUrl serverURL();
/// Stores the URL's absolute text.
void setServerURL(const QUrl& url);

/// The pending action, read by exact match; any other stored text reads as none and stays stored.
std::optional<PendingAction> pendingAction();
/// Stores the action, or removes it when none.
void setPendingAction(std::optional<PendingAction> action);

/// The shared container folder (absolute path). Not created here: its writers create what they need.
QString containerURL();

/// The shared settings, opened anew: an INI file named after the group in the container, or the
/// application's own settings when that file cannot be opened.
std::unique_ptr<QSettings> sharedSettings();

/// What reading the sign-in token found.
struct TokenRead
{
    /// The token, or none when the user is signed out (or the keyring could not be read).
    std::optional<QString> token;
    /// What the keyring answered: `Ok` or `NotFound` when it could be read, `Locked` or
    /// `Unavailable` when it could not, which is not the same as having no token.
    Keychain::Status keyring = Keychain::Status::NotFound;
    /// The keyring's description of a failure.
    QString message;

    bool keyringReadable() const { return keyring == Keychain::Status::Ok || keyring == Keychain::Status::NotFound; }
};

/// Reads the sign-in token from the keyring. A token still found in the shared settings under the
/// old "deviceToken" key is moved into the keyring and removed from the settings once the keyring
/// holds it. After a sign-out whose deletion the keyring refused, it reads no token and deletes
/// the one left behind.
QCoro::Task<TokenRead> token();
/// Stores the token in the keyring, or deletes it when none; the old "deviceToken" setting is
/// removed in both cases. Reports what the keyring answered. A deletion the keyring refuses is
/// remembered, so the sign-out holds until a later read can delete the token.
QCoro::Task<Keychain::WriteResult> setToken(std::optional<QString> token);

/// Writes one capture into the outbox, with a new task id when it has none; false when it could
/// not be written, so that the caller does not tell the user it was kept.
bool enqueue(const PendingCapture& capture);
/// Sends `userId`'s waiting captures (and those made for nobody) with the client and removes the
/// ones that are done. An outbox folder that is missing, or unchanged since a drain found it
/// empty, is not listed. Never fails.
QCoro::Task<void> drainOutbox(APIClient client, QString userId);
/// Gives the waiting captures made for nobody to `userId`, who is signing in.
QCoro::Task<void> claimCaptures(QString userId);

/// Test hooks: a container folder (which also moves the shared settings) and a keyring in place
/// of the real ones. None restores the default.
void setContainerOverride(std::optional<QString> path);
void setKeychainOverride(std::shared_ptr<Keychain> keychain);

} // namespace AppGroup
