#include "app/CommandLine.h"

namespace mup::app
{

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
        // Text that does not start with digits reads as 0.
        const auto leadingInt = [] (const juce::String& text) {
            return text.initialSectionContainingOnly ("0123456789").getIntValue();
        };
        const int width = leadingInt (w);
        const int height = leadingInt (h);
        if (width > 0 && height > 0)
        {
            request.width = width;
            request.height = height;
        }
    }
    return request;
}

} // namespace mup::app
