// Reading JSON files through the framework's JSON reader, which is unsafe on damaged text: it
// recurses once per nesting level and accumulates numbers without overflow checks.
#pragma once

#include <juce_core/juce_core.h>

#include <string_view>

namespace mup
{

/** The document in `text` (the bytes of a file, decoded as the framework decodes files), read by
    the framework's JSON reader. Text that nests deeper than any of our files, or does not parse,
    gives a void var. Numbers the reader cannot take safely (more than 18 integer digits, or an
    exponent of more than nine digits) read as null, so the rest of the document still applies. */
juce::var parseJsonGuarded (std::string_view text);

} // namespace mup
