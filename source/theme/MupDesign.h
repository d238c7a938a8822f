// The legacy flat theme colour record, its derivation rules and editable slot list, the
// design-constant colours (`MUPColors`) that widgets read while painting, and the theme catalogue
// with the active theme.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace MupDesign
{

/** One flat record of interface colours. Default-constructed it holds the dark defaults. */
struct ThemeColors
{
    juce::Colour window { 0xFF0F0F16 };
    juce::Colour card { 0xFF191924 };
    juce::Colour elevated { 0xFF252535 };
    juce::Colour border { 0xFF3A3A4A };
    juce::Colour text { 0xFFE8E8F2 };
    juce::Colour textDim { 0xFF8A8A9A };
    juce::Colour accent { 0xFFE0A830 };
    juce::Colour accentBass { 0xFF00E050 };
    juce::Colour accentScale { 0xFF3B92F0 };
    juce::Colour accentAlert { 0xFFE04038 };
    juce::Colour scrollbarBg { 0xFF1E1E2A };
    juce::Colour scrollbarHandle { 0xFF4A4A5C };
    juce::Colour controlActive { 0xFFE0A830 };
    juce::Colour controlInactive { 0xFF191924 };
    juce::Colour knobTrack { 0xFF3A3A4A };
    juce::Colour knob { 0xFFE0A830 };
    juce::Colour filterCurve { 0xFFE0A830 };
    juce::Colour distortionCurve { 0xFFE0A830 };
    juce::Colour reverbCurve { 0xFF6A4FA3 };
    juce::Colour delayCurve { 0xFF10A5B4 };
    juce::Colour analogDelayCurve { 0xFFE06030 };
    juce::Colour chorusCurve { 0xFF5560B8 };
    juce::Colour compLow { 0xFFA2468A };
    juce::Colour compMid { 0xFF10A5B4 };
    juce::Colour compHigh { 0xFFC8692B };
    juce::Colour compMono { 0xFF5560B8 };
    juce::Colour controlBorder { 0xFF3A3A4A };
    juce::Colour checkboxFill { 0xFFE0A830 };
    juce::Colour checkboxMark { 0xFFFFFFFF };
    juce::Colour sliderTrack { 0xFF191924 };
    juce::Colour sliderFill { 0xFFE0A830 };
    juce::Colour sliderThumb { 0xFFE0A830 };
    juce::Colour pianoGap { 0xFF000000 };
    juce::Colour pianoWhiteKey { 0xFFFFFFFF };
    juce::Colour pianoBlackKey { 0xFF000000 };
    juce::Colour pianoHighlightChord { 0xFFEA4335 };
    juce::Colour pianoHighlightBass { 0xFF0F9D58 };
    juce::Colour pianoHighlightScale { 0xFF4285F4 };
    juce::Colour pianoScaleTone { 0xFFFBBC05 };
    juce::Colour fretboardBackground { 0xFFFFFFFF };
    juce::Colour fretboardString { 0xFF000000 };
    juce::Colour fretboardFret { 0xFF000000 };
    juce::Colour fretboardLabel { 0xFF000000 };
    juce::Colour fretboardLabelDim { 0xFF606060 };
    juce::Colour fretboardNut { 0xFF000000 };
    juce::Colour fretboardMarker { 0xFF787878 };
    juce::Colour fretboardMarkerDouble { 0xFF787878 };
    juce::Colour fretboardChord { 0xFFEA4335 };
    juce::Colour fretboardRoot { 0xFF0F9D58 };
    juce::Colour fretboardMuted { 0xFFE04038 };
    juce::Colour fretboardOpen { 0xFF0F9D58 };
    juce::Colour fretboardScaleTone { 0xFF3B92F0 };
    juce::Colour chordCellFill { 0xFFFFFFFF };
    juce::Colour chordCellOutline { 0xFF000000 };
    juce::Colour chordCellSelected { 0xFFEA4335 };
    juce::Colour chordCellPlayBar { 0xFF0F9D58 };
    float chordCellBorderWidth = 1.0f;
    juce::Colour chordCellKeybindAccent { 0xFFE0A830 };
    juce::Colour chordDetailsHeaderBackground { 0xFFFFFFFF };
    juce::Colour adsr1Curve { 0xFFE0A830 };
    juce::Colour adsr2Curve { 0xFF3B92F0 };
    juce::Colour adsr3Curve { 0xFF00E050 };
    juce::Colour adsr4Curve { 0xFFE04038 };

    bool operator== (const ThemeColors&) const = default;
};

/** One editable colour of a `ThemeColors` record, as the theme editor lists it. */
struct ThemeColorSlot
{
    const char* id;
    const char* label;
    const char* group;
    std::function<juce::Colour&(ThemeColors&)> ref;
    std::function<const juce::Colour&(const ThemeColors&)> cref;
};

/** One catalogue row of a themes file. */
struct ThemeInfo
{
    std::string id;
    std::string name;
    std::string description;
    std::string inspiration;

    bool operator== (const ThemeInfo&) const = default;
};

ThemeColors defaultThemeColors();
ThemeColors naturalThemeColors();

/** Fills the fields that a theme left at their defaults from the fields it did set, turning the
    instruments dark or light to match the window. `explicitKeys` are legacy keys that count as set
    even when they hold the default value. */
void finalizeThemeColors (ThemeColors& colors, const std::set<std::string>& explicitKeys);
void finalizeThemeColors (ThemeColors& colors);

/** The 61 editable colours in display order. */
const std::vector<ThemeColorSlot>& allColorSlots();

/** Copies a record into the `MUPColors` design constants. */
void applyColorsToGlobals (const ThemeColors& colors);

/** The colour fields with their legacy keys ("shell.window", "piano.whiteKey", ...), in record order. */
struct ColorField
{
    const char* legacyKey;
    juce::Colour ThemeColors::*member;
};
const std::vector<ColorField>& colorFields();

/** The field of a legacy key, or null for a key that names no colour field. */
juce::Colour ThemeColors::*colorFieldForKey (std::string_view legacyKey);

} // namespace MupDesign

