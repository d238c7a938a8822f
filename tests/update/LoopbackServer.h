// A small HTTP/1.1 server on 127.0.0.1 for the transport tests: one connection at a time, each
// answered by the test's handler and closed. It stops (and ends any stalled reply) when destroyed.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace mup::update::test
{
class LoopbackServer
{
public:
    struct Reply
    {
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
        bool sendLength = true;       // without a length the body ends when the connection closes
        int stallMs = 0;              // wait this long (or until the server stops) before answering
        long stallAfterBytes = -1;    // send this much of the body, then wait until the server stops
        std::function<void()> midway; // when set, runs once stallAfterBytes were sent; then the rest is sent
    };

    struct Request
    {
        std::string method, target, headers;
    };

    using Handler = std::function<Reply (const Request&)>;

    explicit LoopbackServer (Handler handler);
    ~LoopbackServer();

    LoopbackServer (const LoopbackServer&) = delete;
    LoopbackServer& operator= (const LoopbackServer&) = delete;

    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string (port); }

    std::vector<Request> requests() const;
    size_t requestCount() const;

    /** Waits until at least `count` requests have arrived; `timeoutMs` only bounds a hang, and the
        default leaves a busy machine ample time. */
    bool waitForRequests (size_t count, int timeoutMs = 30000) const;

    /** Hands what this thread set up for the handler (the replies a test changes) over to the
        server's thread, for requests that come from another process. Within one process the
        thread that sends a request was started after the set-up, which hands it over. */
    void publish();

    /** A loopback port that nothing listens on (bound once, then released). */
    static int unusedPort();

private:
    void serve();
    void answer (int connection);

    Handler handler;
    int listener = -1;
    int port = 0;
    std::atomic<bool> running { true };
    mutable std::mutex lock;
    std::mutex handover; // taken by publish() and before each call of the handler
    mutable std::condition_variable changed;
    std::vector<Request> received;
    std::thread thread;
};
} // namespace mup::update::test
