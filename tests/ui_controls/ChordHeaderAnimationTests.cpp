// The chord header's turning figures: 20 Hz while figures show on screen, and no timer at all
// while hidden, without figures or with the animation off; and the per-frame repaint that draws
// only the figure row.
#include "ui/controls/ChordHeader.h"

#include "JuceTestSupport.h"
#include "PaintProbe.h"
#include "theme/MupDesign.h"
#include "ui/UiTestKit.h"
#include "ui/controls/detail/Ink.h"

using mup::ui::ChordHeader;
namespace mup::test::ui
{

namespace
{

constexpr float kStep = juce::MathConstants<float>::pi / 80.0f;

ChordHeader::State chordWith (std::vector<int> intervals)
{
    ChordHeader::State s;
    s.degree = "I";
    s.name = "C";
    s.role = "Home";
    s.chips = { "C", "E", "G" };
    s.activeChip = 0;
    s.showLock = false;
    s.intervals = std::move (intervals);
    return s;
}

class ChordHeaderAnimation : public UiTest
{
protected:
    /** The timer's state as one readable value: rate, running, interval. */
    static std::string timerOf (const ChordHeader& h)
    {
        // Frames come every 50 ms, or slower where painting is dear (a sanitizer build paces them).
        const int interval = h.getTimerInterval();
        const auto every = interval >= 50 ? std::string ("50 ms or slower") : std::to_string (interval) + " ms";
        return std::to_string (h.getTimerHz()) + " Hz, " + (h.isTimerRunning() ? "running every " + every : "stopped");
    }

