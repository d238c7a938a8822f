// The kit's integer control: a flat box with a decrement button, the value and an increment
// button; arrow keys step, a click on the value types one (or picks it from a menu of all values).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace mup::ui
{

namespace controls
{
/** A chevron centred in the area, pointing right or left, stroked 2.5 pixels wide. */
void drawChevron (juce::Graphics& g, juce::Rectangle<float> area, bool right, juce::Colour colour);
} // namespace controls

class ValueStepper : public juce::Component
{
public:
    enum Glyphs
    {
        PlusMinus = 0,
        Chevrons = 1
    };

    enum Part
    {
        None = 0,
        Decrement = 1,
        Increment = 2
    };

    explicit ValueStepper (Glyphs buttonGlyphs = PlusMinus);
    ~ValueStepper() override;

    /** With the new value after a user change or a setter asked to notify; only on change. */
    std::function<void (int)> onChange;
    /** The step while Shift is held; 0 makes Shift presses do nothing. */
    int shiftStep = 1;
    /** Stepping past an end wraps to the other end. */
    bool wrap = false;

    /** Orders the ends itself; clamps the value without notifying. */
    void setRange (int a, int b);
    int getMinimum() const { return min; }
    int getMaximum() const { return max; }

    void setValue (int v, juce::NotificationType notification);
    int getValue() const { return value; }

    bool canStep (int direction) const;
    void step (int delta, juce::NotificationType notification);

    void setFormatter (std::function<juce::String (int)> newFormatter);
    juce::String valueText() const;

    /** The width kept for the value text in the natural width; at least 24. */
    void setValueWidth (int width);
    int getValueWidth() const { return valueWidth; }
    int naturalWidth() const;

    juce::Rectangle<float> decrementBounds() const;
    juce::Rectangle<float> incrementBounds() const;
    juce::Rectangle<float> valueBounds() const;
    juce::Rectangle<float> modTrackBounds() const;
    Part partAt (juce::Point<float> point) const;

    double proportionOf (double v) const;
    void setModulationSource (std::function<juce::Colour()> source);
    void setModulatedValue (double v);
    void clearModulatedValue();
    double liveValue() const;

    /** A click on the value opens a menu of all values instead of the editor. */
    void setValueMenu (bool useMenu);
    bool hasValueMenu() const { return valueMenu; }

    void showValueEditor();
    void showValueMenu();

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }

private:
    void store (int v);
    void paintButton (juce::Graphics& g, juce::Rectangle<float> area, int direction, bool enabled);

    Glyphs glyphs;
    std::function<juce::String (int)> formatter;
    int min = 0;
    int max = 10;
    int value = 0;
    int valueWidth = 56;
    Part hoverPart = None;
    bool pressedOnValue = false;
    bool valueMenu = false;
    std::function<juce::Colour()> modulationSource;
    double modulated = -1.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueStepper)
};

} // namespace mup::ui
