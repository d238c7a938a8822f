// Typography and the application look-and-feel: the embedded fonts and how fonts are chosen, note
// and chord text with real sharp and flat signs, and the flat themed drawing of the framework's controls.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstddef>
#include <mutex>

namespace mup::ui
{

/** The embedded fonts and built-in themes text handed over at start-up; the bytes are not owned
    and must live for the whole process. */
struct BundledAssets
{
    struct Bytes
    {
        const void* data = nullptr;
        std::size_t size = 0;
    };

    Bytes jetBrainsMonoRegular; // "JetBrainsMono-Regular.ttf"
    Bytes dejaVuSans;           // "DejaVuSans.ttf"
    Bytes jetBrainsMonoBold;    // "JetBrainsMono-Bold.ttf"
    Bytes dejaVuSansBold;       // "DejaVuSans-Bold.ttf"
    Bytes themesJson;           // "themes.json"
};

/** The typefaces made from the embedded font bytes, served by family and style. The framework on
    Linux cannot find a typeface made from memory by its family name, so the look-and-feel asks
    here first; the interface families of other platforms map to DejaVu Sans. */
class BundledTypefaces
{
public:
    enum Face
    {
        monoRegular,
        sansRegular,
        monoBold,
        sansBold,
        faceCount
    };

    /** The process-wide set that `loadBundledFonts` fills and the look-and-feel reads. It is
        released when JUCE shuts down (with its other shutdown-deleted objects). */
    static BundledTypefaces& instance();

    /** Registers each font of the record that has bytes and is not yet registered; returns how
        many were newly registered. */
    int registerFonts (const BundledAssets& assets);

    /** Registers one face from font bytes unless it is registered already; false when it was
        skipped or the bytes hold no usable font. */
    bool registerFace (Face face, const void* data, std::size_t size);

    bool isRegistered (Face face) const;
    juce::Typeface::Ptr typeface (Face face) const;

    /** The embedded typeface for a font, or null when the framework should resolve it. */
    juce::Typeface::Ptr typefaceFor (const juce::Font& font) const;

private:
    mutable std::mutex lock;
    std::array<juce::Typeface::Ptr, faceCount> faces;
};

} // namespace mup::ui

namespace MupAccidentalGlyphs
{
inline constexpr char kFlatUtf8[] = "\xE2\x99\xAD";  // U+266D
inline constexpr char kSharpUtf8[] = "\xE2\x99\xAF"; // U+266F
} // namespace MupAccidentalGlyphs

//==============================================================================
// Fonts. Heights are in pixels; every call builds a new font.

/** The interface family (`MUPColors::FONT_NAME_UI`) at the height. */
juce::Font getDefaultFont (float height);

/** "JetBrains Mono" at the height, for numeric readouts. */
juce::Font getDrawFont (float height);

juce::String getMonoFontName();

/** The font of the musical signs ("Apple Symbols", served by DejaVu Sans where it is missing). */
juce::Font getMusicalSymbolFont (float height);

/** Bold: "DejaVu Sans" Bold; otherwise the interface font. */
juce::Font letterFontForHeight (float height, bool bold);

/** The symbol font scaled so that a sharp and a flat stand as tall as a capital H. */
juce::Font accidentalGlyphFontForHeight (float height);

juce::Font fontForTextWithAccidentals (const juce::String& text, float height, bool bold);

//==============================================================================
// Musical text.

const juce::String& musicalFlatGlyph();
const juce::String& musicalSharpGlyph();
const juce::String& stepPrevGlyph();
const juce::String& stepNextGlyph();

/** Flat sign, " / ", sharp sign: the caption of the sharps/flats toggle. */
juce::String musicalAccidentalToggleLabel();

/** True for text with a sign, a "#", or a "b" right after an upper-case letter or a digit. */
bool textUsesMusicalAccidentals (const juce::String& text);

/** Note and chord names: spaces removed, "#" and flat "b" turned into the signs. */
juce::String formatNoteNameForDisplay (juce::String text);