class MupLookAndFeel;

namespace mup::ui
{
struct ThemeDefinition;
}

// The theme catalogue and the active theme: the selectable themes from the built-in and user
// themes files, the theme change from registry to look-and-feel, and the two theme preferences.
// Message thread only.
namespace MupDesign
{

/** How the theme system reads and writes its string preferences ("color_theme", "app_font").
    Either member may be empty; an empty one is skipped. */
struct Persistence
{
    std::function<std::optional<std::string> (const std::string& key)> get;
    std::function<void (const std::string& key, const std::string& value)> set;
};

/** Rebuilds the catalogue from the built-in and user themes files; false when the built-in themes
    could not be read (the catalogue is then the two default themes). */
bool reloadThemesFromDisk();

/** Forgets the catalogue with every theme's colours and definitions, the edited colours and the
    persistence, and makes "natural" the active id again without activating anything: the state
    before the first reload. The registry and the design constants stay as they are. The
    applications never need it; test runs start every test from it. */
void forgetCatalogue();

const std::vector<ThemeInfo>& allThemes();

/** The legacy colours of a theme (aliases resolved), else of "natural", of "modern_lab", or the
    defaults. Valid until the colour map next changes. */
const ThemeColors& colorsFor (std::string_view themeId);

/** The legacy colours of the active theme, edited in place by the theme editor. */
ThemeColors& editableColors();

std::string_view activeThemeId();

/** Activates a theme (aliases resolved, unknown ids fall back to "natural"): registry, legacy
    colours, design constants, then the look-and-feel's colour table. The caller repaints. */
void setActiveTheme (std::string_view themeId, MupLookAndFeel* lookAndFeel);

/** Re-applies the registry's working definition without choosing a theme. */
void applyActiveTheme (MupLookAndFeel* lookAndFeel);

void setPersistence (Persistence persistence);

/** Activates the saved theme and restores the saved interface font; saves nothing. */
void initFromPrefs (MupLookAndFeel* lookAndFeel);

void saveActiveThemeToPrefs();

/** Activates the theme `delta` places further in the catalogue, wrapping, and saves it. */
void cycleActiveTheme (int delta, MupLookAndFeel* lookAndFeel);

std::string_view appFont();

/** Sets the interface font family and saves it; neither re-creates fonts nor repaints. */
void setAppFont (std::string_view family);

/** The catalogue name of a theme (aliases resolved), or the id as given. */
std::string_view themeDisplayName (std::string_view themeId);

/** The current id of a theme id that may be an old alias. */
std::string_view resolveThemeAlias (std::string_view themeId);

/** The theme with its tokens re-pointed so that it carries the legacy colours: the theme's own
    palette is kept where it has room, else the colours are distilled into a new palette. Colours
    that share one token in the definition cannot differ there; the first edited one wins. */
mup::ui::ThemeDefinition definitionCarryingColors (const mup::ui::ThemeDefinition& base, const ThemeColors& colors);

/** Writes one theme with the given colours into the user themes file. An existing file that
    cannot be read is first kept as a copy beside it. False when nothing was written. */
bool exportThemeToJson (const std::string& themeId, const ThemeColors& colors);

} // namespace MupDesign

