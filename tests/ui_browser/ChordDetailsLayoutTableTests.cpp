// The chord details layouts as pure functions: tables of sizes and flags with the rectangles each
// layout gives, at the sizes that matter (natural, narrow, wide) and where a layout switches (the
// piano's octave count, one fret figure or two, too small to place anything).
#include "ui/browser/ChordDetailsLayout.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace mup::test
{
namespace
{

using mup::ui::ChordDetailsLayout;
using Rect = juce::Rectangle<int>;
using OptRect = std::optional<Rect>;

/** What a panel measures with its key hints shown, C major and no hover note. */
ChordDetailsLayout::Input input (int width, int height, bool lockVisible = false, bool neckActive = true)
{
    // Every size below is fixed, so each expected rectangle in the tables follows from this input
    // alone; changing any value here moves rectangles in every table.
    ChordDetailsLayout::Input in;
    in.width = width;
    in.height = height;
    // The 47 px value box sets every stepper's width. With a 110 px tag, stepperWidth gives 110 +
    // 8 + 28 - 2 + 47 - 2 + 28 = 217.
    in.metrics.chipTagWidth = 112;
    in.metrics.chipValueWidth = 47;
    // The panel, strip and horizontal tables copy several of these widths directly into their
    // rectangles, such as the 12 px degree, the 70 px notes and the 106 px fret view button.
    in.widths = { .inversionTag = 110,
                  .octaveTag = 94,
                  .voicingTag = 128,
                  .degree = 12,
                  .notes = 70,
                  .shape = 64,
                  .hover = 6,
                  .fretView = 106,
                  .leftHanded = 128,
                  .showNotes = 147,
                  .showScale = 143,
                  .hoverRoom = 56 };
    // neckActive chooses which fret figure is active, and so which one the layouts place first
    // when both fit.
    in.neckActive = neckActive;
    in.lockVisible = lockVisible;
    in.chordBoxVertical = true;
    // The cards layout uses cardsExtra as the slot height under the band, so 96 shows up as the
    // slot's 96 px height in the Cards test.
    in.cardsExtra = 96;
    return in;
}

// Labels each failing case with its size, such as "781 x 641".
std::string sizeText (int w, int h)
{
    return std::to_string (w) + " x " + std::to_string (h);
}

// Traces the fixed gaps between stepper parts: the tag spans 275 to 385, and previous starts 8 px
// later at 393. Previous ends at 421 but value starts at 419, and value ends at 466 but next
// starts at 464, so each button overlaps the value box by 2 px.
TEST (ChordDetailsLayoutTable, StepperPartsOverlapByTwoPixels)
{
    const auto s = ChordDetailsLayout::stepperAt (275, 390, 28, 110, 47);
    EXPECT_EQ (s.tag, Rect (275, 390, 110, 28));
    EXPECT_EQ (s.previous, Rect (393, 390, 28, 28));
    EXPECT_EQ (s.value, Rect (419, 390, 47, 28));
    EXPECT_EQ (s.next, Rect (464, 390, 28, 28));
    // stepperWidth must equal the span that stepperAt actually places: 110 + 8 + 28 - 2 + 47 - 2 +
    // 28 = 217, which is 492 - 275.
    EXPECT_EQ (ChordDetailsLayout::stepperWidth (110, 47), s.next.getRight() - s.tag.getX());
}

TEST (ChordDetailsLayoutTable, Panel)
{
    // One row of the panel table, with fields in the order of the initialisers below. OptRect
    // holds the parts that can be absent: the lock, and either fret figure. lock_ keeps the
    // expected rectangle apart from the bool lock.
    struct Case
    {
        int w, h;
        bool lock, neckActive;
        Rect band, keyboard;
        int octaves;
        Rect divider, inversionTag, octaveTag, voicingTag;
        OptRect lock_;
        Rect fretView, showNotes, showScale, hover;
        bool both;
        OptRect neck, box;
    };
    // Pairs of rows pin the switch points. From 886 to 887 the keyboard goes from 2 to 3 octaves
    // and the band widens from x 86 to x 24. The two 1400 x 900 rows differ only in the active
    // figure: the neck moves from 28 to 302 and the box from 1121 to 28.
    const Case cases[] = {
        // The natural size: two octaves, keys too narrow for both figures.
        { 781, 641, false, true, { 110, 24, 559, 88 }, { 109, 120, 562, 198 }, 2, { 110, 382, 559, 1 }, { 164, 342, 110, 28 }, { 413, 342, 94, 28 }, { 16, 395, 128, 28 }, std::nullopt, { 269, 395, 106, 28 }, { 407, 395, 147, 28 }, { 562, 395, 147, 28 }, { 743, 395, 6, 28 }, false, Rect (110, 450, 559, 163), std::nullopt },
        // Two octaves up to 886 px, three from 887: the octave count follows the width.
        { 886, 700, false, true, { 86, 24, 713, 88 }, { 78, 120, 729, 257 }, 2, { 86, 441, 713, 1 }, { 217, 401, 110, 28 }, { 466, 401, 94, 28 }, { 96, 454, 128, 28 }, std::nullopt, { 349, 454, 106, 28 }, { 487, 454, 147, 28 }, { 642, 454, 147, 28 }, { 848, 454, 6, 28 }, true, Rect (86, 509, 559, 163), Rect (669, 519, 150, 143) },
        { 887, 700, false, true, { 24, 24, 839, 88 }, { 16, 120, 855, 200 }, 3, { 24, 384, 839, 1 }, { 218, 344, 110, 28 }, { 467, 344, 94, 28 }, { 97, 397, 128, 28 }, std::nullopt, { 350, 397, 106, 28 }, { 488, 397, 147, 28 }, { 643, 397, 147, 28 }, { 841, 397, 6, 28 }, true, Rect (24, 466, 658, 192), Rect (709, 489, 154, 147) },
        { 1000, 800, false, true, { 28, 24, 944, 88 }, { 17, 120, 966, 227 }, 3, { 28, 430, 944, 1 }, { 275, 390, 110, 28 }, { 524, 390, 94, 28 }, { 153, 443, 128, 28 }, std::nullopt, { 406, 443, 106, 28 }, { 544, 443, 147, 28 }, { 699, 443, 147, 28 }, { 950, 443, 6, 28 }, true, Rect (28, 527, 744, 217), Rect (798, 552, 174, 166) },
        // The lock shifts the first row left to make room for itself.
        { 1000, 800, true, true, { 28, 24, 944, 88 }, { 17, 120, 966, 227 }, 3, { 28, 430, 944, 1 }, { 245, 390, 110, 28 }, { 494, 390, 94, 28 }, { 153, 443, 128, 28 }, Rect (727, 390, 28, 28), { 406, 443, 106, 28 }, { 544, 443, 147, 28 }, { 699, 443, 147, 28 }, { 950, 443, 6, 28 }, true, Rect (28, 527, 744, 217), Rect (798, 552, 174, 166) },
        // Wide: both figures, the active one first.
        { 1400, 900, false, true, { 28, 24, 1343, 88 }, { 16, 120, 1367, 241 }, 4, { 28, 473, 1343, 1 }, { 474, 433, 110, 28 }, { 723, 433, 94, 28 }, { 353, 486, 128, 28 }, std::nullopt, { 606, 486, 106, 28 }, { 744, 486, 147, 28 }, { 899, 486, 147, 28 }, { 1349, 486, 6, 28 }, true, Rect (28, 551, 1066, 311), Rect (1121, 587, 250, 239) },
        { 1400, 900, false, false, { 28, 24, 1343, 88 }, { 16, 120, 1367, 241 }, 4, { 28, 473, 1343, 1 }, { 474, 433, 110, 28 }, { 723, 433, 94, 28 }, { 353, 486, 128, 28 }, std::nullopt, { 606, 486, 106, 28 }, { 744, 486, 147, 28 }, { 899, 486, 147, 28 }, { 1349, 486, 6, 28 }, true, Rect (302, 551, 1066, 311), Rect (28, 587, 250, 239) },
        // 17 px of content is the least that is laid out; everything below it falls out.
        { 900, 33, false, true, { 20, 24, 860, 88 }, { 16, 120, 868, 203 }, 3, { 20, 387, 860, 1 }, { 225, 347, 110, 28 }, { 474, 347, 94, 28 }, { 103, 400, 128, 28 }, std::nullopt, { 356, 400, 106, 28 }, { 494, 400, 147, 28 }, { 649, 400, 147, 28 }, { 858, 400, 6, 28 }, true, Rect (20, 436, 480, 140), Rect (722, 436, 150, 143) },
    };
    // Every case is laid out from the same input; only the size, the lock and the active figure
    // change.
    for (const auto& c : cases)
    {
        const auto what = sizeText (c.w, c.h) + (c.lock ? ", lock" : "") + (c.neckActive ? "" : ", chord box active");
        const auto l = ChordDetailsLayout::panel (input (c.w, c.h, c.lock, c.neckActive));
        // A layout that is not placed has no useful rectangles, so the case stops here rather than
        // reporting a mismatch for each one.
        ASSERT_TRUE (l.placed) << what;
        // The header is always the full width and 112 px tall, whatever the height.
        EXPECT_EQ (l.header, Rect (0, 0, c.w, 112)) << what;
        EXPECT_EQ (l.band, c.band) << what;
        EXPECT_EQ (l.keyboard, c.keyboard) << what;
        EXPECT_EQ (l.octaves, c.octaves) << what;
        EXPECT_EQ (l.divider, c.divider) << what;
        EXPECT_EQ (l.steppers.inversion.tag, c.inversionTag) << what;
        EXPECT_EQ (l.steppers.octave.tag, c.octaveTag) << what;
        EXPECT_EQ (l.steppers.voicing.tag, c.voicingTag) << what;
        EXPECT_EQ (l.lock, c.lock_) << what;
        EXPECT_EQ (l.fretView, c.fretView) << what;
        EXPECT_EQ (l.showNotes, c.showNotes) << what;
        EXPECT_EQ (l.showScale, c.showScale) << what;
        EXPECT_EQ (l.hover, c.hover) << what;
        // The hover text may start no nearer than 8 px right of Show Scale. At the natural size
        // that is 709 + 8 = 717.
        EXPECT_EQ (l.hoverMinX, c.showScale.getRight() + 8) << what;
        EXPECT_EQ (l.bothFigures, c.both) << what;
        EXPECT_EQ (l.neck, c.neck) << what;
        EXPECT_EQ (l.box, c.box) << what;
    }

    // At 32 px the content is the 8 px top inset plus 16 px, one short of the 17 px minimum.
    // Nothing is placed, but the content rectangle is still reported.
    const auto tooShort = ChordDetailsLayout::panel (input (900, 32));
    EXPECT_FALSE (tooShort.placed);
    EXPECT_EQ (tooShort.content, Rect (0, 8, 900, 16));
}

TEST (ChordDetailsLayoutTable, Cards)
{
    struct Case
    {
        int w, h;
        bool lock;
        ChordDetailsLayout::CardAreas cards;
        Rect keyboard;
        int octaves;
        Rect inversionTag, voicingTag;
        OptRect lock_;
        Rect neck, box, leftHanded, showNotes, showScale, hover;
    };
    // In the 1098 x 323 row the fretboard card has zero height, yet its parts keep positions. In
    // the 1098 x 262 row the keys card is only 19 px tall.
    const Case cases[] = {
        // The Scale tab's size.
        { 1098, 775, true, { { 0, 0, 1093, 222 }, { 0, 238, 717, 218 }, { 733, 238, 360, 218 }, { 0, 472, 1093, 298 } }, { 39, 292, 638, 150 }, 3, { 747, 292, 225, 28 }, { 747, 414, 225, 28 }, Rect (1051, 253, 28, 28), { 107, 552, 607, 177 }, { 746, 526, 240, 230 }, { 211, 487, 128, 28 }, { 347, 487, 147, 28 }, { 502, 487, 147, 28 }, { 126, 486, 64, 30 } },
        // Wide: five octaves at most; the neck grows, the switches follow the middle of its frets.
        { 2400, 775, false, { { 0, 0, 2395, 222 }, { 0, 238, 2019, 218 }, { 2035, 238, 360, 218 }, { 0, 472, 2395, 298 } }, { 478, 292, 1063, 150 }, 5, { 2049, 292, 225, 28 }, { 2049, 414, 225, 28 }, std::nullopt, { 667, 526, 789, 230 }, { 1488, 526, 240, 230 }, { 862, 487, 128, 28 }, { 998, 487, 147, 28 }, { 1153, 487, 147, 28 }, { 126, 486, 64, 30 } },
        // Narrow: two octaves, the smallest neck, the switches kept clear of the title.
        { 760, 775, false, { { 0, 0, 755, 222 }, { 0, 238, 379, 218 }, { 395, 238, 360, 218 }, { 0, 472, 755, 298 } }, { 14, 305, 351, 123 }, 2, { 409, 292, 225, 28 }, { 409, 414, 225, 28 }, std::nullopt, { 14, 571, 480, 140 }, { 526, 526, 240, 230 }, { 190, 487, 128, 28 }, { 326, 487, 147, 28 }, { 481, 487, 147, 28 }, { 126, 486, 64, 30 } },
        // Low: the keys card keeps 12 px of keys, which carry five octaves; the fretboard card is gone.
        { 1098, 323, false, { { 0, 0, 1093, 222 }, { 0, 238, 717, 80 }, { 733, 238, 360, 80 }, { 0, 318, 1093, 0 } }, { 75, 292, 567, 12 }, 5, { 747, 292, 225, 28 }, { 747, 276, 225, 28 }, std::nullopt, { 14, 332, 607, 0 }, { 653, 332, 426, 0 }, { 190, 318, 128, 28 }, { 326, 318, 147, 28 }, { 481, 318, 147, 28 }, { 126, 332, 64, 0 } },
        // No room for keys under the keys card's title: the fewest octaves, no height.
        { 1098, 262, false, { { 0, 0, 1093, 222 }, { 0, 238, 717, 19 }, { 733, 238, 360, 19 }, { 0, 257, 1093, 0 } }, { 14, 252, 689, 0 }, 2, { 747, 252, 225, 28 }, { 747, 224, 225, 28 }, std::nullopt, { 14, 271, 607, 0 }, { 653, 271, 426, 0 }, { 190, 257, 128, 28 }, { 326, 257, 147, 28 }, { 481, 257, 147, 28 }, { 126, 271, 64, 0 } },
    };
    for (const auto& c : cases)
    {
        const auto what = sizeText (c.w, c.h);
        const auto l = ChordDetailsLayout::cards (input (c.w, c.h, c.lock));
        EXPECT_EQ (l.cards, c.cards) << what;
        // Band and slot are inset 14 px and are w - 33 wide: 1065 at 1098. The slot starts at 112,
        // 10 px under the 88 px band, and its height is cardsExtra.
        EXPECT_EQ (l.band, Rect (14, 14, c.w - 33, 88)) << what;
        EXPECT_EQ (l.slot, Rect (14, 112, c.w - 33, 96)) << what;
        EXPECT_EQ (l.keyboard, c.keyboard) << what;
        EXPECT_EQ (l.octaves, c.octaves) << what;
        EXPECT_EQ (l.steppers.inversion.tag, c.inversionTag) << what;
        EXPECT_EQ (l.steppers.voicing.tag, c.voicingTag) << what;
        EXPECT_EQ (l.lock, c.lock_) << what;
        EXPECT_EQ (l.neck, c.neck) << what;
        EXPECT_EQ (l.box, c.box) << what;
        EXPECT_EQ (l.switches.leftHanded, c.leftHanded) << what;
        EXPECT_EQ (l.switches.showNotes, c.showNotes) << what;
        EXPECT_EQ (l.switches.showScale, c.showScale) << what;
        EXPECT_EQ (l.hover, c.hover) << what;
    }
    // The natural height with a 96 px slot equals the height of the first row, the Scale tab's
    // size.
    EXPECT_EQ (ChordDetailsLayout::naturalCardsHeight (96), 775);
}

TEST (ChordDetailsLayoutTable, Editor)
{
    struct Case
    {
        int w, h;
        Rect inversionTag, voicingTag, neck, leftHanded, showScale, showNotes, hover;
    };
    // The hover label fills the space from 598 up to Left-Handed: 649 - 598 = 51 px, then 41 px,
    // then 0 px at 700. At 700 the 480 x 140 neck starts at x 409, left of its 598 column.
    const Case cases[] = {
        { 1100, 190, { 308, 54, 155, 28 }, { 308, 162, 155, 28 }, { 598, 40, 501, 146 }, { 649, 0, 128, 28 }, { 785, 0, 147, 28 }, { 940, 0, 147, 28 }, { 598, 0, 51, 28 } },
        // The smallest neck that fits.
        { 1078, 176, { 308, 49, 155, 28 }, { 308, 147, 155, 28 }, { 598, 36, 480, 140 }, { 639, 0, 128, 28 }, { 775, 0, 147, 28 }, { 930, 0, 147, 28 }, { 598, 0, 41, 28 } },
        // Narrower still, the neck keeps its smallest size and overhangs its area.
        { 700, 150, { 308, 40, 155, 28 }, { 308, 120, 155, 28 }, { 409, 23, 480, 140 }, { 598, 0, 128, 28 }, { 734, 0, 147, 28 }, { 889, 0, 147, 28 }, { 598, 0, 0, 28 } },
    };
    for (const auto& c : cases)
    {
        const auto what = sizeText (c.w, c.h);
        const auto l = ChordDetailsLayout::editor (input (c.w, c.h, true));
        // The band is a fixed 280 px strip at full height, and the control column starts 28 px to
        // its right at 308.
        EXPECT_EQ (l.band, Rect (0, 0, 280, c.h)) << what;
        // Root, quality and save run left to right with 8 px gaps: 308 + 76 + 8 = 392, then 392 +
        // 108 + 8 = 508.
        EXPECT_EQ (l.root, Rect (308, 0, 76, 28)) << what;
        EXPECT_EQ (l.quality, Rect (392, 0, 108, 28)) << what;
        EXPECT_EQ (l.save, Rect (508, 0, 28, 28)) << what;
        // The lock is right-aligned to the column's edge at 570: 570 - 28 = 542.
        EXPECT_EQ (l.lock, Rect (542, 0, 28, 28)) << what;
        EXPECT_EQ (l.steppers.inversion.tag, c.inversionTag) << what;
        EXPECT_EQ (l.steppers.voicing.tag, c.voicingTag) << what;
        // The steppers end on the same 570 edge, so the column is 262 px wide at every size.
        EXPECT_EQ (l.steppers.voicing.next.getRight(), 308 + 262) << what;
        EXPECT_EQ (l.neck, c.neck) << what;
        EXPECT_EQ (l.switches.leftHanded, c.leftHanded) << what;
        EXPECT_EQ (l.switches.showScale, c.showScale) << what;
        EXPECT_EQ (l.switches.showNotes, c.showNotes) << what;
        EXPECT_EQ (l.hover, c.hover) << what;
    }
}

TEST (ChordDetailsLayoutTable, Strip)
{
    // The lock does not move the strip's steppers, so both passes expect the same tags and differ
    // only in the lock.
    for (const bool lock : { false, true })
    {
        const auto l = ChordDetailsLayout::strip (input (800, 92, lock));
        ASSERT_TRUE (l.placed);
        EXPECT_EQ (l.content, Rect (0, 0, 800, 92));
        // The top row uses 16 px side pads and 8 px gaps: 16 + 12 + 8 = 36, 36 + 670 + 8 = 714,
        // 714 + 70 + 16 = 800. The name takes whatever width is left.
        EXPECT_EQ (l.degree, Rect (16, 24, 12, 24));
        EXPECT_EQ (l.name, Rect (36, 24, 670, 24));
        EXPECT_EQ (l.notes, Rect (714, 24, 70, 24));
        EXPECT_EQ (l.steppers.inversion.tag, Rect (16, 56, 110, 28));
        EXPECT_EQ (l.steppers.octave.tag, Rect (251, 56, 94, 28));
        EXPECT_EQ (l.steppers.voicing.tag, Rect (470, 56, 128, 28));
        EXPECT_EQ (l.lock, lock ? OptRect (Rect (723, 56, 28, 28)) : std::nullopt);
    }
    // The strip shares the panel's cut-off: 32 px leaves 16 px of content and is not placed, while
    // 33 px is.
    EXPECT_FALSE (ChordDetailsLayout::strip (input (800, 32)).placed) << "16 px of content or less";
    EXPECT_TRUE (ChordDetailsLayout::strip (input (800, 33)).placed);
    // The natural strip height comes from the metrics alone, so the 0 x 0 size of this input does
    // not matter.
    EXPECT_EQ (ChordDetailsLayout::naturalStripHeight (input (0, 0).metrics), 92);
}

TEST (ChordDetailsLayoutTable, Horizontal)
{
    struct Case
    {
        bool lock, neckActive;
        Rect name, notes;
        OptRect save, lock_;
        Rect shape, hover, keyboard, figure;
        int bottomRowY;
    };
    // The bottom row sits 16 px under the figure: 32 + 172 + 16 = 220, or 32 + 617 + 16 = 665 for
    // the tall chord box. The keyboard is kept about level with the figure's middle: 46 + 143 / 2
    // is near 32 + 172 / 2. Save and lock take 60 px of the title row, 30 from the name and 30
    // from the hover label, which still ends at 778.
    const Case cases[] = {
        { false, true, { 36, 0, 428, 24 }, { 472, 0, 70, 24 }, std::nullopt, std::nullopt, { 558, 0, 64, 24 }, { 630, 0, 148, 24 }, { 16, 46, 461, 143 }, { 493, 32, 590, 172 }, 220 },
        // Save and lock take the middle of the title row; a vertical chord box is tall.
        { true, false, { 36, 0, 398, 24 }, { 442, 0, 70, 24 }, Rect (520, 0, 28, 24), Rect (552, 0, 28, 24), { 588, 0, 64, 24 }, { 660, 0, 118, 24 }, { 16, 269, 461, 143 }, { 493, 32, 590, 617 }, 665 },
    };
    for (const auto& c : cases)
    {
        const auto what = std::string (c.lock ? "lock" : "no lock") + (c.neckActive ? ", neck" : ", chord box");
        // All cases share one size, so only the lock and the active figure move things.
        const auto l = ChordDetailsLayout::horizontal (input (1100, 400, c.lock, c.neckActive));
        ASSERT_TRUE (l.placed) << what;
        EXPECT_EQ (l.header, Rect (0, 0, 1100, 24)) << what;
        EXPECT_EQ (l.degree, Rect (16, 0, 12, 24)) << what;
        EXPECT_EQ (l.name, c.name) << what;
        EXPECT_EQ (l.notes, c.notes) << what;
        EXPECT_EQ (l.save, c.save) << what;
        EXPECT_EQ (l.lock, c.lock_) << what;
        EXPECT_EQ (l.shape, c.shape) << what;
        // In this row Show Scale comes before Show Notes, with fixed positions at the right end.
        EXPECT_EQ (l.showScale, Rect (786, 0, 143, 24)) << what;
        EXPECT_EQ (l.showNotes, Rect (937, 0, 147, 24)) << what;
        EXPECT_EQ (l.hover, c.hover) << what;
        EXPECT_EQ (l.octaves, 2) << what;
        EXPECT_EQ (l.keyboard, c.keyboard) << what;
        EXPECT_EQ (l.figure, c.figure) << what;
        // Root, quality and the three steppers share one row, whose y follows the figure's height.
        EXPECT_EQ (l.root, Rect (123, c.bottomRowY, 72, 28)) << what;
        EXPECT_EQ (l.quality, Rect (203, c.bottomRowY, 104, 28)) << what;
        EXPECT_EQ (l.steppers.inversion.tag, Rect (325, c.bottomRowY, 110, 28)) << what;
        EXPECT_EQ (l.steppers.octave.value, Rect (681, c.bottomRowY, 24, 28)) << what;
        EXPECT_EQ (l.steppers.voicing.tag, Rect (749, c.bottomRowY, 128, 28)) << what;
    }
}

} // namespace
} // namespace mup::test
