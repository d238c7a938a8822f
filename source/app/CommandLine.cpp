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

std::optional<SnapshotRequest> parseSnapshotRequest (const juce::StringArray& arguments)
{
    const int at = arguments.indexOf ("--snapshots");
    if (at < 0 || at + 1 >= arguments.size() || arguments[at + 1].isEmpty())
        return std::nullopt;
    SnapshotRequest request;
    // As given: quotes, spaces and every other byte belong to the folder's name.
    request.folder = arguments[at + 1];
    const int sizeAt = arguments.indexOf ("--snapshot-size");
    if (sizeAt >= 0 && sizeAt + 1 < arguments.size())
    {
        request.sizeGiven = true;
        const auto size = arguments[sizeAt + 1].unquoted();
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

juce::File snapshotFolder (const juce::String& given, const juce::File& workingFolder)
{
    // Not `getChildFile`, which takes a name that begins with '~' for one in a home folder.
    if (given.startsWithChar ('/'))
        return juce::File (given);
    return juce::File (workingFolder.getFullPathName() + "/" + given);
}

} // namespace mup::app
