// The value parser: what a user types into a control (its own labels, plain numbers in the unit on
// screen, numbers with units) comes back as a value of the control's range.
#include "ui/controls/ValueEntry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

using mup::ui::ValueEntry;

namespace
{

// Formatters as the pages write them.

juce::String hertzOrKilohertz (double hz)
{
    return hz >= 1000.0 ? juce::String (hz / 1000.0, 1) + " kHz" : juce::String (juce::roundToInt (hz)) + " Hz";
}

ValueEntry::Field cutoffKnob (double current)
{
    return { 20.0, 20000.0, 0.0, current, hertzOrKilohertz };
}

/** Values in seconds shown in milliseconds. */
ValueEntry::Field millisecondsOfSeconds()
{
    return { 0.0, 2.0, 0.0, 0.25, [] (double s) { return juce::String (juce::roundToInt (s * 1000.0)) + " ms"; } };
}

/** Values in milliseconds shown in seconds with two decimals. */
ValueEntry::Field secondsOfMilliseconds()
{
    return { 0.0, 5000.0, 0.0, 1000.0, [] (double ms) { return juce::String (ms / 1000.0, 2) + " s"; } };
}

/** A proportion 0..1 shown as a frequency on a logarithmic scale, 20 Hz to 20 kHz. */
ValueEntry::Field logFrequencyOfProportion()
{
    return { 0.0, 1.0, 0.0, 0.5, [] (double p) { return juce::String (20.0 * std::pow (1000.0, p), 1) + " Hz"; } };
}

/** A proportion shown as what is left of it, in percent: the display falls as the value rises. */
ValueEntry::Field remainingPercent()
{
    return { 0.0, 1.0, 0.0, 0.2, [] (double p) { return juce::String (juce::roundToInt ((1.0 - p) * 100.0)) + " %"; } };
}

/** Milliseconds shown as milliseconds, as the strum card's spread knob. */
ValueEntry::Field millisecondsKnob (double current)
{
    return { 0.0, 250.0, 1.0, current, [] (double ms) { return juce::String (juce::roundToInt (ms)) + " ms"; } };
}

/** Milliseconds shown as milliseconds below a second and as seconds from there on, as the delay knobs. */
ValueEntry::Field millisecondsOrSeconds (double current)
{
    return { 20.0, 1500.0, 0.0, current, [] (double ms) {
                return ms >= 1000.0 ? juce::String (ms / 1000.0, 2) + " s" : juce::String (juce::roundToInt (ms)) + " ms";
            } };
}

ValueEntry::Field percentOfUnit()
{
    return { 0.0, 1.0, 0.0, 0.5, [] (double p) { return juce::String (juce::roundToInt (p * 100.0)) + "%"; } };
}

ValueEntry::Field offOrNumber()
{
    return { 0.0, 10.0, 1.0, 4.0, [] (double v) { return v < 0.5 ? juce::String ("Off") : juce::String (juce::roundToInt (v)); } };
}

/** Every value shown as a word, so only label matching can read it. */
ValueEntry::Field wordLabels (double step)
{
    return { 0.0, 1000.0, step, 36.0, [] (double v) { return "v" + juce::String (juce::roundToInt (v)); } };
}

ValueEntry::Field noFormatter (double lo, double hi)
{
    return { lo, hi, 0.0, lo, {} };
}

struct Case
{
    const char* what;
    ValueEntry::Field entry;
    const char* typed;
    std::optional<double> expected;
    double tolerance = 1e-9;
};

} // namespace

