// The strum card: settings to controls and back, strumming off, and the timeline's markers.
#include "midi/pages/MidiStrum.h"
#include "theme/MupDesign.h"
#include "ui/UiTestKit.h"

namespace mup::test::ui
{

namespace
{

// Fixture with a 600-wide card; onChange appends each reported record to reported, so tests check
// how many reports came and what each held.
class StrumCard : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        card.setSize (600, mup::MidiStrum::naturalHeight());
        card.onChange = [this] (const mup::StrumSettings& s) { reported.push_back (s); };
    }

    mup::MidiStrum card;
    std::vector<mup::StrumSettings> reported;
};

// Arguments follow the order of the StrumSettings brace initialiser: enabled, spread, jitter,
// direction, bass mode, scope.
mup::StrumSettings settings (bool enabled, int spread, int jitter, int direction, int bassMode, int scope)
{
    return { enabled, spread, jitter, direction, bassMode, scope };
}

} // namespace

// A fresh card holds the default spread, reading 30 ms, with direction Random, bass index 1 and
// inversions on; with strumming off, the spread knob is disabled and the timeline drawn at half
// alpha.
TEST_F (StrumCard, StartsWithTheDefaultsAndStrummingOff)
{
    const mup::StrumSettings defaults;
    EXPECT_EQ (card.settings.spreadMs, defaults.spreadMs);
    EXPECT_EQ (card.directionBox.getText(), "Random");
    EXPECT_EQ (card.bassControl.getSelectedIndex(), 1);
    EXPECT_TRUE (card.inversionsSwitch.getToggleState());
    EXPECT_FALSE (card.spreadKnob.isEnabled());
    EXPECT_NEAR (card.timeline.getAlpha(), 0.5f, 0.01f);
    EXPECT_EQ (card.spreadKnob.valueText(), "30 ms");
}

TEST_F (StrumCard, SettingsMapOntoTheControls)
{
    struct Case
    {
        mup::StrumSettings in;
        const char* direction;
        const char* bass;
        bool inversions;
        int storedDirection, storedBass, storedScope;
    };
    // Direction 0 is Up, 3 Outward and 4 Random; bass 0, 1 and 2 are Participate, First and On
    // Beat; scope 1 turns the inversions switch on. In the last two cases all three values are out
    // of range, and each is stored and shown as 0.
    const Case cases[] = {
        { settings (true, 120, 7, 4, 2, 1), "Random", "On Beat", true, 4, 2, 1 },
        { settings (true, 0, 0, 0, 0, 0), "Up", "Participate", false, 0, 0, 0 },
        { settings (true, 30, 15, 3, 1, 1), "Outward", "First", true, 3, 1, 1 },
        { settings (true, 30, 15, 7, 5, 2), "Up", "Participate", false, 0, 0, 0 },    // out of range
        { settings (true, 30, 15, -1, -3, -1), "Up", "Participate", false, 0, 0, 0 }, //
    };
    for (const auto& c : cases)
    {
        card.setSettings (c.in);
        SCOPED_TRACE (juce::String ("direction ") + juce::String (c.in.direction) + " bass " + juce::String (c.in.bassMode));
        EXPECT_EQ (card.directionBox.getText(), c.direction);
        EXPECT_EQ (card.bassControl.getOptions()[card.bassControl.getSelectedIndex()], c.bass);
        EXPECT_EQ (card.inversionsSwitch.getToggleState(), c.inversions);
        EXPECT_EQ (juce::roundToInt (card.spreadKnob.getValue()), c.in.spreadMs);
        EXPECT_EQ (juce::roundToInt (card.jitterKnob.getValue()), c.in.jitterMs);
        EXPECT_EQ (card.timeline.spreadMs, c.in.spreadMs);
        // The card holds what it shows, so a later change never reports a hidden value.
        EXPECT_EQ (card.settings.direction, c.storedDirection);
        EXPECT_EQ (card.settings.bassMode, c.storedBass);
        EXPECT_EQ (card.settings.scope, c.storedScope);
    }
    EXPECT_TRUE (reported.empty()) << "setSettings never reports";
}

// Each control reports the whole record, merging its change into what the card holds, so the fifth
// report still carries direction 3 and spread 80. Direction box id 1 is direction 0 and id 4 is
// direction 3.
TEST_F (StrumCard, EveryControlReportsTheWholeRecord)
{
    card.setSettings (settings (true, 30, 15, 4, 1, 1));

    card.directionBox.setSelectedId (1, juce::sendNotificationSync); // Up
    card.directionBox.setSelectedId (4, juce::sendNotificationSync); // Outward
    card.bassControl.setSelectedIndex (2, juce::sendNotification);
    card.spreadKnob.setValue (80, juce::sendNotification);
    card.jitterKnob.setValue (4, juce::sendNotification);

    ASSERT_EQ (reported.size(), 5u);
    EXPECT_EQ (reported[0].direction, 0);
    EXPECT_EQ (reported[1].direction, 3);
    EXPECT_EQ (reported[2].bassMode, 2);
    EXPECT_EQ (reported[3].spreadMs, 80);
    EXPECT_EQ (card.timeline.spreadMs, 80) << "the timeline rescales with the spread";
    EXPECT_EQ (reported[4].jitterMs, 4);
    EXPECT_EQ (reported[4].spreadMs, 80);
    EXPECT_EQ (reported[4].direction, 3);
    EXPECT_TRUE (reported[4].enabled);
}

