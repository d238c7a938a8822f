// The picker's hue ring: 360 wedges of full colour, a marker on the current hue, picked by
// pressing or dragging on the ring.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace mup::theme_editor
{
class HueColourWheel : public juce::Component
{
public:
    std::function<void (float)> onHueChange;

    void setHue (float newHue);
    float getHue() const { return hue; }

    /** Takes the hue under the mouse when the point is on the ring (with some slack). */
    void pickHue (const juce::MouseEvent& e);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;

private:
    /** The ring of 360 one-degree wedges, drawn once per size: separate wedge paths would leave
        antialiasing seams between them. */
    void rebuildRing();

    float hue = 0.0f;
    juce::Image ring;
};

} // namespace mup::theme_editor
