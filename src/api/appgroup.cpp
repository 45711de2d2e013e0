#include "appgroup.h"

#include "api/apiclient.h"
#include "api/outbox.h"
#include "platform/privatefiles.h"

#include <QFile>
#include <QStandardPaths>
#include <mutex>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

constexpr auto serverURLKey = "serverURL"_L1;
constexpr auto pendingActionKey = "pendingAction"_L1;
constexpr auto legacyTokenKey = "deviceToken"_L1;
// The account of the token's keyring entry; the service is the group identifier.
constexpr auto tokenAccount = "token"_L1;
// Set while a sign-out's token could not be deleted from the keyring (locked or unreachable): the
// token left there belongs to a signed-out session and is never read as a sign-in again.
constexpr auto tokenRemovalPendingKey = "tokenRemovalPending"_L1;

struct Overrides
{
    std::mutex mutex;
    std::optional<QString> container;
    std::shared_ptr<Keychain> keychain;
};

Overrides& overrides()
{
    static Overrides instance;
    return instance;
}

std::shared_ptr<Keychain> keychain()
{
    {
        auto& o = overrides();
        std::lock_guard lock(o.mutex);
        if (o.keychain)
            return o.keychain;
    }
    static const auto shared = std::make_shared<Keychain>(AppGroup::identifier.toString());
    return shared;
}

QString outboxFolder()
{
    return AppGroup::containerURL() + "/Outbox"_L1;
}

// The shared settings for reading. Opening them as `sharedSettings()` does makes sure the folder
// and the file exist and opens the file read-write to see that it can be written: three writes'
// worth of work on every poll, for a file that only needs to be read. A file and folder that are
// there and private already are only read, and the file again only when it changed since the
// last read; anything else goes the long way, which puts a mode changed behind the app's back
// right.
std::unique_ptr<QSettings> readableSettings()
{
    const QString container = AppGroup::containerURL();
    if (!container.isEmpty()) {
        const QString path = container + u'/' + AppGroup::identifier + ".ini"_L1;
        struct stat folder = {};
        struct stat file = {};
        const bool privateFolder = ::lstat(QFile::encodeName(container).constData(), &folder) == 0
            && S_ISDIR(folder.st_mode) && (folder.st_mode & 07777) == S_IRWXU;
        const bool privateFile = ::lstat(QFile::encodeName(path).constData(), &file) == 0 && S_ISREG(file.st_mode)
            && (file.st_mode & 07777) == (S_IRUSR | S_IWUSR);
        if (privateFolder && privateFile)
            return std::make_unique<QSettings>(path, QSettings::IniFormat);
    }
    return AppGroup::sharedSettings();
}

// What the outbox folder looked like when a drain last found it empty, so that an idle poll does
// not list it again: captures only arrive by being written into it, which changes its time stamp.
struct QuietOutbox
{
    std::mutex mutex;
    QString folder;
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified = {};
};

QuietOutbox& quietOutbox()
{
    static QuietOutbox instance;
    return instance;
}

std::optional<struct stat> folderStatus(const QString& folder)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return std::nullopt;
    return info;
}

bool sameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool knownQuiet(const QString& folder, const struct stat& info)
{
    auto& quiet = quietOutbox();
    std::lock_guard lock(quiet.mutex);
    return quiet.folder == folder && quiet.device == info.st_dev && quiet.inode == info.st_ino
        && sameTime(quiet.modified, info.st_mtim);
}

// Remembers the folder as empty at `info`, the look taken before the listing that found nothing.
// A time stamp younger than two seconds is not trusted: the file system's clock is coarse, and a
// capture written in the same tick as the look would leave the same stamp and never be listed.
void noteQuiet(const QString& folder, const struct stat& info)
{
    auto& quiet = quietOutbox();
    std::lock_guard lock(quiet.mutex);
    timespec now = {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    if (now.tv_sec - info.st_mtim.tv_sec < 2) {
        quiet.folder.clear();
        return;
    }
    quiet.folder = folder;
    quiet.device = info.st_dev;
    quiet.inode = info.st_ino;
    quiet.modified = info.st_mtim;
}

} // namespace

