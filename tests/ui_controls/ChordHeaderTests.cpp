// Chord header: interval figures, layout and height, figure placement, padlock clicks, the shared
// painters, and what the band looks like in its function colours.
#include "ui/controls/ChordHeader.h"

#include "PaintProbe.h"
#include "theme/MupDesign.h"
#include "theme/MupTokens.h"
#include "ui/UiTestKit.h"

#include <gtest/gtest.h>

#include <set>

using mup::ui::ChordHeader;
namespace mup::test::ui
{

namespace
{

// Fields set here give a predominant IV chord on F with its first chip active; fields left alone
// keep the State's defaults, which PadlockClicks and LayoutBoxes rely on to show the padlock. The
// intervals default to a major triad, and tests that care about the figures pass their own.
ChordHeader::State chordState (std::vector<int> intervals = { 0, 4, 7 })
{
    ChordHeader::State s;
    s.degree = "IV";
    s.name = "F";
    s.role = "Lift";
    s.detail = "root position";
    s.chips = { "F", "A", "C" };
    s.activeChip = 0;
    s.function = ChordHeader::predominant;
    s.intervals = std::move (intervals);
    return s;
}

// The header is both the event's component and its originator, and the press happened at the same
// point and instant with one click and no drag. The header's mouseUp can therefore be called
// directly, with no window and no earlier mouseDown.
juce::MouseEvent mouseUpAt (juce::Component& c, juce::Point<float> p, juce::ModifierKeys mods)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), p, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, p, now, 1, false };
}

} // namespace

class ChordHeaderTest : public UiTest
{
protected:
    /** The header at a size, painted once so that its figures are placed. */
    juce::Image paintAt (ChordHeader& header, int width, int height)
    {
        // The size is set before painting because placement depends on both width and height;
        // FigurePlacement reads the result only after this paint.
        header.setSize (width, height);
        return paint (header);
    }
};

// Each interval becomes at most one figure, labelled with its name and ratio. Unisons and octaves
// (0, 12, 24) give none, -5 folds to 7 and gives a fifth, and 14 folds to 2 and gives a major
// second. Only the first four figures are kept, so 17 is dropped in the six-interval case. Labels
// keep the order in which the intervals are given.
TEST_F (ChordHeaderTest, IntervalFiguresAndLabels)
{
    struct Case
    {
        const char* name;
        std::vector<int> intervals;
        std::vector<const char*> labels;
    };
    // The last two cases check the smallest and largest table entries alongside the tritone, and
    // that an empty interval list draws nothing.
    const Case cases[] = {
        { "major triad", { 0, 4, 7 }, { "M3 4:5", "P5 2:3" } },
        { "octaves only", { 0, 12, 24 }, {} },
        { "negative interval", { -5 }, { "P5 2:3" } },
        { "at most four", { 0, 4, 7, 10, 14, 17 }, { "M3 4:5", "P5 2:3", "m7 5:9", "M2 8:9" } },
        { "both ends of the table", { 1, 11, 6 }, { "m2 15:16", "M7 8:15", "TT 5:7" } },
        { "none", {}, {} },
    };
    for (const auto& c : cases)
    {
        ChordHeader header;
        header.setState (chordState (c.intervals));
        // Labels and figures are separate lists that must stay the same length; the label list's
        // size is an int, hence the cast.
        ASSERT_EQ (header.getFigureLabels().size(), (int) c.labels.size()) << c.name;
        ASSERT_EQ (header.getFigures().size(), c.labels.size()) << c.name;
        for (size_t i = 0; i < c.labels.size(); ++i)
        {
            EXPECT_EQ (header.getFigureLabels()[(int) i], c.labels[i]) << c.name;

            // A closed curve that fills the unit square.
            const auto& curve = header.getFigures()[i];
            // Each curve is drawn in unit coordinates and scaled at paint time, so it must stay
            // inside [0, 1] with a 1e-4 tolerance yet span at least 0.95 of each side.
            const auto bounds = curve.getBounds();
            EXPECT_GE (bounds.getX(), -1.0e-4f);
            EXPECT_GE (bounds.getY(), -1.0e-4f);
            EXPECT_LE (bounds.getRight(), 1.0001f);
            EXPECT_LE (bounds.getBottom(), 1.0001f);
            EXPECT_GT (bounds.getWidth(), 0.95f);
            EXPECT_GT (bounds.getHeight(), 0.95f);
            // The iterator's x1, y1 hold the end point of each element, so the first is where the
            // path starts and the last is where it ends.
            juce::Path::Iterator it (curve);
            ASSERT_TRUE (it.next());
            const juce::Point<float> first { it.x1, it.y1 };
            juce::Point<float> last;
            while (it.next())
                last = { it.x1, it.y1 };
            // The curve counts as closed when its end is within 1e-4 of its start.
            EXPECT_LT (first.getDistanceFrom (last), 1.0e-4f) << c.name;
        }
    }
}

