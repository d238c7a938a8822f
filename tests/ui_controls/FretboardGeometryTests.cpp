// Fretboard state, geometry, fret windows and the hit test, checked against the neck's own
// numbers: equal-tempered fret lines, 14-pixel borders, six string lanes.
#include "ui/controls/Fretboard.h"

#include "theme/MupDesign.h"
#include "theme/MupTheme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using mup::ui::Fretboard;
using mup::ui::FretViewOptions;

namespace
{

/** Fret line n of a neck whose nut is at `margin` and whose fret 12 is at `length` − 20. */
float referenceFret (float length, float margin, int n)
{
    if (n <= 0)
        return margin;
    return margin + 2.0f * (length - margin - 20.0f) * (1.0f - std::pow (2.0f, -(float) n / 12.0f));
}

float referenceCentre (float length, float margin, int n)
{
    return (referenceFret (length, margin, n - 1) + referenceFret (length, margin, n)) / 2.0f;
}

struct Neck
{
    Neck (int orientation, int mirrored, int along = 600, int across = 160)
    {
        fretboard.setViewOptions ({ orientation, mirrored });
        if (orientation == 1)
            fretboard.setSize (across, along);
        else
            fretboard.setSize (along, across);
    }

    /** A point at an along and an across coordinate of this neck. */
    juce::Point<float> at (float along, float across) const
    {
        return fretboard.getViewOptions().orientation == 1 ? juce::Point<float> { across, along }
                                                           : juce::Point<float> { along, across };
    }

    Fretboard fretboard;
};

} // namespace

TEST (FretboardGeometry, NeckOf600By160InBothOrientations)
{
    for (int orientation : { 0, 1 })
    {
        SCOPED_TRACE (orientation == 1 ? "vertical" : "horizontal");
        Neck neck (orientation, 0);
        const auto& f = neck.fretboard;
        const bool vertical = orientation == 1;

        EXPECT_FLOAT_EQ (f.crossSpacing(), 22.0f);
        EXPECT_FLOAT_EQ (f.leftMargin(), 60.0f);
        EXPECT_FLOAT_EQ (f.labelCentreX(), 27.0f);

        const auto fret = [&] (int n) { return vertical ? f.fretY (n) : f.fretX (n); };
        EXPECT_FLOAT_EQ (fret (12), 580.0f);
        EXPECT_NEAR (fret (1), 118.37f, 0.01f);
        EXPECT_FLOAT_EQ (fret (0), 60.0f);
        EXPECT_FLOAT_EQ (fret (-3), 60.0f);
        for (int n = 1; n <= 12; ++n)
            EXPECT_NEAR (fret (n), referenceFret (600.0f, 60.0f, n), 1.0e-3f) << "fret " << n;

        const auto centres = vertical ? f.fretCentersVertical() : f.fretCenters();
        ASSERT_EQ (centres.size(), 12u);
        for (int n = 1; n <= 12; ++n)
        {
            EXPECT_EQ (centres[(size_t) n - 1].first, n);
            EXPECT_NEAR (centres[(size_t) n - 1].second, referenceCentre (600.0f, 60.0f, n), 1.0e-3f);
        }

        const auto [spacing, cell] = vertical ? f.layoutVertical() : f.layout();
        EXPECT_FLOAT_EQ (spacing, 22.0f);
        EXPECT_FLOAT_EQ (cell, 520.0f / 12.0f);
    }
}

TEST (FretboardGeometry, StringLinesFollowHandedness)
{
    struct Case
    {
        int orientation;
        int mirrored;
        float lowE; // string 0
        float highE;
    };
    // Horizontal: low E at the bottom (left-handed: the top); vertical: low E on the left (right).
    const Case cases[] = {
        { 0, 0, 135.0f, 25.0f },
        { 0, 1, 25.0f, 135.0f },
        { 1, 0, 25.0f, 135.0f },
        { 1, 1, 135.0f, 25.0f },
    };
    for (const auto& c : cases)
    {
        Neck neck (c.orientation, c.mirrored);
        const auto& f = neck.fretboard;
        const auto line = [&] (int s) { return c.orientation == 1 ? f.stringXDisplay (s) : f.stringYDisplay (s); };
        EXPECT_FLOAT_EQ (line (0), c.lowE) << c.orientation << "/" << c.mirrored;
        EXPECT_FLOAT_EQ (line (5), c.highE) << c.orientation << "/" << c.mirrored;
    }
}