// Switching off reports enabled false with spread and jitter kept, disables the other controls and
// dims the timeline. Clicks on disabled controls report nothing; after switching on again, the
// inversions click gives the third report with scope 0.
TEST_F (StrumCard, SwitchingStrummingOffDisablesTheRestButKeepsTheSettings)
{
    card.setSettings (settings (true, 90, 20, 1, 1, 1));
    TestWindow window (card, card.getWidth(), card.getHeight(), false);

    click (card.enableSwitch, centreOf (card.enableSwitch));
    ASSERT_EQ (reported.size(), 1u);
    EXPECT_FALSE (reported[0].enabled);
    EXPECT_EQ (reported[0].spreadMs, 90);
    EXPECT_EQ (reported[0].jitterMs, 20);
    for (const juce::Component* c : { (juce::Component*) &card.spreadKnob, (juce::Component*) &card.jitterKnob,
                                      (juce::Component*) &card.directionBox, (juce::Component*) &card.bassControl,
                                      (juce::Component*) &card.inversionsSwitch })
        EXPECT_FALSE (c->isEnabled());
    EXPECT_TRUE (card.enableSwitch.isEnabled());
    EXPECT_NEAR (card.timeline.getAlpha(), 0.5f, 0.01f);

    click (card.inversionsSwitch, centreOf (card.inversionsSwitch));
    EXPECT_EQ (reported.size(), 1u) << "a disabled switch reports nothing";

    click (card.enableSwitch, centreOf (card.enableSwitch));
    click (card.inversionsSwitch, centreOf (card.inversionsSwitch));
    ASSERT_EQ (reported.size(), 3u);
    EXPECT_EQ (reported[2].scope, 0);
}

TEST_F (StrumCard, MarkersStandAtTheirTimeAndVelocity)
{
    // Strumming is on so the timeline is at full alpha; at half alpha the markers' colours would
    // be blended and miss the accent check.
    card.setSettings (settings (true, 30, 15, 0, 0, 1)); // a dimmed timeline would blend the markers
    auto& t = card.timeline;
    // Trace: the time axis is 400 - 2 * 14 = 372 px from x 14; the base line is at 112 with 100 px
    // above it, so velocity v stands at 112 - 100 * v / 127.
    t.setSize (400, 124); // C = 372 wide, E = 100 high, base line at 112

    struct Case
    {
        int spread, timeMs, velocity;
        float x, y;
    };
    // With spread 0 the divisor is taken as 1 and time 0 maps to x 14; 45 ms beyond a 30 ms spread
    // clamps to 386; 15 of 30 ms is half way, x 200; velocity 127 reaches y 12 and velocity 0
    // stays on the base line.
    const Case cases[] = {
        { 0, 0, 100, 14.0f, 112.0f - 100.0f * 100 / 127 },          // divisor 1: time 0 at the left end
        { 30, 45, 64, 14.0f + 372.0f, 112.0f - 100.0f * 64 / 127 }, // beyond the spread: clamped right
        { 30, 15, 127, 14.0f + 186.0f, 12.0f },                     // full velocity reaches the top of the axis
        { 30, 15, 0, 14.0f + 186.0f, 112.0f },                      // velocity 0: only the head, on the base line
    };
    for (const auto& c : cases)
    {
        t.spreadMs = c.spread;
        const auto p = t.markerPosition ({ 60, (std::uint8_t) c.velocity, c.timeMs });
        EXPECT_NEAR (p.x, c.x, 0.01f) << c.spread << " " << c.timeMs;
        EXPECT_NEAR (p.y, c.y, 0.01f) << c.spread << " " << c.timeMs;
    }

    // The note at 0 ms and velocity 127 puts its head near (14, 12); the note at 15 ms and 64
    // stands at x 200 from y 62 down; the note at 30 ms and 100 stands at x 386 from y 33 down.
    // With no notes, nothing is in the accent colour.
    for (const auto* theme : kContrastingThemes)
    {
        useTheme (theme);
        t.spreadMs = 30;
        card.setLastPlayed ({ { 48, 127, 0 }, { 52, 64, 15 }, { 55, 100, 30 } });
        auto image = paint (t);
        savePng (image, juce::String ("midi-strum-timeline-") + theme);
        EXPECT_TRUE (containsColourNear (image, MUPColors::COLOR_ACCENT, 10, { 12, 12, 5, 5 })) << "head of the first note";
        EXPECT_TRUE (containsColourNear (image, MUPColors::COLOR_ACCENT, 10, { 199, 70, 3, 30 })) << "stem of the second";
        EXPECT_TRUE (containsColourNear (image, MUPColors::COLOR_ACCENT, 10, { 384, 40, 3, 60 })) << "stem of the last";

        card.setLastPlayed ({}); // a chord played without strumming
        image = paint (t);
        EXPECT_FALSE (containsColourNear (image, MUPColors::COLOR_ACCENT, 10));
    }
}

// At 600 wide the timeline spans 572 = 600 - 2 * 14; the knobs fit a 160 px column, the direction
// caption starts 10 px after it, the bass control sits 38 px below the direction box, and
// inversions end at 586.
TEST_F (StrumCard, LayoutKeepsKnobsLeftAndTheSelectorsRight)
{
    EXPECT_EQ (card.timeline.getBounds(), juce::Rectangle<int> (14, 54, 572, 96));
    EXPECT_EQ (card.enableSwitch.getBounds(), juce::Rectangle<int> (14, 17, 34, 24));
    EXPECT_EQ (card.inversionsSwitch.getRight(), 600 - 14);
    EXPECT_LE (card.jitterKnob.getRight(), 14 + 160);
    EXPECT_EQ (card.directionCaptionArea.getX(), 14 + 160 + 10);
    EXPECT_EQ (card.directionBox.getX(), card.directionCaptionArea.getRight());
    EXPECT_EQ (card.bassControl.getY(), card.directionBox.getY() + 38);
    EXPECT_LE (card.directionBox.getWidth(), 150);
}

} // namespace mup::test::ui
