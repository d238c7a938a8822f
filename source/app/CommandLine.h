// The arguments of MUP Chords: "--snapshots FOLDER [--snapshot-size WxH]".
#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace mup::app
{

struct SnapshotRequest
{
    /** The sides a snapshot size may have: below, the pages cannot be laid out; above, no window
        can be made that large. */
    static constexpr int kMinSide = 100;
    static constexpr int kMaxSide = 4096;

    juce::String folder;
    /** A size token was given: the pictures are taken of the scaling wrapper. */
    bool sizeGiven = false;
    /** Both above 0 when the token held a usable size. */
    int width = 0;
    int height = 0;
    /** Why the run is refused (a size outside kMinSide..kMaxSide); empty when it is not. */
    juce::String error;

    bool hasSize() const noexcept { return width > 0 && height > 0; }
};

/** Nothing when there is no "--snapshots" or no folder follows it. `arguments` are the program's,
    one by one as the system handed them over: the command line the framework joins from them
    cannot always be split back (it quotes only an argument that holds a space and leaves the
    quotes within one as they are), and a folder may hold any bytes. */
std::optional<SnapshotRequest> parseSnapshotRequest (const juce::StringArray& arguments);

/** The folder that a request names: `given` itself when it begins with '/', else inside
    `workingFolder`. A '~' begins a name like any other character: the shell has put every home
    folder that was meant in its place before the program sees it. */
juce::File snapshotFolder (const juce::String& given, const juce::File& workingFolder);

} // namespace mup::app