TEST (FretboardGeometry, WideNeckMarginAndSpanAndTinyNeck)
{
    Fretboard f;
    f.setSize (900, 300); // s = 45.3: the nut stays at 60
    EXPECT_FLOAT_EQ (f.leftMargin(), 60.0f);
    f.setSize (900, 500); // s = 78.7: the nut moves out to 0.95 s
    EXPECT_NEAR (f.leftMargin(), 0.95f * (472.0f / 6.0f), 1.0e-4f);
    EXPECT_EQ (f.fretSpanX(), juce::Range<int> (75, 880));

    f.setSize (70, 160); // no room for twelve frets after the 60-pixel nut margin
    EXPECT_EQ (f.layout(), std::make_pair (0.0f, 0.0f));
    EXPECT_EQ (f.fretSpanX(), juce::Range<int> (60, 60));
    EXPECT_FALSE (f.pointHitTest ({ 30.0f, 135.0f }).first.has_value());
}

TEST (FretboardGeometry, FretWindowLayout)
{
    Fretboard f;
    f.setSize (600, 160);
    f.setMaxFrets (4);
    EXPECT_FLOAT_EQ (f.layout().second, 130.0f); // (600 - 60 - 20) / 4
    f.setSize (160, 600);
    EXPECT_FLOAT_EQ (f.layoutVertical().second, (600.0f - 60.0f - 7.0f) / 4.0f);
    f.setMaxFrets (0); // counts as one cell where it divides
    EXPECT_FLOAT_EQ (f.layoutVertical().second, 533.0f);
}

TEST (FretboardGeometry, FretRangeForOpenAndClosedShapes)
{
    using Shape = Fretboard::Shape;
    struct Case
    {
        const char* name;
        Shape shape;
        std::pair<int, int> expected;
    };
    const Case cases[] = {
        { "empty", {}, { 0, 5 } },
        { "all muted", { { 0, std::nullopt }, { 1, std::nullopt } }, { 0, 5 } },
        { "only open strings", { { 0, 0 }, { 1, 0 } }, { 0, 5 } },
        { "closed barre at 3", { { 0, 3 }, { 1, 5 }, { 2, 5 }, { 3, 4 }, { 4, 3 }, { 5, 3 } }, { 3, 4 } },
        { "open string, highest fret 7", { { 0, 0 }, { 1, 7 }, { 2, 5 } }, { 3, 5 } },
        { "open string, highest fret 3", { { 0, 0 }, { 1, 3 }, { 2, 2 } }, { 0, 4 } },
        { "open string, highest fret 4", { { 0, 0 }, { 1, 4 } }, { 0, 5 } },
        { "closed, spread over 8 frets", { { 1, 2 }, { 2, 9 } }, { 5, 5 } },
    };
    for (const auto& c : cases)
    {
        Fretboard f;
        f.setChordShape (c.shape, 0);
        EXPECT_EQ (f.fretRange(), c.expected) << c.name;
        EXPECT_EQ (mup::ui::computeFretRange (c.shape, 5), c.expected) << c.name;
    }

    // Other window sizes.
    const Shape spread { { 1, 2 }, { 2, 9 } };
    EXPECT_EQ (mup::ui::computeFretRange (spread, 3), std::make_pair (7, 3));
    EXPECT_EQ (mup::ui::computeFretRange ({ { 0, 3 } }, 1), std::make_pair (3, 1));
    EXPECT_EQ (mup::ui::computeFretRange ({ { 0, 3 } }, 7), std::make_pair (3, 4));
    EXPECT_EQ (mup::ui::computeFretRange ({}, 7), std::make_pair (0, 7));
}

