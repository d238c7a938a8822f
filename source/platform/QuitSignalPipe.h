// SIGINT and SIGTERM turned into an application's orderly quit on the message thread. The handler
// only writes one byte into a pipe; the message loop waits on the pipe's other end among its own
// descriptors, so nothing wakes up to look for a signal that has not come.
#pragma once

#include <functional>
#include <memory>

namespace mup::platform
{

/** One at a time in a process: the handlers are process-wide. The previous handlers come back when
    it goes. */
class QuitSignalPipe
{
public:
    /** `onSignal` runs on the message thread, once for each burst of signals. */
    explicit QuitSignalPipe (std::function<void()> onSignal);
    ~QuitSignalPipe();

    QuitSignalPipe (const QuitSignalPipe&) = delete;
    QuitSignalPipe& operator= (const QuitSignalPipe&) = delete;

    /** False when the pipe could not be made: the signals then keep their previous handling. */
    bool isListening() const noexcept;

private:
    struct Listener;
    std::unique_ptr<Listener> listener;
};

} // namespace mup::platform
