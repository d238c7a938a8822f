// Legacy theme colours: derivation of unset fields, the editable slot list and the design constants.
#include "ThemeTestSupport.h"
#include "theme/MupDesign.h"

#include <gtest/gtest.h>

using MupDesign::ThemeColors;

namespace
{

using mup::test::argb;

} // namespace

// A default record finalized with no explicit keys must get the dark instrument set below,
// including fields that copy another finalized field.
TEST (Design, FinalizeDefaultRecordTurnsInstrumentsDark)
{
    ThemeColors c;
    MupDesign::finalizeThemeColors (c);

    struct Case
    {
        const char* field;
        juce::Colour actual;
        juce::uint32 expected;
    };
    // The "follows" rows are copies: sliderTrack equals chordCellFill (0xFF191924), and
    // fretboardScaleTone equals pianoScaleTone (0xFFE04038).
    const Case cases[] = {
        { "fretboardBackground", c.fretboardBackground, 0xFF191924 },
        { "fretboardLabel", c.fretboardLabel, 0xFFE8E8F2 },
        { "fretboardString", c.fretboardString, 0xFFE8E8F2 },
        { "fretboardLabelDim", c.fretboardLabelDim, 0xFF8A8A9A },
        { "fretboardNut", c.fretboardNut, 0xFF3A3A4A },
        { "fretboardFret", c.fretboardFret, 0xFF535361 },
        { "pianoWhiteKey", c.pianoWhiteKey, 0xFF22242A },
        { "pianoBlackKey", c.pianoBlackKey, 0xFF060608 },
        { "chordCellFill", c.chordCellFill, 0xFF191924 },
        { "chordDetailsHeaderBackground", c.chordDetailsHeaderBackground, 0xFF0F0F16 },
        { "controlInactive", c.controlInactive, 0xFF191924 },
        { "sliderTrack (follows the chord cell fill)", c.sliderTrack, 0xFF191924 },
        { "pianoScaleTone", c.pianoScaleTone, 0xFFE04038 },
        { "fretboardScaleTone (follows the piano scale tone)", c.fretboardScaleTone, 0xFFE04038 },
        { "fretboardMarkerDouble (follows the marker)", c.fretboardMarkerDouble, 0xFF8A8A9A },
        { "adsr3Curve", c.adsr3Curve, 0xFF00E050 },
    };
    for (const auto& k : cases)
        EXPECT_EQ (k.actual, argb (k.expected)) << k.field;
}

TEST (Design, FinalizeLightWindowKeepsInstrumentsLight)
{
    ThemeColors c;
    // Every channel of this window is at least 0xD4 = 212, about 0.83 of full and well above 0.52.
    // So finalize picks the light set: white neck and keys, black strings, and the window colour
    // itself for the chord details header.
    c.window = argb (0xFFE1DED4);
    MupDesign::finalizeThemeColors (c);

    EXPECT_EQ (c.fretboardBackground, argb (0xFFFFFFFF));
    EXPECT_EQ (c.fretboardString, argb (0xFF000000));
    EXPECT_EQ (c.fretboardLabel, argb (0xFF000000));
    EXPECT_EQ (c.fretboardLabelDim, argb (0xFF606060));
    EXPECT_EQ (c.fretboardFret, argb (0xFF000000));
    EXPECT_EQ (c.pianoWhiteKey, argb (0xFFFFFFFF));
    EXPECT_EQ (c.pianoBlackKey, argb (0xFF000000));
    EXPECT_EQ (c.controlInactive, argb (0xFFFFFFFF));
    EXPECT_EQ (c.chordDetailsHeaderBackground, argb (0xFFE1DED4));
}

TEST (Design, FinalizeBrightnessThresholdIsStrict)
{
    // 0.52 × 255 = 132.6: 132 is still dark, 133 is light.
    ThemeColors dark;
    // Each window sets one channel only. 0x84 = 132 gives 132/255 ≈ 0.5176, which is dark; 0x85 =
    // 133 gives ≈ 0.5216, which is light; so the white key flips between the two records.
    dark.window = argb (0xFF840000);
    MupDesign::finalizeThemeColors (dark);
    EXPECT_EQ (dark.pianoWhiteKey, argb (0xFF22242A));

    ThemeColors light;
    light.window = argb (0xFF008500);
    MupDesign::finalizeThemeColors (light);
    EXPECT_EQ (light.pianoWhiteKey, argb (0xFFFFFFFF));
}

