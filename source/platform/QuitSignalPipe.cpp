// The self-pipe: the signal handler may only do async-signal-safe work, so it writes a byte and
// returns; the read end is served where the message thread already waits. On Linux that is the
// framework's event loop, which polls registered descriptors; elsewhere a thread blocks on the read
// end and posts the quit to the message thread.
#include "platform/QuitSignalPipe.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace mup::platform
{
namespace
{

constexpr int kSignals[] = { SIGINT, SIGTERM };

/** The write end for the handler; −1 while no pipe listens. A lock-free atomic is safe to read
    inside a signal handler. */
std::atomic<int> signalWriteEnd { -1 };

extern "C" void onQuitSignal (int)
{
    const int savedErrno = errno;
    if (const int fd = signalWriteEnd.load(); fd >= 0)
    {
        const char byte = 1;
        // A full pipe already holds a pending quit, so a failed write loses nothing.
        [[maybe_unused]] const auto written = ::write (fd, &byte, 1);
    }
    errno = savedErrno;
}

bool makePipe (int (&ends)[2])
{
    if (::pipe (ends) != 0)
        return false;
    for (const int fd : ends)
    {
        ::fcntl (fd, F_SETFD, FD_CLOEXEC);
        ::fcntl (fd, F_SETFL, ::fcntl (fd, F_GETFL) | O_NONBLOCK);
    }
    return true;
}

} // namespace

struct QuitSignalPipe::Listener
{
    explicit Listener (std::function<void()> callback)
        : onSignal (std::move (callback))
    {
        static_assert (std::atomic<int>::is_always_lock_free);
        if (! makePipe (ends))
            return;

#if JUCE_LINUX || JUCE_BSD
        juce::LinuxEventLoop::registerFdCallback (ends[0], [this] (int fd) { readAndQuit (fd); });
#else
        // The reader blocks, so its read end must block too; the handler's end stays non-blocking.
        ::fcntl (ends[0], F_SETFL, ::fcntl (ends[0], F_GETFL) & ~O_NONBLOCK);
        reader = std::thread ([this, token = alive] {
            for (;;)
            {
                char byte = 0;
                const auto n = ::read (ends[0], &byte, 1);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0 || byte == 0)
                    return;
                juce::MessageManager::callAsync ([this, token] {
                    if (*token)
                        onSignal();
                });
            }
        });
#endif

        signalWriteEnd.store (ends[1]);
        struct sigaction action
        {};
        action.sa_handler = onQuitSignal;
        sigemptyset (&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (size_t i = 0; i < std::size (kSignals); ++i)
            ::sigaction (kSignals[i], &action, &previous[i]);
        listening = true;
    }

    ~Listener()
    {
        if (listening)
        {
            for (size_t i = 0; i < std::size (kSignals); ++i)
                ::sigaction (kSignals[i], &previous[i], nullptr);
            signalWriteEnd.store (-1);
        }
#if JUCE_LINUX || JUCE_BSD
        if (ends[0] >= 0)
            juce::LinuxEventLoop::unregisterFdCallback (ends[0]);
#else
        *alive = false;
        if (reader.joinable())
        {
            // A zero byte tells the reader to stop.
            const char stop = 0;
            [[maybe_unused]] const auto written = ::write (ends[1], &stop, 1);
            reader.join();
        }
#endif
        for (const int fd : ends)
            if (fd >= 0)
                ::close (fd);
    }

    void readAndQuit (int fd)
    {
        // Several signals before the loop came round make one quit.
        char bytes[64];
        while (::read (fd, bytes, sizeof (bytes)) > 0)
        {
        }
        onSignal();
    }

    std::function<void()> onSignal;
    int ends[2] { -1, -1 };
    struct sigaction previous[std::size (kSignals)] {};
    bool listening = false;
#if ! (JUCE_LINUX || JUCE_BSD)
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
    std::thread reader;
#endif
};

QuitSignalPipe::QuitSignalPipe (std::function<void()> onSignal)
    : listener (std::make_unique<Listener> (std::move (onSignal)))
{
}

QuitSignalPipe::~QuitSignalPipe() = default;

bool QuitSignalPipe::isListening() const noexcept
{
    return listener->listening;
}

} // namespace mup::platform
