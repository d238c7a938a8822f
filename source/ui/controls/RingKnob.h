// The rotary control of the kit: a 270-degree ring with a value arc, a hub with a pointer, the value
// as text and a label, in a normal or a compact ("mini") layout, with an optional live modulated
// position. Values are in the owner's unit; the knob works on the position 0..1 along the ring.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace mup::ui
{

class RingKnob : public juce::Component
{
public:
    /** How the live modulated position is drawn; shared by all knobs of the process. */
    enum ModRingStyle
    {
        Outer = 0,
        Overlay = 1,
        Extend = 2
    };

    RingKnob();
    explicit RingKnob (const juce::String& labelText);
    ~RingKnob() override;

    /** After the live modulated position was set or cleared. */
    std::function<void()> onModulationChange;
    /** With the new value, after a user change or a setter asked to notify; only on change. */
    std::function<void (double)> onValueChange;
    /** Fills a context menu on right-click when `onRightClick` is not set. */
    std::function<void (juce::PopupMenu&)> onContextMenu;
    /** Replaces the context menu on right-click. */
    std::function<void()> onRightClick;
    /** Restored by a double-click. */
    double defaultValue = 0.0;

    void setLabel (const juce::String& text);
    const juce::String& getLabel() const { return label; }

    /** max is widened to at least min + 1e-9, a non-positive step means continuous, and a
        logarithmic mapping is kept only when min > 0. Re-snaps the value; never notifies. */
    void setRange (double newMin, double newMax, double newStep, bool newLogarithmic);
    double getMinimum() const { return min; }
    double getMaximum() const { return max; }
    double getStep() const { return step; }
    bool isLogarithmic() const { return logarithmic; }

    /** Onto the step grid (counted from min, halves away from zero), then into the range. */
    double snap (double v) const;

    void setValue (double v, juce::NotificationType notification);
    double getValue() const { return value; }
    void setProportion (double p, juce::NotificationType notification);

    /** The position of the value along the ring (not clamped). */
    double proportion() const;
    double proportionOf (double v) const;
    /** The value at a position (clamped to 0..1), not snapped. */
    double fromProportion (double p) const;

    /** Value to text for the value text and the value editor; empty restores the default text. */
    void setFormatter (std::function<juce::String (double)> newFormatter);
    juce::String valueText() const;
    juce::String textFor (double v) const;

    void setArcColour (juce::Colour colour);
    /** Asked for the arc colour at every paint; wins over the fixed colour. */
    void setArcColourSource (std::function<juce::Colour()> source);
    /** When set, an outer ring is drawn in its colour. */
    void setModulationSource (std::function<juce::Colour()> source);

    void setMini (bool shouldBeMini);
    bool isMini() const { return mini; }
    void setHubLit (bool lit);
    bool isHubLit() const { return hubLit; }

    int naturalWidth() const;
    juce::Rectangle<float> ringBounds() const;
    juce::Rectangle<float> valueBounds() const;

    static void setModRingStyle (ModRingStyle style);
    static ModRingStyle modRingStyle();

    /** Shows a live modulated position (e.g. an effective cutoff) without changing the value;
        changes smaller than 5e-4 of the travel are ignored. */
    void setModulatedValue (double v);
    void clearModulatedValue();
    double modulatedProportion() const;
    /** The modulated value when a position is shown, else the value. */
    double liveValue() const;

    /** Opens the inline value editor over the value text. */
    void showValueEditor();

    void paintLiveModulation (juce::Graphics& g, juce::Point<float> centre, float scale, float radius, float thickness,
                              float valueProportion, juce::Colour colour) const;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }

private:
    struct Geometry
    {
        float ringX, ringY, ringSize;
    };
    Geometry geometry() const;
    juce::Colour arcColour() const;
    void storeAndReport (double v);

    juce::String label;
    double min = 0.0;
    double max = 1.0;
    double step = 0.0;
    double value = 0.0;
    bool logarithmic = false;
    bool mini = false;
    bool hubLit = false;
    juce::Colour fixedArcColour { juce::Colours::transparentBlack };
    std::function<juce::String (double)> formatter;
    std::function<juce::Colour()> arcColourSource;
    std::function<juce::Colour()> modulationSource;
    double dragStartProportion = 0.0;
    bool pressedOnValue = false;
    bool dragMoved = false;
    double modulated = -1.0;

    mutable juce::Path scratch; // reused by paint, which runs often while modulation moves

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RingKnob)
};

} // namespace mup::ui
