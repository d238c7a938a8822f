// One ADSR envelope of the synthesizer: a graph with three draggable handles (peak, end of decay,
// end of release) on a square-root time scale, a row of the four values that opens an inline editor
// on a click, an on/off switch and a Depth knob. Values are milliseconds and percent; the owner
// converts them when `onChange` fires.
#pragma once

#include "ui/controls/RingKnob.h"
#include "ui/sound/WatchedSwitch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace mup::ui
{

class EnvelopeCard : public juce::Component
{
public:
    /** Times in milliseconds (1..2000), sustain in percent. */
    struct Params
    {
        double attackMs = 5.0;
        double decayMs = 30.0;
        double sustainPct = 100.0;
        double releaseMs = 200.0;

        bool operator== (const Params&) const = default;
    };

    enum class Param
    {
        Attack = 0,
        Decay = 1,
        Sustain = 2,
        Release = 3
    };

    enum class Handle
    {
        None = 0,
        Attack = 1,
        DecaySustain = 2,
        Release = 3
    };

    /** The envelope in the 240 × 110 design space of the graph. */
    struct Shape
    {
        float attackX, decayX, sustainEndX, releaseX, sustainY;
    };

    static constexpr double kMinMs = 1.0;
    static constexpr double kMaxMs = 2000.0;

    /** The envelope number, clamped to 1..4: its colour, its default title, whether it starts on. */
    explicit EnvelopeCard (int envelopeNumber);
    ~EnvelopeCard() override;

    std::function<void()> onChange;
    /** Fills the menu of a right-click on a value or a handle; nothing is shown while it stays empty. */
    std::function<void (Param, juce::PopupMenu&)> onContextMenu;

    WatchedSwitch power;
    RingKnob depth; // percent

    void setParams (const Params& p, juce::NotificationType notification);
    const Params& getParams() const { return params; }
    int getIndex() const { return index; }

    void setTitle (const juce::String& text);
    juce::String title() const;
    void setFramed (bool shouldBeFramed);
    void setDepthVisible (bool shouldBeVisible);
    juce::Colour colour() const;

    void setModulatedParams (const Params& p);
    void clearModulatedParams();
    bool hasModulatedParams() const { return modulatedPresent; }
    void setModulationSource (Param p, std::function<juce::Colour()> source);
    bool isModulated (Param p) const;

    static Shape shapeOf (const Params& p);
    juce::Path outline (const Shape& s) const;
    juce::Point<float> toLocal (juce::Point<float> design) const;
    juce::Point<float> toDesign (juce::Point<float> local) const;
    juce::Point<float> handlePosition (Handle h) const;
    juce::Rectangle<float> valueBounds (Param p) const;
    juce::Rectangle<int> getGraphArea() const { return graphArea; }
    juce::Rectangle<int> getValueRow() const { return valueRow; }
    Handle getDragHandle() const { return dragHandle; }

    /** The handle nearest to a local point within 30 design units (ties to the lower number), when
        the point lies in the graph or 6 px around it. */
    Handle handleAt (juce::Point<float> local) const;

    void showValueEditor (Param p);

    /** Milliseconds of a segment `d` design units long: 1..2000 on a square-root scale. */
    static double msForLength (float d);
    /** Text of a value in the row: "1.50 s", "30 ms", "100%". */
    static juce::String valueText (Param p, double value);

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    static Params clamped (Params p);
    static double& field (Params& p, Param which);
    void changed();
    void syncDepthOpacity();
    int columnAt (juce::Point<float> local) const;

    int index;
    Params params;
    juce::String customTitle;
    bool framed = true;
    Params modulatedParams;
    bool modulatedPresent = false;
    std::array<std::function<juce::Colour()>, 4> modulationSources;
    juce::Rectangle<int> graphArea, valueRow;
    Handle dragHandle = Handle::None;
    juce::Path path; // reused by every paint

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvelopeCard)
};

} // namespace mup::ui
