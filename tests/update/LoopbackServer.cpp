// The loopback HTTP server of the transport tests.
#include "LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace mup::update::test
{
namespace
{
int boundLoopbackSocket (int& portOut)
{
    const int fd = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error ("socket");
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0)
    {
        ::close (fd);
        throw std::runtime_error ("bind");
    }
    socklen_t length = sizeof (address);
    ::getsockname (fd, reinterpret_cast<sockaddr*> (&address), &length);
    portOut = ntohs (address.sin_port);
    return fd;
}

// Any status outside the four listed gets the generic phrase "Status".
const char* reason (int status)
{
    switch (status)
    {
        case 200: return "OK";
        case 304: return "Not Modified";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}

// Loops because send may write only part of the buffer. MSG_NOSIGNAL keeps a closed peer from
// raising SIGPIPE. An error or a zero return drops the rest without reporting it.
void sendAll (int fd, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size())
    {
        const auto n = ::send (fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += (size_t) n;
    }
}
} // namespace

LoopbackServer::LoopbackServer (Handler h)
    : handler (std::move (h))
{
    // A proxy from the environment would take loopback requests elsewhere.
    for (const char* name : { "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY" })
        ::unsetenv (name);
    ::setenv ("no_proxy", "127.0.0.1,localhost", 1);

    // The port is known before the thread starts, so baseUrl is usable as soon as the constructor
    // returns, and listen lets connections queue before serve first polls.
    listener = boundLoopbackSocket (port);
    ::listen (listener, 8);
    thread = std::thread ([this] { serve(); });
}

LoopbackServer::~LoopbackServer()
{
    {
        // running is cleared under the same mutex that answer's stall predicates check, so a
        // stalled reply cannot miss this notify. The join comes before closing the listener, which
        // serve is still polling.
        const std::lock_guard<std::mutex> guard (lock);
        running = false;
    }
    changed.notify_all();
    thread.join();
    ::close (listener);
}

int LoopbackServer::unusedPort()
{
    int free = 0;
    ::close (boundLoopbackSocket (free));
    return free;
}

std::vector<LoopbackServer::Request> LoopbackServer::requests() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return received;
}

size_t LoopbackServer::requestCount() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return received.size();
}

// Returns false if the timeout passes with fewer than count requests recorded; answer's notify_all
// re-checks the predicate after each request.
bool LoopbackServer::waitForRequests (size_t count, int timeoutMs) const
{
    std::unique_lock<std::mutex> guard (lock);
    return changed.wait_for (guard, std::chrono::milliseconds (timeoutMs), [&] { return received.size() >= count; });
}

void LoopbackServer::serve()
{
    while (running)
    {
        // The 50 ms poll timeout makes the loop re-check running at least that often instead of
        // blocking in accept. Connections are handled one after another on this thread.
        pollfd waiting { listener, POLLIN, 0 };
        if (::poll (&waiting, 1, 50) <= 0)
            continue;
        const int connection = ::accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        answer (connection);
        ::close (connection);
    }
}

void LoopbackServer::publish()
{
    // Taking and releasing handover is enough, because answer takes the same mutex before calling
    // the handler, so writes made before this call are visible to a handler call whose lock
    // follows it.
    const std::lock_guard<std::mutex> published (handover);
}

void LoopbackServer::answer (int connection)
{
    std::string head;
    char block[4096];
    // A bound on a client that never finishes its request, far beyond what a busy machine takes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);
    // Reads only up to the blank line ending the headers, and no request body. A head cut short by
    // the size cap, the stop or the deadline is still parsed.
    while (head.find ("\r\n\r\n") == std::string::npos && head.size() < 65536 && running
           && std::chrono::steady_clock::now() < deadline)
    {
        pollfd waiting { connection, POLLIN, 0 };
        if (::poll (&waiting, 1, 50) <= 0)
            continue;
        const auto n = ::recv (connection, block, sizeof (block), 0);
        if (n <= 0)
            return;
        head.append (block, (size_t) n);
    }

    Request request;
    // For "GET /feed HTTP/1.1", space1 is 3 and space2 is 9, giving method "GET" and target
    // "/feed". headers keeps everything after the first line.
    const auto firstLineEnd = head.find ("\r\n");
    const auto line = head.substr (0, firstLineEnd);
    const auto space1 = line.find (' ');
    const auto space2 = line.find (' ', space1 + 1);
    if (space1 == std::string::npos || space2 == std::string::npos)
        return;
    request.method = line.substr (0, space1);
    request.target = line.substr (space1 + 1, space2 - space1 - 1);
    request.headers = head.substr (firstLineEnd + 2);

    {
        const std::lock_guard<std::mutex> published (handover);
    }
    // The handler runs outside lock, so it may call requests() without deadlocking. The request is
    // recorded only after the handler returns, so a true waitForRequests(n) means n handler calls
    // have finished.
    const auto reply = handler (request);
    {
        std::unique_lock<std::mutex> guard (lock);
        received.push_back (request);
        changed.notify_all();
        if (reply.stallMs > 0)
            changed.wait_for (guard, std::chrono::milliseconds (reply.stallMs), [this] { return ! running; });
    }
    if (! running)
        return;

    // For 304 the status line is "HTTP/1.1 304 Not Modified".
    std::string out = "HTTP/1.1 " + std::to_string (reply.status) + " " + reason (reply.status) + "\r\n";
    out += "Content-Type: " + reply.contentType + "\r\n";
    if (reply.sendLength)
        out += "Content-Length: " + std::to_string (reply.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    sendAll (connection, out);
    // A negative value, or one at least the body size, sends the whole body. With a 10-byte body
    // and stallAfterBytes 4, the first 4 bytes go out, then either midway runs before the other 6
    // are sent, or the reply stalls.
    if (reply.stallAfterBytes < 0 || reply.stallAfterBytes >= (long) reply.body.size())
    {
        sendAll (connection, reply.body);
        return;
    }
    sendAll (connection, reply.body.substr (0, (size_t) reply.stallAfterBytes));
    if (reply.midway)
    {
        reply.midway();
        sendAll (connection, reply.body.substr ((size_t) reply.stallAfterBytes));
        return;
    }
    // Keeps the connection open with a partial body until the destructor clears running.
    std::unique_lock<std::mutex> guard (lock);
    changed.wait (guard, [this] { return ! running; });
}
} // namespace mup::update::test
