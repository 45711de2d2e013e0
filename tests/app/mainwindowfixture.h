#pragma once

// The main window's fixtures, read at the instant and in the time zone the files name (Friday 14
// March 2025, 10:30 in Paris): the sample account, an owner with two assistants and thirty short
// tasks spread over every list, and the varied account, a person's own list: long titles that
// wrap in English and French, late, repeating, delegated, e-mail and Slack origins, links,
// read-later articles, comments with mentions and completed tasks.

#include "design/theme.h"
#include "model/environment.h"
#include "store/snapshot.h"
#include "store/store.h"
#include "testlib/fixtures.h"
#include "testlib/qmlharness.h"

#include <QDateTime>
#include <QTimeZone>
#include <QtMath>
#include <memory>

namespace MainWindowFixture {

inline constexpr char sampleAccount[] = "main-window-tasks.json";
inline constexpr char variedAccount[] = "varied-account.json";

inline Json document(const char* account = sampleAccount)
{
    return Fixtures::fixture(QString::fromLatin1(account));
}

/// The instant the fixture's dates are written for.
inline QDateTime now()
{
    return QDateTime::fromString(QString::fromStdString(document().at("now").get<std::string>()), Qt::ISODate);
}

inline QTimeZone zone()
{
    return QTimeZone(QByteArray::fromStdString(document().at("timeZone").get<std::string>()));
}

/// The clock pinned to `now()` in `zone()` for as long as the pin lives.
inline std::unique_ptr<Environment::Pin> pinClock()
{
    return std::make_unique<Environment::Pin>(now(), zone());
}

inline StoreSnapshot snapshot(const char* account = sampleAccount)
{
    return StoreSnapshot::fromJson(document(account));
}

/// Puts the account's user, members, tasks, comments and notifications into the store and makes
/// it ready. Pin the clock first.
inline void fill(Store& store, const char* account = sampleAccount)
{
    const StoreSnapshot data = snapshot(account);
    store.setClock(Environment::now());
    store.setMe(data.me);
    store.setMembers(data.members);
    store.setTasks(data.tasks);
    store.setComments(data.comments);
    store.setNotifications(data.notifications.value_or(QHash<QString, AppNotification>()));
    store.setPhase(Store::Phase::Ready);
}

/// `fill`, with no edits left queued by an earlier test: tests that count queued mutations start
/// from none.
inline void fillAfresh(Store& store, const char* account = sampleAccount)
{
    fill(store, account);
    store.setQueue({});
}

/// The window's usual size.
inline constexpr QSize defaultSize(1100, 720);

/// The main window at its usual size, as QML source.
inline constexpr char windowSource[] = "import QtQuick\nimport Velnor\nSplitRoot { width: 1100; height: 720 }";

/// The main window over the shared store, in an offscreen window of its own.
class Window
{
public:
    /// Builds the window in the light appearance, shows it and waits until it is active. A step
    /// that fails fails the current test.
    void open(QSize size = defaultSize)
    {
        Theme::instance()->setAppearance(Theme::Appearance::Light);
        m_qml = std::make_unique<QmlHarness>();
        m_root = m_qml->create(windowSource);
        QVERIFY2(m_root, qPrintable(QmlHarness::warnings().join(u'\n')));
        resize(size);
        QVERIFY(m_qml->show());
        m_qml->window().requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&m_qml->window()));
    }

    /// Gives the window and the main view in it `size`, as a user's resize does.
    void resize(QSize size)
    {
        m_qml->window().resize(size);
        m_root->setSize(size);
    }

    /// The smallest size the main view allows, as the application's window keeps to.
    QSize minimumSize() const
    {
        const QSizeF own = m_root->property("minimumSize").toSizeF();
        return QSize(qCeil(own.width()), qCeil(own.height()));
    }

    void close()
    {
        m_root = nullptr;
        m_qml.reset();
    }

    QmlHarness& qml() { return *m_qml; }
    QQuickWindow& window() { return m_qml->window(); }
    /// The `SplitRoot` item; nullptr when it did not build.
    QQuickItem* root() const { return m_root; }

private:
    std::unique_ptr<QmlHarness> m_qml;
    QQuickItem* m_root = nullptr;
};

} // namespace MainWindowFixture
