// The notes of the chosen scale beside the key and scale selects: one boxed line of text in the
// bar's own layout, or a row of small square chips when the application toolbar hosts the bar. The
// notes of the chord on show are highlighted in the chip look.
#pragma once

#include "ui/controls/ChordHeader.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <optional>

namespace mup::ui
{

class ScaleNotesField : public juce::Component
{
public:
    ScaleNotesField() = default;

    /** The display names joined by two spaces; repaints only on a change. */
    void setText (const juce::String& newText);
    const juce::String& getText() const { return text; }

    /** Chip look when hosted, boxed text otherwise. */
    void setHosted (bool shouldBeHosted);
    bool isHosted() const { return hosted; }

    /** The notes of the chord on show and the fill of their chips. Unchanged values do nothing. */
    void setHighlight (const juce::StringArray& notes, juce::Colour colour);
    /** The notes of the chord on show, their chips filled with the theme's colour of the chord's
        harmonic function: read at every paint, so a theme change recolours them. */
    void setHighlight (const juce::StringArray& notes, ChordHeader::Function function);
    /** The notes and the fill that another field highlights (a harmonic function as such). */
    void showHighlightOf (const ScaleNotesField& other);
    const juce::StringArray& getHighlightNotes() const { return highlightNotes; }
    /** The fill of highlighted chips in the theme in use. */
    juce::Colour getHighlightColour() const;
    /** Whether chips of this pitch class are highlighted; false outside 0..11. */
    bool isPitchClassHighlighted (int pc) const;

    /** The width the chips need: 30 per note less the last gap; 0 without notes. */
    int chipsWidth() const;

    /** Where each chip is drawn at the current size, in text order. */
    std::vector<juce::Rectangle<int>> chipBounds() const;

    /** Pitch class of a note name, with "#", "b" and the musical signs; anything after the
        accidentals (an octave) is ignored. −1 when the text does not start with A to G. */
    static int notePc (const juce::String& noteText);

    void paint (juce::Graphics& g) override;

private:
    void paintChips (juce::Graphics& g);
    juce::StringArray chipNotes() const;
    void storeHighlight (const juce::StringArray& notes, juce::Colour colour, std::optional<ChordHeader::Function> function);

    juce::String text;
    bool hosted = false;
    juce::StringArray highlightNotes;
    juce::Colour highlightColour { juce::Colours::transparentBlack };
    // When set, the fill is this function's colour in the theme in use rather than highlightColour.
    std::optional<ChordHeader::Function> highlightFunction;
    std::array<bool, 12> highlightMask {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScaleNotesField)
};

} // namespace mup::ui
