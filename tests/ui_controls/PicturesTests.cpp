// Not a check: paints the chord header, fretboards, tiles, cells and swatches in a light and a dark
// theme onto one sheet each (build/test-pictures/chord-tiles-*.png) for a person to look at:
//   scripts/with-displays build/tests/ui_controls/ui_controls_tests --gtest_also_run_disabled_tests --gtest_filter='*Pictures*'
#include "ui/controls/ChordHeader.h"
#include "ui/controls/ChordTile.h"
#include "ui/controls/Fretboard.h"
#include "ui/controls/PaletteCell.h"
#include "ui/controls/ThemeSwatches.h"

#include "theme/MupDesign.h"
#include "ui/UiTestKit.h"

#include <gtest/gtest.h>

namespace mup::test::ui
{

namespace
{

// Snapshots the component's whole local bounds with its children at scale 1, then draws it onto
// the sheet at x, y. The component never needs a window.
void drawComponentAt (juce::Graphics& g, juce::Component& c, int x, int y)
{
    g.drawImageAt (c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f), x, y);
}

} // namespace

class Pictures : public UiTest
{
};

TEST_F (Pictures, DISABLED_WriteChordTilePictures)
{
    for (const char* theme : kContrastingThemes)
    {
        useTheme (theme);
        // The image is cleared to transparent and then filled with the window colour. Parts that
        // leave the window colour showing look as they would on the theme's background.
        juce::Image image (juce::Image::ARGB, 1000, 1040, true);
        juce::Graphics g (image);
        g.fillAll (MUPColors::COLOR_WINDOW);

        // One State is reused for all four headers, and each change only overwrites some fields.
        // So "wrapped" keeps the intervals of G7. "plain" and "home" keep locked and the key hint
        // "Q" but hide the lock. "home" also inherits the empty detail.
        mup::ui::ChordHeader::State s;
        s.degree = "V7";
        s.name = "G7";
        s.role = "Tension";
        s.detail = "1st inversion";
        s.chips = { "B", "D", "F", "G" };
        s.activeChip = 0;
        s.function = mup::ui::ChordHeader::dominant;
        s.intervals = { 0, 4, 7, 10 };
        mup::ui::ChordHeader header;
        header.setState (s);
        header.setSize (960, 88);
        drawComponentAt (g, header, 20, 20);

        s.degree = "bVI";
        s.name = "Abmaj7";
        s.role = "Outside";
        s.detail = "";
        s.chips = { "Ab", "C", "Eb", "G" };
        s.function = mup::ui::ChordHeader::outside;
        s.locked = true;
        s.keyHint = "Q";
        mup::ui::ChordHeader wrapped;
        wrapped.setState (s);
        // Much narrower and taller than the other headers. It sits at x 20 beside "plain" at x
        // 380.
        wrapped.setSize (340, 200);
        drawComponentAt (g, wrapped, 20, 120);

        s.degree = "ii";
        s.name = "Dm";
        s.role = "Lift";
        s.showLock = false;
        s.chips = { "D", "F", "A" };
        s.function = mup::ui::ChordHeader::predominant;
        s.intervals = { 0, 3, 7 };
        mup::ui::ChordHeader plain;
        plain.setState (s);
        plain.setSize (600, 88);
        drawComponentAt (g, plain, 380, 120);

        s.degree = "I";
        s.name = "C";
        s.role = "Home";
        s.function = mup::ui::ChordHeader::tonic;
        s.chips = { "C", "E", "G" };
        s.intervals = { 0, 4, 7 };
        mup::ui::ChordHeader home;
        home.setState (s);
        home.setSize (600, 88);
        drawComponentAt (g, home, 380, 220);

        // The four fretboards are laid out in a grid. The two horizontal ones are stacked at y 330
        // and 500, each 160 high. The two vertical ones stand side by side at x 640 and 820, each
        // 330 high.
        mup::ui::Fretboard neck;
        neck.setSize (600, 160);
        neck.setChordShape ({ { 0, std::nullopt }, { 1, 3 }, { 2, 2 }, { 3, 0 }, { 4, 1 }, { 5, 0 } }, 0);
        neck.highlightNotes ({ 0, 2, 4, 5, 7, 9, 11 }, juce::Colour());
        neck.setChordColour (mup::ui::ChordHeader::functionColour (mup::ui::ChordHeader::tonic));
        drawComponentAt (g, neck, 20, 330);

        mup::ui::Fretboard notes;
        notes.setSize (600, 160);
        notes.setMode ("note");
        notes.setAccidentalStyle ("flat");
        notes.setViewOptions ({ 0, 1 });
        notes.setChordShape ({ { 0, 6 }, { 1, 8 }, { 2, 8 }, { 3, 7 }, { 4, 6 }, { 5, 6 } }, 10);
        notes.setChordColour (mup::ui::ChordHeader::functionColour (mup::ui::ChordHeader::dominant));
        drawComponentAt (g, notes, 20, 500);

        mup::ui::Fretboard vertical;
        vertical.setViewOptions ({ 1, 0 });
        vertical.setSize (160, 330);
        vertical.setMaxFrets (4);
        vertical.setChordShape ({ { 0, 5 }, { 1, 7 }, { 2, 7 }, { 3, 6 }, { 4, 5 }, { 5, 5 } }, 9);
        vertical.highlightNotes ({ 9, 0, 4 }, juce::Colour());
        drawComponentAt (g, vertical, 640, 330);

        mup::ui::Fretboard verticalFull;
        verticalFull.setViewOptions ({ 1, 1 });
        verticalFull.setSize (160, 330);
        verticalFull.setChordShape ({ { 0, 0 }, { 1, 2 }, { 2, 2 }, { 3, 1 }, { 4, 0 }, { 5, 0 } }, 4);
        drawComponentAt (g, verticalFull, 820, 330);

        // Tiles in the four function colours; the second selected, the third with a badge.
        const char* symbols[] = { "C", "Dm7", "G7", "E\xE2\x99\xAD" };
        const char* romans[] = { "I", "ii7", "V7", "\xE2\x99\xAD"
                                                   "III" };
        // Each tile steps 130 right from x 20, so the fourth starts at 410. Its drag ghost is
        // drawn 80 lower, at y 760.
        for (int f = 0; f < 4; ++f)
        {
            mup::ui::LaneChord chord;
            chord.symbol = juce::String::fromUTF8 (symbols[f]);
            chord.roman = juce::String::fromUTF8 (romans[f]);
            chord.function = f;
            mup::ui::ChordTile tile (chord, f == 2 ? "3" : "");
            tile.setSelected (f == 1);
            tile.setSize (110, 64);
            drawComponentAt (g, tile, 20 + f * 130, 680);

            // Casting f to the Function enum gives each cell the fill colour of the tile's
            // function index.
            const mup::ui::PaletteCell cell { chord.symbol, chord.roman, mup::ui::ChordHeader::functionColour (static_cast<mup::ui::ChordHeader::Function> (f)) };
            // The grab point and the ghost's offset are not applied here. The ghost image is
            // simply drawn with its top-left corner at the tile's column.
            const auto ghost = cell.dragGhost ({ 0, 0, 110, 64 }, false, { 30, 30 }, 1.0f);
            g.drawImageAt (ghost.image.getImage(), 20 + f * 130, 760);
        }

        // Cell looks: plain, hovered, drop target, lifted, compact; empty slots.
        const mup::ui::PaletteCell cell { "Am", "vi", mup::ui::ChordHeader::functionColour (mup::ui::ChordHeader::tonic) };
        // Default looks paint plain. Each later entry sets exactly one flag, so each cell shows
        // one effect on its own.
        mup::ui::PaletteCell::Look looks[5];
        looks[1].hovered = true;
        looks[2].dropTarget = true;
        looks[3].lifted = true;
        looks[4].compact = true;
        for (int i = 0; i < 5; ++i)
            cell.paint (g, juce::Rectangle<float> (560.0f + (float) i * 85.0f, 680.0f, 75.0f, i == 4 ? 48.0f : 64.0f), looks[i]);
        mup::ui::PaletteCell::Look empty;
        mup::ui::PaletteCell::paintEmpty (g, { 560, 760, 75, 64 }, empty);
        empty.dropTarget = true;
        mup::ui::PaletteCell::paintEmpty (g, { 645, 760, 75, 64 }, empty);
        // The look is reset so the selected slot is not also a drop target.
        empty = {};
        empty.selected = true;
        mup::ui::PaletteCell::paintEmpty (g, { 730, 760, 75, 64 }, empty);

        mup::ui::ThemeSwatches swatches;
        // Each swatch set is sized to the height that heightForWidth gives for its width, 420 and
        // 260.
        swatches.setSize (420, mup::ui::ThemeSwatches::heightForWidth (420));
        drawComponentAt (g, swatches, 20, 860);
        mup::ui::ThemeSwatches small;
        small.setSize (260, mup::ui::ThemeSwatches::heightForWidth (260));
        drawComponentAt (g, small, 480, 860);

        // Saved once per theme, with the theme's name in the file name.
        savePng (image, juce::String ("chord-tiles-") + theme);
    }
}

} // namespace mup::test::ui