TEST (ValueEntryParser, TypedTextGivesTheValueTheUserMeant)
{
    const std::vector<Case> cases {
        // Reading numbers: sign, separators, surrounding spaces.
        { "minus zero comma five, spaces around", noFormatter (-1, 1), "  -0,5  ", -0.5 },
        { "plus sign", noFormatter (-1, 1), "+0.25", 0.25 },
        { "a second separator ends the number", noFormatter (0, 10), "1.2.3", 1.2 },
        { "leading separator", noFormatter (0, 1), ".5", 0.5 },
        { "a lone full stop", noFormatter (0, 1), ".", std::nullopt },
        { "a lone minus sign", noFormatter (0, 1), "-", std::nullopt },
        { "a space after the sign", noFormatter (-1, 1), "- 0.5", std::nullopt },
        { "no digits", noFormatter (0, 1), "abc", std::nullopt },
        { "empty", noFormatter (0, 1), "   ", std::nullopt },
        { "an unknown unit is ignored", noFormatter (0, 10), "5 apples", 5.0 },
        { "range given high to low", noFormatter (10, 0), "7", 7.0 },
        { "clamped when nothing fits", noFormatter (0, 10), "12", 10.0 },

        // Units: case and spaces inside the unit are ignored; time in seconds, frequency in hertz.
        { "250ms", millisecondsOfSeconds(), "250ms", 0.25 },
        { "250 MS", millisecondsOfSeconds(), "250 MS", 0.25 },
        { "250 m s", millisecondsOfSeconds(), "250 m s", 0.25 },
        { "seconds into a milliseconds display", millisecondsOfSeconds(), "1.5 sec", 1.5 },
        { "a bare number in the unit on screen", millisecondsOfSeconds(), "500", 0.5 },
        { "frequency into a time display: reciprocal", millisecondsOfSeconds(), "4 Hz", 0.25 },
        { "time into a frequency display: reciprocal", cutoffKnob (1000), "1 ms", 1000.0 },
        { "an incompatible unit gives nothing", millisecondsOfSeconds(), "3 dB", std::nullopt },
        { "percent", percentOfUnit(), "50%", 0.5 },

        // A bare number on a knob showing milliseconds means milliseconds, in or out of its range.
        { "ms knob, 2", millisecondsKnob (120), "2", 2.0 },
        { "ms knob, 2.5", millisecondsKnob (120), "2.5", 2.5 },
        { "ms knob, 0", millisecondsKnob (120), "0", 0.0 },
        { "ms knob, beyond its top", millisecondsKnob (120), "400", 250.0 },
        { "ms knob, seconds given", millisecondsKnob (120), "0.2 s", 200.0 },
        { "ms knob, milliseconds given", millisecondsKnob (120), "90 ms", 90.0 },
        { "showing ms, a bare number is ms", millisecondsOrSeconds (800), "900", 900.0 },
        { "showing ms, below the range", millisecondsOrSeconds (800), "2", 20.0 },
        { "showing seconds, a bare number is seconds", millisecondsOrSeconds (1200), "1.3", 1300.0 },
        { "percent, bare number", percentOfUnit(), "25", 0.25 },

        // Scale detection: a display in a power of ten of the value is scaled exactly.
        { "seconds shown for milliseconds, bare", secondsOfMilliseconds(), "2", 2000.0, 0.0 },
        { "seconds shown for milliseconds, in ms", secondsOfMilliseconds(), "500 ms", 500.0, 0.0 },
        { "exact power of ten", secondsOfMilliseconds(), "1.234", 1234.0, 0.0 },

        // The cutoff knob: kilohertz on screen, hertz inside.
        { "2k", cutoffKnob (1000), "2k", 2000.0 },
        { "2 kHz", cutoffKnob (1000), "2 kHz", 2000.0 },
        { "0.5 is read as kilohertz", cutoffKnob (1000), "0.5", 500.0 },
        { "2 is read as kilohertz", cutoffKnob (1000), "2", 2000.0 },
        { "5 is too close to the display to re-read: clamped", cutoffKnob (1000), "5", 20.0 },
        { "showing hertz, 0.5 still means kilohertz", cutoffKnob (440), "0.5", 500.0 },
        { "showing hertz, 440", cutoffKnob (1000), "440", 440.0 },

        // Non-linear displays: bisection finds the position that shows the number.
        { "log display, middle", logFrequencyOfProportion(), "632.5 Hz", 0.5, 1e-4 },
        { "log display, 2k", logFrequencyOfProportion(), "2k", 2.0 / 3.0, 1e-4 },
        { "log display, below its lowest: low end", logFrequencyOfProportion(), "10 Hz", 0.0 },
        { "log display, above its highest: high end", logFrequencyOfProportion(), "30 kHz", 1.0 },
        { "falling display", remainingPercent(), "25 %", 0.75, 0.006 },
        { "falling display, beyond its top", remainingPercent(), "150 %", 0.0 },

        // Labels: the control's own words in any case and spacing, from the ends, the current value
        // or the step grid (the grid only up to 512 steps).
        { "Off as typed", offOrNumber(), "Off", 0.0 },
        { "off in lower case", offOrNumber(), "off", 0.0 },
        { "O F F spaced", offOrNumber(), "O F F", 0.0 },
        { "a number on a labelled control", offOrNumber(), "7", 7.0 },
        { "1000 steps: low end label", wordLabels (1.0), "v0", 0.0 },
        { "1000 steps: high end label", wordLabels (1.0), "V 1000", 1000.0 },
        { "1000 steps: current label", wordLabels (1.0), "v36", 36.0 },
        { "1000 steps: no grid label", wordLabels (1.0), "v500", std::nullopt },
        { "500 steps: grid label", wordLabels (2.0), "v500", 500.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto parsed = ValueEntry::parse (c.typed, c.entry);
        ASSERT_EQ (parsed.has_value(), c.expected.has_value()) << "typed \"" << c.typed << "\"";
        if (c.expected)
        {
            EXPECT_NEAR (*parsed, *c.expected, c.tolerance) << "typed \"" << c.typed << "\"";
        }
    }
}

TEST (ValueEntryParser, AStepThatIsNotAFiniteNumberIsRefused)
{
    // These once kept the step grid's label search going for ever.
    for (const double step : { std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN() })
    {
        auto entry = offOrNumber();
        entry.step = step;
        for (const char* typed : { "Off", "7", "nonsense" })
            EXPECT_FALSE (ValueEntry::parse (typed, entry).has_value()) << typed << " with step " << step;
    }

    // A finite step too small to move a large value along the grid ends the search all the same.
    const ValueEntry::Field huge { 1e17, 1e17 + 100.0, 1.0, 1e17, [] (double v) { return "v" + juce::String (v, 0); } };
    EXPECT_FALSE (ValueEntry::parse ("w", huge).has_value());
}

TEST (ValueEntryParser, TypingWhatANonLinearDisplayShowsShowsItAgain)
{
    // The round trip a user relies on, everywhere on the range: type what is shown and the control
    // shows the same again.
    for (const auto& entry : { logFrequencyOfProportion(), remainingPercent() })
        for (double p = 0.05; p < 1.0; p += 0.1)
        {
            const auto shown = entry.formatter (p);
            const auto parsed = ValueEntry::parse (shown, entry);
            ASSERT_TRUE (parsed.has_value()) << shown;
            EXPECT_EQ (entry.formatter (*parsed), shown);
        }
}

TEST (ValueEntryParser, DefaultTextReadsBackToTheSameNumber)
{
    for (const double v : { 0.0, -0.5, 0.1, 1.0 / 3.0, 20000.0, 1e-7, 123456789.125, -2.5e6 })
    {
        const auto text = ValueEntry::defaultText (v);
        EXPECT_FALSE (text.containsAnyOf ("eE")) << text; // the parser reads no exponents
        const auto parsed = ValueEntry::parse (text, noFormatter (-1e9, 1e9));
        ASSERT_TRUE (parsed.has_value()) << text;
        EXPECT_EQ (*parsed, v) << text;
    }
}