    /** Runs the message loop until the window has painted the header (which places its figures). */
    static bool painted (const ChordHeader& h)
    {
        return pumpMessagesUntil ([&] { return h.areFiguresPlaced(); });
    }
};

} // namespace

TEST_F (ChordHeaderAnimation, RatesFollowTheFiguresOnScreen)
{
    ChordHeader header;
    const std::string stopped = "0 Hz, stopped";
    const std::string fast = "20 Hz, running every 50 ms or slower";

    header.setState (chordWith ({ 0, 4, 7 }));
    EXPECT_EQ (timerOf (header), stopped) << "not animated";
    header.setFiguresAnimated (true);
    EXPECT_EQ (timerOf (header), stopped) << "animated but not on screen: nothing polls";

    {
        TestWindow window (header, 900, 88, false);
        ASSERT_TRUE (painted (header));
        EXPECT_EQ (timerOf (header), fast) << "on screen";

        // Two steps at least, however late the ticks come (a full turn, where the phase wraps, is
        // 160 steps).
        const float before = header.getPhase();
        const auto turned = [&] {
            const auto twoPi = juce::MathConstants<float>::twoPi;
            return std::fmod (header.getPhase() - before + twoPi, twoPi);
        };
        EXPECT_TRUE (settleUntil ([&] { return turned() > 1.5f * kStep; })) << "turns while showing";

        header.setVisible (false);
        EXPECT_EQ (timerOf (header), stopped) << "hidden itself";
        header.setVisible (true);
        EXPECT_EQ (timerOf (header), fast);

        window.host().setVisible (false);
        EXPECT_EQ (timerOf (header), stopped) << "its window hidden";
        window.host().setVisible (true);
        EXPECT_EQ (timerOf (header), fast);

        header.setState (chordWith ({}));
        EXPECT_EQ (timerOf (header), stopped) << "the chord ended";

        header.setState (chordWith ({ 0, 12, 24 }));
        ASSERT_TRUE (painted (header));
        EXPECT_TRUE (header.getFigures().empty());
        EXPECT_EQ (timerOf (header), stopped) << "octaves: intervals but no figure to turn";

        header.setState (chordWith ({ 0, 4, 7 }));
        header.setSize (260, 88);
        ASSERT_TRUE (painted (header));
        ASSERT_EQ (header.getFigurePlacement().count, 0);
        EXPECT_EQ (timerOf (header), stopped) << "figures but no room to show one";
        header.setSize (900, 88);
        ASSERT_TRUE (painted (header));
        EXPECT_EQ (timerOf (header), fast) << "room again";

        header.setFiguresAnimated (false);
        EXPECT_EQ (timerOf (header), stopped) << "animation turned off";
        header.setFiguresAnimated (true);
        header.setState (chordWith ({ 0, 3, 7 }));
        ASSERT_TRUE (painted (header));
        EXPECT_EQ (timerOf (header), fast);
    }
    EXPECT_EQ (timerOf (header), stopped) << "taken off the screen";
}

TEST_F (ChordHeaderAnimation, TicksTurnOnlyWhileShowing)
{
    ChordHeader header;
    header.setState (chordWith ({ 0, 7 }));
    header.setFiguresAnimated (true);

    // A tick while off screen turns nothing and leaves the timer stopped.
    header.timerCallback();
    EXPECT_FLOAT_EQ (header.getPhase(), 0.5f);
    EXPECT_FALSE (header.isTimerRunning());

    TestWindow window (header, 900, 88, false);
    ASSERT_TRUE (painted (header));
    header.stopTimer();
    const auto before = header.getFigures()[0].getBounds();
    const float phase = header.getPhase();
    header.timerCallback();
    EXPECT_NEAR (header.getPhase(), std::fmod (phase + kStep, juce::MathConstants<float>::twoPi), 1.0e-5f);
    EXPECT_NE (header.getFigures()[0].getBounds(), before) << "the curve is rebuilt at the new phase";

    // A full turn in 160 ticks; the phase stays in 0 .. 2 pi.
    header.stopTimer();
    for (int i = 1; i < 160; ++i)
    {
        header.timerCallback();
        header.stopTimer();
        ASSERT_GE (header.getPhase(), 0.0f);
        ASSERT_LT (header.getPhase(), juce::MathConstants<float>::twoPi);
    }
    EXPECT_NEAR (header.getPhase(), phase, 1.0e-3f);

    // A new chord keeps the phase reached so far.
    header.timerCallback();
    const float reached = header.getPhase();
    header.setState (chordWith ({ 0, 4 }));
    EXPECT_FLOAT_EQ (header.getPhase(), reached);
}

TEST_F (ChordHeaderAnimation, FrameRepaintDrawsTheSameFiguresAsAFullPaint)
{
    for (const char* theme : kContrastingThemes)
    {
        SCOPED_TRACE (theme);
        useTheme (theme);
        ChordHeader header;
        header.setState (chordWith ({ 0, 4, 7, 10 }));
        header.setSize (900, 88);

        const auto full = paintImage (900, 88, [&] (juce::Graphics& g) { header.paintEntireComponent (g, false); });
        ASSERT_TRUE (header.areFiguresPlaced());
        const auto area = header.getFigurePlacement().area;
        ASSERT_FALSE (area.isEmpty());
        savePng (full, juce::String ("chord-header-") + theme);

        // A frame paints into a picture of something else, clipped to the figure row: only that
        // row changes, and it matches the full paint exactly.
        auto frame = paintImage (900, 88, [] (juce::Graphics& g) { g.fillAll (juce::Colours::magenta); });
        {
            juce::Graphics g (frame);
            g.reduceClipRegion (area);
            header.paintEntireComponent (g, false);
        }
        int differing = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (frame.getPixelAt (x, y) != full.getPixelAt (x, y))
                    ++differing;
        EXPECT_EQ (differing, 0);
        EXPECT_TRUE (near (frame.getPixelAt (area.getX() - 1, area.getY()), juce::Colours::magenta));
        const auto fill = ChordHeader::functionColour (ChordHeader::tonic);
        const auto ink = mup::ui::detail::readableInk (fill, MUPColors::COLOR_TEXT_PRIMARY);
        EXPECT_GT (countColour (frame, area, blend (fill, ink, 0.85f), 60), 50) << "the curves, in the band's ink";
    }
}

} // namespace mup::test::ui
