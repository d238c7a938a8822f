// The chord details' two fret figures: the four-fret chord box and the twelve-fret neck, which of
// them is active, the guitar shape and the scale on both, their labels and view options.
#pragma once

#include "ui/browser/ChordDetailsModel.h"
#include "ui/browser/UiFretboard.h"
#include "ui/views/Fret5Widget.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

namespace mup::ui
{

class ChordDetailsFigures
{
public:
    ChordDetailsFigures();

    mup::Fret5Widget box;
    UiFretboard neck;

    bool neckActive() const noexcept { return neckIsActive; }
    /** Swaps the active figure; each starts in its own orientation. */
    void toggleActive();

    /** The model's selected guitar shape on both figures; its fret string, none without a shape. */
    std::optional<juce::String> showShape (const ChordDetailsModel& model);
    void clearShape();
    /** These pitch classes marked on both figures; none when empty. */
    void showScale (const std::vector<int>& pitchClasses);
    /** "fret" or "note". */
    void setLabelMode (const juce::String& mode);
    void setAccidentalStyle (const juce::String& style);

    /** The active figure's view options. */
    mup::FretViewOptions viewOptions() const;
    /** Mirroring applies to both, the orientation to the chord box while it is active; the neck
        stays horizontal. */
    void setViewOptions (mup::FretViewOptions options);
    void setChordBoxHorizontal();
    bool chordBoxVertical() const { return box.getViewOptions().orientation == 1; }
    bool neckVertical() const { return neck.getViewOptions().orientation == 1; }

private:
    bool neckIsActive = true;
};

} // namespace mup::ui
