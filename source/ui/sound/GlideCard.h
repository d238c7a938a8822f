// The synthesizer's glide: an on/off switch (also flipped by a click on the title), the glide time
// and the mode ("Constant" or "Key Scaled"), with a small picture of a glide from C4 to G4 whose
// length follows the time, and in key-scaled mode a shorter glide to a nearer note.
#pragma once

#include "ui/controls/RingKnob.h"
#include "ui/controls/SegmentedControl.h"
#include "ui/controls/SwitchToggle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace mup::ui
{

class GlideCard : public juce::Component
{
public:
    GlideCard();
    ~GlideCard() override;

    std::function<void()> onChange;

    SwitchToggle power;
    RingKnob time;         // milliseconds
    SegmentedControl mode; // 0 constant, 1 key scaled

    /** The key that toggles glide, shown after the title; empty shows none. */
    void setKeyHint (const juce::String& hint);
    const juce::String& getKeyHint() const { return keyHint; }

    juce::Rectangle<int> titleBounds() const;
    juce::Rectangle<int> getCurveArea() const { return curveArea; }

    /** Length of the drawn glide in design units: the full 170 from 500 ms on, 0 while off. */
    float glideLength() const;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    void changed();
    void buildGlide (juce::Path& path, float length, float targetY) const;
    juce::Point<float> toLocal (float x, float y) const;

    juce::String keyHint { "Q" };
    juce::Rectangle<int> curveArea;
    juce::Path glide, dashed; // reused by every paint

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlideCard)
};

} // namespace mup::ui
