// The command line of MUP Chords: "--snapshots FOLDER [--snapshot-size WxH]".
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

/** Tokens split on white space, quoted strings kept together. */
juce::StringArray commandLineTokens (const juce::String& commandLine);

/** Nothing when there is no "--snapshots" or nothing follows it. */
std::optional<SnapshotRequest> parseSnapshotRequest (const juce::String& commandLine);

} // namespace mup::app
