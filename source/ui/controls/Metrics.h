// Spacing and sizes that several widgets of the kit share, and the text measure they all use, so
// a card, its captions and its controls line up on every page.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace mup::ui::controls
{

/** The rules between segments and the outlines of boxes. */
inline constexpr float kRule = 2.0f;
inline constexpr float kOutline = 2.0f;

/** Cards: inner margin, the title band, control and caption heights. */
inline constexpr int kCardMargin = 14;
inline constexpr int kCardTitleBand = 40;
inline constexpr int kControlHeight = 28;
inline constexpr int kSwitchHeight = 24;
inline constexpr int kCaptionHeight = 14;
inline constexpr int kCaptionGap = 2;

/** Pages laid out as cards: side margins and the gap between cards. */
inline constexpr int kPageMargin = 16;
inline constexpr int kPageGap = 16;

/** The width of a text as the framework lays it out in a glyph arrangement (advances and kerning,
    trailing spaces included): the measure every natural width of the kit is built from. */
float stringWidth (const juce::Font& font, const juce::String& text);

} // namespace mup::ui::controls
