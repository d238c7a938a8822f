/*
 * Draws the notes of a scale either as one boxed line of text or, when hosted, as a row of square
 * chips made by splitting that text at spaces. A highlight is held as a note list plus either a
 * fixed colour or a harmonic function. storeHighlight turns the notes into a twelve-entry
 * pitch-class mask. Each chip is lit when its own note maps to a set entry, so enharmonic
 * spellings such as C# and Db match. Setters compare before storing and repaint only on a change.
 * chipsWidth, chipBounds and paintChips all read chipNotes, so layout and painting follow the same
 * token list.
 */
#include "ui/browser/ScaleNotesField.h"

#include "theme/MupDesign.h"
#include "theme/MupTheme.h"

#include <algorithm>

namespace mup::ui
{

namespace
{
// Chip side and gap in pixels: n chips need n * 30 - 4 pixels, so seven notes take 206.
constexpr int kChip = 26;
constexpr int kChipGap = 4;
// One outline thickness serves both the boxed look and each chip.
constexpr float kOutline = 2.0f;
} // namespace

void ScaleNotesField::setText (const juce::String& newText)
{
    if (text == newText)
        return;
    text = newText;
    repaint();
}

void ScaleNotesField::setHosted (bool shouldBeHosted)
{
    if (hosted == shouldBeHosted)
        return;
    hosted = shouldBeHosted;
    repaint();
}

void ScaleNotesField::setHighlight (const juce::StringArray& notes, juce::Colour colour)
{
    // No function is stored, so the given colour is the fill.
    storeHighlight (notes, colour, std::nullopt);
}

void ScaleNotesField::setHighlight (const juce::StringArray& notes, ChordHeader::Function function)
{
    // The colour stays empty; getHighlightColour ignores it while a function is set.
    storeHighlight (notes, {}, function);
}

void ScaleNotesField::showHighlightOf (const ScaleNotesField& other)
{
    // All three parts are copied, so a function-based highlight stays function-based and follows
    // the theme here too.
    storeHighlight (other.highlightNotes, other.highlightColour, other.highlightFunction);
}

juce::Colour ScaleNotesField::getHighlightColour() const
{
    // The function's colour is looked up at each call rather than stored, which is how a theme
    // change recolours the chips at the next paint.
    return highlightFunction ? ChordHeader::functionColour (*highlightFunction) : highlightColour;
}

void ScaleNotesField::storeHighlight (const juce::StringArray& notes, juce::Colour colour,
                                      std::optional<ChordHeader::Function> function)
{
    // All three parts are compared, so a repeated call skips the mask rebuild and the repaint.
    if (notes == highlightNotes && colour == highlightColour && function == highlightFunction)
        return;
    highlightNotes = notes;
    highlightColour = colour;
    highlightFunction = function;
    // The mask is cleared before the rebuild so the previous chord's pitch classes do not stay
    // lit; names notePc cannot read (-1) set nothing.
    highlightMask.fill (false);
    for (const auto& note : highlightNotes)
        if (const auto pc = notePc (note); pc >= 0)
            highlightMask[(size_t) pc] = true;
    repaint();
}

bool ScaleNotesField::isPitchClassHighlighted (int pc) const
{
    // The range test lets callers pass notePc's -1 for an unreadable chip without indexing outside
    // the mask.
    return pc >= 0 && pc < 12 && highlightMask[(size_t) pc];
}

juce::StringArray ScaleNotesField::chipNotes() const
{
    juce::StringArray pieces;
    // Text joined by two spaces yields empty tokens between the notes; removing them leaves
    // exactly one token per chip.
    pieces.addTokens (text, " ", "");
    pieces.removeEmptyStrings();
    return pieces;
}

int ScaleNotesField::chipsWidth() const
{
    const auto count = chipNotes().size();
    // For three notes: 3 * (26 + 4) - 4 = 86.
    return count > 0 ? count * (kChip + kChipGap) - kChipGap : 0;
}

std::vector<juce::Rectangle<int>> ScaleNotesField::chipBounds() const
{
    std::vector<juce::Rectangle<int>> chips;
    const auto notes = chipNotes();
    int cursor = 0;
    // remaining counts the width still free, so a field narrower than the row gives later slots
    // less room, down to zero.
    int remaining = getWidth();
    for (int i = 0; i < notes.size(); ++i)
    {
        // A chip squeezed by a narrow field stays a full square, centred on its shrunken slot.
        const int chipWidth = std::min (remaining, kChip);
        // The gap also shrinks to what is left after the slot. With width 40 and two notes, the
        // first slot is 26 plus a gap of 4. The second slot is 10 wide, so that chip starts at 30
        // - 8 = 22.
        const int gap = std::min (remaining - chipWidth, kChipGap);
        // The square is centred vertically; a field shorter than 26 gives a negative y.
        chips.emplace_back (cursor - (kChip - chipWidth) / 2, (getHeight() - kChip) / 2, kChip, kChip);
        cursor += chipWidth + gap;
        remaining -= chipWidth + gap;
    }
    return chips;
}

int ScaleNotesField::notePc (const juce::String& noteText)
{
    // Trimming lets a note with leading spaces still be read by its letter.
    const auto trimmed = noteText.trim();
    if (trimmed.isEmpty())
        return -1;

    int pc = 0;
    // The letter is read case-insensitively, so "c" and "C" both give 0.
    switch (juce::CharacterFunctions::toUpperCase (trimmed[0]))
    {
        case 'C': pc = 0; break;
        case 'D': pc = 2; break;
        case 'E': pc = 4; break;
        case 'F': pc = 5; break;
        case 'G': pc = 7; break;
        case 'A': pc = 9; break;
        case 'B': pc = 11; break;
        default: return -1;
    }
    // Each sharp, ASCII or musical sign, adds one and each flat takes one away. The first other
    // character, such as an octave digit, ends the scan.
    for (int i = 1; i < trimmed.length(); ++i)
    {
        const auto c = trimmed[i];
        if (c == '#' || c == 0x266F)
            ++pc;
        else if (c == 'b' || c == 0x266D)
            --pc;
        else
            break;
    }
    // The double modulo wraps into 0..11 for negative values as well: "Cb" gives -1, which becomes
    // 11, and "B#" gives 12, which becomes 0.
    return ((pc % 12) + 12) % 12;
}

void ScaleNotesField::paint (juce::Graphics& g)
{
    // The hosted look draws only the chips, with no background box.
    if (hosted)
    {
        paintChips (g);
        return;
    }

    const auto bounds = getLocalBounds();
    g.setColour (MUPColors::COLOR_SURFACE_HIGHER);
    g.fillRect (bounds);
    g.setColour (MUPColors::COLOR_BORDER);
    g.drawRect (bounds.toFloat(), kOutline);

    // The text area is inset 4 pixels on each side and clamped at zero for tiny fields.
    const juce::Rectangle<int> inner (4, 4, std::max (0, getWidth() - 8), std::max (0, getHeight() - 8));
    drawTextWithMusicalAccidentals (g, text, inner, juce::Justification::centred, 14.0f, true, MUPColors::COLOR_TEXT);
}

void ScaleNotesField::paintChips (juce::Graphics& g)
{
    const auto notes = chipNotes();
    // The bounds come from the same token list as notes, so index i refers to the same note in
    // both.
    const auto chips = chipBounds();
    const auto highlightColour = getHighlightColour();
    for (int i = 0; i < notes.size(); ++i)
    {
        const auto chip = chips[(size_t) i];
        // The chip is lit by pitch class, not by spelling.
        const bool lit = isPitchClassHighlighted (notePc (notes[i]));
        g.setColour (lit ? highlightColour : MUPColors::COLOR_SURFACE_HIGHER);
        g.fillRect (chip);
        g.setColour (MUPColors::COLOR_BORDER);
        g.drawRect (chip.toFloat(), kOutline);
        // On a lit chip the ink contrasts fully with the fill; unlit chips use the normal text
        // colour.
        const auto ink = lit ? highlightColour.contrasting (1.0f) : MUPColors::COLOR_TEXT;
        drawTextWithMusicalAccidentals (g, notes[i], chip, juce::Justification::centred, 13.0f, true, ink);
    }
}

} // namespace mup::ui