// The design constants: rewritten from the active theme's legacy colours on every theme change
// (the fixed ones never change). Inline variables, so every source file sees the same objects.
namespace MUPColors
{

inline juce::Colour COLOR_SURFACE_DARKEST { 0xFF0F0F16 };
inline juce::Colour COLOR_SURFACE_CARD { 0xFF191924 };
inline juce::Colour COLOR_SURFACE_ELEVATED { 0xFF252535 };
inline juce::Colour COLOR_SURFACE_BORDER { 0xFF3A3A4A };
inline juce::Colour COLOR_TEXT_PRIMARY { 0xFFE8E8F2 };
inline juce::Colour COLOR_TEXT_DIM { 0xFF8A8A9A };
inline juce::Colour COLOR_ACCENT_PRIMARY { 0xFFE0A830 };
inline juce::Colour COLOR_ACCENT_BASS { 0xFF00E050 };
inline juce::Colour COLOR_ACCENT_SCALE { 0xFF3B92F0 };
inline juce::Colour COLOR_ACCENT_ALERT { 0xFFE04038 };
inline juce::Colour COLOR_FRETBOARD_WOOD { 0xFF171512 };
inline juce::Colour COLOR_FRETBOARD_STRING { 0xFFC8B880 };
inline juce::Colour COLOR_FRETBOARD_FRET { 0xFF4C4C5A };
inline juce::Colour COLOR_FRETBOARD_LABEL { 0xFFE8E8F2 };
inline juce::Colour COLOR_FRETBOARD_LABEL_DIM { 0xFF8A8A9A };
inline juce::Colour COLOR_FRETBOARD_NUT { 0xFFE8E8F2 };
inline juce::Colour COLOR_FRETBOARD_CHORD { 0xFFEA4335 };
inline juce::Colour COLOR_FRETBOARD_ROOT { 0xFF0F9D58 };
inline juce::Colour COLOR_PIANO_WHITE_KEY { 0xFFECE8E0 };
inline juce::Colour COLOR_PIANO_BLACK_KEY { 0xFF1C1C28 };
inline juce::Colour COLOR_PIANO_KEY_BORDER { 0xFF000000 };
inline juce::Colour COLOR_PIANO_SEPARATOR { 0xFF000000 };
inline juce::Colour COLOR_PIANO_HIGHLIGHT_CHORD { 0xFFE0A830 };
inline juce::Colour COLOR_PIANO_HIGHLIGHT_BASS { 0xFF00E050 };
inline juce::Colour COLOR_PIANO_HIGHLIGHT_SCALE { 0xFF3B92F0 };
inline juce::Colour COLOR_PIANO_SCALE_TONE { 0xFF8CC8FF };
inline juce::Colour COLOR_SCROLLBAR_BG { 0xFF1E1E2A };
inline juce::Colour COLOR_SCROLLBAR_HANDLE { 0xFF4A4A5C };
inline juce::Colour COLOR_CONTROL_BORDER { 0xFF3A3A4A };
inline juce::Colour COLOR_CHECKBOX_FILL { 0xFFE0A830 };
inline juce::Colour COLOR_CHECKBOX_MARK { 0xFFFFFFFF };
inline juce::Colour COLOR_SLIDER_TRACK { 0xFF191924 };
inline juce::Colour COLOR_SLIDER_FILL { 0xFFE0A830 };
inline juce::Colour COLOR_SLIDER_THUMB { 0xFFE0A830 };
inline juce::Colour COLOR_ROOT_DOT { 0xFFE0A830 };
inline juce::Colour COLOR_MUTED_DOT { 0xFFE04038 };
inline juce::Colour COLOR_OPEN_DOT { 0xFF00E050 };
inline juce::Colour COLOR_ACTIVE_SPEAKER { 0xFF00E050 };
inline juce::Colour COLOR_INACTIVE_SPEAKER { 0xFF4A4A5C };
inline juce::Colour COLOR_MIDI_SPEAKER { 0xFFE0A830 };
inline juce::Colour COLOR_BASS_NOTE { 0xFF00E050 };
inline juce::Colour COLOR_FRET_MARKER { 0xFF5A5A6C };
inline juce::Colour COLOR_FRET_MARKER_DOUBLE { 0xFF5A5A6C };
inline juce::Colour COLOR_FRETBOARD_SCALE_TONE { 0xFF3B92F0 };
inline juce::Colour COLOR_CHORD_CELL_FILL { 0xFF191924 };
inline juce::Colour COLOR_CHORD_CELL_OUTLINE { 0xFF3A3A4A };
inline juce::Colour COLOR_CHORD_CELL_SELECTED { 0xFFE0A830 };
inline juce::Colour COLOR_CHORD_CELL_PLAY_BAR { 0xFF00E050 };
inline juce::Colour COLOR_CHORD_CELL_KEYBIND_ACCENT { 0xFFE0A830 };
inline juce::Colour COLOR_CHORD_DETAILS_HEADER_BG { 0xFFFFFFFF };
inline juce::Colour COLOR_ADSR_1 { 0xFFE0A830 };
inline juce::Colour COLOR_ADSR_2 { 0xFF3B92F0 };
inline juce::Colour COLOR_ADSR_3 { 0xFF00E050 };
inline juce::Colour COLOR_ADSR_4 { 0xFFE04038 };
inline juce::Colour COLOR_SELECTION_OVERLAY { juce::Colour (0xFFE0A830).withAlpha (0.25f) };
inline juce::Colour COLOR_HOVER_OVERLAY { juce::Colour (0xFF3B92F0).withAlpha (0.15f) };
inline juce::Colour COLOR_WINDOW { 0xFF0F0F16 };
inline juce::Colour COLOR_BG_LIGHT { 0xFF0F0F16 };
inline juce::Colour COLOR_SURFACE { 0xFF191924 };
inline juce::Colour COLOR_SURFACE_HIGHER { 0xFF252535 };
inline juce::Colour COLOR_ACCENT { 0xFFE0A830 };
inline juce::Colour COLOR_CONTROL_INACTIVE { 0xFF191924 };
inline juce::Colour COLOR_CONTROL_ACTIVE { 0xFFE0A830 };
inline juce::Colour COLOR_FILTER_CURVE { 0xFFE0A830 };
inline juce::Colour COLOR_DISTORTION_CURVE { 0xFFE0A830 };
inline juce::Colour COLOR_REVERB_CURVE { 0xFF6A4FA3 };
inline juce::Colour COLOR_DELAY_CURVE { 0xFF10A5B4 };
inline juce::Colour COLOR_ANALOG_DELAY_CURVE { 0xFFE06030 };
inline juce::Colour COLOR_CHORUS_CURVE { 0xFF5560B8 };
inline juce::Colour COLOR_COMP_LOW { 0xFFA2468A };
inline juce::Colour COLOR_COMP_MID { 0xFF10A5B4 };
inline juce::Colour COLOR_COMP_HIGH { 0xFFC8692B };
inline juce::Colour COLOR_COMP_MONO { 0xFF5560B8 };
inline juce::Colour COLOR_KNOB_TRACK { 0xFF3A3A4A };
inline juce::Colour COLOR_KNOB { 0xFFE0A830 };
inline juce::Colour COLOR_ACCENT_ORANGE { 0xFFE0A830 };
inline juce::Colour COLOR_ACCENT_GOLD { 0xFFE0A830 };
inline juce::Colour COLOR_TEXT { 0xFFE8E8F2 };
inline juce::Colour COLOR_TEXT_DIMMER { 0xFF8A8A9A };
inline juce::Colour COLOR_BORDER { 0xFF3A3A4A };
inline juce::Colour COLOR_BORDER_DARK { 0xFF3A3A4A };
inline juce::Colour COLOR_SELECTION { 0xFFE0A830 };
inline juce::Colour COLOR_CHORD_BG { 0xFF191924 };
inline juce::Colour COLOR_CHORD_BORDER { 0xFF3A3A4A };
inline juce::Colour COLOR_MUTED { 0xFFE04038 };
inline juce::Colour COLOR_OPEN { 0xFF00E050 };
inline juce::Colour COLOR_ROOT_GOLD { 0xFFE0A830 };
inline juce::Colour COLOR_ROOT_GREEN { 0xFF00E050 };
inline juce::Colour COLOR_STRING { 0xFFC8B880 };
inline juce::Colour COLOR_FRET { 0xFF4C4C5A };
inline juce::Colour COLOR_DOT { 0xFF4C4C5A };
inline juce::Colour COLOR_KEY_BORDER { 0xFF353544 };
inline juce::Colour COLOR_BLACK_KEY { 0xFF1C1C28 };
inline juce::Colour COLOR_WHITE_KEY { 0xFFECE8E0 };
inline juce::Colour COLOR_SCALE_HIGHLIGHT { 0xFF3B92F0 };
inline juce::Colour COLOR_NUT_LINE { 0xFF3A3A4A };
inline juce::Colour COLOR_HOVER { 0xFFE0A830 };
inline juce::Colour COLOR_START_FRET { 0xFF8A8A9A };
inline juce::Colour COLOR_SUGG_BG { 0xFF191924 };

inline float COLOR_CHORD_CELL_BORDER_WIDTH = 1.0f;

namespace Dark
{
inline const juce::Colour BG_LIGHT { 0xFF0F0F16 };
inline const juce::Colour ACCENT { 0xFFE0A830 };
inline const juce::Colour ACCENT_GREEN { 0xFF00E050 };
inline const juce::Colour ACCENT_ORANGE { 0xFFE0A830 };
inline const juce::Colour TEXT { 0xFFE8E8F2 };
inline const juce::Colour TEXT_DIM { 0xFF8A8A9A };
inline const juce::Colour STRING { 0xFFC8B880 };
inline const juce::Colour FRET { 0xFF4C4C5A };
inline const juce::Colour DOT { 0xFF4C4C5A };
inline const juce::Colour ROOT_DOT { 0xFFE0A830 };
inline const juce::Colour MUTED { 0xFFE04038 };
inline const juce::Colour OPEN { 0xFF00E050 };
inline const juce::Colour CHORD_BG { 0xFF191924 };
inline const juce::Colour CHORD_BORDER { 0xFF3A3A4A };
inline const juce::Colour ACTIVE_SPEAKER { 0xFF00E050 };
inline const juce::Colour INACTIVE_SPEAKER { 0xFF4A4A5C };
inline const juce::Colour MIDI_SPEAKER { 0xFFE0A830 };
inline const juce::Colour WINDOW { 0xFF0F0F16 };
inline const juce::Colour SURFACE { 0xFF191924 };
inline const juce::Colour SURFACE_HIGHER { 0xFF252535 };
inline const juce::Colour BORDER { 0xFF3A3A4A };
inline const juce::Colour SCROLLBAR_BG { 0xFF1E1E2A };
inline const juce::Colour SCROLLBAR_HANDLE { 0xFF4A4A5C };
} // namespace Dark

/** The interface font family; changed only by the app-font setting. */
inline std::string FONT_NAME_UI = "Lucida Grande";

/** WCAG 2 contrast ratio, 1 to 21, symmetric in its arguments. */
float contrastRatio (juce::Colour a, juce::Colour b);

} // namespace MUPColors

inline const std::map<juce::String, juce::String> WAVE_INTERNAL_TO_DISPLAY {
    { "triangle", "Triangle" },
    { "sine", "Sine" },
    { "sawtooth", "Sawtooth" },
    { "square", "Square" },
};

inline const juce::StringArray WAVE_DISPLAY_NAMES { "Triangle", "Sine", "Sawtooth", "Square" };