TEST_F (ChordHeaderTest, FigureCurveIsTheRatiosLissajous)
{
    // A perfect fifth: x = sin (3t + phase), y = sin (2t). Its y reaches the top twice and its x
    // three times over one cycle.
    ChordHeader header;
    header.setState (chordState ({ 7 }));
    int yPeaks = 0;
    int xPeaks = 0;
    // An interval of 7 alone yields exactly one figure, the 2:3 curve.
    juce::Path::Iterator it (header.getFigures()[0]);
    std::vector<juce::Point<float>> points;
    while (it.next())
        points.push_back ({ it.x1, it.y1 });
    // With fewer than about 90 samples, peaks could fall between points and be missed.
    ASSERT_GT (points.size(), 90u);
    // A peak must rise from the previous point and not fall to the next, so a flat top of two
    // equal samples counts once. The 0.99 floor leaves out smaller bumps.
    for (size_t i = 1; i + 1 < points.size(); ++i)
    {
        if (points[i].y > points[i - 1].y && points[i].y >= points[i + 1].y && points[i].y > 0.99f)
            ++yPeaks;
        if (points[i].x > points[i - 1].x && points[i].x >= points[i + 1].x && points[i].x > 0.99f)
            ++xPeaks;
    }
    EXPECT_EQ (yPeaks, 2);
    EXPECT_EQ (xPeaks, 3);
}

// An equal state must keep everything, including the placement. A new name clears the placement,
// because the figures sit beside the name and must be placed again, but the figures, labels and
// phase all stay as they were.
TEST_F (ChordHeaderTest, SameStateChangesNothingNameOnlyKeepsFigures)
{
    ChordHeader header;
    header.setState (chordState());
    paintAt (header, 900, 88);
    ASSERT_TRUE (header.areFiguresPlaced());
    const auto labels = header.getFigureLabels();
    const auto bounds = header.getFigures()[0].getBounds();

    header.setState (chordState());
    EXPECT_TRUE (header.areFiguresPlaced()) << "an equal state must not even invalidate the placement";

    header.timerCallback(); // not animated and not showing: polls, does not turn
    // A fresh header starts at phase 0.5, and this tick left it unchanged.
    EXPECT_FLOAT_EQ (header.getPhase(), 0.5f);

    auto renamed = chordState();
    renamed.name = "Fadd9";
    header.setState (renamed);
    // Only the placement is reset; the figures depend on the intervals, and those did not change.
    EXPECT_FALSE (header.areFiguresPlaced());
    EXPECT_EQ (header.getFigureLabels(), labels);
    EXPECT_EQ (header.getFigures()[0].getBounds(), bounds);
    EXPECT_FLOAT_EQ (header.getPhase(), 0.5f);
}

// Three conditions are swept together: lock shown or hidden; no chips, three chips or seven chips;
// and widths from 0 to 1400 in steps of 7. The height must be 88 when everything fits on one line
// and 122 when the chips wrap onto a second line, with nothing in between.
TEST_F (ChordHeaderTest, HeightIsOneOrTwoLines)
{
    std::set<int> heights;
    for (bool showLock : { false, true })
        for (const auto& chips : { std::vector<juce::String> {}, std::vector<juce::String> { "C", "E", "G" },
                                   std::vector<juce::String> { "C#", "E#", "G#", "B", "D#", "F#", "A" } })
            for (int width = 0; width <= 1400; width += 7)
            {
                auto s = chordState();
                s.showLock = showLock;
                s.chips = chips;
                ChordHeader header;
                header.setState (s);
                const int h = header.heightForWidth (width);
                heights.insert (h);
                // heightForWidth has to agree with layoutFor about wrapping at every width, or the
                // parent would size the band for the wrong layout.
                EXPECT_EQ (h, header.layoutFor (width).chipsWrapped ? 122 : 88) << width;
            }
    // Both heights must turn up somewhere in the sweep, so neither branch goes untested.
    EXPECT_EQ (heights, (std::set<int> { 88, 122 }));

    ChordHeader header;
    header.setState (chordState());
    // The default triad fits on one line at 1000 wide and wraps at 200.
    EXPECT_EQ (header.heightForWidth (1000), 88);
    EXPECT_EQ (header.heightForWidth (200), 122);
}

