// The centre-zero modulation depth slider of an envelope card: −100 to 100 % with a zero line
// and an editable value box at its right.
#pragma once

#include "theme_editor/ModSlider.h"

namespace mup::theme_editor
{
class DepthSlider : public ModSlider
{
public:
    DepthSlider();

    /** The value's proportion of the track × (width − 39) + 2: the track ends before the box. */
    float trackXForValue (double value) override;

    void paint (juce::Graphics& g) override;
    void resized() override;
};

} // namespace mup::theme_editor
