/*
 * Measures the chord details' texts with the theme's fonts so the layout can size stepper tags,
 * value boxes, labels and the hover note's room. Each measurement takes the rounded width of the
 * widest candidate text and adds a fixed padding once. `metrics` folds the tag and value widths
 * into the design `Metrics`, and the value box gets `kValuePadding` on top of its widest sample.
 */
#include "ui/browser/ChordDetailsMeasures.h"

#include "theme/MupTheme.h"
#include "ui/controls/Metrics.h"

#include <algorithm>

namespace mup::ui
{

namespace
{

// The tag and value measurements both use this height, so tags and values share one font size.
constexpr float kTagTextHeight = 14.0f;
/** What a label draws around its text. */
constexpr int kLabelPadding = 6;
/** The value box's room around its widest value. */
constexpr int kValuePadding = 12;
/** The hover note keeps this far from the switch before it. */
constexpr int kHoverGap = 8;

// Rounds to the nearest pixel, so a text that measures 40.5 wide counts as 41.
int measure (const juce::Font& font, const juce::String& text)
{
    return juce::roundToInt (controls::stringWidth (font, text));
}

} // namespace

int ChordDetailsMeasures::chipTagNaturalWidth()
{
    const auto font = getDefaultFont (kTagTextHeight);
    // Each tag is measured with and without its key badge, so the width fits whichever form is
    // shown.
    const juce::String texts[] = {
        "Inversion [" + stepPrevGlyph() + " " + stepNextGlyph() + "]",
        "Inversion",
        juce::String::fromUTF8 ("Octave [\xE2\x86\x91 \xE2\x86\x93]"),
        "Octave",
        "Guitar Voicing [V]",
        "Guitar Voicing",
    };
    int widest = 0;
    for (const auto& text : texts)
        widest = std::max (widest, measure (font, text));
    // The padding is added once, after the widest text is found.
    return widest + kLabelPadding;
}

int ChordDetailsMeasures::chipValueNaturalWidth()
{
    const auto font = getDefaultFont (kTagTextHeight);
    const juce::String samples[] = { "Root", "1st", "2nd", "3rd", "10th", "7", "10/10", juce::String::charToString ((juce::juce_wchar) 0x2014) };
    int widest = 0;
    for (const auto& text : samples)
        widest = std::max (widest, measure (font, text));
    // No padding here; `metrics` adds `kValuePadding` when it builds the value box width.
    return widest;
}

int ChordDetailsMeasures::labelTextWidth (const juce::Label& label)
{
    return measure (label.getFont(), label.getText()) + kLabelPadding;
}

int ChordDetailsMeasures::hoverRoom()
{
    // A sample note name is set at the hover label's height, and the label padding, the right
    // margin and the gap to the switch before it are added.
    return measure (letterFontForHeight (ChordDetailsLayout::kHoverTextHeight, false), formatNoteNameForDisplay ("G#9")) + kLabelPadding + ChordDetailsLayout::kHoverRightMargin
           + kHoverGap;
}

ChordDetailsLayout::Metrics ChordDetailsMeasures::metrics()
{
    ChordDetailsLayout::Metrics m;
    m.chipTagWidth = chipTagNaturalWidth();
    // The value box keeps 12 pixels around its widest sample.
    m.chipValueWidth = chipValueNaturalWidth() + kValuePadding;
    return m;
}

} // namespace mup::ui