// At 900 wide, the 18-pixel margin sets every box. The degree sits at x 18, and the name starts at
// 100, which is 18 + 64 + 18. The chips end at 882, which is 900 - 18. The name ends 18 pixels
// before the chips, at 900 - 36 - chipsWidth.
TEST_F (ChordHeaderTest, LayoutBoxes)
{
    ChordHeader header;
    auto s = chordState();
    header.setState (s);

    const auto l = header.layoutFor (900);
    EXPECT_EQ (l.degree, juce::Rectangle<float> (18, 23, 64, 40));
    EXPECT_FALSE (l.chipsWrapped);
    EXPECT_EQ (l.name.getX(), 100.0f);
    // The caption shares the name's x and width and sits below it, 14 tall at y 60.
    EXPECT_EQ (l.caption, l.name.withY (60).withHeight (14));
    EXPECT_FLOAT_EQ (l.chips.getRight(), 882.0f);
    EXPECT_FLOAT_EQ (l.chips.getWidth(), header.chipsWidth());
    EXPECT_FLOAT_EQ (l.name.getRight(), 900.0f - 36.0f - header.chipsWidth());
    // The padlock closes the chip row.
    EXPECT_FLOAT_EQ (l.lock.getRight(), l.chips.getRight());
    EXPECT_EQ (l.lock.getHeight(), 24.0f);

    // At 240 wide the chips move to a row of their own at y 84. That row spans 240 - 2 × 18 = 204,
    // and the name now reaches the right margin at 222.
    const auto wrapped = header.layoutFor (240);
    EXPECT_TRUE (wrapped.chipsWrapped);
    EXPECT_EQ (wrapped.chips, juce::Rectangle<float> (18, 84, 204, 24));
    EXPECT_FLOAT_EQ (wrapped.name.getRight(), 222.0f);
    // Wrapped chips are laid out from the left margin, so the padlock ends at 18 + chipsWidth, not
    // at the row's right edge.
    EXPECT_FLOAT_EQ (wrapped.lock.getX(), 18.0f + header.chipsWidth() - header.lockWidth());

    // Lock widths: none, padlock only, padlock and badge.
    s.showLock = false;
    // lockWidth follows showLock and keyHint as soon as setState returns.
    header.setState (s);
    EXPECT_EQ (header.lockWidth(), 0.0f);
    EXPECT_TRUE (header.layoutFor (900).lock.isEmpty());
    s.showLock = true;
    s.keyHint = "";
    header.setState (s);
    EXPECT_EQ (header.lockWidth(), 30.0f);
    s.keyHint = "C";
    header.setState (s);
    // 50 is the padlock's 30 plus 20 for the badge, of which the badge itself takes 16.
    EXPECT_EQ (header.lockWidth(), 50.0f); // a one-letter badge is 16 wide
}

// nameFontHeight takes the width the name may use. It keeps 40 while the name fits at that size,
// and otherwise steps down in whole pixels but never below 18.
TEST_F (ChordHeaderTest, LongNamesShrinkToEighteen)
{
    ChordHeader header;
    auto s = chordState();
    s.name = "Cmaj7";
    header.setState (s);
    EXPECT_EQ (header.nameFontHeight (400.0f), 40.0f);

    // Text width scales roughly with font height, so half the width needed at 40 should fit at
    // about 20. The test allows anything from 18 up to, but not including, 21.
    const float full = (float) mixedAccidentalTextWidth ("Cmaj7", 40.0f, true);
    const float h = header.nameFontHeight (full / 2.0f);
    EXPECT_EQ (h, std::floor (h)) << "whole steps";
    EXPECT_LT (h, 21.0f);
    EXPECT_GE (h, 18.0f);
    EXPECT_EQ (header.nameFontHeight (10.0f), 18.0f);
    EXPECT_EQ (header.nameFontHeight (0.0f), 18.0f);

    // An empty name needs no width, so it keeps the full 40 even with no room at all.
    s.name = "";
    header.setState (s);
    EXPECT_EQ (header.nameFontHeight (0.0f), 40.0f);
}

