#pragma once

#include <QString>
#include <chrono>

/// Places in the saving of local data where a test may end the process at once (as a kill or a
/// power cut would) or hold the thread for a while (as a slow disk would), to see what each leaves
/// behind. A child process is armed by its environment, VELNOR_TEST_POINTS="name=kill" or
/// "name=stall:MILLISECONDS", several separated by commas; a test's own process with `arm`.
/// Unarmed, reaching a point costs one atomic read.
namespace TestPoints {

/// Ends the process with SIGKILL when `name` is reached.
void armKill(const QString& name);
/// Holds the thread that reaches `name` for `duration`, each time.
void armStall(const QString& name, std::chrono::milliseconds duration);
/// Forgets every armed point.
void disarm();

/// Does what is armed for `name`, if anything.
void reach(const char* name);

} // namespace TestPoints
