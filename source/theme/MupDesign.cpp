// Legacy theme colours: the two built-in value sets, the derivation of unset fields, the editable
// slot list and the copy into the design constants.
#include "theme/MupDesign.h"

#include <algorithm>

namespace MupDesign
{

namespace
{

// One row of the colour editor list: a stable id, the label shown, the group it sorts under, and
// the ThemeColors field it edits.
struct SlotRow
{
    const char* id;
    const char* label;
    const char* group;
    // A pointer to member, so the same row reads or writes that field in any ThemeColors object.
    juce::Colour ThemeColors::*member;
};

// Row order here is the order allColorSlots hands out. Several ids differ from the legacy keys in
// colorFields, such as controls.knob against shell.knob, so colorFieldForKey returns null for
// those ids; checkboxFill has a legacy key but no row here.
constexpr SlotRow kSlots[] = {
    { "shell.window", "Window background", "App", &ThemeColors::window },
    { "shell.card", "Card / surface", "App", &ThemeColors::card },
    { "shell.elevated", "Elevated surface", "App", &ThemeColors::elevated },
    { "shell.border", "Border", "App", &ThemeColors::border },
    { "shell.text", "Text", "App", &ThemeColors::text },
    { "shell.textDim", "Dim text", "App", &ThemeColors::textDim },
    { "shell.accent", "Accent", "App", &ThemeColors::accent },
    { "shell.accentBass", "Accent bass / open", "App", &ThemeColors::accentBass },
    { "shell.accentScale", "Accent scale", "App", &ThemeColors::accentScale },
    { "shell.accentAlert", "Accent alert / muted", "App", &ThemeColors::accentAlert },
    { "shell.scrollbarBg", "Scrollbar track", "App", &ThemeColors::scrollbarBg },
    { "shell.scrollbarHandle", "Scrollbar thumb", "App", &ThemeColors::scrollbarHandle },
    { "controls.backgroundActive", "Active background (on/checked/focused)", "Controls", &ThemeColors::controlActive },
    { "controls.backgroundInactive", "Inactive background (idle)", "Controls", &ThemeColors::controlInactive },
    { "controls.knobTrack", "Knob track", "Controls", &ThemeColors::knobTrack },
    { "controls.knob", "Knob fill + thumb", "Controls", &ThemeColors::knob },
    { "piano.gap", "Gap / separator", "Piano", &ThemeColors::pianoGap },
    { "piano.whiteKey", "White key", "Piano", &ThemeColors::pianoWhiteKey },
    { "piano.blackKey", "Black key", "Piano", &ThemeColors::pianoBlackKey },
    { "piano.highlightChord", "Chord highlight", "Piano", &ThemeColors::pianoHighlightChord },
    { "piano.highlightBass", "Bass highlight", "Piano", &ThemeColors::pianoHighlightBass },
    { "piano.highlightScale", "Scale highlight", "Piano", &ThemeColors::pianoHighlightScale },
    { "piano.scaleTone", "Scale tone underlay", "Piano", &ThemeColors::pianoScaleTone },
    { "fretboard.background", "Neck background", "Fretboard", &ThemeColors::fretboardBackground },
    { "fretboard.string", "Strings", "Fretboard", &ThemeColors::fretboardString },
    { "fretboard.fret", "Frets", "Fretboard", &ThemeColors::fretboardFret },
    { "fretboard.label", "Labels", "Fretboard", &ThemeColors::fretboardLabel },
    { "fretboard.labelDim", "Dim labels", "Fretboard", &ThemeColors::fretboardLabelDim },
    { "fretboard.nut", "Nut", "Fretboard", &ThemeColors::fretboardNut },
    { "fretboard.marker", "Position markers (single)", "Fretboard", &ThemeColors::fretboardMarker },
    { "fretboard.markerDouble", "Position markers (double)", "Fretboard", &ThemeColors::fretboardMarkerDouble },
    { "fretboard.chord", "Chord dots", "Fretboard", &ThemeColors::fretboardChord },
    { "fretboard.root", "Root dots", "Fretboard", &ThemeColors::fretboardRoot },
    { "fretboard.muted", "Muted strings", "Fretboard", &ThemeColors::fretboardMuted },
    { "fretboard.open", "Open strings", "Fretboard", &ThemeColors::fretboardOpen },
    { "fretboard.scaleTone", "Scale dots", "Fretboard", &ThemeColors::fretboardScaleTone },
    { "chordCell.fill", "Cell fill", "ChordCell", &ThemeColors::chordCellFill },
    { "chordCell.outline", "Cell outline", "ChordCell", &ThemeColors::chordCellOutline },
    { "chordCell.selected", "Selected outline", "ChordCell", &ThemeColors::chordCellSelected },
    { "chordCell.playBar", "Play bar", "ChordCell", &ThemeColors::chordCellPlayBar },
    { "chordCell.keybindAccent", "Keybind accent", "ChordCell", &ThemeColors::chordCellKeybindAccent },
    { "chordDetails.headerBackground", "Header background", "ChordDetails", &ThemeColors::chordDetailsHeaderBackground },
    { "controls.border", "Control border", "Controls", &ThemeColors::controlBorder },
    { "controls.checkboxMark", "Checkbox mark", "Controls", &ThemeColors::checkboxMark },
    { "controls.sliderTrack", "Slider track", "Controls", &ThemeColors::sliderTrack },
    { "controls.sliderFill", "Slider fill", "Controls", &ThemeColors::sliderFill },
    { "controls.sliderThumb", "Slider thumb", "Controls", &ThemeColors::sliderThumb },
    { "modulation.adsr1", "ADSR 1", "Modulation", &ThemeColors::adsr1Curve },
    { "modulation.adsr2", "ADSR 2", "Modulation", &ThemeColors::adsr2Curve },
    { "modulation.adsr3", "ADSR 3", "Modulation", &ThemeColors::adsr3Curve },
    { "modulation.adsr4", "ADSR 4", "Modulation", &ThemeColors::adsr4Curve },
    { "modulation.filterCurve", "Filter curve", "Modulation", &ThemeColors::filterCurve },
    { "modulation.distortionCurve", "Distortion curve", "Modulation", &ThemeColors::distortionCurve },
    { "modulation.reverbCurve", "Reverb curve", "Modulation", &ThemeColors::reverbCurve },
    { "modulation.delayCurve", "Delay curve", "Modulation", &ThemeColors::delayCurve },
    { "modulation.analogDelayCurve", "Analog delay curve", "Modulation", &ThemeColors::analogDelayCurve },
    { "modulation.chorusCurve", "Chorus curve", "Modulation", &ThemeColors::chorusCurve },
    { "modulation.compLow", "Comp low band", "Modulation", &ThemeColors::compLow },
    { "modulation.compMid", "Comp mid band", "Modulation", &ThemeColors::compMid },
    { "modulation.compHigh", "Comp high band", "Modulation", &ThemeColors::compHigh },
    { "modulation.compMono", "Comp bass mono", "Modulation", &ThemeColors::compMono },
};

// Counts the rows: adding or removing one stops the build until this number follows.
static_assert (std::size (kSlots) == 61);

} // namespace

// Whatever the member initialisers of ThemeColors give. finalizeThemeColors compares each field
// with this value to decide whether a theme left it unset.
ThemeColors defaultThemeColors()
{
    return {};
}

ThemeColors naturalThemeColors()
{
    // Starts from the defaults, so any field not assigned below keeps its default value and stays
    // open to derivation if finalizeThemeColors runs on the result.
    ThemeColors c;
    c.window = juce::Colour (0xFFE1DED4);
    c.card = juce::Colour (0xFFE5E3DA);
    c.elevated = juce::Colour (0xFFE8DECD);
    c.border = juce::Colour (0xFF000000);
    c.text = juce::Colour (0xFF000000);
    c.textDim = juce::Colour (0xFF34506C);
    c.accent = juce::Colour (0xFF10A5B4);
    c.accentBass = juce::Colour (0xFF6CA863);
    c.accentScale = juce::Colour (0xFF3D7CBF);
    c.accentAlert = juce::Colour (0xFFF45C4B);
    c.scrollbarBg = juce::Colour (0xFFE5E3DA);
    c.scrollbarHandle = juce::Colour (0xFF456A90);
    c.controlActive = juce::Colour (0xFFFDC91F);
    c.controlInactive = juce::Colour (0xFFFFFFFF);
    c.knobTrack = juce::Colour (0xFF000000);
    c.knob = juce::Colour (0xFF10A5B4);
    c.filterCurve = juce::Colour (0xFF10A5B4);
    c.distortionCurve = juce::Colour (0xFF10A5B4);
    c.reverbCurve = juce::Colour (0xFF6A4FA3);
    c.delayCurve = juce::Colour (0xFF10A5B4);
    c.analogDelayCurve = juce::Colour (0xFFF45C4B);
    c.chorusCurve = juce::Colour (0xFF666EB1);
    c.compLow = juce::Colour (0xFFA2468A);
    c.compMid = juce::Colour (0xFF10A5B4);
    c.compHigh = juce::Colour (0xFFC8692B);
    c.compMono = juce::Colour (0xFF5560B8);
    c.controlBorder = juce::Colour (0xFF000000);
    // Set here although no editor row exposes it; it is reachable through its legacy key.
    c.checkboxFill = juce::Colour (0xFFFDC91F);
    c.checkboxMark = juce::Colour (0xFF000000);
    c.sliderTrack = juce::Colour (0xFFFDC91F);
    c.sliderFill = juce::Colour (0xFF10A5B4);
    c.sliderThumb = juce::Colour (0xFF10A5B4);
    c.pianoGap = juce::Colour (0xFF000000);
    c.pianoWhiteKey = juce::Colour (0xFFFFFFFF);
    c.pianoBlackKey = juce::Colour (0xFF000000);
    c.pianoHighlightChord = juce::Colour (0xFF10A5B4);
    c.pianoHighlightBass = juce::Colour (0xFF6CA863);
    c.pianoHighlightScale = juce::Colour (0xFF3D7CBF);
    c.pianoScaleTone = juce::Colour (0xFFFFE55F);
    c.fretboardBackground = juce::Colour (0xFFE1DED4);
    c.fretboardString = juce::Colour (0xFF000000);
    c.fretboardFret = juce::Colour (0xFF456A90);
    c.fretboardLabel = juce::Colour (0xFF000000);
    c.fretboardLabelDim = juce::Colour (0xFF34506C);
    c.fretboardNut = juce::Colour (0xFF000000);
    c.fretboardMarker = juce::Colour (0xFF456A90);
    c.fretboardMarkerDouble = juce::Colour (0xFF456A90);
    c.fretboardChord = juce::Colour (0xFF10A5B4);
    c.fretboardRoot = juce::Colour (0xFF6CA863);
    c.fretboardMuted = juce::Colour (0xFFF45C4B);
    c.fretboardOpen = juce::Colour (0xFF6CA863);
    c.fretboardScaleTone = juce::Colour (0xFFFFE55F);
    c.chordCellFill = juce::Colour (0xFFFFFFFF);
    c.chordCellOutline = juce::Colour (0xFF000000);
    c.chordCellSelected = juce::Colour (0xFF10A5B4);
    c.chordCellPlayBar = juce::Colour (0xFF6CA863);
    c.chordCellKeybindAccent = juce::Colour (0xFF10A5B4);
    c.chordDetailsHeaderBackground = juce::Colour (0xFFE1DED4);
    c.adsr1Curve = juce::Colour (0xFF6CA863);
    c.adsr2Curve = juce::Colour (0xFF10A5B4);
    c.adsr3Curve = juce::Colour (0xFF3D7CBF);
    c.adsr4Curve = juce::Colour (0xFF34506C);
    return c;
}

// Built once on the first call as a function-local static, which C++ initialises only once even
// with concurrent first calls; later calls return the same vector. It lists 62 fields by legacy
// key, one more than the editor rows.
const std::vector<ColorField>& colorFields()
{
    static const std::vector<ColorField> fields {
        { "shell.window", &ThemeColors::window },
        { "shell.card", &ThemeColors::card },
        { "shell.elevated", &ThemeColors::elevated },
        { "shell.border", &ThemeColors::border },
        { "shell.text", &ThemeColors::text },
        { "shell.textDim", &ThemeColors::textDim },
        { "shell.accent", &ThemeColors::accent },
        { "shell.accentBass", &ThemeColors::accentBass },
        { "shell.accentScale", &ThemeColors::accentScale },
        { "shell.accentAlert", &ThemeColors::accentAlert },
        { "shell.scrollbarBg", &ThemeColors::scrollbarBg },
        { "shell.scrollbarHandle", &ThemeColors::scrollbarHandle },
        { "shell.controlActive", &ThemeColors::controlActive },
        { "shell.controlInactive", &ThemeColors::controlInactive },
        { "shell.knobTrack", &ThemeColors::knobTrack },
        { "shell.knob", &ThemeColors::knob },
        { "shell.filterCurve", &ThemeColors::filterCurve },
        { "shell.distortionCurve", &ThemeColors::distortionCurve },
        { "shell.reverbCurve", &ThemeColors::reverbCurve },
        { "shell.delayCurve", &ThemeColors::delayCurve },
        { "shell.analogDelayCurve", &ThemeColors::analogDelayCurve },
        { "shell.chorusCurve", &ThemeColors::chorusCurve },
        { "shell.compLow", &ThemeColors::compLow },
        { "shell.compMid", &ThemeColors::compMid },
        { "shell.compHigh", &ThemeColors::compHigh },
        { "shell.compMono", &ThemeColors::compMono },
        { "shell.controlBorder", &ThemeColors::controlBorder },
        { "shell.checkboxFill", &ThemeColors::checkboxFill },
        { "shell.checkboxMark", &ThemeColors::checkboxMark },
        { "shell.sliderTrack", &ThemeColors::sliderTrack },
        { "shell.sliderFill", &ThemeColors::sliderFill },
        { "shell.sliderThumb", &ThemeColors::sliderThumb },
        { "piano.gap", &ThemeColors::pianoGap },
        { "piano.whiteKey", &ThemeColors::pianoWhiteKey },
        { "piano.blackKey", &ThemeColors::pianoBlackKey },
        { "piano.highlightChord", &ThemeColors::pianoHighlightChord },
        { "piano.highlightBass", &ThemeColors::pianoHighlightBass },
        { "piano.highlightScale", &ThemeColors::pianoHighlightScale },
        { "piano.scaleTone", &ThemeColors::pianoScaleTone },
        { "fretboard.background", &ThemeColors::fretboardBackground },
        { "fretboard.string", &ThemeColors::fretboardString },
        { "fretboard.fret", &ThemeColors::fretboardFret },
        { "fretboard.label", &ThemeColors::fretboardLabel },
        { "fretboard.labelDim", &ThemeColors::fretboardLabelDim },
        { "fretboard.nut", &ThemeColors::fretboardNut },
        { "fretboard.marker", &ThemeColors::fretboardMarker },
        { "fretboard.markerDouble", &ThemeColors::fretboardMarkerDouble },
        { "fretboard.chord", &ThemeColors::fretboardChord },
        { "fretboard.root", &ThemeColors::fretboardRoot },
        { "fretboard.muted", &ThemeColors::fretboardMuted },
        { "fretboard.open", &ThemeColors::fretboardOpen },
        { "fretboard.scaleTone", &ThemeColors::fretboardScaleTone },
        { "chordCell.fill", &ThemeColors::chordCellFill },
        { "chordCell.outline", &ThemeColors::chordCellOutline },
        { "chordCell.selected", &ThemeColors::chordCellSelected },
        { "chordCell.playBar", &ThemeColors::chordCellPlayBar },
        { "chordCell.keybindAccent", &ThemeColors::chordCellKeybindAccent },
        { "chordDetails.headerBackground", &ThemeColors::chordDetailsHeaderBackground },
        { "shell.adsr1Curve", &ThemeColors::adsr1Curve },
        { "shell.adsr2Curve", &ThemeColors::adsr2Curve },
        { "shell.adsr3Curve", &ThemeColors::adsr3Curve },
        { "shell.adsr4Curve", &ThemeColors::adsr4Curve },
    };
    return fields;
}

// Exact, case-sensitive linear match over the legacy keys; an unknown key returns a null member
// pointer, which the caller has to test before using it with .* or ->*.
juce::Colour ThemeColors::*colorFieldForKey (std::string_view legacyKey)
{
    for (const auto& field : colorFields())
        if (legacyKey == field.legacyKey)
            return field.member;
    return nullptr;
}

// Fills derived fields in the order written, because later rules read fields that earlier rules
// may have just set: controlActive reads checkboxFill, sliderTrack reads chordCellFill,
// markerDouble reads fretboardMarker and fretboardScaleTone reads pianoScaleTone. Moving a line
// changes what those fields receive.
void finalizeThemeColors (ThemeColors& c, const std::set<std::string>& explicitKeys)
{
    // The defaults are the yardstick for what counts as left unset.
    const ThemeColors reference = defaultThemeColors();

    // Brightness is the largest of the window's red, green and blue over 255. A window of 200,
    // 190, 180 gives 0.78 and counts as light; 30, 30, 40 gives 0.16 and counts as dark. The cut
    // lies between 132 (0.518) and 133 (0.522).
    const float windowBrightness = (float) std::max ({ c.window.getRed(), c.window.getGreen(), c.window.getBlue() }) / 255.0f;
    const bool light = windowBrightness > 0.52f;

    // A field follows its rule only while the theme has neither named it nor changed it.
    const auto unset = [&] (const char* key, juce::Colour ThemeColors::*member) {
        // Both tests matter: a key listed in explicitKeys stays as given even when it equals the
        // default, while with no keys listed any field still equal to its default is overwritten.
        // Keys are the legacy names from colorFields, not the editor ids.
        return explicitKeys.count (key) == 0 && c.*member == reference.*member;
    };
    const auto derive = [&] (const char* key, juce::Colour ThemeColors::*member, juce::Colour value) {
        // Only unset fields are touched, so a theme's own values always win over the rule.
        if (unset (key, member))
            c.*member = value;
    };
    const auto white = juce::Colour (0xFFFFFFFF);
    const auto black = juce::Colour (0xFF000000);

    // On a light window the fretboard uses fixed white and black; on a dark one it follows the
    // card, text and border colours, with frets taking the border brightened by 0.15.
    derive ("fretboard.background", &ThemeColors::fretboardBackground, light ? white : c.card);
    derive ("fretboard.label", &ThemeColors::fretboardLabel, light ? black : c.text);
    derive ("fretboard.labelDim", &ThemeColors::fretboardLabelDim, light ? juce::Colour (0xFF606060) : c.textDim);
    derive ("fretboard.nut", &ThemeColors::fretboardNut, light ? black : c.border);
    derive ("fretboard.string", &ThemeColors::fretboardString, light ? black : c.text);
    derive ("fretboard.fret", &ThemeColors::fretboardFret, light ? black : c.border.brighter (0.15f));

    // The key colours move as a pair: if the theme sets either one, neither is derived, so a set
    // white key is never paired with a derived black key.
    if (unset ("piano.whiteKey", &ThemeColors::pianoWhiteKey) && unset ("piano.blackKey", &ThemeColors::pianoBlackKey))
    {
        // A light window gives white and black keys; a dark window gives two fixed colours
        // instead.
        c.pianoWhiteKey = light ? white : juce::Colour (0xFF22242A);
        c.pianoBlackKey = light ? black : juce::Colour (0xFF060608);
    }

    // Highlights follow the accents; the scale-tone underlay takes the alert accent.
    derive ("piano.highlightChord", &ThemeColors::pianoHighlightChord, c.accent);
    derive ("piano.highlightBass", &ThemeColors::pianoHighlightBass, c.accentBass);
    derive ("piano.highlightScale", &ThemeColors::pianoHighlightScale, c.accentScale);
    derive ("piano.scaleTone", &ThemeColors::pianoScaleTone, c.accentAlert);
    // The scroll bar track follows the elevated surface; the thumb, control borders and knob track
    // all follow the border.
    derive ("shell.scrollbarBg", &ThemeColors::scrollbarBg, c.elevated);
    derive ("shell.scrollbarHandle", &ThemeColors::scrollbarHandle, c.border);
    derive ("shell.controlBorder", &ThemeColors::controlBorder, c.border);
    // checkboxFill has a legacy key but no editor row; it takes the accent when unset.
    derive ("shell.checkboxFill", &ThemeColors::checkboxFill, c.accent);
    // Idle controls follow the same split as the fretboard: white on a light window, the card
    // colour on a dark one.
    derive ("shell.controlInactive", &ThemeColors::controlInactive, light ? white : c.card);
    // Must come after the checkboxFill rule so an unset active colour picks up the derived fill,
    // not the default one.
    derive ("shell.controlActive", &ThemeColors::controlActive, c.checkboxFill);
    derive ("shell.filterCurve", &ThemeColors::filterCurve, c.accent);
    derive ("shell.distortionCurve", &ThemeColors::distortionCurve, c.accent);
    derive ("shell.knobTrack", &ThemeColors::knobTrack, c.border);
    derive ("shell.knob", &ThemeColors::knob, c.accent);
    // Chord cells follow the card, border, accent and bass accent.
    derive ("chordCell.fill", &ThemeColors::chordCellFill, c.card);
    derive ("chordCell.outline", &ThemeColors::chordCellOutline, c.border);
    derive ("chordCell.selected", &ThemeColors::chordCellSelected, c.accent);
    derive ("chordCell.playBar", &ThemeColors::chordCellPlayBar, c.accentBass);
    // Reads chordCellFill after its own rule above, so an unset track follows the card through an
    // unset cell fill.
    derive ("shell.sliderTrack", &ThemeColors::sliderTrack, c.chordCellFill);
    derive ("shell.sliderFill", &ThemeColors::sliderFill, c.accent);
    derive ("shell.sliderThumb", &ThemeColors::sliderThumb, c.accent);
    derive ("chordDetails.headerBackground", &ThemeColors::chordDetailsHeaderBackground, c.window);
    derive ("fretboard.chord", &ThemeColors::fretboardChord, c.accent);
    derive ("fretboard.root", &ThemeColors::fretboardRoot, c.accentBass);
    derive ("fretboard.muted", &ThemeColors::fretboardMuted, c.accentAlert);
    derive ("fretboard.open", &ThemeColors::fretboardOpen, c.accentBass);
    derive ("fretboard.marker", &ThemeColors::fretboardMarker, c.textDim);
    // Reads fretboardMarker just derived from textDim, so both marker kinds match unless the theme
    // sets one of them.
    derive ("fretboard.markerDouble", &ThemeColors::fretboardMarkerDouble, c.fretboardMarker);
    // Chains through pianoScaleTone, which itself may have just taken accentAlert.
    derive ("fretboard.scaleTone", &ThemeColors::fretboardScaleTone, c.pianoScaleTone);
    derive ("chordCell.keybindAccent", &ThemeColors::chordCellKeybindAccent, c.accent);
    // The four envelope curves take accent, accentScale, accentBass and accentAlert in turn.
    derive ("shell.adsr1Curve", &ThemeColors::adsr1Curve, c.accent);
    derive ("shell.adsr2Curve", &ThemeColors::adsr2Curve, c.accentScale);
    derive ("shell.adsr3Curve", &ThemeColors::adsr3Curve, c.accentBass);
    derive ("shell.adsr4Curve", &ThemeColors::adsr4Curve, c.accentAlert);
}

void finalizeThemeColors (ThemeColors& colors)
{
    // With no keys listed, only equality with the defaults decides which fields are derived.
    finalizeThemeColors (colors, {});
}

// Built once from kSlots, in its order and count of 61. Each slot holds two accessors capturing
// the row's member pointer, one returning a mutable and one a const reference into whichever
// ThemeColors is passed; that reference lasts only as long as the object.
const std::vector<ThemeColorSlot>& allColorSlots()
{
    static const std::vector<ThemeColorSlot> slots = [] {
        std::vector<ThemeColorSlot> list;
        // Reserving the row count up front avoids regrowth while the entries are pushed.
        list.reserve (std::size (kSlots));
        for (const auto& row : kSlots)
        {
            const auto member = row.member;
            list.push_back ({ row.id, row.label, row.group,
                              [member] (ThemeColors& c) -> juce::Colour& { return c.*member; },
                              [member] (const ThemeColors& c) -> const juce::Colour& { return c.*member; } });
        }
        return list;
    }();
    return slots;
}

// Copies the theme into the MUPColors globals as given and derives nothing, so fields that were
// never finalized arrive at their stored values. Several globals share one source: accent feeds
// primary, accent, orange, gold and selection, and the gap colour feeds both the piano key border
// and separator.
void applyColorsToGlobals (const ThemeColors& c)
{
    using namespace MUPColors;

    // COLOR_WINDOW, COLOR_SURFACE and others further down repeat these same fields under second
    // names, so both sets always match after a call.
    COLOR_SURFACE_DARKEST = c.window;
    COLOR_SURFACE_CARD = c.card;
    COLOR_SURFACE_ELEVATED = c.elevated;
    COLOR_SURFACE_BORDER = c.border;
    COLOR_TEXT_PRIMARY = c.text;
    COLOR_TEXT_DIM = c.textDim;
    COLOR_ACCENT_PRIMARY = c.accent;
    COLOR_ACCENT_BASS = c.accentBass;
    COLOR_ACCENT_SCALE = c.accentScale;
    COLOR_ACCENT_ALERT = c.accentAlert;
    COLOR_FRETBOARD_WOOD = c.fretboardBackground;
    COLOR_FRETBOARD_STRING = c.fretboardString;
    COLOR_FRETBOARD_FRET = c.fretboardFret;
    COLOR_FRETBOARD_LABEL = c.fretboardLabel;
    COLOR_FRETBOARD_LABEL_DIM = c.fretboardLabelDim;
    COLOR_FRETBOARD_NUT = c.fretboardNut;
    COLOR_FRETBOARD_CHORD = c.fretboardChord;
    COLOR_FRETBOARD_ROOT = c.fretboardRoot;
    COLOR_PIANO_WHITE_KEY = c.pianoWhiteKey;
    COLOR_PIANO_BLACK_KEY = c.pianoBlackKey;
    COLOR_PIANO_KEY_BORDER = c.pianoGap;
    COLOR_PIANO_SEPARATOR = c.pianoGap;
    COLOR_PIANO_HIGHLIGHT_CHORD = c.pianoHighlightChord;
    COLOR_PIANO_HIGHLIGHT_BASS = c.pianoHighlightBass;
    COLOR_PIANO_HIGHLIGHT_SCALE = c.pianoHighlightScale;
    COLOR_PIANO_SCALE_TONE = c.pianoScaleTone;
    COLOR_SCROLLBAR_BG = c.scrollbarBg;
    COLOR_SCROLLBAR_HANDLE = c.scrollbarHandle;
    COLOR_CONTROL_BORDER = c.controlBorder;
    COLOR_CHECKBOX_FILL = c.checkboxFill;
    COLOR_CHECKBOX_MARK = c.checkboxMark;
    COLOR_SLIDER_TRACK = c.sliderTrack;
    COLOR_SLIDER_FILL = c.sliderFill;
    COLOR_SLIDER_THUMB = c.sliderThumb;
    // The active speaker colour follows the chord cell play bar, not a field of its own.
    COLOR_ACTIVE_SPEAKER = c.chordCellPlayBar;
    COLOR_FRET_MARKER = c.fretboardMarker;
    COLOR_FRET_MARKER_DOUBLE = c.fretboardMarkerDouble;
    COLOR_FRETBOARD_SCALE_TONE = c.fretboardScaleTone;
    COLOR_CHORD_CELL_FILL = c.chordCellFill;
    COLOR_CHORD_CELL_OUTLINE = c.chordCellOutline;
    COLOR_CHORD_CELL_SELECTED = c.chordCellSelected;
    COLOR_CHORD_CELL_PLAY_BAR = c.chordCellPlayBar;
    COLOR_CHORD_CELL_KEYBIND_ACCENT = c.chordCellKeybindAccent;
    COLOR_CHORD_DETAILS_HEADER_BG = c.chordDetailsHeaderBackground;
    COLOR_ADSR_1 = c.adsr1Curve;
    COLOR_ADSR_2 = c.adsr2Curve;
    COLOR_ADSR_3 = c.adsr3Curve;
    COLOR_ADSR_4 = c.adsr4Curve;
    COLOR_WINDOW = c.window;
    COLOR_SURFACE = c.card;
    COLOR_SURFACE_HIGHER = c.elevated;
    COLOR_ACCENT = c.accent;
    COLOR_CONTROL_INACTIVE = c.controlInactive;
    COLOR_CONTROL_ACTIVE = c.controlActive;
    COLOR_FILTER_CURVE = c.filterCurve;
    COLOR_DISTORTION_CURVE = c.distortionCurve;
    COLOR_REVERB_CURVE = c.reverbCurve;
    COLOR_DELAY_CURVE = c.delayCurve;
    COLOR_ANALOG_DELAY_CURVE = c.analogDelayCurve;
    COLOR_CHORUS_CURVE = c.chorusCurve;
    COLOR_COMP_LOW = c.compLow;
    COLOR_COMP_MID = c.compMid;
    COLOR_COMP_HIGH = c.compHigh;
    COLOR_COMP_MONO = c.compMono;
    COLOR_KNOB_TRACK = c.knobTrack;
    COLOR_KNOB = c.knob;
    COLOR_ACCENT_ORANGE = c.accent;
    COLOR_ACCENT_GOLD = c.accent;
    COLOR_TEXT = c.text;
    COLOR_TEXT_DIMMER = c.textDim;
    COLOR_BORDER = c.border;
    COLOR_SELECTION = c.accent;
    COLOR_CHORD_BG = c.chordCellFill;
    COLOR_CHORD_BORDER = c.chordCellOutline;
    // Muted, open and both root globals come from fretboard fields, so COLOR_ROOT_GOLD tracks the
    // chord dot colour and COLOR_ROOT_GREEN the root dot colour.
    COLOR_MUTED = c.fretboardMuted;
    COLOR_OPEN = c.fretboardOpen;
    COLOR_ROOT_GOLD = c.fretboardChord;
    COLOR_ROOT_GREEN = c.fretboardRoot;
    COLOR_STRING = c.fretboardString;
    COLOR_FRET = c.fretboardFret;
    COLOR_BLACK_KEY = c.pianoBlackKey;
    COLOR_WHITE_KEY = c.pianoWhiteKey;
    COLOR_SCALE_HIGHLIGHT = c.pianoScaleTone;
    COLOR_CHORD_CELL_BORDER_WIDTH = c.chordCellBorderWidth;

    // The two overlays are computed here from the accents: selection is the accent at 25% opacity,
    // hover the scale accent at 15%.
    COLOR_SELECTION_OVERLAY = c.accent.withAlpha (0.25f);
    COLOR_HOVER_OVERLAY = c.accentScale.withAlpha (0.15f);
}

} // namespace MupDesign