namespace AppGroup {

QUrl defaultServerURL()
{
    return QUrl(u"http://127.0.0.1:8765/"_s);
}

QUrl serverURL()
{
    const QVariant stored = readableSettings()->value(serverURLKey);
    if (!stored.isValid())
        return defaultServerURL();
    const QUrl url(stored.toString(), QUrl::StrictMode);
    return url.isValid() && !url.isEmpty() ? url : defaultServerURL();
}

void setServerURL(const QUrl& url)
{
    sharedSettings()->setValue(serverURLKey, url.toString(QUrl::FullyEncoded));
}

std::optional<PendingAction> pendingAction()
{
    const QString stored = readableSettings()->value(pendingActionKey).toString();
    if (stored == "voice"_L1)
        return PendingAction::Voice;
    if (stored == "newTask"_L1)
        return PendingAction::NewTask;
    return std::nullopt;
}

void setPendingAction(std::optional<PendingAction> action)
{
    auto settings = sharedSettings();
    if (!action)
        settings->remove(pendingActionKey);
    else
        settings->setValue(pendingActionKey, *action == PendingAction::Voice ? u"voice"_s : u"newTask"_s);
}

QString containerURL()
{
    {
        auto& o = overrides();
        std::lock_guard lock(o.mutex);
        if (o.container)
            return *o.container;
    }
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!data.isEmpty())
        return data + "/velnor"_L1;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

std::unique_ptr<QSettings> sharedSettings()
{
    const QString container = containerURL();
    if (!container.isEmpty() && PrivateFiles::makeFolder(container)) {
        const QString path = container + u'/' + identifier + ".ini"_L1;
        // QSettings keeps the permissions of the file it replaces.
        PrivateFiles::prepareFile(path);
        auto settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
        if (settings->status() == QSettings::NoError && settings->isWritable())
            return settings;
    }
    return std::make_unique<QSettings>();
}

QCoro::Task<TokenRead> token()
{
    const auto store = keychain();
    const QString account = tokenAccount;
    if (readableSettings()->value(tokenRemovalPendingKey).toBool()) {
        // Tasks are kept in locals: g++ 12 mishandles temporaries inside co_await expressions.
        auto removing = store->remove(account);
        const Keychain::WriteResult removed = co_await std::move(removing);
        if (removed.status == Keychain::Status::Ok)
            sharedSettings()->remove(tokenRemovalPendingKey);
        sharedSettings()->remove(legacyTokenKey);
        co_return TokenRead{};
    }
    auto reading = store->read(account);
    const Keychain::ReadResult read = co_await std::move(reading);
    TokenRead result;
    result.keyring = read.status;
    result.message = read.message;
    if (read.status == Keychain::Status::Ok) {
        result.token = read.secret;
        co_return result;
    }

    const QVariant legacy = readableSettings()->value(legacyTokenKey);
    if (!legacy.isValid())
        co_return result;
    result.token = legacy.toString();
    auto moving = store->write(account, *result.token);
    const Keychain::WriteResult moved = co_await std::move(moving);
    // Only once the keyring holds it: a token the keyring refuses stays where it is, so it is not lost.
    if (moved.status == Keychain::Status::Ok)
        sharedSettings()->remove(legacyTokenKey);
    co_return result;
}

QCoro::Task<Keychain::WriteResult> setToken(std::optional<QString> token)
{
    const auto store = keychain();
    const QString account = tokenAccount;
    auto change = token ? store->write(account, *token) : store->remove(account);
    const Keychain::WriteResult result = co_await std::move(change);
    const auto settings = sharedSettings();
    // No token stays in the settings in the clear, whatever the keyring did.
    settings->remove(legacyTokenKey);
    if (!token && result.status != Keychain::Status::Ok)
        settings->setValue(tokenRemovalPendingKey, true);
    else if (result.status == Keychain::Status::Ok)
        settings->remove(tokenRemovalPendingKey);
    co_return result;
}

bool enqueue(const PendingCapture& capture)
{
    return Outbox(outboxFolder()).enqueue(capture);
}

QCoro::Task<void> drainOutbox(APIClient client, QString userId)
{
    const QString folder = outboxFolder();
    // Looked at before listing: a capture written after this look changes what a later look sees.
    const std::optional<struct stat> before = folderStatus(folder);
    if (!before || knownQuiet(folder, *before))
        co_return;
    const Outbox outbox(folder);
    Outbox::Poster post = [client](JSONObject body) { return Outbox::postCapture(client, std::move(body)); };
    auto draining = outbox.drain(std::move(post), std::move(userId));
    const bool empty = co_await std::move(draining);
    if (empty)
        noteQuiet(folder, *before);
}

QCoro::Task<void> claimCaptures(QString userId)
{
    const Outbox outbox(outboxFolder());
    auto claiming = outbox.claim(std::move(userId));
    co_await std::move(claiming);
}

void setContainerOverride(std::optional<QString> path)
{
    auto& o = overrides();
    std::lock_guard lock(o.mutex);
    o.container = std::move(path);
}

void setKeychainOverride(std::shared_ptr<Keychain> keychain)
{
    auto& o = overrides();
    std::lock_guard lock(o.mutex);
    o.keychain = std::move(keychain);
}

} // namespace AppGroup
