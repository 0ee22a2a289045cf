/*
 * Relays TCP connections on loopback while capping the segment size on both legs. The constructor
 * binds a listener to a kernel-chosen port and starts an acceptor thread. Each accepted client
 * gets its own pump thread, which connects to the target port and copies bytes both ways until
 * either end closes. The destructor sets the stop flag, wakes and joins the acceptor, then joins
 * every pump.
 */
#include "mturelay.h"

#include <arpa/inet.h>
#include <cstdint>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// TCP_MAXSEG caps the segment size; a failing call is ignored.
void setSegment(int socket, int bytes)
{
    ::setsockopt(socket, IPPROTO_TCP, TCP_MAXSEG, &bytes, sizeof bytes);
}

// The relay forwards what arrives at once, as a link would; it adds no waiting of its own.
void setNoDelay(int socket)
{
    const int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

sockaddr_in loopback(int port)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

bool writeAll(int socket, const char *data, ssize_t size)
{
    while (size > 0) {
        // MSG_NOSIGNAL makes a closed peer fail the send instead of raising SIGPIPE; partial sends
        // resume from the advanced pointer.
        const ssize_t written = ::send(socket, data, size_t(size), MSG_NOSIGNAL);
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}
} // namespace

MtuRelay::MtuRelay(int targetPort, int segmentBytes)
    : m_targetPort(targetPort)
    , m_segment(segmentBytes)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // Set before listening, the segment size is what the relay announces to every client.
    setSegment(m_listener, m_segment);
    // Port 0 lets the kernel pick a free port, which getsockname then reads back.
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    // On any failure m_port stays -1 and no acceptor runs.
    if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(m_listener, 16) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return;
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { accept(); });
}

MtuRelay::~MtuRelay()
{
    m_stopping = true;
    ::shutdown(m_listener, SHUT_RDWR);
    if (m_acceptor.joinable())
        m_acceptor.join();
    ::close(m_listener);
    // The acceptor is already joined, so no pump can be added while these joins run.
    const std::lock_guard<std::mutex> lock(m_mutex);
    for (std::thread &pump : m_pumps)
        pump.join();
}

void MtuRelay::accept()
{
    while (!m_stopping) {
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0)
            return;
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_pumps.emplace_back([this, client] { pump(client); });
    }
}

void MtuRelay::pump(int client)
{
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    setSegment(server, m_segment);
    const sockaddr_in address = loopback(m_targetPort);
    if (::connect(server, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(server);
        ::close(client);
        return;
    }
    setNoDelay(client);
    setNoDelay(server);
    pollfd ends[2] = { { client, POLLIN, 0 }, { server, POLLIN, 0 } };
    char buffer[64 * 1024];
    while (!m_stopping) {
        // The 100 ms timeout lets the loop see m_stopping even when no data arrives.
        if (::poll(ends, 2, 100) < 0)
            break;
        bool open = true;
        for (int i = 0; i < 2 && open; ++i) {
            if (!(ends[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t got = ::recv(ends[i].fd, buffer, sizeof buffer, 0);
            // Zero bytes means that end closed; that or a failed write ends both directions.
            open = got > 0 && writeAll(ends[1 - i].fd, buffer, got);
        }
        if (!open)
            break;
    }
    ::close(server);
    ::close(client);
}