TEST (FretboardGeometry, HitTestInBothOrientationsAndHands)
{
    const float fret3 = referenceCentre (600.0f, 60.0f, 3);
    const float fret12 = referenceCentre (600.0f, 60.0f, 12);
    using Hit = Fretboard::Hit;

    struct Case
    {
        const char* name;
        float along;
        float across;
        Hit plain;    // right-handed
        Hit mirrored; // left-handed: the lines of strings i and 5 - i swap
    };
    // Across 135 is the outer line on the low-E side of a right-handed neck, 25 the other one.
    const Case cases[] = {
        { "centre of fret 3 on the outer line", fret3, 135.0f, { 0, 3 }, { 5, 3 } },
        { "centre of fret 3 on the other outer line", fret3, 25.0f, { 5, 3 }, { 0, 3 } },
        { "fret 3, a little off the line", fret3 + 12.0f, 128.0f, { 0, 3 }, { 5, 3 } },
        { "before the nut, beyond fret 1's reach", 20.0f, 135.0f, { 0, 0 }, { 5, 0 } },
        { "outside the outer string's reach", fret3, 155.0f, { std::nullopt, 3 }, { std::nullopt, 3 } },
        { "past fret 12's reach", 598.0f, 69.0f, { 3, std::nullopt }, { 2, std::nullopt } },
        { "just inside fret 12's reach", fret12 + 20.0f, 69.0f, { 3, 12 }, { 2, 12 } },
    };

    for (int orientation : { 0, 1 })
        for (int mirrored : { 0, 1 })
        {
            Neck neck (orientation, mirrored);
            // A vertical neck's string 0 line is on the left, where a horizontal neck has string 5,
            // so the across coordinate is mirrored to hit the same string.
            for (const auto& c : cases)
            {
                const float across = orientation == 1 ? 160.0f - c.across : c.across;
                const auto hit = neck.fretboard.pointHitTest (neck.at (c.along, across));
                EXPECT_EQ (hit, mirrored ? c.mirrored : c.plain)
                    << c.name << " (orientation " << orientation << ", mirrored " << mirrored << ")";
            }
        }
}

TEST (FretboardGeometry, VerticalHitTestKeepsCellToleranceAtFret1)
{
    // Fret 1 is wide: horizontally its own width sets the reach, vertically the average cell does.
    const float centre = referenceCentre (600.0f, 60.0f, 1);
    const float point = centre - 25.0f; // past the nut; inside 0.35 e + t with e = fret 1's width (56.7), outside with e = 43.3
    Neck horizontal (0, 0);
    Neck vertical (1, 0);
    EXPECT_EQ (horizontal.fretboard.pointHitTest ({ point, 135.0f }).second, 1);
    EXPECT_EQ (vertical.fretboard.pointHitTest ({ 25.0f, point }).second, std::nullopt);
}

TEST (FretboardGeometry, HitTestInsideAFretWindow)
{
    Fretboard f;
    f.setSize (600, 160);
    f.setMaxFrets (4);
    const float cell = 130.0f;

    // A closed shape from fret 5: cells for frets 5 to 8.
    f.setChordShape ({ { 0, 5 }, { 1, 7 }, { 2, 7 }, { 3, 6 }, { 4, 5 }, { 5, 5 } }, 9);
    EXPECT_EQ (f.pointHitTest ({ 60.0f + 1.5f * cell, 135.0f }), Fretboard::Hit (0, 6));
    EXPECT_EQ (f.pointHitTest ({ 60.0f + 3.5f * cell, 25.0f }), Fretboard::Hit (5, 8));
    EXPECT_EQ (f.pointHitTest ({ 30.0f, 25.0f }), Fretboard::Hit (5, 0));

    // A window from the nut: cells for frets 1 to 4.
    f.setChordShape ({ { 0, 0 }, { 1, 2 }, { 2, 2 } }, 4);
    EXPECT_EQ (f.pointHitTest ({ 60.0f + 0.5f * cell, 135.0f }), Fretboard::Hit (0, 1));
    EXPECT_EQ (f.pointHitTest ({ 60.0f + 3.5f * cell, 135.0f }), Fretboard::Hit (0, 4));
}

