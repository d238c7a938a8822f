/*
 * Builds the Velocity card and its distribution bar. The knobs and switches write centre, range, q
 * and the optional bass velocity, report through the matching callbacks, and call updateBar, which
 * copies the derived window and bass marker into the bar. The set methods do the same without
 * reporting. randomVelocity draws from a beta distribution of shape q across centre ± range,
 * clamped to 0..127, and shapeAt gives that distribution's curve for the bar. addVelocities hands
 * the bar the last notes' velocities to draw as dots.
 */
#include "midi/pages/MidiVelocity.h"

#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "theme/MupUiTrace.h"
#include "ui/controls/CardFrame.h"
#include "ui/controls/Metrics.h"

#include <algorithm>
#include <cmath>

namespace mup
{
namespace
{

using ui::controls::kCardMargin;
// Above this many velocities, addVelocities drops the first one, the bass note's.
constexpr int kMaxShownVelocities = 12;

// The bar is drawn in a design space of 300 x 110 scaled to its bounds; velocity 0 sits at x 14
// and 127 at x 286.
constexpr float kDesignWidth = 300.0f;
constexpr float kDesignHeight = 110.0f;
constexpr float kScaleLeft = 14.0f;
constexpr float kScaleSpan = 272.0f;

// Knob labels show whole numbers, so 79.6 reads "80".
juce::String integerText (double v)
{
    return juce::String (juce::roundToInt (v));
}

// Under the default rounding mode, std::nearbyint sends ties to the even integer: 2.5 gives 2 and
// 3.5 gives 4.
int roundHalfEven (double v)
{
    return (int) std::nearbyint (v);
}

} // namespace

//==============================================================================================
// Distribution bar

MidiVelocity::DistributionBar::DistributionBar()
{
    // The bar only displays; it neither takes focus nor catches clicks.
    setWantsKeyboardFocus (false);
    setInterceptsMouseClicks (false, false);
}

float MidiVelocity::DistributionBar::xOf (double velocity) const
{
    // Maps a velocity into the design space and scales it by the width. At width 300, velocity 0
    // gives 14 and 127 gives 286; at width 600, velocity 64 gives about 302.
    const float sx = (float) getWidth() / kDesignWidth;
    return sx * ((float) velocity * kScaleSpan / 127.0f + kScaleLeft);
}

bool MidiVelocity::DistributionBar::marksFirstDotAsBass() const
{
    // A lone note is never shown as bass, even when it is one.
    return showBass && firstIsBassNote && velocities.size() > 1;
}

void MidiVelocity::DistributionBar::paint (juce::Graphics& g)
{
    MUP_TRACE_SCOPE ("MidiVelocity::DistributionBar::paint");

    const float sx = (float) getWidth() / kDesignWidth;
    const float sy = (float) getHeight() / kDesignHeight;
    const auto Y = [sy] (float d) { return sy * d; };

    g.setColour (MUPColors::COLOR_SURFACE_HIGHER);
    g.fillRect (getLocalBounds());
    g.setColour (MUPColors::COLOR_BORDER);
    g.drawRect (getLocalBounds().toFloat(), 2.0f);

    // The velocity scale: blue and light for soft notes, warm and darker for loud ones; the bands
    // inside the range are drawn solid.
    for (int v = 0; v <= 124; v += 4)
    {
        const float t = (float) v / 127.0f;
        const auto colour = juce::Colour::fromHSL ((200.0f - 160.0f * t) / 360.0f, 0.7f, 0.6f - 0.1f * t, 1.0f);
        // Each band covers four velocities, 32 bands in all, the last stopping at 127. A band is
        // solid when it overlaps lo..hi: with lo 65 and hi 95, the band from 64 is solid and the
        // band from 96 is faint.
        const bool inRange = lo < v + 4 && hi >= v;
        g.setColour (colour.withMultipliedAlpha (inRange ? 1.0f : 0.25f));
        const float x0 = xOf (v);
        // The extra half pixel overlaps the next band so no seam shows.
        const float x1 = xOf (std::min (v + 4, 127)) + 0.5f;
        g.fillRect (x0, Y (70.0f), x1 - x0, 16.0f * sy);
    }
    g.setColour (MUPColors::COLOR_TEXT);
    g.drawRect (juce::Rectangle<float>::leftTopRightBottom (kScaleLeft * sx, Y (70.0f), (kScaleLeft + kScaleSpan) * sx, Y (86.0f)), 1.5f);

    // With lo equal to hi there is no width to draw a curve over, so only the dots and the centre
    // line show.
    if (lo < hi)
    {
        shape.clear();
        shape.startNewSubPath (xOf (lo), Y (66.0f));
        // 49 samples of the normalised density across lo..hi, each rising up to 48 design units
        // above the baseline at y 66.
        for (int j = 0; j <= 48; ++j)
        {
            const double u = j / 48.0;
            const float s = std::clamp (shapeAt (q, u), 0.0f, 1.0f);
            shape.lineTo (xOf (lo + u * (hi - lo)), Y (66.0f) - s * 48.0f * sy);
        }
        shape.lineTo (xOf (hi), Y (66.0f));
        shape.closeSubPath();
        g.setColour (MUPColors::COLOR_ACCENT.withMultipliedAlpha (0.22f));
        g.fillPath (shape);
        g.setColour (MUPColors::COLOR_ACCENT);
        g.strokePath (shape, juce::PathStrokeType (2.0f));
    }

    const bool bassDot = marksFirstDotAsBass();
    // The dots sit on the curve's baseline; the first takes the bass colour only when
    // marksFirstDotAsBass holds.
    for (int i = 0; i < velocities.size(); ++i)
    {
        g.setColour (i == 0 && bassDot ? MUPColors::COLOR_ACCENT_BASS : MUPColors::COLOR_TEXT);
        g.fillEllipse (xOf (velocities.getUnchecked (i)) - 3.5f, Y (66.0f) - 3.5f, 7.0f, 7.0f);
    }

    g.setColour (MUPColors::COLOR_TEXT);
    g.drawLine (xOf (centre), Y (16.0f), xOf (centre), Y (88.0f), 2.0f);

    const auto labelFont = getDefaultFont (10.0f);
    // The label line keeps clear of the bar's outline when the bar is shorter than its design.
    const float labelY = std::min (Y (98.0f), (float) getHeight() - 15.0f);
    if (showBass)
    {
        // The bass marker runs from the baseline down through the scale, outlined in the text
        // colour, and its label shares a line with 0 and 127.
        const float bx = xOf (bassVelocity);
        const auto marker = juce::Rectangle<float>::leftTopRightBottom (bx - 2.5f, Y (66.0f), bx + 2.5f, Y (92.0f));
        g.setColour (MUPColors::COLOR_ACCENT_BASS);
        g.fillRect (marker);
        g.setColour (MUPColors::COLOR_TEXT);
        g.drawRect (juce::Rectangle<float> (bx - 3.0f, marker.getY() - 0.5f, 6.0f, marker.getHeight() + 1.0f), 1.0f);
        g.setColour (MUPColors::COLOR_ACCENT_BASS);
        g.setFont (labelFont.boldened());
        g.drawText ("Bass", juce::Rectangle<float> (bx - 30.0f, labelY, 60.0f, 13.0f), juce::Justification::centred, false);
    }

    g.setColour (MUPColors::COLOR_TEXT_DIM);
    g.setFont (labelFont);
    g.drawText ("0", juce::Rectangle<float> (kScaleLeft * sx, labelY, 30.0f, 13.0f), juce::Justification::centredLeft, false);
    // The window label is centred above the curve at velocity 64.
    g.drawText (juce::String (lo) + " - " + juce::String (hi), juce::Rectangle<float> (xOf (64) - 40.0f, Y (4.0f), 80.0f, 13.0f),
                juce::Justification::centred, false);
    g.drawText ("127", juce::Rectangle<float> ((kScaleLeft + kScaleSpan) * sx - 30.0f, labelY, 30.0f, 13.0f),
                juce::Justification::centredRight, false);
}

//==============================================================================================
// Card

MidiVelocity::MidiVelocity()
{
    // Random velocity starts on, and the bass knob starts disabled until the bass switch is turned
    // on.
    randomSwitch.setToggleState (true, juce::dontSendNotification);
    randomSwitch.setTooltip ("Random velocity per note");
    randomSwitch.setWantsKeyboardFocus (false);

    centreKnob.setRange (0, 127, 1, false);
    centreKnob.defaultValue = 80;
    centreKnob.setValue (80, juce::dontSendNotification);
    centreKnob.setFormatter (integerText);

    rangeKnob.setRange (0, 64, 1, false);
    rangeKnob.defaultValue = 15;
    rangeKnob.setValue (15, juce::dontSendNotification);
    rangeKnob.setFormatter (integerText);

    qKnob.setRange (0.3, 8.0, 0.0, true);
    qKnob.defaultValue = 3.0;
    qKnob.setValue (3.0, juce::dontSendNotification);
    qKnob.setFormatter ([] (double v) { return juce::String (v, 1); });

    bassKnob.setRange (1, 127, 1, false);
    bassKnob.defaultValue = 80;
    bassKnob.setValue (80, juce::dontSendNotification);
    bassKnob.setFormatter (integerText);
    bassKnob.setArcColourSource ([] { return MUPColors::COLOR_ACCENT_BASS; });
    bassKnob.setEnabled (false);

    // Centre and range are always reported together, since both set the velocity window.
    centreKnob.onValueChange = [this] (double v) {
        centre = juce::roundToInt (v);
        updateBar();
        if (onCentreRangeChange)
            onCentreRangeChange (centre, range);
    };
    rangeKnob.onValueChange = [this] (double v) {
        range = juce::roundToInt (v);
        updateBar();
        if (onCentreRangeChange)
            onCentreRangeChange (centre, range);
    };
    qKnob.onValueChange = [this] (double v) {
        q = v;
        updateBar();
        if (onQChange)
            onQChange (q);
    };
    randomSwitch.onClick = [this] {
        const bool on = randomSwitch.getToggleState();
        bar.setAlpha (on ? 1.0f : 0.5f);
        if (onRandomChange)
            onRandomChange (on);
    };
    // Switching bass on takes the knob's current value as the constant. Switching it off clears
    // the constant, and the report then carries an empty optional.
    bassSwitch.onClick = [this] {
        const bool on = bassSwitch.getToggleState();
        if (on)
            bassVelocity = juce::roundToInt (bassKnob.getValue());
        else
            bassVelocity.reset();
        bassKnob.setEnabled (on);
        if (onBassVelocityChange)
            onBassVelocityChange (bassVelocity);
        updateBar();
    };
    // While the bass switch is off, turning the knob only moves the bar's hidden value and reports
    // nothing.
    bassKnob.onValueChange = [this] (double v) {
        if (bassSwitch.getToggleState())
        {
            bassVelocity = juce::roundToInt (v);
            if (onBassVelocityChange)
                onBassVelocityChange (bassVelocity);
        }
        updateBar();
    };

    for (juce::Component* c : std::initializer_list<juce::Component*> { &randomSwitch, &bassSwitch, &centreKnob, &rangeKnob,
                                                                        &qKnob, &bassKnob, &bar })
        addAndMakeVisible (c);
    // Brings the bar in line with the starting values set above.
    updateBar();
}

MidiVelocity::~MidiVelocity() = default;

void MidiVelocity::setRandomOn (bool on)
{
    // Updates the display without calling any callback, like the other set methods.
    randomSwitch.setToggleState (on, juce::dontSendNotification);
    bar.setAlpha (on ? 1.0f : 0.5f);
}

void MidiVelocity::setVelocityCenter (int c)
{
    centre = c;
    centreKnob.setValue (c, juce::dontSendNotification);
    updateBar();
}

void MidiVelocity::setVelocityRange (int r)
{
    range = r;
    rangeKnob.setValue (r, juce::dontSendNotification);
    updateBar();
}

void MidiVelocity::setVelocityQ (double v)
{
    // Clamped to the knob's range, which also keeps the gamma shape in randomVelocity positive.
    q = std::clamp (v, 0.3, 8.0);
    qKnob.setValue (q, juce::dontSendNotification);
    updateBar();
}

void MidiVelocity::setBassVelocityConstant (std::optional<int> v)
{
    // An empty value turns the bass constant off; a value turns it on and moves the knob to it.
    bassVelocity = v;
    bassSwitch.setToggleState (v.has_value(), juce::dontSendNotification);
    bassKnob.setEnabled (v.has_value());
    if (v.has_value())
        bassKnob.setValue (*v, juce::dontSendNotification);
    updateBar();
}

int MidiVelocity::velocityMin() const
{
    // Example: centre 80 with range 15 gives 65..95, while centre 120 gives 105..127.
    return std::max (0, centre - range);
}

int MidiVelocity::velocityMax() const
{
    return std::min (127, centre + range);
}

int MidiVelocity::randomVelocity()
{
    const int lo = velocityMin();
    const int hi = velocityMax();
    // A zero range leaves nothing to draw from, so hi comes back without any draw.
    if (lo >= hi)
        return hi;

    // The ratio of two gamma draws of equal shape is beta-distributed with both parameters q.
    std::gamma_distribution<double> gamma (q, 1.0);
    const double g1 = gamma (generator);
    const double g2 = gamma (generator);
    // Both draws being zero would divide by zero, so the middle is used instead.
    const double b = g1 + g2 > 0.0 ? g1 / (g1 + g2) : 0.5;
    // b lies in 0..1 and scales into the window: with 65..95 and b 0.5, the result is 65 + 15 =
    // 80.
    return lo + roundHalfEven (b * (hi - lo));
}

float MidiVelocity::shapeAt (double q, double x)
{
    // The beta density without its constant, divided by its value at the peak (x = 0.5 for a bell)
    // or at the clamped edge (x = 0.02 for a U), so that the curve reaches exactly 1.
    const double p = q - 1.0;
    // Example: q 3 gives p 2 and norm 1/16. At x 0.5 the curve is 0.25^2 × 16 = 1, and at x 0.25
    // it is 0.1875^2 × 16, about 0.56. At q 1 the exponent is 0 and the curve is flat at 1. 0.0196
    // is 0.02 × 0.98, the product at the clamped edge.
    const double norm = q >= 1.0 ? std::pow (2.0, -2.0 * p) : std::pow (0.0196, p);
    // The clamp keeps x away from 0 and 1, where a U-shaped density would be infinite.
    const double cx = std::clamp (x, 0.02, 0.98);
    const double y = std::pow (cx * (1.0 - cx), p) / norm;
    return (float) std::clamp (y, 0.0, 1.0);
}

void MidiVelocity::addVelocities (const juce::Array<int>& velocities)
{
    // firstIsBassNote is reset on every call, and showBass needs at least two notes and a bass
    // constant.
    bar.velocities = velocities;
    bar.showBass = velocities.size() >= 2 && bassVelocity.has_value();
    bar.firstIsBassNote = true;
    // Only the first entry is removed, so 13 velocities leave 12.
    if (bar.velocities.size() > kMaxShownVelocities)
    {
        // The bass note's velocity goes, so no dot left stands for the bass.
        bar.velocities.remove (0);
        bar.firstIsBassNote = false;
    }
    bar.repaint();
}

void MidiVelocity::updateBar()
{
    bar.lo = std::max (0, centre - range);
    bar.hi = std::min (127, centre + range);
    bar.centre = centre;
    bar.q = q;
    bar.showBass = bassVelocity.has_value();
    // The knob's value stands in when bass is off, so the bar always has a number, though showBass
    // hides the marker then.
    bar.bassVelocity = bassVelocity.value_or (juce::roundToInt (bassKnob.getValue()));
    bar.repaint();
}

void MidiVelocity::lookAndFeelChanged()
{
    repaint();
}

void MidiVelocity::paint (juce::Graphics& g)
{
    MUP_TRACE_SCOPE ("MidiVelocity::paint");

    ui::card::drawCard (g, getLocalBounds().toFloat());
    const int I = std::max (0, getWidth() - 2 * kCardMargin);
    const int J = std::max (0, getHeight() - 2 * kCardMargin);
    // The title starts after the random switch and an 8-pixel gap.
    const int c = std::min (I, randomSwitch.getWidth() + 8);
    ui::card::drawTitle (g, "Velocity", juce::Rectangle<int> (kCardMargin + c, kCardMargin, I - c, std::min (J, 30)).toFloat());
}

void MidiVelocity::resized()
{
    MUP_TRACE_SCOPE ("MidiVelocity::resized");

    const int I = std::max (0, getWidth() - 2 * kCardMargin);
    const int J = std::max (0, getHeight() - 2 * kCardMargin);

    const int switchY = kCardMargin + (std::min (J, 30) - 24) / 2;
    randomSwitch.setBounds (kCardMargin - (34 - std::min (I, 34)) / 2, switchY, 34, 24);
    const int bassWidth = bassSwitch.naturalWidth();
    // The bass switch is right-aligned at its natural width.
    bassSwitch.setBounds (kCardMargin + I - bassWidth, switchY, bassWidth, 24);

    const int T = kCardMargin + std::min (J, 40);
    const int K = J - std::min (J, 40);
    // The bar gets K minus 104, held between 40 and 96 and never more than K, where K is the
    // height below the 40-pixel header.
    const int m = std::min (K, std::clamp (K, 144, 200) - 104);
    bar.setBounds (kCardMargin, T, I, m);

    const int gap = std::min (K - m, 12);
    const int R = K - m - gap;
    const int k = std::min (R, 92);
    const int knobY = T + m + gap + (R - k) / 2;

    // Four columns, each a quarter of the inner width. Each knob takes its natural width or the
    // column's, whichever is less, centred in its column. With an inner width of 402, the columns
    // are 100 wide and 2 pixels stay unused at the right.
    const int q4 = I / 4;
    int columnX = kCardMargin;
    int left = I;
    for (auto* knob : { &centreKnob, &rangeKnob, &qKnob, &bassKnob })
    {
        const int columnWidth = std::min (left, q4);
        const int width = std::min (knob->naturalWidth(), columnWidth);
        knob->setBounds (columnX + (columnWidth - width) / 2, knobY, width, k);
        columnX += columnWidth;
        left -= columnWidth;
    }
}

} // namespace mup
