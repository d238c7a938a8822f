// The "Velocity" card: a fixed velocity, or one drawn at random for every note from a symmetric
// beta distribution between a minimum and a maximum, plus an optional fixed bass velocity. Its
// bar draws the distribution and the velocities of the last chord.
#pragma once

#include "ui/controls/RingKnob.h"
#include "ui/controls/SwitchToggle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <random>

namespace mup
{

class MidiVelocity : public juce::Component
{
public:
    /** The distribution between lo and hi, the velocity scale and the last chord's velocities. */
    class DistributionBar : public juce::Component
    {
    public:
        DistributionBar();

        int lo = 65;
        int hi = 95;
        int centre = 80;
        double q = 3.0;
        juce::Array<int> velocities;
        bool showBass = false;
        int bassVelocity = 80;
        /** Whether the first of `velocities` is the bass note's: not once a long chord was cut. */
        bool firstIsBassNote = true;

        /** The x of a velocity in the bar's own coordinates. */
        float xOf (double velocity) const;
        /** Whether the first dot is drawn in the bass colour. */
        bool marksFirstDotAsBass() const;

        void paint (juce::Graphics& g) override;

    private:
        juce::Path shape;
    };

    MidiVelocity();
    ~MidiVelocity() override;

    std::function<void (bool)> onRandomChange;
    std::function<void (int centre, int range)> onCentreRangeChange;
    std::function<void (double)> onQChange;
    std::function<void (std::optional<int>)> onBassVelocityChange;

    ui::SwitchToggle randomSwitch { juce::String() };
    ui::SwitchToggle bassSwitch { "Bass Vel" };
    ui::RingKnob centreKnob { "Center" };
    ui::RingKnob rangeKnob { juce::String::fromUTF8 ("Range \xc2\xb1") };
    ui::RingKnob qKnob { "Q" };
    ui::RingKnob bassKnob { "Bass" };

    int centre = 80;
    int range = 15;
    double q = 3.0;
    std::mt19937 generator { std::random_device {}() };
    std::optional<int> bassVelocity;
    DistributionBar bar;

    static int naturalHeight() { return 268; }

    // None of the setters calls a hook.
    void setRandomOn (bool on);
    void setVelocityCenter (int c);
    void setVelocityRange (int r);
    void setVelocityQ (double v);
    void setBassVelocityConstant (std::optional<int> v);

    int velocityMin() const;
    /** Also the fixed velocity while random velocity is off. */
    int velocityMax() const;
    /** lo + b (hi - lo) rounded, b from a symmetric beta distribution with both parameters q;
        hi itself when lo >= hi, without drawing. */
    int randomVelocity();

    /** The distribution's curve at x in 0..1, scaled so that its maximum is 1. */
    static float shapeAt (double q, double x);

    /** The velocities of the chord just played, in chord order (the bass note first). */
    void addVelocities (const juce::Array<int>& velocities);
    void updateBar();

    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiVelocity)
};

} // namespace mup
