// What the palette's editing parts ask of the tab that shows the keys: to redraw the piano, the
// strip and the suggestions after they changed the keys, and to select, play or release a key.
#pragma once

namespace mup::ui
{

class PaletteView
{
public:
    virtual ~PaletteView() = default;

    /** Tiles and note labels from the keys' chords. */
    virtual void updatePianoLabels() = 0;
    /** Lock and save marks from the keys' flags. */
    virtual void updateLockIndicators() = 0;
    /** Selection, scale and playing highlights. */
    virtual void updatePianoVisuals() = 0;
    virtual void refreshSuggestionPicker() = 0;
    /** The key's chord into the strip, with the suggestions and the layout that follow it. */
    virtual void applySlotToStrip (int index) = 0;
    /** Puts the mirrored chord of another tab back in the strip after an edit only the strip took. */
    virtual void reshowMirroredChord() = 0;
    virtual void selectKey (int index, bool play) = 0;
    virtual void releasePlayback() = 0;
    /** Repaints the whole tab. */
    virtual void redraw() = 0;
};

} // namespace mup::ui
