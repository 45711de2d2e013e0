#pragma once

// The main window's fixture: an owner with two assistants and thirty tasks spread over every list,
// read at the instant and in the time zone the file names (Friday 14 March 2025, 10:30 in Paris).

#include "model/environment.h"
#include "store/snapshot.h"
#include "store/store.h"
#include "testlib/fixtures.h"

#include <QDateTime>
#include <QTimeZone>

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

} // namespace MainWindowFixture