TEST (FretboardModel, ModeAndAccidentalStyle)
{
    Fretboard f;
    EXPECT_EQ (f.getMode(), "fret");
    f.setMode ("note");
    EXPECT_EQ (f.getMode(), "note");
    f.setMode ("Fret"); // exact words only
    EXPECT_EQ (f.getMode(), "note");
    f.setMode ("");
    EXPECT_EQ (f.getMode(), "note");

    int notified = 0;
    f.onHoverNote = [&] (const juce::String&) { ++notified; };
    EXPECT_EQ (f.getAccidentalStyle(), "sharp");
    f.setAccidentalStyle ("FLAT");
    EXPECT_EQ (f.getAccidentalStyle(), "flat");
    EXPECT_EQ (notified, 1);
    f.setAccidentalStyle ("flat"); // unchanged: no notification
    EXPECT_EQ (notified, 1);
    f.setAccidentalStyle ("flats");
    EXPECT_EQ (f.getAccidentalStyle(), "sharp");
    EXPECT_EQ (notified, 2);
}

TEST (FretboardModel, NoteLabels)
{
    Fretboard f;
    EXPECT_EQ (f.noteLabelAt (0, 1), "F");
    EXPECT_EQ (f.noteLabelAt (1, 1), "A" + musicalSharpGlyph());
    EXPECT_EQ (f.noteLabelAt (5, 12), "E");
    EXPECT_EQ (f.noteLabelAt (6, 0), "");
    EXPECT_EQ (f.noteLabelAt (-1, 0), "");
    EXPECT_EQ (f.noteLabelAt (0, -1), "");
    f.setAccidentalStyle ("flat");
    EXPECT_EQ (f.noteLabelAt (1, 1), "B" + musicalFlatGlyph());
    EXPECT_EQ (f.pcAt (3, 5), 0); // G string, fifth fret: C
}

TEST (FretboardModel, ShapeAndHighlights)
{
    Fretboard f;
    f.setChordShape ({ { -1, 3 }, { 0, 3 }, { 2, std::nullopt }, { 4, -1 }, { 6, 1 } }, 7);
    EXPECT_EQ (f.getShape(), (Fretboard::Shape { { 0, 3 }, { 2, std::nullopt }, { 4, std::nullopt } }));
    EXPECT_TRUE (f.hasDot (0, 3));
    EXPECT_FALSE (f.hasDot (2, 0));
    EXPECT_EQ (f.getRootPc(), 7);

    MUPColors::COLOR_FRETBOARD_CHORD = juce::Colour (0xFF123456);
    f.highlightNotes ({ 4 }, juce::Colour());
    std::set<std::pair<int, int>> expected;
    for (int string = 0; string < 6; ++string)
        for (int fret = 0; fret <= 12; ++fret)
            if ((mup::ui::FretboardConstants::openPitches[(size_t) string] + fret) % 12 == 4)
                expected.insert ({ string, fret });
    std::set<std::pair<int, int>> actual;
    for (const auto& [position, colour] : f.getHighlights())
    {
        actual.insert (position);
        EXPECT_EQ (colour, juce::Colour (0xFF123456));
    }
    EXPECT_EQ (actual, expected);
    for (auto position : { std::pair { 0, 0 }, { 0, 12 }, { 5, 0 }, { 5, 12 }, { 1, 7 } })
        EXPECT_TRUE (actual.count (position)) << position.first << "/" << position.second;

    // Later calls add; an own colour replaces the stored one.
    f.highlightNotes ({ 4, 9 }, juce::Colours::green);
    EXPECT_EQ (f.getHighlights().at ({ 1, 0 }), juce::Colours::green);
    EXPECT_EQ (f.getHighlights().at ({ 0, 0 }), juce::Colours::green);

    f.clearAll();
    EXPECT_TRUE (f.getHighlights().empty());
    EXPECT_FALSE (f.getRootPc().has_value());
    EXPECT_EQ (f.getShape().size(), 3u);
    f.clearDots();
    EXPECT_TRUE (f.getShape().empty());
}
