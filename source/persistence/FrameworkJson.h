// Reading JSON files through the framework's JSON reader, which is unsafe on damaged text: it
// recurses once per nesting level and accumulates numbers without overflow checks.
#pragma once

#include <juce_core/juce_core.h>

#include <string_view>

namespace mup
{

/** The document in `text` (the bytes of a file: UTF-8, optionally behind a UTF-8 byte-order
    mark), read by the framework's JSON reader. Text that is not UTF-8, nests deeper than any of
    our files, does not parse, or holds anything but white space after the top-level value gives a
    void var. Numbers the reader cannot take safely (more than 18 integer digits, or an exponent of
    more than nine digits) read as null, so the rest of the document still applies. */
juce::var parseJsonGuarded (std::string_view text);

} // namespace mup
