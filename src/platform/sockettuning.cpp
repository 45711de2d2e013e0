#include "sockettuning.h"

#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace {

std::atomic<bool> s_lowDelay{false};

using ConnectFunction = int (*)(int, const sockaddr*, socklen_t);

bool isTcp(int socket)
{
    int protocol = 0;
    socklen_t size = sizeof protocol;
    return getsockopt(socket, SOL_SOCKET, SO_PROTOCOL, &protocol, &size) == 0 && protocol == IPPROTO_TCP;
}

void setNoDelay(int socket, const sockaddr* address)
{
    if (!address || (address->sa_family != AF_INET && address->sa_family != AF_INET6))
        return;
    // The caller reads errno after connect, for example EINPROGRESS of a non-blocking socket.
    const int savedErrno = errno;
    if (isTcp(socket)) {
        const int on = 1;
        setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    errno = savedErrno;
}

} // namespace

bool SocketTuning::lowDelay()
{
    return s_lowDelay.load(std::memory_order_relaxed);
}

void SocketTuning::setLowDelay(bool on)
{
    s_lowDelay.store(on, std::memory_order_relaxed);
}

// Defined in the executable, this connect comes before the C library's for every library of the
// process (Qt's socket engine calls it); the C library's own is the next one.
extern "C" __attribute__((visibility("default"))) int connect(int socket, const sockaddr* address, socklen_t size)
{
    static const auto next = reinterpret_cast<ConnectFunction>(dlsym(RTLD_NEXT, "connect"));
    if (!next) {
        errno = ENOSYS;
        return -1;
    }
    if (SocketTuning::lowDelay())
        setNoDelay(socket, address);
    return next(socket, address, size);
}
