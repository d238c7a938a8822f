// The flat shadow that lies under every card of a page (MIDI, Humanize and Sound pages).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace mup::chords::cards
{

/** The property that keeps a child without a shadow (a switch laid over a card, for one). */
inline constexpr const char* kNoShadowProperty = "noShadow";

/** For every visible child of positive size without "noShadow", in child order: its bounds moved
    5 pixels right and down, filled with the border colour. Call from the parent's paint, so the
    shadows lie under the children. */
void drawChildShadows (juce::Graphics& g, const juce::Component& parent);

} // namespace mup::chords::cards