TEST (Design, FinalizeRespectsExplicitAndChangedFields)
{
    // A key in the explicit set keeps its field even when that equals the default.
    ThemeColors c;
    // Both listed fields keep the values they already hold. The neck stays 0xFFFFFFFF although the
    // window is dark, and holding the black key also keeps the white key at 0xFFFFFFFF instead of
    // the dark 0xFF22242A.
    MupDesign::finalizeThemeColors (c, { "fretboard.background", "piano.blackKey" });
    EXPECT_EQ (c.fretboardBackground, argb (0xFFFFFFFF));
    EXPECT_EQ (c.pianoWhiteKey, argb (0xFFFFFFFF)) << "the key pair moves only together";
    EXPECT_EQ (c.pianoBlackKey, argb (0xFF000000));

    // A changed field is never overwritten, whatever the key set says.
    ThemeColors changed;
    // A non-default label survives finalize on the dark default window, which would otherwise set
    // it to 0xFFE8E8F2, as in the first test.
    changed.fretboardLabel = argb (0xFF123456);
    MupDesign::finalizeThemeColors (changed);
    EXPECT_EQ (changed.fretboardLabel, argb (0xFF123456));

    // controlActive follows an explicit checkboxFill ...
    ThemeColors follows;
    follows.checkboxFill = argb (0xFF00AA00);
    // The explicit key makes controlActive copy checkboxFill.
    MupDesign::finalizeThemeColors (follows, { "shell.checkboxFill" });
    EXPECT_EQ (follows.controlActive, argb (0xFF00AA00));

    // ... unless controlActive is itself explicit or changed.
    ThemeColors pinned;
    pinned.checkboxFill = argb (0xFF00AA00);
    // With both keys explicit, controlActive keeps its default of 0xFFE0A830.
    MupDesign::finalizeThemeColors (pinned, { "shell.checkboxFill", "shell.controlActive" });
    EXPECT_EQ (pinned.controlActive, argb (0xFFE0A830));

    ThemeColors own;
    own.checkboxFill = argb (0xFF00AA00);
    own.controlActive = argb (0xFF0000AA);
    // Both fields have changed and no keys are given, so controlActive keeps its own value.
    MupDesign::finalizeThemeColors (own);
    EXPECT_EQ (own.controlActive, argb (0xFF0000AA));
}

TEST (Design, NaturalRecord)
{
    // Spot-checks the natural preset, and checks that the default preset equals a
    // default-constructed record.
    const auto natural = MupDesign::naturalThemeColors();
    EXPECT_EQ (natural.window, argb (0xFFE1DED4));
    EXPECT_EQ (natural.border, argb (0xFF000000));
    EXPECT_EQ (natural.controlActive, argb (0xFFFDC91F));
    EXPECT_EQ (natural.adsr4Curve, argb (0xFF34506C));
    EXPECT_EQ (natural.checkboxFill, argb (0xFFFDC91F));
    EXPECT_FLOAT_EQ (natural.chordCellBorderWidth, 1.0f);
    EXPECT_EQ (MupDesign::defaultThemeColors(), ThemeColors());
}

