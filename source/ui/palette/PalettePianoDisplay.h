// What the palette's piano shows of its keys: a tile and a note label per chord (name, numeral,
// function colour), the computer key hints, the lock and save marks, the selected and playing
// tiles, and the key's roots and scale notes. The names a key's chord goes by are here too, for the
// chord sheet.
#pragma once

#include <juce_core/juce_core.h>

namespace mup
{
class PianoWidget;
}

namespace mup::ui
{

class KeyScaleToolbar;
class PaletteModel;

class PalettePianoDisplay
{
public:
    /** What the highlights follow besides the keys. */
    struct Highlights
    {
        bool mappedToC = true;
        /** The strip asks for the scale's notes, which the piano shows only in the scale layout. */
        bool showScale = false;
        /** Whether the selected key is marked: not while the strip shows another tab's chord. */
        bool showSelection = false;
    };

    PalettePianoDisplay (mup::PianoWidget& piano, const PaletteModel& palette, const KeyScaleToolbar& keyBar);

    /** Tiles (symbols as `jazzSymbols` asks) and note labels (always jazz symbols). */
    void showLabels (bool jazzSymbols);
    void showKeyHints (bool shown);
    void showMarks();
    void showHighlights (const Highlights& highlights);
    void showPlayingTile (bool playing);

    //==============================================================================
    int harmonicFunctionOf (int index) const;
    /** The key's function label, or its degree in the key bar's key; empty when it has none. */
    juce::String numeralOf (int index) const;
    juce::String tileName (int index, bool jazzSymbols) const;

private:
    mup::PianoWidget& piano;
    const PaletteModel& palette;
    const KeyScaleToolbar& keyBar;

    JUCE_DECLARE_NON_COPYABLE (PalettePianoDisplay)
};

} // namespace mup::ui
