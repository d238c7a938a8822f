// The velocity card: fixed and random velocities (a seeded statistical check of range and shape),
// the curve it draws, the last chord's dots with the bass, and its switches and knobs; the
// shadows under the cards of a page.
#include "midi/pages/CardShadows.h"
#include "midi/pages/MidiVelocity.h"
#include "theme/MupDesign.h"
#include "ui/UiTestKit.h"

#include <cmath>

namespace mup::test::ui
{

namespace
{

// Tests the velocity card through its setters, its callbacks and the fields of its bar. It covers
// how a centre and range are clamped to MIDI velocities, how random velocities spread for a given
// Q, the values of the shape curve, and which of the last chord's dots carries the bass colour. It
// also covers where the bar's labels and the knobs land and what the switches and knobs report.
// The fixture gives each test a card at its natural height and a seeded generator, so the
// 20000-draw statistics see the same numbers on each run. draws, mean and shareWithin turn a run
// of randomVelocity calls into the figures checked, and the CardShadows test at the end paints
// what drawChildShadows puts under a page's children.
class VelocityCard : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The layout test and the bar's 96-pixel height below both depend on the card having this
        // natural height.
        card.setSize (420, mup::MidiVelocity::naturalHeight());
        // A fixed seed makes randomVelocity return the same sequence each run, so the means and
        // shares below are checked against one repeatable sample.
        card.generator.seed (20240611u);
    }

    // Each call advances the card's own generator, so a second call in the same test continues the
    // sequence instead of repeating it.
    std::vector<int> draws (int count)
    {
        std::vector<int> v;
        for (int i = 0; i < count; ++i)
            v.push_back (card.randomVelocity());
        return v;
    }

    mup::MidiVelocity card;
};

// The statistical test compares this average with the centre, 64, within a tolerance.
double mean (const std::vector<int>& v)
{
    double sum = 0;
    for (int x : v)
        sum += x;
    return sum / (double) v.size();
}

// Gives the share of draws in the inclusive band lo..hi. For example, 54..74 holds 21 of the 81
// values of 24..104, about 26% if every value were equally likely.
double shareWithin (const std::vector<int>& v, int lo, int hi)
{
    return (double) std::count_if (v.begin(), v.end(), [=] (int x) { return x >= lo && x <= hi; }) / (double) v.size();
}

} // namespace

TEST_F (VelocityCard, RangeIsClampedToMidiVelocities)
{
    struct Case
    {
        int centre, range, lo, hi;
    };
    // Each case is centre, range, expected low and expected high. 80 ± 15 gives 65..95; 10 ± 15
    // would reach -5 and is clamped to 0..25; 120 ± 15 would reach 135 and is clamped to 105..127;
    // a zero range gives the centre alone. The bar gets the same clamped ends, while its centre
    // stays the one that was set.
    for (const auto& c : { Case { 80, 15, 65, 95 }, Case { 10, 15, 0, 25 }, Case { 120, 15, 105, 127 }, Case { 64, 0, 64, 64 } })
    {
        card.setVelocityCenter (c.centre);
        card.setVelocityRange (c.range);
        EXPECT_EQ (card.velocityMin(), c.lo) << c.centre << " ± " << c.range;
        EXPECT_EQ (card.velocityMax(), c.hi) << c.centre << " ± " << c.range;
        EXPECT_EQ (card.bar.lo, c.lo);
        EXPECT_EQ (card.bar.hi, c.hi);
        EXPECT_EQ (card.bar.centre, c.centre);
    }
}

TEST_F (VelocityCard, ZeroRangeGivesTheCentreWithoutDrawing)
{
    card.setVelocityCenter (90);
    card.setVelocityRange (0);
    // A copy of the generator's state, compared after the call. Equality shows a zero range
    // returns the centre without drawing, so later random velocities are not shifted.
    const auto before = card.generator;
    EXPECT_EQ (card.randomVelocity(), 90);
    EXPECT_TRUE (before == card.generator) << "no number drawn";
}

