/*
 * Fills the degree, name and notes labels from a ChordDetailsModel and builds the header band's
 * state. updateBand reads the texts those labels hold rather than the model, so showLabels must
 * run first for the band to match the current chord. The band's chips and function colour are
 * handed back to the caller.
 */
#include "ui/browser/ChordDetailsHeading.h"

#include "core/MusicTheory.h"
#include "persistence/ChordText.h"
#include "theme/MupTheme.h"
#include "ui/browser/ChordDetailsControls.h"
#include "ui/views/ChordDegree.h"

namespace mup::ui
{

namespace
{

constexpr float kDegreeTextHeight = 18.0f;
constexpr float kNameTextHeight = 20.0f;
constexpr float kNotesTextHeight = 16.0f;

juce::String fromUtf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.c_str(), (int) text.size());
}

// The font is sized for the text before the label receives it.
void showText (ChordDetailsHeaderLabel& label, const juce::String& text, float height, bool bold)
{
    setLabelFontForAccidentalText (label, text, height, bold);
    label.setText (text, juce::dontSendNotification);
}

/** The harmonic function a degree's leading numeral gives; anything else (a borrowed chord's
    sign, a secondary chord) is outside. */
ChordHeader::Function functionOfDegree (const juce::String& degreeText)
{
    // A secondary chord such as "V/V" is outside.
    if (degreeText.containsChar ('/'))
        return ChordHeader::outside;
    // Example: "IV7" reads "IV" and is predominant, "vii" reads "VII" and is dominant, and "bVII"
    // reads nothing and is outside.
    const auto numeral = degreeText.initialSectionContainingOnly ("IViv").toUpperCase();
    if (numeral == "I" || numeral == "III" || numeral == "VI")
        return ChordHeader::tonic;
    if (numeral == "II" || numeral == "IV")
        return ChordHeader::predominant;
    if (numeral == "V" || numeral == "VII")
        return ChordHeader::dominant;
    return ChordHeader::outside;
}

} // namespace

ChordDetailsHeading::ChordDetailsHeading()
{
    degree.setJustificationType (juce::Justification::centredLeft);
    name.setJustificationType (juce::Justification::centredLeft);
    notes.setJustificationType (juce::Justification::centredRight);
    band.setInterceptsMouseClicks (false, false);
}

// An empty model shows "Chord", the empty placeholder and no notes.
void ChordDetailsHeading::showLabels (const ChordDetailsModel& model, const std::optional<juce::String>& explicitDegree, bool jazzSymbols)
{
    if (model.isEmpty())
    {
        showText (degree, "Chord", kDegreeTextHeight, true);
        showText (name, ChordDetailsControls::emptyValue(), kNameTextHeight, true);
        showText (notes, {}, kNotesTextHeight, false);
        return;
    }

    // An explicit degree wins over the one worked out from root, key and scale. An empty result
    // falls back to "Chord".
    juce::String degreeText = explicitDegree.value_or (ChordDegree::getDegreeForRoot (model.root(), model.key(), model.scale(), {}));
    if (degreeText.isEmpty())
        degreeText = "Chord";
    showText (degree, degreeText, kDegreeTextHeight, true);

    const auto code = model.quality().toStdString();
    // The quality is spelled out, or shown as a jazz symbol when jazzSymbols is set. An empty
    // quality adds no trailing space.
    const auto qualityText = formatMusicalTextForDisplay (fromUtf8 (jazzSymbols ? qualitySymbolJazz (code) : qualitySpelled (code)));
    auto chordName = formatNoteNameForDisplay (model.root());
    if (qualityText.isNotEmpty())
        chordName << " " << qualityText;
    showText (name, chordName, kNameTextHeight, true);

    showText (notes, model.notes().joinIntoString (" "), kNotesTextHeight, false);
}

ChordDetailsHeading::BandShown ChordDetailsHeading::updateBand (const ChordDetailsModel& model)
{
    ChordHeader::State state;
    state.showLock = false; // the panel has its own lock button
    BandShown shown { {}, juce::Colours::transparentBlack };
    if (model.isEmpty())
    {
        state.degree = "-";
        state.name = ChordDetailsControls::emptyValue();
        state.function = ChordHeader::outside;
        state.activeChip = -1;
    }
    else
    {
        // The degree and detail come from the labels, so they show whatever showLabels last wrote.
        const auto degreeText = degree.getText();
        const auto function = functionOfDegree (degreeText);
        state.degree = degreeText;
        // The band's name joins the root and the quality symbol with no space.
        state.name = formatNoteNameForDisplay (model.root()) + formatMusicalTextForDisplay (fromUtf8 (qualitySymbol (model.quality().toStdString())));
        state.role = kRoles[function];
        state.detail = name.getText();
        // Chips are the notes label's names split on spaces. The first chip starts active.
        for (const auto& chip : juce::StringArray::fromTokens (notes.getText(), " ", {}))
            if (chip.isNotEmpty())
                state.chips.push_back (chip);
        state.activeChip = state.chips.empty() ? -1 : 0;
        state.function = function;
        // Intervals are reduced to one octave, with unisons and octaves dropped. 16 adds 4, while
        // 0 and 12 add nothing.
        for (const int interval : model.intervals())
            if (interval % 12 != 0)
                state.intervals.push_back (interval % 12);
        shown.colour = ChordHeader::functionColour (function);
    }
    band.setState (state);
    // Chips are returned even when empty, with a transparent colour for an empty chord.
    shown.chips = state.chips;
    return shown;
}

void ChordDetailsHeading::repaintLabels()
{
    degree.repaint();
    name.repaint();
    notes.repaint();
}

} // namespace mup::ui