TEST (Design, ApplyColorsToGlobals)
{
    // These read the globals' starting values. They hold only while nothing earlier in this
    // process has called applyColorsToGlobals, which rewrites both overlays below.
    EXPECT_EQ (MUPColors::COLOR_SELECTION_OVERLAY, argb (0x40E0A830));
    EXPECT_EQ (MUPColors::COLOR_HOVER_OVERLAY, argb (0x263B92F0));

    auto natural = MupDesign::naturalThemeColors();
    natural.chordCellBorderWidth = 2.5f;
    MupDesign::applyColorsToGlobals (natural);

    EXPECT_EQ (MUPColors::COLOR_WINDOW, argb (0xFFE1DED4));
    EXPECT_EQ (MUPColors::COLOR_SURFACE_DARKEST, argb (0xFFE1DED4));
    // The overlays keep their alpha bytes, 0x40 and 0x26, while taking new colour channels from
    // the applied record.
    EXPECT_EQ (MUPColors::COLOR_SELECTION_OVERLAY, argb (0x4010A5B4));
    EXPECT_EQ (MUPColors::COLOR_HOVER_OVERLAY, argb (0x263D7CBF));
    EXPECT_FLOAT_EQ (MUPColors::COLOR_CHORD_CELL_BORDER_WIDTH, 2.5f);

    // Synonyms fed by one field all follow it; note the two oddly named ones.
    EXPECT_EQ (MUPColors::COLOR_ACCENT_GOLD, natural.accent);
    EXPECT_EQ (MUPColors::COLOR_SELECTION, natural.accent);
    EXPECT_EQ (MUPColors::COLOR_ROOT_GOLD, natural.fretboardChord);
    EXPECT_EQ (MUPColors::COLOR_SCALE_HIGHLIGHT, natural.pianoScaleTone);
    EXPECT_EQ (MUPColors::COLOR_PIANO_KEY_BORDER, natural.pianoGap);
    EXPECT_EQ (MUPColors::COLOR_ACTIVE_SPEAKER, natural.chordCellPlayBar);

    // Fixed constants are untouched.
    EXPECT_EQ (MUPColors::COLOR_ROOT_DOT, argb (0xFFE0A830));
    EXPECT_EQ (MUPColors::COLOR_SUGG_BG, argb (0xFF191924));
    EXPECT_EQ (MUPColors::COLOR_BG_LIGHT, argb (0xFF0F0F16));
}

TEST (Design, EditableSlots)
{
    const auto& slots = MupDesign::allColorSlots();
    // The size and a few fixed positions pin the slot order; slot 41 belongs to ChordDetails and
    // slot 42 to Controls, marking a group boundary.
    ASSERT_EQ (slots.size(), 61u);
    EXPECT_STREQ (slots[0].id, "shell.window");
    EXPECT_STREQ (slots[12].id, "controls.backgroundActive");
    EXPECT_STREQ (slots[41].id, "chordDetails.headerBackground");
    EXPECT_STREQ (slots[41].group, "ChordDetails");
    EXPECT_STREQ (slots[42].group, "Controls");
    EXPECT_STREQ (slots[60].id, "modulation.compMono");
    EXPECT_STREQ (slots[60].label, "Comp bass mono");

    // Writing through each slot changes exactly its own field.
    for (const auto& slot : slots)
    {
        ThemeColors c;
        const ThemeColors before = c;
        // ref gives a writable reference and cref a read-only one. 0xFF010203 must differ from the
        // field's default, or the count below would see no change.
        slot.ref (c) = argb (0xFF010203);
        EXPECT_EQ (slot.cref (c), argb (0xFF010203)) << slot.id;

        int changedFields = 0;
        // Walks all 62 entries of colorFields, comparing each field before and after the write, so
        // a slot that wrote two fields or none shows up.
        for (const auto& field : MupDesign::colorFields())
            changedFields += (c.*field.member != before.*field.member) ? 1 : 0;
        EXPECT_EQ (changedFields, 1) << slot.id;
    }
}

TEST (Design, LegacyKeysOfTheColourFields)
{
    const auto& fields = MupDesign::colorFields();
    // There is one more field than there are editable slots.
    ASSERT_EQ (fields.size(), 62u);
    EXPECT_EQ (MupDesign::colorFieldForKey ("shell.window"), &ThemeColors::window);
    EXPECT_EQ (MupDesign::colorFieldForKey ("shell.adsr1Curve"), &ThemeColors::adsr1Curve);
    EXPECT_EQ (MupDesign::colorFieldForKey ("piano.whiteKey"), &ThemeColors::pianoWhiteKey);
    EXPECT_EQ (MupDesign::colorFieldForKey ("fretboard.scaleTone"), &ThemeColors::fretboardScaleTone);
    EXPECT_EQ (MupDesign::colorFieldForKey ("chordDetails.headerBackground"), &ThemeColors::chordDetailsHeaderBackground);
    // chordCell.borderWidth maps to no colour member, so the lookup returns nullptr.
    EXPECT_EQ (MupDesign::colorFieldForKey ("chordCell.borderWidth"), nullptr);
}
