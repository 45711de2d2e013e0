#pragma once

// The first-run road in the application's own window: a fresh installation against a private
// server, and how a test finds and presses the controls of the window.

#include "account/onboardingcontroller.h"
#include "api/appgroup.h"
#include "app/velnorapp.h"
#include "design/theme.h"
#include "model/environment.h"
#include "navigation/router.h"
#include "platform/microphoneaccess.h"
#include "platform/notificationcenter.h"
#include "platform/pushregistrar.h"
#include "store/store.h"
#include "testlib/memorykeychain.h"
#include "testlib/serverprocess.h"

#include <QDBusConnection>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace FirstRun {

using namespace Qt::StringLiterals;

inline const QString email = u"ana.moreau@example.com"_s;
inline const QStringList seededTitles{
    u"Send the deck to Quenlo"_s, u"Book the train to Lyon"_s, u"Renew the passport"_s};

class CountingPush : public PushRegistrar
{
public:
    int registrations = 0;
    QCoro::Task<> registerForPushIfAuthorized() override
    {
        ++registrations;
        co_return;
    }
};

// The item and every item below it in the visual tree, depth first.
inline QList<QQuickItem*> allItems(QQuickItem* root)
{
    QList<QQuickItem*> items{root};
    for (QQuickItem* child : root->childItems())
        items += allItems(child);
    return items;
}

inline QQuickItem* findVisible(QQuickWindow* window, const QString& objectName)
{
    for (QQuickItem* item : allItems(window->contentItem())) {
        if (item->objectName() == objectName && item->isVisible())
            return item;
    }
    return nullptr;
}

// The page view of the first-run flow that is in place (not sliding in or out).
inline QQuickItem* shownOnboardingPage(QQuickWindow* window)
{
    int drawn = 0;
    QQuickItem* shown = nullptr;
    for (QQuickItem* item : allItems(window->contentItem())) {
        if (!item->property("offset").isValid() || !item->isVisible())
            continue;
        ++drawn;
        if (item->property("offset").toInt() == 0 && qFuzzyIsNull(item->x()) && qFuzzyCompare(item->opacity(), 1.0))
            shown = item;
    }
    return drawn == 1 ? shown : nullptr;
}

inline QQuickItem* child(QQuickItem* root, const QString& objectName)
{
    for (QQuickItem* item : allItems(root)) {
        if (item->objectName() == objectName)
            return item;
    }
    return nullptr;
}

inline QStringList listedTitles(QQuickWindow* window)
{
    QStringList titles;
    QQuickItem* pane = findVisible(window, u"listPane"_s);
    if (!pane)
        return titles;
    for (QQuickItem* item : allItems(pane)) {
        // Task rows only: headers, the brief card and the empty state have titles too.
        if (!item->objectName().startsWith(u"taskRow-"_s))
            continue;
        const QVariant title = item->property("title");
        if (title.isValid() && item->isVisible() && !titles.contains(title.toString()))
            titles.append(title.toString());
    }
    return titles;
}

inline void click(QQuickWindow* window, QQuickItem* item)
{
    QVERIFY(item);
    const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseClick(window, Qt::LeftButton, {}, centre);
}

/// A fresh installation for one test process: standard settings of this run alone (empty), a
/// private container and keyring, the pinned clock, and a private server whose account (`email`)
/// already holds `seededTitles`. The first-run pages ask a notification centre without a session
/// bus (so notifications are refused) and a microphone layer that finds one input device.
class Installation
{
public:
    QTemporaryDir container;
    std::shared_ptr<MemoryKeychain> keychain = std::make_shared<MemoryKeychain>();
    ServerProcess server;
    std::unique_ptr<NotificationCenter> notifications;
    std::shared_ptr<CountingPush> push = std::make_shared<CountingPush>();
    std::unique_ptr<Environment::Pin> pin;

    /// Sets everything up; false (with the reason in `error`) when the server cannot be prepared.
    bool setUp(const QString& testName)
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(u"VelnorTests"_s);
        QCoreApplication::setApplicationName(testName + u'-' + QString::number(QCoreApplication::applicationPid()));
        QSettings().clear();
        AppGroup::setContainerOverride(container.path());
        AppGroup::setKeychainOverride(keychain);
        pin = std::make_unique<Environment::Pin>(
            QDateTime(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC), QTimeZone("Europe/Paris"));
        Theme::instance()->setAppearance(Theme::Appearance::Light);

        if (!server.launch()) {
            error = server.errorText();
            return false;
        }
        AppGroup::setServerURL(server.baseUrl());
        // The account already has tasks, made on another device.
        token = server.signIn(email);
        if (token.isEmpty()) {
            error = u"the account could not sign in"_s;
            return false;
        }
        Json mutations = Json::array();
        for (qsizetype i = 0; i < seededTitles.size(); ++i) {
            mutations.push_back(Json{{"entity", "task"}, {"id", "seeded-" + std::to_string(i)}, {"op", "upsert"},
                {"patch", {{"title", JsonCodec::fromQString(seededTitles[i])}}}});
        }
        if (server.request("POST", u"api/sync"_s, Json{{"mutations", mutations}}, token).status != 200) {
            error = u"the tasks could not be seeded"_s;
            return false;
        }

        notifications = std::make_unique<NotificationCenter>(
            container.filePath(u"Notifications.json"_s), QDBusConnection(u"first-run-no-bus"_s));
        // The speech recogniser is this machine's.
        OnboardingController::setDefaultServices(
            {notifications.get(), push, std::make_shared<MicrophoneAccess>(), nullptr});
        return true;
    }

    ~Installation()
    {
        OnboardingController::setDefaultServices({});
        AppGroup::setContainerOverride(std::nullopt);
        AppGroup::setKeychainOverride(nullptr);
        QFile::remove(QSettings().fileName());
    }

    /// The application's services, as the composition root passes them.
    VelnorApp::Services services() const
    {
        VelnorApp::Services services;
        services.store = Store::shared();
        services.router = Router::shared();
        services.notifications = notifications.get();
        services.push = push;
        return services;
    }

    /// A token of the seeded account, issued while setting up.
    QString token;
    QString error;
};

} // namespace FirstRun