// Each case gives the figure count, size and top y that paint should choose. At 1200 × 88, all
// four 62-pixel figures fit beside the name at y 6. At 300 × 200 the chips wrap and two 58-pixel
// figures go below them at y 118. At 100 wide not even one figure of the 20-pixel minimum fits.
TEST_F (ChordHeaderTest, FigurePlacement)
{
    struct Case
    {
        const char* name;
        int width, height;
        std::vector<int> intervals;
        int count;
        float size, y;
    };
    const Case cases[] = {
        { "beside the name, all four", 1200, 88, { 4, 7, 10, 14 }, 4, 62, 6 },
        { "below wrapped chips", 300, 200, { 4, 7 }, 2, 58, 118 },
        { "below, too narrow for a 20-pixel figure", 100, 200, { 4, 7, 10, 14 }, 0, 0, 0 },
        { "no intervals", 1200, 88, {}, 0, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ChordHeader header;
        header.setState (chordState (c.intervals));
        paintAt (header, c.width, c.height);
        const auto& p = header.getFigurePlacement();
        EXPECT_EQ (p.count, c.count);
        // When nothing is placed the area must be empty, and the size and y have no meaning.
        if (c.count == 0)
        {
            EXPECT_TRUE (p.area.isEmpty());
            continue;
        }
        EXPECT_EQ (p.size, c.size);
        EXPECT_EQ (p.y, c.y);
        // The row is count figures with 14-pixel gaps between them, for example 4 × 62 + 3 × 14 =
        // 290.
        const float rowWidth = (float) c.count * p.size + (float) (c.count - 1) * 14.0f;
        // The area is the row rounded out to whole pixels and grown by one pixel on every side.
        EXPECT_EQ (p.area, juce::Rectangle<float> (p.x, p.y, rowWidth, p.size).getSmallestIntegerContainer().expanded (1));
    }

    // Narrowing the band shows fewer figures, the largest count that fits, down to none; the row
    // never reaches into the name or the chips.
    ChordHeader header;
    const auto s = chordState ({ 4, 7, 10, 14 });
    header.setState (s);
    int previous = 4;
    bool sawNone = false;
    // Widths fall in steps of 10 down to 380; the count may only stay the same or drop, and must
    // reach zero before the end.
    for (int width = 1200; width >= 380; width -= 10)
    {
        paintAt (header, width, 88);
        const auto& p = header.getFigurePlacement();
        const auto l = header.layoutFor (width);
        EXPECT_LE (p.count, previous) << width;
        previous = p.count;
        sawNone = sawNone || p.count == 0;
        if (p.count > 0 && ! l.chipsWrapped)
        {
            const float rowWidth = (float) p.count * p.size + (float) (p.count - 1) * 14.0f;
            // The row must end at least 18 pixels before the chips, with 1 pixel of slack for
            // rounding, and start after the name "F" as drawn at 40.
            EXPECT_LE (p.x + rowWidth, l.chips.getX() - 18.0f + 1.0f) << width;
            EXPECT_GE (p.x, l.name.getX() + (float) mixedAccidentalTextWidth ("F", 40.0f, true)) << width;
        }
    }
    EXPECT_TRUE (sawNone);
}

TEST_F (ChordHeaderTest, PadlockClicks)
{
    ChordHeader header;
    header.setState (chordState());
    // Only a size is needed here, since lockBounds comes from the layout and not from a paint.
    header.setSize (900, 88);
    const auto lock = header.lockBounds();
    ASSERT_FALSE (lock.isEmpty());

    int plain = 0;
    int secondary = 0;
    header.onLockClick = [&] { ++plain; };
    header.onLockRightClick = [&] { ++secondary; };

    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    struct Case
    {
        const char* name;
        juce::Point<float> at;
        juce::ModifierKeys mods;
        int plain, secondary;
    };
    // Hits use the half-open rectangle, so the top-left corner is inside and the right edge is
    // not. A right button or a control-left click goes to the secondary callback.
    const Case cases[] = {
        { "left click on the padlock", lock.getCentre(), left, 1, 0 },
        { "top-left corner counts", lock.getTopLeft(), left, 1, 0 },
        { "right edge does not", { lock.getRight(), lock.getCentreY() }, left, 0, 0 },
        { "right click", lock.getCentre(), right, 0, 1 },
        { "control click", lock.getCentre(), ctrl, 0, 1 },
        { "outside", { 40.0f, 40.0f }, left, 0, 0 },
    };
    for (const auto& c : cases)
    {
        plain = secondary = 0;
        // Only the release is sent; the header decides on mouseUp alone.
        header.mouseUp (mouseUpAt (header, c.at, c.mods));
        EXPECT_EQ (plain, c.plain) << c.name;
        EXPECT_EQ (secondary, c.secondary) << c.name;
    }

    // Hidden padlock: nothing.
    auto s = chordState();
    s.showLock = false;
    // The padlock is hidden at the same spot the earlier cases clicked.
    header.setState (s);
    plain = secondary = 0;
    header.mouseUp (mouseUpAt (header, lock.getCentre(), left));
    EXPECT_EQ (plain + secondary, 0);

    // An empty callback is skipped.
    s.showLock = true;
    header.setState (s);
    // With no right-click callback, a right click also does not fall back to onLockClick; plain
    // was reset to zero above and stays there.
    header.onLockRightClick = nullptr;
    header.mouseUp (mouseUpAt (header, lock.getCentre(), right));
    EXPECT_EQ (plain, 0);
}

// Each function maps to its harmony.* token, resolved again under each theme. Values outside the
// enum, on either side, fall back to the tonic colour.
TEST_F (ChordHeaderTest, FunctionColours)
{
    for (const char* theme : kContrastingThemes)
    {
        useTheme (theme);
        auto& registry = mup::ui::ThemeRegistry::instance();
        const auto tonic = registry.resolve ("harmony.tonic");
        EXPECT_EQ (ChordHeader::functionColour (ChordHeader::tonic), tonic);
        EXPECT_EQ (ChordHeader::functionColour (ChordHeader::predominant), registry.resolve ("harmony.predominant"));
        EXPECT_EQ (ChordHeader::functionColour (ChordHeader::dominant), registry.resolve ("harmony.dominant"));
        EXPECT_EQ (ChordHeader::functionColour (ChordHeader::outside), registry.resolve ("harmony.outside"));
        EXPECT_EQ (ChordHeader::functionColour (static_cast<ChordHeader::Function> (-1)), tonic);
        EXPECT_EQ (ChordHeader::functionColour (static_cast<ChordHeader::Function> (7)), tonic);
    }
}

// State::function takes the plain int here; functions 0 to 3 match the enum values cast for
// functionColour. The band is drawn locked so the padlock's inverted look can be checked.
TEST_F (ChordHeaderTest, BandInFunctionColours)
{
    for (const char* theme : kContrastingThemes)
    {
        useTheme (theme);
        for (int function = 0; function < 4; ++function)
        {
            SCOPED_TRACE (std::string (theme) + " function " + std::to_string (function));
            ChordHeader header;
            auto s = chordState();
            s.function = function;
            s.locked = true;
            header.setState (s);
            const auto image = paintAt (header, 900, 88);
            const auto fill = ChordHeader::functionColour (static_cast<ChordHeader::Function> (function));
            // The inactive chips use the function colour mixed 55% of the way toward white.
            const auto chipFill = fill.interpolatedWith (juce::Colours::white, 0.55f);
            const auto l = header.layoutFor (900);

            // x 1 falls on the frame, while (450, 80) near the bottom middle and (10, 10) near the
            // top-left corner both fall on the band fill.
            EXPECT_TRUE (near (image.getPixelAt (1, 44), MUPColors::COLOR_BORDER)) << "frame";
            EXPECT_TRUE (near (image.getPixelAt (450, 80), fill)) << hex (image.getPixelAt (450, 80));
            EXPECT_TRUE (near (image.getPixelAt (10, 10), fill));

            // Chip 0 is the active one, drawn inverted; chip 1 in the light chip fill.
            const float chip0 = mixedAccidentalTextWidth ("F", 12.0f, true) + 16.0f;
            const auto activeChip = image.getPixelAt ((int) l.chips.getX() + 3, (int) l.chips.getY() + 3);
            const auto otherChip = image.getPixelAt ((int) (l.chips.getX() + chip0 + 6.0f + 3.0f), (int) l.chips.getY() + 3);
            EXPECT_TRUE (near (otherChip, chipFill)) << hex (otherChip);
            // The active chip must differ from the light fill by more than the loose tolerance of
            // 20, so a faint tint would not pass.
            EXPECT_FALSE (near (activeChip, chipFill, 20)) << hex (activeChip);
            // The locked padlock is inverted too.
            EXPECT_TRUE (near (image.getPixelAt ((int) l.lock.getX() + 3, (int) l.lock.getY() + 3), activeChip));
        }
    }
}

} // namespace mup::test::ui