/** Free text (numerals, captions): like note names but spaces kept. */
juce::String formatMusicalTextForDisplay (juce::String text);

/** Draws text with the signs in the symbol font; not clipped, no ellipsis. */
void drawTextWithMusicalAccidentals (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                                     juce::Justification justification, float height, bool bold,
                                     juce::Colour colour);

/** The rounded width of the text as `drawTextWithMusicalAccidentals` lays it out. */
int mixedAccidentalTextWidth (const juce::String& text, float height, bool bold);
int musicalSymbolTextWidth (const juce::String& text, float height);
int toggleButtonNaturalWidth (const juce::String& text, int extra, bool usesAccidentals, float height);
int accidentalToggleNaturalWidth (int extra);

/** A label that paints its text (only its text) with the musical signs. */
class AccidentalTextLabel : public juce::Label
{
public:
    using juce::Label::Label;

    void setTypography (float newHeight, bool newBold);
    void paint (juce::Graphics& g) override;

    float height = 12.0f;
    bool bold = false;
};

void setLabelFontForAccidentalText (juce::Label& label, const juce::String& text, float height, bool bold);

//==============================================================================
// Fonts at start-up and after a change of the interface family.

/** Registers the embedded fonts (each at most once per process). */
void loadBundledFonts (const mup::ui::BundledAssets& assets);

/** Registers JetBrains Mono and DejaVu Sans from asset files found beside the program. */
void loadBundledFonts();

juce::String fontPath();
juce::String fontPathFallback();
juce::String iconPath();

/** An asset file found beside the program during development or in its bundle, or "". */
juce::String resolveAssetPath (const juce::String& subfolder, const juce::String& fileName);

/** Gives every label under root the current interface family and repaints the tree. */
void refreshFonts (juce::Component& root);

//==============================================================================
/** The one look-and-feel of an application window: flat, rounded, themed from the design
    constants at draw time, and the framework's colour table filled from the active theme. */
class MupLookAndFeel : public juce::LookAndFeel_V4
{
public:
    MupLookAndFeel();
    ~MupLookAndFeel() override = default;

    /** Writes the framework colour table from the current design constants. */
    void applyThemeColours();

    static void drawComboArrow (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour);
    static void drawWaveformPreview (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& waveName,
                                     juce::Colour colour, float thickness);

    /** The shape used by `drawWaveformPreview`; 0.5 draws the plain waveforms. */
    static inline float s_shape = 0.5f;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isScrollbarVertical,
                        int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea, juce::TextLayout&) override;
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Label* createComboBoxTextBox (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
    void drawFileBrowserRow (juce::Graphics&, int width, int height, const juce::File&, const juce::String& filename,
                             juce::Image* icon, const juce::String& fileSizeDescription,
                             const juce::String& fileTimeDescription, bool isDirectory, bool isItemSelected,
                             int itemIndex, juce::DirectoryContentsDisplayComponent&) override;
    void drawGroupComponentOutline (juce::Graphics&, int width, int height, const juce::String& text,
                                    const juce::Justification&, juce::GroupComponent&) override;
    int getTabButtonOverlap (int tabDepth) override;
    int getTabButtonBestWidth (juce::TabBarButton&, int tabDepth) override;
    void drawTabButton (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;
    juce::Font getTabButtonFont (juce::TabBarButton&, float height) override;
    void drawTabbedButtonBarBackground (juce::TabbedButtonBar&, juce::Graphics&) override;
};

/** Drops the colours a tabbed component, label, text button or toggle button was given for the theme it
    was made in (the tab backgrounds take the window colour), so the colour table shows; other
    components are left alone. */
void dropStandardControlColours (juce::Component& component);

/** The pages of a tabbed component that are out of view: the tabs hold only the page in view, so a
    walk over the window's children misses the others. Empty for any other component. */
juce::Array<juce::Component*> tabPagesOutOfView (juce::Component& component);

/** After a theme change: drops per-component colours of the standard controls so the new table
    shows, and re-styles and repaints the whole tree. */
void refreshThemedControls (juce::Component& root);
