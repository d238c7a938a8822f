// The scale notes field: reading a note's pitch class from its name, which chips light up for the
// chord on show, the chips' widths and places, and the two looks painted.
#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "ui/UiTestKit.h"
#include "ui/browser/ScaleNotesField.h"

namespace mup::test::ui
{
using mup::ui::ScaleNotesField;

namespace
{

// Adds nothing to UiTest, so every case below runs with UiTest's own setup and helpers.
class ScaleNotesFieldTest : public UiTest
{
};

// The glyph spellings of flat and sharp, built once, so cases can check that the glyphs count the
// same as b and #.
const juce::String flatSign = musicalFlatGlyph();
const juce::String sharpSign = musicalSharpGlyph();

} // namespace

TEST_F (ScaleNotesFieldTest, ThePitchClassOfANoteName)
{
    // Each pair is a name and the pitch class notePc should give, with C as 0. Accidentals shift
    // from the letter and wrap round twelve: Cb is 0 - 1 = 11, B# is 11 + 1 = 0, Bbb is 11 - 2 =
    // 9, G## is 7 + 2 = 9. Blanks around the name and the letter's case don't matter, and whatever
    // follows the accidentals is ignored. Empty or blank text, a letter outside A to G, or an
    // accidental before the letter gives -1.
    const std::pair<juce::String, int> cases[] {
        { "C", 0 },
        { "c", 0 },
        { " G ", 7 },
        { "F#", 6 },
        { "F" + sharpSign, 6 },
        { "E" + flatSign, 3 },
        { "Eb4", 3 },
        { "E" + flatSign + "4", 3 },
        { "Cb", 11 },
        { "B#", 0 },
        { "Bbb", 9 },
        { "G##", 9 },
        { "b", 11 },
        { "A#m7", 10 },
        { "D-1", 2 },
        { "", -1 },
        { "   ", -1 },
        { "H", -1 },
        { "#C", -1 },
        { "X4", -1 },
    };
    for (const auto& [text, pc] : cases)
        EXPECT_EQ (ScaleNotesField::notePc (text), pc) << text;
}

TEST_F (ScaleNotesFieldTest, TheChordsNotesLightTheirChipsWhateverTheirSpellingOrOctave)
{
    ScaleNotesField field;
    field.setText ("C  D  E  F  G  A  B");
    const auto red = juce::Colours::red;
    // E4, G#4 and Bb3 give pitch classes 4, 8 and 10 whatever their octave; nonsense names no
    // pitch class and is skipped without stopping the others.
    field.setHighlight ({ "E4", "G#4", "Bb3", "nonsense" }, red);

    for (int pc = 0; pc < 12; ++pc)
        EXPECT_EQ (field.isPitchClassHighlighted (pc), pc == 4 || pc == 8 || pc == 10) << pc;
    EXPECT_FALSE (field.isPitchClassHighlighted (12));
    EXPECT_EQ (field.getHighlightColour(), red);

    // A new chord replaces the old one's marks.
    field.setHighlight ({ "F" + sharpSign + "3" }, red);
    for (int pc = 0; pc < 12; ++pc)
        EXPECT_EQ (field.isPitchClassHighlighted (pc), pc == 6) << pc;
    field.setHighlight ({}, red);
    for (int pc = 0; pc < 12; ++pc)
        EXPECT_FALSE (field.isPitchClassHighlighted (pc)) << pc;
}

TEST_F (ScaleNotesFieldTest, ChipsAreThirtyPixelsApartAndSqueezeIntoANarrowField)
{
    ScaleNotesField field;
    EXPECT_EQ (field.chipsWidth(), 0);
    field.setText ("C  D  E  F  G  A  B");
    // Seven chips make six 30-pixel steps plus a last 26-pixel chip, 6 × 30 + 26 = 206; five make
    // 4 × 30 + 26 = 146.
    EXPECT_EQ (field.chipsWidth(), 206);
    field.setText ("C  D  E  G  A");
    EXPECT_EQ (field.chipsWidth(), 146);
    field.setText ("  A   B  ");
    // Blanks at either end add nothing: two chips give 30 + 26 = 56.
    EXPECT_EQ (field.chipsWidth(), 56);

    field.setText ("C  D  E  F");
    field.setSize (116, 40);
    const auto chips = field.chipBounds();
    ASSERT_EQ (chips.size(), 4u);
    for (size_t i = 0; i < chips.size(); ++i)
        EXPECT_EQ (chips[i], juce::Rectangle<int> (30 * (int) i, 7, 26, 26)) << i;

    // 70 pixels for four chips: two fit with their gaps, the third gets 10 pixels and no gap and
    // stays a full square centred on them, the last has nothing left.
    field.setSize (70, 26);
    const auto squeezed = field.chipBounds();
    ASSERT_EQ (squeezed.size(), 4u);
    EXPECT_EQ (squeezed[0], juce::Rectangle<int> (0, 0, 26, 26));
    EXPECT_EQ (squeezed[1], juce::Rectangle<int> (30, 0, 26, 26));
    // The third starts at 60 with 10 pixels left; a 26-pixel chip centred on that span starts at
    // 60 + 5 - 13 = 52.
    EXPECT_EQ (squeezed[2], juce::Rectangle<int> (60 - 8, 0, 26, 26));
    // No pixels are left for the last, so it is centred on the right edge: 70 - 13 = 57.
    EXPECT_EQ (squeezed[3], juce::Rectangle<int> (70 - 13, 0, 26, 26));
}

TEST_F (ScaleNotesFieldTest, PaintedAsChipsOrAsABoxInTwoThemes)
{
    ScaleNotesField field;
    field.setText ("E" + flatSign + "  F  G  A" + flatSign + "  B" + flatSign + "  C  D");
    // 206 is the width of these seven chips, so they fill the field exactly.
    field.setSize (206, 52);

    for (const auto* theme : kContrastingThemes)
    {
        useTheme (theme);
        const auto lit = MUPColors::COLOR_ACCENT;
        // Eb4, G4 and Bb4 fall on the first, third and fifth chips, though the text spells flats
        // with the glyph.
        field.setHighlight ({ "Eb4", "G4", "Bb4" }, lit);

        field.setHosted (true);
        const auto chipsImage = paint (field);
        savePng (chipsImage, juce::String ("notes-chips-") + theme);
        const auto chips = field.chipBounds();
        for (size_t i = 0; i < chips.size(); ++i)
        {
            const bool on = i == 0 || i == 2 || i == 4;
            const auto chip = chips[i];
            // Each chip's corner pixel is its border; three pixels in is its fill, the highlight
            // or the raised surface.
            EXPECT_EQ (colourAt (chipsImage, chip.getX(), chip.getY()), MUPColors::COLOR_BORDER) << theme << " chip " << i;
            EXPECT_EQ (colourAt (chipsImage, chip.getX() + 3, chip.getY() + 3), on ? lit : MUPColors::COLOR_SURFACE_HIGHER)
                << theme << " chip " << i;
            // Lit chips write their name in the highlight's contrasting colour, unlit ones in the
            // plain text colour.
            const auto ink = on ? lit.contrasting (1.0f) : MUPColors::COLOR_TEXT;
            EXPECT_TRUE (containsColourNear (chipsImage, ink, 40, chip.reduced (4))) << theme << " chip " << i;
        }
        // Between the chips the background shows.
        EXPECT_EQ (colourAt (chipsImage, 28, 26), MUPColors::COLOR_WINDOW) << theme;

        field.setHosted (false);
        const auto boxImage = paint (field);
        savePng (boxImage, juce::String ("notes-box-") + theme);
        EXPECT_EQ (colourAt (boxImage, 0, 0), MUPColors::COLOR_BORDER) << theme;
        EXPECT_EQ (colourAt (boxImage, 3, 3), MUPColors::COLOR_SURFACE_HIGHER) << theme;
        const auto text = boundsOfColour (boxImage, MUPColors::COLOR_TEXT, 40, field.getLocalBounds().reduced (3));
        EXPECT_GT (text.getWidth(), 100) << theme;
        // The text sits centred: half of 206 is 103, give or take 4.
        EXPECT_NEAR (text.getCentreX(), 103, 4) << theme;
        // The highlight is still set, but the box look shows none of it.
        EXPECT_FALSE (containsColourNear (boxImage, lit, 8)) << theme << ": no highlight in the box";
    }
}

TEST_F (ScaleNotesFieldTest, AChordsFunctionColoursItsChipsInTheThemeInUseAndAPlainColourStays)
{
    using mup::ui::ChordHeader;
    ScaleNotesField function, plain, copy;
    for (auto* field : { &function, &plain, &copy })
    {
        field->setText ("C  D  E  F  G  A  B");
        field->setHosted (true);
        field->setSize (206, 30);
    }

    useTheme (kLightTheme);
    const auto fixed = juce::Colour (0xFF123456);
    // The colour is given as a chord function, so it is looked up again in whatever theme is
    // current.
    function.setHighlight ({ "G", "B", "D", "F" }, ChordHeader::dominant);
    plain.setHighlight ({ "G" }, fixed);
    // The copy takes over both the notes and the function behind the colour, as the checks under
    // both themes show.
    copy.showHighlightOf (function);
    EXPECT_EQ (copy.getHighlightNotes(), function.getHighlightNotes());

    std::vector<juce::Colour> dominants;
    for (const auto* theme : { kLightTheme, kDarkTheme })
    {
        SCOPED_TRACE (theme);
        useTheme (theme);
        const auto dominant = ChordHeader::functionColour (ChordHeader::dominant);
        dominants.push_back (dominant);
        EXPECT_EQ (function.getHighlightColour(), dominant);
        EXPECT_EQ (copy.getHighlightColour(), dominant);
        EXPECT_EQ (plain.getHighlightColour(), fixed);

        // Chip 4 is G in C D E F G A B, lit in all three fields.
        const auto g = function.chipBounds()[4];
        EXPECT_EQ (colourAt (paint (function), g.getX() + 3, g.getY() + 3), dominant);
        EXPECT_EQ (colourAt (paint (copy), g.getX() + 3, g.getY() + 3), dominant);
        EXPECT_EQ (colourAt (paint (plain), g.getX() + 3, g.getY() + 3), fixed);
    }
    EXPECT_NE (dominants[0], dominants[1]) << "the two themes give the dominant function different colours";
}

} // namespace mup::test::ui
