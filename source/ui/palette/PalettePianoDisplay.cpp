/*
 * Draws the model's keys onto the `PianoWidget`, using the key bar for key, scale and spelling.
 * Key `i` is always shown on MIDI note `firstNote + i`. Each `show` method clears its own piano
 * layer before setting it, so the methods can be called in any order and repeated after every
 * change.
 */
#include "ui/palette/PalettePianoDisplay.h"

#include "core/MusicTheory.h"
#include "core/PaletteKeys.h"
#include "persistence/ChordText.h"
#include "theme/MupTheme.h"
#include "ui/browser/ChordSuggestionPicker.h"
#include "ui/browser/KeyScaleToolbar.h"
#include "ui/controls/ChordHeader.h"
#include "ui/palette/PaletteModel.h"
#include "ui/views/ChordDegree.h"
#include "ui/views/PianoWidget.h"

namespace mup::ui
{

PalettePianoDisplay::PalettePianoDisplay (mup::PianoWidget& pianoToUse, const PaletteModel& paletteToShow,
                                          const KeyScaleToolbar& keyBarToUse)
    : piano (pianoToUse)
    , palette (paletteToShow)
    , keyBar (keyBarToUse)
{
}

int PalettePianoDisplay::harmonicFunctionOf (int index) const
{
    // There is no bounds check here: `index` must be a valid key.
    const auto& key = palette.paletteKeys[(size_t) index];
    return ChordSuggestionPicker::functionFor (key.root, key.quality, keyBar.keyPc(), keyBar.scalePcs());
}

juce::String PalettePianoDisplay::numeralOf (int index) const
{
    const auto& key = palette.paletteKeys[(size_t) index];
    // A stored label, such as one from a suggestion, wins over the degree worked out from the
    // root.
    if (! key.functionLabel.empty())
        return juce::String (key.functionLabel);
    // A failed degree lookup gives an empty numeral instead of stopping the whole label pass.
    try
    {
        return mup::ChordDegree::getDegreeForRoot (key.root, keyBar.keyName(), keyBar.scaleName(),
                                                   keyBar.accidentalStyleString());
    }
    catch (const std::exception&)
    {
        return {};
    }
}

juce::String PalettePianoDisplay::tileName (int index, bool jazzSymbols) const
{
    const auto& key = palette.paletteKeys[(size_t) index];
    auto name = ::formatNoteNameForDisplay (key.root);
    // A major or empty quality shows the root name alone.
    if (! key.quality.empty() && key.quality != "M")
        name += juce::String (mup::getQualityDisplay (key.quality, jazzSymbols));
    return name;
}

//==============================================================================
void PalettePianoDisplay::showLabels (bool jazzSymbols)
{
    piano.clearNoteLabels();
    piano.clearKeyTiles();
    for (int i = 0; i < palette.keyCount(); ++i)
    {
        const auto& key = palette.paletteKeys[(size_t) i];
        // An empty key gets neither label nor tile, and because both layers were cleared above,
        // any earlier ones vanish.
        if (key.root.empty())
            continue;
        const int note = palette.noteOf (i);

        auto label = ::formatNoteNameForDisplay (key.root);
        // The label always uses jazz symbols. When the trimmed symbol is empty, only the root name
        // appears.
        const auto symbol = juce::String (mup::getQualityDisplay (key.quality, true)).trim();
        if (symbol.isNotEmpty())
            label += "\n" + symbol;
        piano.setNoteLabel (note, label);

        mup::PianoWidget::TileCell tile;
        tile.name = tileName (i, jazzSymbols);
        tile.numeral = numeralOf (i);
        tile.colour = ChordHeader::functionColour ((ChordHeader::Function) harmonicFunctionOf (i));
        piano.setKeyTile (note, tile);
    }
}

void PalettePianoDisplay::showKeyHints (bool shown)
{
    piano.clearKeyHints();
    if (! shown)
        return;
    for (int i = 0; i < palette.keyCount(); ++i)
        if (const char c = mup::paletteKeyCodeForIndex (palette.paletteKeys, palette.firstNote, i); c != 0)
            piano.setKeyHint (palette.noteOf (i), juce::String::charToString ((juce::juce_wchar) c).toUpperCase());
}

void PalettePianoDisplay::showMarks()
{
    piano.clearKeyLocks();
    piano.clearKeySaves();
    for (int i = 0; i < palette.keyCount(); ++i)
    {
        if (palette.lockedFlags[(size_t) i])
            piano.setKeyLocked (palette.noteOf (i), true);
        if (palette.savedFlags[(size_t) i])
            piano.setKeySaved (palette.noteOf (i), true);
    }
}

void PalettePianoDisplay::showHighlights (const Highlights& highlights)
{
    piano.clearHighlights();
    // Scale notes appear only in the scale layout and only when asked for.
    if (highlights.mappedToC || ! highlights.showScale)
        piano.setScalePcs ({});
    else
        piano.setScalePcs (keyBar.scalePcs());

    // In the scale layout, every laid-out key whose pitch class is the key bar's key is marked as
    // a root.
    if (! highlights.mappedToC)
    {
        std::vector<int> roots;
        for (int i = 0; i < palette.keyCount(); ++i)
            if (palette.isLaidOut (i) && palette.paletteKeys[(size_t) i].pitchClass == keyBar.keyPc())
                roots.push_back (palette.noteOf (i));
        piano.highlightRootNotes (roots);
    }

    if (! highlights.showSelection)
    {
        piano.setSelectedTileKey (-1);
    }
    else
    {
        const int note = palette.noteOf (palette.selectedKey);
        // The selected key's note is both highlighted and marked as the selected tile.
        piano.highlightNote (note, mup::PianoWidget::noColour);
        piano.setSelectedTileKey (note);
    }
}

void PalettePianoDisplay::showPlayingTile (bool playing)
{
    // -1 clears the playing tile.
    piano.setPlayingTileKey (playing ? palette.noteOf (palette.selectedKey) : -1);
}

} // namespace mup::ui
