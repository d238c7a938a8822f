// The HTTP transport of the update check.
#include "update/HttpTransport.h"

#include "persistence/FrameworkJson.h"

#include <string>
#include <string_view>

namespace mup::update
{
void Cancellation::cancel()
{
    // The flag is set under the same lock that attaching and detaching use. An Attachment made
    // afterwards therefore sees it and refuses, and the stream being cancelled cannot be detached
    // halfway through.
    const std::lock_guard<std::mutex> guard (lock);
    cancelled.store (true);
    if (active != nullptr)
        active->cancel();
}

Cancellation::Attachment::Attachment (Cancellation* cancellation, juce::WebInputStream& stream)
    : owner (cancellation)
{
    // Without a Cancellation the attachment counts as attached and nothing can cancel the stream.
    if (owner == nullptr)
        return;
    const std::lock_guard<std::mutex> guard (owner->lock);
    // When the run is already cancelled the owner is cleared, so the destructor has nothing to
    // detach.
    if (owner->cancelled.load())
    {
        ok = false;
        owner = nullptr;
        return;
    }
    owner->active = &stream;
}

Cancellation::Attachment::~Attachment()
{
    // Detaching under the lock keeps cancel from reaching a stream whose attachment is ending.
    if (owner == nullptr)
        return;
    const std::lock_guard<std::mutex> guard (owner->lock);
    owner->active = nullptr;
}

juce::String escapeParameter (const juce::String& text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    juce::String out;
    for (const char* p = text.toRawUTF8(); *p != 0; ++p)
    {
        // Each byte is read unsigned so UTF-8 bytes above 127 are escaped, never sign-extended; a
        // space becomes "%20".
        const auto c = static_cast<unsigned char> (*p);
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                          || c == '_' || c == '-' || c == '.' || c == '~' || c == '(' || c == ')';
        if (kept)
            out << static_cast<char> (c);
        else
            out << '%' << hex[c >> 4] << hex[c & 15];
    }
    return out;
}

Transport httpTransport (const juce::String& baseUrl)
{
    // The base address is captured by value, so the transport outlives the caller's string.
    return [baseUrl] (const juce::String& method, const juce::String& path, const juce::var& body,
                      Cancellation& cancellation) {
        HttpResponse result;
        // Once cancelled (at shut-down) the network library is not touched again.
        if (cancellation.isCancelled())
            return result;

        // Taken as written: parsing would re-escape the parameters differently.
        auto url = juce::URL::createWithoutParsing (baseUrl + path);
        if (method == "POST")
            url = url.withPOSTData (juce::JSON::toString (body, true, 15));

        juce::WebInputStream stream (url, false);
        stream.withExtraHeaders ("Content-Type: application/json").withConnectionTimeout (10000);
        // Methods other than GET and POST are sent as a custom request command on the same stream.
        if (method != "GET" && method != "POST")
            stream.withCustomRequestCommand (method);

        // Attaching before connect lets a cancel break a blocking connect; a refused attachment
        // means the stream is never opened.
        const Cancellation::Attachment attachment (&cancellation, stream);
        if (! attachment.attached() || ! stream.connect (nullptr) || cancellation.isCancelled())
            return result;

        // A negative status is treated as 0, which means no reply.
        result.status = juce::jmax (0, stream.getStatusCode());
        if (result.status == 0)
            return result;

        std::string text;
        char block[16384];
        for (;;)
        {
            const int got = stream.read (block, (int) sizeof (block));
            // A cancel during the read stops it, and the parse below is skipped, so json stays
            // void while the status is kept.
            if (got <= 0 || cancellation.isCancelled())
                break;
            // An oversized reply returns its status with json void.
            if (text.size() + (size_t) got > (size_t) maxReplyBytes)
                return result; // far larger than any manifest: not read as one
            text.append (block, (size_t) got);
        }
        if (! cancellation.isCancelled())
            result.json = mup::parseJsonGuarded (std::string_view (text));
        return result;
    };
}
} // namespace mup::update