TEST_F (VelocityCard, RandomVelocitiesStayInRangeWithTheChosenShape)
{
    card.setVelocityCenter (64);
    card.setVelocityRange (40); // 24 .. 104

    // Bell: centred on the middle, most draws near it, the edges rare.
    card.setVelocityQ (8.0);
    // For comparison, a flat spread over 24..104 would put about 26% in 54..74 and about 27% in
    // the two outer 11-value bands. The bounds below therefore tell a bell apart from a flat draw.
    auto v = draws (20000);
    EXPECT_TRUE (std::all_of (v.begin(), v.end(), [] (int x) { return x >= 24 && x <= 104; }));
    EXPECT_NEAR (mean (v), 64.0, 0.5);
    EXPECT_GT (shareWithin (v, 54, 74), 0.6);
    EXPECT_LT (shareWithin (v, 24, 34) + shareWithin (v, 94, 104), 0.01);

    // Flat: every part of the range about equally likely.
    card.setVelocityQ (1.0);
    // 24..43 and 85..104 are 20 of the 81 values each, about 24.7% if the spread is flat, hence
    // the expected 0.25 within 0.03.
    v = draws (20000);
    EXPECT_NEAR (mean (v), 64.0, 0.8);
    EXPECT_NEAR (shareWithin (v, 24, 43), 0.25, 0.03);
    EXPECT_NEAR (shareWithin (v, 85, 104), 0.25, 0.03);

    // U: the ends favoured over the middle.
    card.setVelocityQ (0.3);
    // The outer six values at each end are 12 of 81, about 15% if flat, and must hold over 40%.
    // The middle 59..69 would hold about 14% if flat and must stay under 10%. The range check is
    // repeated for this shape, which puts most draws at the ends.
    v = draws (20000);
    EXPECT_NEAR (mean (v), 64.0, 1.0);
    EXPECT_GT (shareWithin (v, 24, 29) + shareWithin (v, 99, 104), 0.4);
    EXPECT_LT (shareWithin (v, 59, 69), 0.1);
    EXPECT_TRUE (std::all_of (v.begin(), v.end(), [] (int x) { return x >= 24 && x <= 104; }));
}

