// The chord details' root and quality selects: their items in the key's spelling, the selection
// that follows the chord, and a guard that tells a refill from a user's pick.
#pragma once

#include "ui/browser/ChordDetailsModel.h"
#include "ui/controls/SelectBox.h"

namespace mup::ui
{

class ChordDetailsSelects
{
public:
    ChordDetailsSelects();

    SelectBox root;
    SelectBox quality;

    /** True while the selects are being filled or set, not picked from. */
    bool isUpdating() const noexcept { return updating; }

    /** The empty item, then the twelve roots spelled in this style ("flat" or "sharp"). */
    void populateRoot (const juce::String& accidentalStyle);
    /** The empty item, then the qualities a user picks from. */
    void populateQuality();
    /** The model's chord; for a quality the select does not list, nothing is selected. */
    void select (const ChordDetailsModel& model);
    void setEnabled (bool enabled);

    /** The id of the empty item; the others follow it. */
    static constexpr int kEmptyItemId = 1;

private:
    bool updating = false;
};

} // namespace mup::ui
