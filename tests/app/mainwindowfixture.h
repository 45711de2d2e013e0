#pragma once

// The main window's fixture: an owner with two assistants and thirty tasks spread over every list,
// read at the instant and in the time zone the file names (Friday 14 March 2025, 10:30 in Paris).

#include "design/theme.h"
#include "model/environment.h"
#include "store/snapshot.h"
#include "store/store.h"
#include "testlib/fixtures.h"
#include "testlib/qmlharness.h"

#include <QDateTime>
#include <QTimeZone>
#include <memory>

namespace MainWindowFixture {

inline Json document()
{
    return Fixtures::fixture(QStringLiteral("main-window-tasks.json"));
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

inline StoreSnapshot snapshot()
{
    return StoreSnapshot::fromJson(document());
}

/// Puts the fixture's user, members and tasks into the store and makes it ready. Pin the clock first.
inline void fill(Store& store)
{
    const StoreSnapshot data = snapshot();
    store.setClock(Environment::now());
    store.setMe(data.me);
    store.setMembers(data.members);
    store.setTasks(data.tasks);
    store.setPhase(Store::Phase::Ready);
}

/// `fill`, with no edits left queued by an earlier test: tests that count queued mutations start
/// from none.
inline void fillAfresh(Store& store)
{
    fill(store);
    store.setQueue({});
}

/// The main window at its usual size, as QML source.
inline constexpr char windowSource[] = "import QtQuick\nimport Velnor\nSplitRoot { width: 1100; height: 720 }";

/// The main window over the shared store, in an offscreen window of its own.
class Window
{
public:
    /// Builds the window in the light appearance, shows it and waits until it is active. A step
    /// that fails fails the current test.
    void open()
    {
        Theme::instance()->setAppearance(Theme::Appearance::Light);
        m_qml = std::make_unique<QmlHarness>();
        m_qml->window().resize(1100, 720);
        m_root = m_qml->create(windowSource);
        QVERIFY2(m_root, qPrintable(QmlHarness::warnings().join(u'\n')));
        QVERIFY(m_qml->show());
        m_qml->window().requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&m_qml->window()));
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