TEST_F (VelocityCard, ShapeReachesOneAtItsPeak)
{
    struct Case
    {
        double q, x;
        float expected;
    };
    // Each case is a Q, a position x in 0..1 and the expected value within 0.0005. At Q 1 the
    // curve is 1 everywhere; at Q 3 it peaks at 1 in the middle, and both ends and x 0.02 give
    // 0.0061; at Q 0.5 the ends reach 1 and the middle drops to 0.28.
    const Case cases[] = {
        { 1.0, 0.1, 1.0f },
        { 1.0, 0.5, 1.0f },
        { 1.0, 0.97, 1.0f },
        { 3.0, 0.5, 1.0f },
        { 3.0, 0.0, 0.0061f },
        { 3.0, 1.0, 0.0061f },
        { 3.0, 0.02, 0.0061f },
        { 0.5, 0.0, 1.0f },
        { 0.5, 1.0, 1.0f },
        { 0.5, 0.5, 0.28f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (mup::MidiVelocity::shapeAt (c.q, c.x), c.expected, 0.0005f) << "q " << c.q << " x " << c.x;

    // Equal values at 0.3 and 0.7 show the curve is mirrored around 0.5. The next check puts 0.3
    // below the peak, so the equality is not just two ones.
    EXPECT_FLOAT_EQ (mup::MidiVelocity::shapeAt (3.0, 0.3), mup::MidiVelocity::shapeAt (3.0, 0.7)) << "symmetric";
    EXPECT_LT (mup::MidiVelocity::shapeAt (3.0, 0.3), 1.0f);
}

TEST_F (VelocityCard, TheLastChordMarksItsBassDotOnlyWhenThatDotIsTheBass)
{
    // The bass velocity is set to the value the chords below start with, so the first dot and the
    // bass marker can coincide.
    card.setBassVelocityConstant (100);

    card.addVelocities ({ 100 });
    EXPECT_FALSE (card.bar.showBass) << "a one-note chord has no bass to mark";
    EXPECT_FALSE (card.bar.marksFirstDotAsBass());

    // Three notes starting at the bass's 100: the first dot now counts as the bass.
    card.addVelocities ({ 100, 70, 75 });
    EXPECT_TRUE (card.bar.marksFirstDotAsBass());

    // Sixteen velocities, 100 then 61 to 75: one more than the 15 the bar holds, so the list
    // overflows at its front.
    juce::Array<int> sixteen { 100 };
    for (int i = 1; i < 16; ++i)
        sixteen.add (60 + i);
    card.addVelocities (sixteen);
    EXPECT_EQ (card.bar.velocities.size(), 15) << "the first velocity is dropped";
    EXPECT_EQ (card.bar.velocities.getFirst(), 61);
    EXPECT_TRUE (card.bar.showBass) << "the bass marker still shows the bass velocity";
    EXPECT_FALSE (card.bar.marksFirstDotAsBass()) << "but no other note's dot is coloured as the bass";

    card.updateBar(); // a later knob move keeps the list as it is
    EXPECT_FALSE (card.bar.marksFirstDotAsBass());

    // What a user sees: the bass colour only in the marker bar, none on the dot row left of it.
    card.bar.setSize (300, 110);
    const auto image = paint (card.bar);
    // The row of the dot centres at the 110-high design size, where no scaling applies; the marker
    // strip checked next lies below it, from row 80.
    const int dotY = 66;
    const float x61 = card.bar.xOf (61);
    EXPECT_FALSE (containsColourNear (image, MUPColors::COLOR_ACCENT_BASS, 30, juce::Rectangle<int> ((int) x61 - 3, dotY - 3, 6, 6)));
    EXPECT_TRUE (containsColourNear (image, MUPColors::COLOR_ACCENT_BASS, 30, juce::Rectangle<int> ((int) card.bar.xOf (100) - 2, 80, 4, 8)));
}

TEST_F (VelocityCard, TheBarsLabelsSitWhollyInsideItBelowTheScale)
{
    // At the card's natural size the bar is 96 high, shorter than its 110-high design: a label line
    // at design height 98 would run its 13-high box past the bar and draw the labels over the
    // outline, cut off at the edge. The line rises just enough to stay inside.
    card.setBassVelocityConstant (110);
    card.addVelocities ({ 110, 72, 80, 91 });
    // Stops the test if the natural height changes, since the scale factor below assumes 96.
    ASSERT_EQ (card.bar.getHeight(), 96);
    const int h = card.bar.getHeight();
    // The design-to-pixel scale, 96 / 110 ≈ 0.873. The scale's bottom at design row 86 lands on
    // pixel row ceil(75.1) = 76, and the bass label's column starts at ceil(80.3) + 1 = 82.
    const float sy = (float) h / 110.0f;
    // Each contrasting theme is tried, because the labels are found by their colour against that
    // theme's background.
    for (const auto* theme : kContrastingThemes)
    {
        useTheme (theme);
        const auto image = paint (card.bar);
        const auto scaleBottom = (int) std::ceil (86.0f * sy);
        const auto bassX = (int) card.bar.xOf (110);
        struct Label
        {
            const char* what;
            juce::Colour colour;
            juce::Rectangle<int> column;
        };
        const Label labels[] = {
            { "0", MUPColors::COLOR_TEXT_DIM, { (int) card.bar.xOf (0), 0, 30, h } },
            { "127", MUPColors::COLOR_TEXT_DIM, { (int) card.bar.xOf (127) - 30, 0, 30, h } },
            { "Bass", MUPColors::COLOR_ACCENT_BASS, { bassX - 30, (int) std::ceil (92.0f * sy) + 1, 60, h } },
        };
        for (const auto& label : labels)
        {
            // Trims a column so it starts at the scale's bottom, 76, when it starts above it, so
            // the scale's own ink is not taken for a label. The 0 and 127 columns lose their top
            // 76 rows; the bass column, starting at 82, loses none.
            const auto column = label.column.withTrimmedTop (std::max (label.column.getY(), scaleBottom) - label.column.getY());
            const auto ink = boundsOfColour (image, label.colour, 40, column);
            ASSERT_FALSE (ink.isEmpty()) << theme << ": " << label.what;
            // An ink bottom of at most h - 2 = 94 keeps each label two rows clear of the bar's
            // lower edge.
            EXPECT_LE (ink.getBottom(), h - 2) << theme << ": " << label.what << " clear of the outline, ink " << ink.toString();
        }
    }
}

TEST_F (VelocityCard, BassSwitchReportsTheKnobsVelocityOrNone)
{
    card.setSize (420, mup::MidiVelocity::naturalHeight());
    // The card is shown in a window so that the clicks below reach its switch.
    TestWindow window (card, card.getWidth(), card.getHeight(), false);
    std::vector<std::optional<int>> reported;
    card.onBassVelocityChange = [&] (std::optional<int> v) { reported.push_back (v); };

    // A disabled bass knob means the switch is off, and moving the knob then reports nothing.
    EXPECT_FALSE (card.bassKnob.isEnabled());
    card.bassKnob.setValue (100, juce::sendNotification);
    EXPECT_TRUE (reported.empty()) << "the knob reports only while the switch is on";

    // Switching on reports the knob's 100, moving the knob reports 90, and switching off reports
    // none: three reports, in that order.
    click (card.bassSwitch, centreOf (card.bassSwitch));
    EXPECT_TRUE (card.bassKnob.isEnabled());
    card.bassKnob.setValue (90, juce::sendNotification);
    click (card.bassSwitch, centreOf (card.bassSwitch));

    ASSERT_EQ (reported.size(), 3u);
    EXPECT_EQ (reported[0], std::optional<int> (100));
    EXPECT_EQ (reported[1], std::optional<int> (90));
    EXPECT_EQ (reported[2], std::nullopt);
    EXPECT_FALSE (card.bar.showBass);
    EXPECT_EQ (card.bar.bassVelocity, 90) << "the bar keeps the knob's value for when it is switched on";
}

TEST_F (VelocityCard, KnobsReportCentreAndRangeAndSettersStayQuiet)
{
    juce::StringArray calls;
    card.onCentreRangeChange = [&] (int c, int r) { calls.add (juce::String (c) + "/" + juce::String (r)); };
    card.onQChange = [&] (double q) { calls.add ("q " + juce::String (q, 1)); };
    card.onRandomChange = [&] (bool on) { calls.add (on ? "random on" : "random off"); };

    // None of these setters calls any of the three callbacks. Q 20 is clamped to 8, and turning
    // random off draws the bar at half alpha.
    card.setVelocityCenter (70);
    card.setVelocityRange (10);
    card.setVelocityQ (20.0);
    EXPECT_DOUBLE_EQ (card.q, 8.0) << "Q is clamped";
    card.setRandomOn (false);
    EXPECT_NEAR (card.bar.getAlpha(), 0.5f, 0.01f);
    EXPECT_TRUE (calls.isEmpty());

    // Each knob reports centre and range together, taking the other value as it stands. The centre
    // knob gives 100 with the range of 10 set above, the range knob then gives 100/20, and the Q
    // knob gives 1.5 formatted to one decimal.
    card.centreKnob.setValue (100, juce::sendNotification);
    card.rangeKnob.setValue (20, juce::sendNotification);
    card.qKnob.setValue (1.5, juce::sendNotification);
    EXPECT_EQ (calls, juce::StringArray ({ "100/10", "100/20", "q 1.5" }));
    // The bar follows the knobs: 100 ± 20 gives 80..120.
    EXPECT_EQ (card.bar.lo, 80);
    EXPECT_EQ (card.bar.hi, 120);

    TestWindow window (card, card.getWidth(), card.getHeight(), false);
    // Unlike the setter, a click on the switch reports the change, and the bar returns to full
    // alpha.
    click (card.randomSwitch, centreOf (card.randomSwitch));
    EXPECT_EQ (calls[3], "random on");
    EXPECT_FLOAT_EQ (card.bar.getAlpha(), 1.0f);
}

TEST_F (VelocityCard, KnobsShareTheRowInFourColumns)
{
    card.setSize (420, mup::MidiVelocity::naturalHeight());
    // The inner width, 420 less 14 on each side, is 392, split into four columns of 98.
    const int q4 = (420 - 28) / 4;
    int column = 0;
    for (const auto* knob : { &card.centreKnob, &card.rangeKnob, &card.qKnob, &card.bassKnob })
    {
        const int width = std::min (knob->naturalWidth(), q4);
        // Each knob is centred in its column, with its width capped at 98: a knob 80 wide in the
        // second column sits at 14 + 98 + 9 = 121. Vertically it is centred between 12 below the
        // bar and 14 above the card's bottom.
        EXPECT_EQ (knob->getX(), 14 + column * q4 + (q4 - width) / 2) << knob->getLabel();
        EXPECT_EQ (knob->getY(), card.bar.getBottom() + 12 + (card.getHeight() - 14 - card.bar.getBottom() - 12 - knob->getHeight()) / 2);
        ++column;
    }
    EXPECT_EQ (card.bar.getBounds(), juce::Rectangle<int> (14, 54, 392, 96)) << "268 high: the bar gets 96";
    // The switch's right edge sits on the right margin.
    EXPECT_EQ (card.bassSwitch.getRight(), 420 - 14);
}

//==============================================================================================

class CardShadows : public UiTest
{
};

TEST_F (CardShadows, LieUnderVisibleCardsOfPositiveSizeOnly)
{
    // Four children of one page: one plain, one hidden, one of zero width, and one carrying the
    // noShadow property.
    juce::Component page, shown, hidden, empty, flagged;
    for (auto* c : { &shown, &hidden, &empty, &flagged })
        page.addAndMakeVisible (c);
    page.setSize (300, 100);
    shown.setBounds (10, 10, 40, 40);
    hidden.setBounds (70, 10, 40, 40);
    hidden.setVisible (false);
    empty.setBounds (130, 10, 0, 40);
    flagged.setBounds (190, 10, 40, 40);
    flagged.getProperties().set ("noShadow", true);

    const auto background = juce::Colour (0xFF102030);
    const auto image = paint (
        300, 100, [&] (juce::Graphics& g) { mup::chords::cards::drawChildShadows (g, page); }, background);
    // Only the plain card casts a shadow. The border colour, within a tolerance of 2, covers its
    // 40 × 40 size moved 5 right and 5 down, with nothing from the other three.
    EXPECT_EQ (boundsOfColour (image, MUPColors::COLOR_BORDER, 2), juce::Rectangle<int> (15, 15, 40, 40));
}

} // namespace mup::test::ui
