// The keyboard monitor (velocity colours of held and sent notes, bars, pedals, height for width)
// and the sync card (tempo, elapsed time, tap tempo texts).
#include "midi/pages/MidiPiano.h"
#include "midi/pages/MidiSync.h"
#include "theme/MupDesign.h"
#include "ui/UiTestKit.h"

namespace mup::test::ui
{

namespace
{

// The fixture owns a MidiPiano directly, with no pane or engine, so each check drives it through
// its own setters.
class KeyboardMonitor : public UiTest
{
protected:
    /** The colour a key is lit in, or transparent when it is not lit. */
    juce::Colour lit (int note) const
    {
        const auto* h = monitor.keyboard.highlightFor (note);
        // An unlit key gives a default-constructed Colour, which is transparent.
        return h != nullptr ? h->colour : juce::Colour();
    }

    float hueOf (int note) const { return lit (note).getHue(); }

    mup::MidiPiano monitor;
};

} // namespace

TEST_F (KeyboardMonitor, ShowsSevenOctavesFromMidi12AndIgnoresTheMouse)
{
    // Seven octaves of seven white keys make 49, running from note 12 to note 95.
    EXPECT_EQ (monitor.keyboard.getWhiteKeys().size(), 49u);
    EXPECT_EQ (monitor.keyboard.getWhiteKeys().front(), 12);
    EXPECT_EQ (monitor.keyboard.getWhiteKeys().back(), 95);
    EXPECT_FALSE (monitor.keyboard.clicksEnabled);
    EXPECT_EQ (monitor.keyboard.viewportMode, mup::PianoWidget::ViewportMode::Fixed);
}

TEST_F (KeyboardMonitor, LightsHeldAndSentNotesInVelocityColours)
{
    // The arguments are input notes, input velocities, output notes and output velocities, paired
    // by position. Note 65 has no input velocity, and output note 67 has none either.
    monitor.setNotesActive ({ 60, 62, 64, 65 }, { 127, 0, 100 }, { 64, 67 }, { 51 });

    EXPECT_NEAR (hueOf (60), 0.0f, 0.01f) << "velocity 127 is pure red";
    EXPECT_NEAR (hueOf (62), 0.667f, 0.01f) << "velocity 0 is blue";
    // Held at 100 and sent at 51, note 64 is lit at their integer mean, (100 + 51) / 2 = 75.
    EXPECT_EQ (lit (64), mup::MidiPiano::velocityColour (75)) << "held and sent: the mean of 100 and 51";
    EXPECT_EQ (lit (65), mup::MidiPiano::velocityColour (64)) << "a missing input velocity counts as 64";
    EXPECT_EQ (lit (67), mup::MidiPiano::velocityColour (64)) << "a missing output velocity counts as 64";
    EXPECT_EQ (lit (61), juce::Colour());

    // A new call replaces everything shown before.
    monitor.setNotesActive ({ 70 }, { 10 }, {}, {});
    EXPECT_EQ (lit (60), juce::Colour());
    EXPECT_EQ (lit (70), mup::MidiPiano::velocityColour (10));
}

TEST_F (KeyboardMonitor, VelocityColoursGoFromBlueToRedWithFullSaturation)
{
    // The hue falls linearly from 0.667 (blue) at velocity 0 to 0 (red) at 127. Out-of-range
    // velocities clamp, so 200 gives red and -5 gives blue.
    const std::pair<int, float> cases[] = { { 0, 0.667f }, { 64, 0.667f - 0.667f * 64 / 127 }, { 127, 0.0f }, { 200, 0.0f }, { -5, 0.667f } };
    for (const auto& [velocity, hue] : cases)
    {
        const auto c = mup::MidiPiano::velocityColour (velocity);
        EXPECT_NEAR (c.getHue(), hue, 0.01f) << velocity;
        EXPECT_NEAR (c.getSaturation(), 0.85f, 0.01f) << velocity;
        EXPECT_NEAR (c.getBrightness(), 1.0f, 0.01f) << velocity;
        EXPECT_TRUE (c.isOpaque());
    }
}

TEST_F (KeyboardMonitor, PedalsAnswerToTheirExactNames)
{
    // Pedal names are matched case-sensitively, so lowercase "sustain" changes nothing.
    monitor.setPedal ("sustain", true);
    EXPECT_FALSE (monitor.sustainOn);
    monitor.setPedal ("Sustain", true);
    monitor.setPedal ("Soft", true);
    EXPECT_TRUE (monitor.sustainDot.on);
    EXPECT_TRUE (monitor.softDot.on);
    monitor.setPedal ("Soft", false);
    EXPECT_FALSE (monitor.softOn);
    EXPECT_TRUE (monitor.sustainOn);
}

TEST_F (KeyboardMonitor, PitchBendFillsFromTheCentreAndTheWheelFromTheBottom)
{
    // The bars need a real size before they are painted.
    monitor.setSize (900, monitor.heightForWidth (900));
    const auto barImage = [&] (mup::MidiPianoBar& bar) { return paint (bar); };
    const auto accentIn = [&] (const juce::Image& image, bool upperHalf) {
        const int h = image.getHeight();
        // The sample area is inset 3 px at the sides and kept away from the top, the bottom and
        // the centre line, so only the fill is measured in each half.
        const juce::Rectangle<int> half (3, upperHalf ? 4 : h / 2 + 2, image.getWidth() - 6, h / 2 - 6);
        return fractionNear (image, MUPColors::COLOR_ACCENT, 8, half);
    };

    // 8192 is the centre of the 14-bit range, so neither half is filled.
    monitor.setPitchBend (8192);
    auto image = barImage (monitor.pitchBendBar);
    EXPECT_LT (accentIn (image, true), 0.05f);
    EXPECT_LT (accentIn (image, false), 0.05f);
    EXPECT_TRUE (containsColourNear (image, MUPColors::COLOR_BORDER, 8, { 3, image.getHeight() / 2 - 1, 4, 2 })) << "centre line";

    monitor.setPitchBend (16383);
    image = barImage (monitor.pitchBendBar);
    EXPECT_GT (accentIn (image, true), 0.9f);
    EXPECT_LT (accentIn (image, false), 0.05f);

    monitor.setPitchBend (0);
    image = barImage (monitor.pitchBendBar);
    EXPECT_LT (accentIn (image, true), 0.05f);
    EXPECT_GT (accentIn (image, false), 0.9f);

    monitor.setModWheel (127);
    EXPECT_GT (accentIn (barImage (monitor.modWheelBar), true), 0.9f);
    // 64 is about half of 127, so the wheel fills the lower half and leaves the upper half nearly
    // empty.
    monitor.setModWheel (64);
    image = barImage (monitor.modWheelBar);
    EXPECT_LT (accentIn (image, true), 0.1f);
    EXPECT_GT (accentIn (image, false), 0.9f);
}

TEST_F (KeyboardMonitor, HeightForWidthGrowsWithTheKeyboardWithinLimits)
{
    // The keyboard height stays within 96 to 132, and 68 is added for the rest of the monitor.
    // Widths up to 180 give the minimum.
    EXPECT_EQ (monitor.heightForWidth (180), 96 + 68);
    EXPECT_EQ (monitor.heightForWidth (100), 96 + 68);
    EXPECT_EQ (monitor.heightForWidth (5000), 132 + 68);
    const float aspect = mup::PianoWidget::naturalAspectRatio (49);
    // Beyond 180, the height comes from the keyboard's aspect ratio: 110 * aspect extra width
    // gives a keyboard 110 high.
    EXPECT_EQ (monitor.heightForWidth (180 + (int) std::lround (110 * aspect)), 110 + 68);
}

TEST_F (KeyboardMonitor, LayoutPutsBarsLeftPedalsRightAndTheKeyboardBetween)
{
    // Each edge sits 14 in. The two bars are 20 wide with a 10 gap, and the pedal dots are stacked
    // 38 apart on the right.
    monitor.setSize (1168, monitor.heightForWidth (1168));
    const auto pb = monitor.pitchBendBar.getBounds();
    const auto mw = monitor.modWheelBar.getBounds();
    EXPECT_EQ (pb.getX(), 14);
    EXPECT_EQ (pb.getY(), 54);
    EXPECT_EQ (mw.getX(), 14 + 20 + 10);
    EXPECT_EQ (pb.getBottom(), monitor.getHeight() - 14 - 16);
    EXPECT_EQ (monitor.sustainDot.getRight(), monitor.getWidth() - 14);
    EXPECT_EQ (monitor.softDot.getY(), monitor.sustainDot.getY() + 38);
    EXPECT_GE (monitor.keyboard.getX(), 14 + 50 + 20);
    EXPECT_LE (monitor.keyboard.getRight(), monitor.sustainDot.getX() - 10);
    EXPECT_GE (monitor.keyboard.getHeight(), 80);
}

//==============================================================================================

class SyncCard : public UiTest
{
protected:
    mup::MidiSync card;
};

TEST_F (SyncCard, ShowsTempoElapsedTimeAndTappedTempo)
{
    // "--.-" is shown until a tempo is set.
    EXPECT_EQ (card.bpmText, "--.-");
    card.setBPM (120.0);
    EXPECT_EQ (card.bpmText, "120.0");
    // Elapsed seconds are shown as minutes and seconds, truncated: 75.9 becomes "01:15".
    card.setElapsedTime (75.9);
    EXPECT_EQ (card.elapsedText, "01:15");

    card.setTransportState ("Running");
    // Only "Playing" marks the play button as primary, while "Running" does not.
    EXPECT_FALSE (card.playButton.isPrimary());
    card.setTransportState ("Playing");
    EXPECT_TRUE (card.playButton.isPrimary());

    card.setSize (520, mup::MidiSync::naturalHeight());
    // The same checks run under each contrasting theme, and each rendering is saved as an image.
    for (const auto* theme : kContrastingThemes)
    {
        useTheme (theme);
        auto image = paint (card);
        EXPECT_TRUE (containsColourNear (image, MUPColors::COLOR_TEXT_DIM, 30, card.tapBox)) << "\"--\" before a tap";
        EXPECT_FALSE (containsColourNear (image, MUPColors::COLOR_TEXT, 20, card.tapBox.withHeight (card.tapBox.getHeight() / 2)));
        card.setTempoTap (96.5);
        image = paint (card);
        EXPECT_TRUE (containsColourNear (image, MUPColors::COLOR_TEXT, 20, card.tapBox.withHeight (card.tapBox.getHeight() / 2)));
        savePng (image, juce::String ("midi-sync-") + theme);
        // The tap is reset so the next theme starts from the untapped "--".
        card.setTempoTap (0);
    }
}

TEST_F (SyncCard, ButtonsReportAndTheRowIsLaidOutLeftToRight)
{
    card.setSize (520, mup::MidiSync::naturalHeight());
    // The window puts the card on screen so the clicks reach its buttons.
    TestWindow window (card, card.getWidth(), card.getHeight(), false);
    juce::StringArray calls;
    card.onPlay = [&] { calls.add ("play"); };
    card.onStop = [&] { calls.add ("stop"); };
    card.onTap = [&] { calls.add ("tap"); };
    for (auto* b : { &card.playButton, &card.stopButton, &card.tapButton })
        click (*b, centreOf (*b));
    EXPECT_EQ (calls, juce::StringArray ({ "play", "stop", "tap" }));

    // The row starts 14 in. A 10 px gap follows the 112-wide tempo box (136), then a 4 px gap
    // after the 36-wide play button (176). The content row is 520 - 2 * 14 = 492 wide.
    EXPECT_EQ (card.bpmBox, juce::Rectangle<int> (14, 54, 112, 44));
    EXPECT_EQ (card.playButton.getBounds(), juce::Rectangle<int> (136, 62, 36, 28));
    EXPECT_EQ (card.stopButton.getX(), 176);
    EXPECT_EQ (card.transportBox.getX(), 226);
    EXPECT_EQ (card.tapButton.getRight(), 520 - 14);
    EXPECT_EQ (card.tapBox.getRight(), card.tapButton.getX() - 4);
    EXPECT_EQ (card.contentRow(), juce::Rectangle<int> (14, 54, 492, 44));
}

} // namespace mup::test::ui
