// The compression of a page picture for the PDF, apart so that it can be measured on its own.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string>

namespace mup::chords::detail
{

/** Appends the picture's pixels, rows top to bottom as red, green and blue bytes, deflated with a
    zlib header and trailer (level 9, 32 KiB window), to `out`. Holds one row at a time besides the
    output. False when the compressor fails. */
bool deflatePixels (const juce::Image& image, std::string& out);

} // namespace mup::chords::detail
