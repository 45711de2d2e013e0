#pragma once

/// Nagle's algorithm off on the TCP connections the process opens.
///
/// Qt's HTTP client writes a request body in 16 KB pieces. Nagle's algorithm holds the last, short
/// piece back until the server has acknowledged the one before it, and a server that is still
/// waiting for the rest of the request delays that acknowledgement (40 ms on Linux): a push of a
/// few hundred mutations took 50 ms on loopback instead of a few. QNetworkAccessManager gives no
/// access to its sockets, so while the low delay is on, every TCP socket the process connects gets
/// TCP_NODELAY just before it connects: the process's calls to connect(2) pass through this layer,
/// which hands them on to the C library unchanged (arguments, result and errno).
///
/// Why that is safe: the TCP connections of this application are HTTP exchanges through
/// QNetworkAccessManager (the sync server, remote images), which write a whole request before they
/// wait for the answer, so holding back its tail only ever adds latency; Qt writes the header
/// together with the first piece of the body, so no stream of tiny segments follows either.
/// Browsers, curl and Go's net package set TCP_NODELAY on all their connections for the same
/// reason. Unix-domain sockets (D-Bus, sound), UDP and other protocols are left as they are.
namespace SocketTuning {

/// Whether TCP sockets connected from now on get TCP_NODELAY. Off until turned on; sockets already
/// connected keep what they have.
bool lowDelay();
void setLowDelay(bool on);

} // namespace SocketTuning
