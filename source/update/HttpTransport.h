// The request to the update service and the connection that carries it. Every call runs on the
// updater's background thread and can be cancelled from the message thread at shut-down.
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <mutex>

namespace mup::update
{
/** One reply: `status` is the HTTP status (0 when no connection could be made), `json` the parsed
    body (void when the body is not JSON). */
struct HttpResponse
{
    int status = 0;
    juce::var json;
};

/** Stops a running request or download from another thread. The worker attaches the stream it
    is reading; cancel() marks the run cancelled and breaks a blocking connect or read, so the
    owner never waits on the network. Once cancelled, no stream can be attached again. */
class Cancellation
{
public:
    void cancel();
    bool isCancelled() const { return cancelled.load(); }

    /** Keeps `stream` cancellable for the attachment's lifetime. `attached()` is false when the
        run was cancelled already: then the stream must not be opened. */
    class Attachment
    {
    public:
        Attachment (Cancellation* owner, juce::WebInputStream& stream);
        ~Attachment();
        bool attached() const { return ok; }

        Attachment (const Attachment&) = delete;
        Attachment& operator= (const Attachment&) = delete;

    private:
        Cancellation* owner;
        bool ok = true;
    };

private:
    std::atomic<bool> cancelled { false };
    std::mutex lock;
    juce::WebInputStream* active = nullptr;
};

/** Carries one request: (method, path, body, cancellation) -> reply. */
using Transport = std::function<HttpResponse (const juce::String& method, const juce::String& path,
                                              const juce::var& body, Cancellation& cancellation)>;

/** The real transport bound to the service's base address: HTTP with the header
    "Content-Type: application/json" and a 10-second connection time-out. A POST sends `body` as
    one-line JSON. A reply body larger than `maxReplyBytes` is not read as JSON. */
Transport httpTransport (const juce::String& baseUrl);

/** The longest reply body the transport parses; a manifest is a few hundred bytes. */
inline constexpr int maxReplyBytes = 1 << 20;

/** Escapes a URL parameter: letters, digits and _ - . ~ ( ) stay, every other byte of the UTF-8
    text becomes % and two upper-case hexadecimal digits. */
juce::String escapeParameter (const juce::String& text);
} // namespace mup::update
