#pragma once

#include <QStringList>

/// The steps of a start as the process reaches them, for finding where its time goes. With
/// `VELNOR_START_TRACE` set in the environment, each step prints "velnor-start STEP SECONDS" on
/// stderr, once, SECONDS on the monotonic clock. Any thread; nothing is recorded without the
/// variable.
namespace StartMarks {

bool enabled();
/// Records `step` the first time it is reached.
void mark(const char* step);
/// The steps recorded so far, in order.
QStringList steps();

} // namespace StartMarks
