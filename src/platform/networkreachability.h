#pragma once

class QNetworkInformation;

/// The system's view of the network, for the waits that ask the server again: a change of
/// reachability ends them early.
namespace NetworkReachability {

/// The one instance, with a reachability backend loaded on first use; null where the system
/// offers none (then the waits only count on their timers).
QNetworkInformation* information();

} // namespace NetworkReachability
