/*
 * Keeps a chord cell and a small guitar diagram in step. Each chord change clears any numeral
 * override, refreshes the diagram's tile ink and ranks the chord's shapes again, showing the best
 * one. The ranked shapes live in voicings, with currentVoicing as the index into them;
 * setVoicingIndex and cycleVoicing move that index and redraw through applyVoicingToMini. Every
 * setter that takes notify calls onRowChanged afterwards when it is true. Layout has two forms: a
 * tile where the cell fills the row, and a list row scaled from the 259 by 90 natural size.
 */
#include "ui/browser/ChordMiniRow.h"

#include "core/GuitarVoicings.h"
#include "core/MusicTheory.h"
#include "core/mup_notes.h"

#include <algorithm>
#include <cmath>

namespace mup::ui
{

ChordMiniRow::ChordMiniRow()
{
    addAndMakeVisible (cell);
    addAndMakeVisible (diagram);
    cell.setAlignContentToBottom (true);
    diagram.setAlignDiagramToBottom (true);
    diagram.setDiagramInsetScales (1.0f, 1.0f);

    // The owner's handler may delete this row; the SafePointer then turns null and
    // notifyRowChanged is skipped rather than run on a freed object.
    cell.setOnClick ([this] (int i) {
        const SafePointer<ChordMiniRow> self (this);
        if (onCellClicked)
            onCellClicked (i);
        if (self != nullptr)
            notifyRowChanged();
    });
    cell.setOnMouseUp ([this] (int i) {
        if (onCellMouseUp)
            onCellMouseUp (i);
    });
    // Same guard as the cell click, since the handler may delete the row.
    diagram.onClick = [this] {
        const SafePointer<ChordMiniRow> self (this);
        if (onDiagramClicked)
            onDiagramClicked();
        if (self != nullptr)
            notifyRowChanged();
    };

    // A new row already shows the best C major shape.
    setCell ("C", "M", juce::StringArray { "C4", "E4", "G4" }, "C", "Major", {}, false);
    syncVoicingFromChord (0, false);
    // setSize triggers resized, which lays out the cell and diagram.
    setSize (naturalWidth(), naturalHeight());
}

//==============================================================================
void ChordMiniRow::notifyRowChanged()
{
    if (onRowChanged)
        onRowChanged();
}

void ChordMiniRow::setIndex (int i, bool notify)
{
    cell.setIndex (i);
    if (notify)
        notifyRowChanged();
}

void ChordMiniRow::setSelected (bool selected, bool notify)
{
    cell.setSelected (selected);
    if (notify)
        notifyRowChanged();
}

void ChordMiniRow::setShowKeybind (bool show, bool notify)
{
    cell.setShowKeybind (show);
    if (notify)
        notifyRowChanged();
}

void ChordMiniRow::setShowPlayBar (bool show, bool notify)
{
    cell.setShowPlayBar (show);
    if (notify)
        notifyRowChanged();
}

void ChordMiniRow::setKeybindLabel (const juce::String& label, bool notify)
{
    cell.setKeybindLabel (label);
    if (notify)
        notifyRowChanged();
}

void ChordMiniRow::setUseJazzSymbols (bool jazz, bool notify)
{
    cell.setUseJazzSymbols (jazz);
    if (notify)
        notifyRowChanged();
}

void ChordMiniRow::setDegreeLabel (const juce::String& numeral, bool notify)
{
    cell.setDegreeLabel (numeral);
    if (notify)
        notifyRowChanged();
}

//==============================================================================
void ChordMiniRow::setCell (const juce::String& newRoot, const juce::String& newQuality, const juce::StringArray& newNotes,
                            const juce::String& key, const juce::String& scale, const juce::String& accidentalStyle,
                            bool notify)
{
    cell.setCell (newRoot, newQuality, newNotes, key, scale, accidentalStyle);
    // A new chord drops any numeral set through setDegreeLabel, so the cell looks the numeral up
    // again from root, key and scale.
    cell.setDegreeLabel ({});
    updateTileInk();
    // A new chord always starts at the best-ranked shape, index 0.
    syncVoicingFromChord (0, false);
    if (notify)
        notifyRowChanged();
}

void ChordMiniRow::setChord (const juce::String& newRoot, const juce::String& newQuality, const juce::StringArray& newNotes,
                             bool notify)
{
    cell.setChord (newRoot, newQuality, newNotes);
    cell.setDegreeLabel ({});
    updateTileInk();
    syncVoicingFromChord (0, false);
    if (notify)
        notifyRowChanged();
}

void ChordMiniRow::syncVoicingFromChord (int requested, bool notify)
{
    // Shapes and index are reset first, so an empty root, or a chord with no shapes, leaves
    // voicingCount() at 0 and the diagram blank.
    voicings.clear();
    currentVoicing = 0;
    if (cell.getRoot().isEmpty())
    {
        diagram.clearDots();
    }
    else
    {
        const auto quality = cell.getQuality().toStdString();
        voicings = mup::getRankedVoicings (cell.getRoot().toStdString(), quality, mup::qualityIntervals (quality), kMaxVoicings);
        if (voicings.empty())
            diagram.clearDots();
        else
        {
            // Clamping keeps any request valid: asking for shape 12 of 4 shows shape 3, and a
            // negative request shows shape 0.
            currentVoicing = std::clamp (requested, 0, voicingCount() - 1);
            applyVoicingToMini();
        }
    }
    if (notify)
        notifyRowChanged();
}

void ChordMiniRow::setVoicingIndex (int i, bool notify)
{
    // With no shapes the clamp range would run from 0 to -1, so the call returns before it.
    if (voicings.empty())
        return;
    currentVoicing = std::clamp (i, 0, voicingCount() - 1);
    applyVoicingToMini();
    if (notify)
        notifyRowChanged();
}

void ChordMiniRow::cycleVoicing (int delta, bool notify)
{
    if (voicings.empty())
        return;
    const auto count = voicingCount();
    // The second modulo keeps the result non-negative: with 4 shapes at index 0 and delta -1, (-1
    // % 4 + 4) % 4 gives 3; from index 3 with delta 1 it wraps to 0.
    currentVoicing = ((currentVoicing + delta) % count + count) % count;
    applyVoicingToMini();
    if (notify)
        notifyRowChanged();
}

void ChordMiniRow::clear (bool notify)
{
    cell.clear();
    cell.setDegreeLabel ({});
    cell.setShowPlayBar (false);
    voicings.clear();
    currentVoicing = 0;
    diagram.clearDots();
    if (notify)
        notifyRowChanged();
}

void ChordMiniRow::setChordShape (const FretShape& shape, int rootPc, bool notify)
{
    // A given shape replaces the ranked ones, so cycleVoicing and setVoicingIndex do nothing until
    // the chord is ranked again.
    voicings.clear();
    currentVoicing = 0;
    diagram.setChordShape (shape, rootPc);
    if (notify)
        notifyRowChanged();
}

void ChordMiniRow::setMiniFretViewOptions (mup::FretViewOptions options, bool notify)
{
    diagram.setViewOptions (options);
    if (notify)
        notifyRowChanged();
}

void ChordMiniRow::setMiniFretMode (const juce::String& mode, bool notify)
{
    // Any other text leaves fretMode and the diagram's mode as they were, but notify still fires.
    if (mode == "fret" || mode == "note")
    {
        fretMode = mode;
        diagram.setMode (mode);
    }
    if (notify)
        notifyRowChanged();
}

void ChordMiniRow::setTileMode (bool on)
{
    // Returning early keeps a repeated call from laying the row out again.
    if (tileMode == on)
        return;
    tileMode = on;
    cell.setTileMode (on);
    diagram.setAlignDiagramToBottom (! on);
    // In the tile look a click on the diagram is a click on the tile.
    diagram.setInterceptsMouseClicks (! on, ! on);
    updateTileInk();
    layoutRow();
}

void ChordMiniRow::updateTileInk()
{
    diagram.setTightLayout (tileMode);
    // Outside the tile look the ink override is cleared.
    diagram.setInk (tileMode ? std::optional<juce::Colour> (cell.inkColour()) : std::nullopt);
}

int ChordMiniRow::rootPcForRoot (const juce::String& rootName)
{
    const auto pc = mup_note_to_pc (rootName.trim().toRawUTF8());
    // Any result of 12 or more falls back to pitch class 0.
    return pc < 12 ? (int) pc : 0;
}

//==============================================================================
void ChordMiniRow::applyVoicingToMini()
{
    if (voicings.empty())
    {
        diagram.clearDots();
        return;
    }
    const auto& shape = voicings[(size_t) std::clamp (currentVoicing, 0, voicingCount() - 1)];
    FretShape map;
    for (int string = 0; string < 6; ++string)
        map[string] = std::nullopt; // a string the shape leaves out shows as muted
    // shapeToDiagram gives string and fret pairs; each string it names overwrites the muted
    // default.
    for (const auto& [string, fret] : mup::shapeToDiagram (shape))
        map[string] = fret;
    diagram.setChordShape (map, rootPcForRoot (cell.getRoot()));
}

void ChordMiniRow::resized()
{
    layoutRow();
}

void ChordMiniRow::paint (juce::Graphics&)
{
    // The tile's fill, and so the diagram's ink, follows the theme: catch a theme change before
    // the children paint.
    if (tileMode && diagram.getInk() != std::optional<juce::Colour> (cell.inkColour()))
        diagram.setInk (cell.inkColour());
}

void ChordMiniRow::layoutRow()
{
    const auto w = getWidth();
    const auto h = getHeight();

    if (tileMode)
    {
        cell.setBounds (0, 0, w, h);
        // In the tile the diagram is 20 px shorter than the row and 0.9 of its height wide, 10 px
        // in from the right and 6 px down; a 100 px tall tile gives 80 by 72 at x = w - 82.
        const auto diagramHeight = h - 20;
        const auto diagramWidth = juce::roundToInt ((float) diagramHeight * 0.9f);
        diagram.setBounds (w - diagramWidth - 10, 6, diagramWidth, diagramHeight);
        // The cell's name stops where the diagram starts, so the two do not overlap.
        cell.setTileNameRight (diagram.getX());
        return;
    }

    const auto width = std::max (w, 0);
    const auto height = std::max (h, 0);
    if (width < 1 || height < 1)
        return;

    // Scale is the smaller of the height and width ratios to the 259 by 90 natural size, so the
    // parts keep their proportions.
    const auto scale = std::min ((double) height / 90.0, (double) width / 259.0);
    const bool atLeastNatural = scale >= 1.0;
    // Below natural size each part may shrink to 1 px; at or above it, no part falls below its
    // natural size. A 518 by 180 row has scale 2 and gives a 230 px diagram, an 8 px gap, a 280 px
    // cell and a 180 px height.
    auto sized = [&] (double size, double s, int atLeast) { return std::max (atLeast, (int) std::lround (size * s)); };
    int diagramWidth = sized (115.0, scale, atLeastNatural ? 115 : 1);
    int gap = sized (4.0, scale, 0);
    int cellWidth = sized (140.0, scale, atLeastNatural ? 140 : 1);
    int rowHeight = sized (90.0, scale, atLeastNatural ? 90 : 1);

    // Rounding and the minimums can push the total past the width; a second proportional shrink
    // brings it back close to the width.
    if (const auto total = diagramWidth + gap + cellWidth; total > width)
    {
        const auto shrink = (double) width / (double) total;
        diagramWidth = sized (diagramWidth, shrink, 1);
        gap = sized (gap, shrink, 0);
        cellWidth = sized (cellWidth, shrink, 1);
        rowHeight = sized (rowHeight, shrink, 1);
    }

    // Both parts sit on the bottom edge, so any extra height stays above them.
    cell.setBounds (0, height - rowHeight, cellWidth, rowHeight);
    diagram.setBounds (cellWidth + gap, height - rowHeight, diagramWidth, rowHeight);
}

} // namespace mup::ui
