#include "app/CommandLine.h"

#include <cstdint>

namespace mup::app
{
namespace
{
/** The value of the digits the text starts with (0 when it starts with none), read without
    wrapping: anything beyond `ceiling` reads as ceiling + 1. */
std::int64_t leadingNumber (const juce::String& text, std::int64_t ceiling)
{
    std::int64_t value = 0;
    for (auto p = text.getCharPointer(); *p >= '0' && *p <= '9'; ++p)
    {
        value = value * 10 + (*p - '0');
        if (value > ceiling)
            return ceiling + 1;
    }
    return value;
}
} // namespace

juce::StringArray commandLineTokens (const juce::String& commandLine)
{
    juce::StringArray tokens;
    tokens.addTokens (commandLine, true);
    tokens.removeEmptyStrings();
    return tokens;
}

std::optional<SnapshotRequest> parseSnapshotRequest (const juce::String& commandLine)
{
    const auto tokens = commandLineTokens (commandLine);
    const int at = tokens.indexOf ("--snapshots");
    if (at < 0 || at + 1 >= tokens.size())
        return std::nullopt;
    SnapshotRequest request;
    request.folder = tokens[at + 1].unquoted();
    const int sizeAt = tokens.indexOf ("--snapshot-size");
    if (sizeAt >= 0 && sizeAt + 1 < tokens.size())
    {
        request.sizeGiven = true;
        const auto size = tokens[sizeAt + 1].unquoted();
        const int x = size.indexOfIgnoreCase ("x");
        const auto w = x >= 0 ? size.substring (0, x) : size;
        const auto h = x >= 0 ? size.substring (x + 1) : juce::String();
        const auto width = leadingNumber (w, SnapshotRequest::kMaxSide);
        const auto height = leadingNumber (h, SnapshotRequest::kMaxSide);
        // Text that does not start with digits reads as 0, and a side of 0 leaves the size unset.
        if (width > 0 && height > 0)
        {
            const auto inRange = [] (std::int64_t side) {
                return side >= SnapshotRequest::kMinSide && side <= SnapshotRequest::kMaxSide;
            };
            if (inRange (width) && inRange (height))
            {
                request.width = (int) width;
                request.height = (int) height;
            }
            else
            {
                request.error = "--snapshot-size " + size + " is refused: width and height must each be "
                                + juce::String (SnapshotRequest::kMinSide) + " to "
                                + juce::String (SnapshotRequest::kMaxSide) + " pixels";
            }
        }
    }
    return request;
}

} // namespace mup::app
