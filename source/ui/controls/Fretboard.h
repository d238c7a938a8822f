// The live twelve-fret guitar neck of the chord details: one chord shape as dots, the scale as faint
// highlights, the root in its own colour, the note under the mouse, and (when enabled) toggling
// dots with the mouse. Horizontal or vertical, either mirrored, over all twelve frets or a short
// window of equal cells. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace mup::ui
{

namespace FretboardConstants
{
/** Pitch classes of the open strings, string 0 (low E) to 5. */
inline constexpr std::array<int, 6> openPitches { 4, 9, 2, 7, 11, 4 };
inline constexpr std::array<const char*, 6> stringNames { "E", "A", "D", "G", "B", "e" };
inline constexpr std::array<int, 5> markerFrets { 3, 5, 7, 9, 12 };
inline constexpr int stringCount = 6;
inline constexpr int fretCount = 12;
} // namespace FretboardConstants

/** Orientation 1 vertical, 0 horizontal; a non-zero `mirrored` draws the left-handed view. */
struct FretViewOptions
{
    int orientation = 0;
    int mirrored = 0;

    bool operator== (const FretViewOptions&) const = default;
};

/** The note name of a pitch class: sharps, or flats when `flats` is set. */
const char* pitchClassLabel (int pitchClass, bool flats);

class Fretboard : public juce::Component
{
public:
    /** String 0..5 to fret: a fret plays (0 open); an empty fret or a missing string is muted. */
    using Shape = std::map<int, std::optional<int>>;
    /** (string, fret) to the colour it was highlighted with. */
    using Highlights = std::map<std::pair<int, int>, juce::Colour>;
    /** (string, fret); a position needs both. */
    using Hit = std::pair<std::optional<int>, std::optional<int>>;
    /** (fret, centre along the neck). */
    using FretCentres = std::vector<std::pair<int, float>>;

    Fretboard();
    ~Fretboard() override = default;

    std::function<void (int string, int fret, int pitchClass)> onNoteClick;
    std::function<void (const juce::String& note)> onHoverNote;

    //==========================================================================
    /** "fret" or "note" exactly; any other text is ignored. */
    void setMode (const juce::String& newMode);
    juce::String getMode() const { return mode; }

    /** "flat" in any letter case selects flats; any other text selects sharps. */
    void setAccidentalStyle (const juce::String& style);
    juce::String getAccidentalStyle() const { return accidentalStyle; }

    void setChordColour (juce::Colour colour);
    juce::Colour getChordColour() const { return chordColour; }

    /** Set: a window of that many equal cells; none: all twelve frets. */
    void setMaxFrets (std::optional<int> frets);
    std::optional<int> getMaxFrets() const { return maxFrets; }

    /** Entries outside strings 0..5 are dropped; a negative fret counts as muted. */
    void setChordShape (const Shape& newShape, int rootPitchClass);
    void clearDots();
    void setRootPc (int pitchClass);
    std::optional<int> getRootPc() const { return rootPc; }

    /** Marks every position 0..12 of each pitch class; transparent black stands for the
        theme's fretboard chord colour. Earlier highlights stay. */
    void highlightNotes (const std::vector<int>& pitchClasses, juce::Colour colour);
    void clearHighlights();
    /** Highlights and root; the shape stays. */
    void clearAll();
    const Highlights& getHighlights() const { return highlights; }

    int pcAt (int string, int fret) const;
    /** Empty for a string outside 0..5 or a negative fret. */
    juce::String noteLabelAt (int string, int fret) const;
    Shape getShape() const { return shape; }
    bool hasDot (int string, int fret) const;

    void setViewOptions (FretViewOptions options);
    FretViewOptions getViewOptions() const { return viewOptions; }

    void setClickEnabled (bool enabled);
    bool isClickEnabled() const { return clickEnabled; }

    std::optional<int> getHoverString() const { return hoverString; }
    std::optional<int> getHoverFret() const { return hoverFret; }

    //==========================================================================
    // Geometry, from the current size and options.

    /** The horizontal neck's span from the nut to the end of fret 12, for aligning rows with it. */
    juce::Range<int> fretSpanX() const;
    /** The same span for a neck of this size, before it is given that size. */
    static juce::Range<int> fretSpanForSize (int width, int height);

    /** String spacing across the neck (current orientation). */
    float crossSpacing() const;
    /** The nut's distance from the start of the neck (current orientation). */
    float leftMargin() const;
    /** Where the string letters and open and mute marks are centred along the neck. */
    float labelCentreX() const;

    /** Fret line n along the horizontal and the vertical neck; the nut for n ≤ 0. */
    float fretX (int fret) const;
    float fretY (int fret) const;
    /** Centre of fret n's cell along the horizontal and the vertical neck; the nut for n ≤ 0. */
    float dotX (int fret) const;
    float dotY (int fret) const;

    /** String lines: the plain ones and the ones drawn (mirrored when left-handed). */
    float stringX (int string) const;
    float stringY (int string) const;
    float stringXDisplay (int string) const;
    float stringYDisplay (int string) const;

    /** (string spacing, cell size); both 0 when the component is too small for a neck. */
    std::pair<float, float> layout() const;
    std::pair<float, float> layoutVertical() const;

    FretCentres fretCenters() const;
    FretCentres fretCentersVertical() const;

    /** (start, count) of the fret window for the current shape. */
    std::pair<int, int> fretRange() const;

    float mapScreenX (float x) const { return x; }
    float unmapScreenX (float x) const { return x; }
    float mapScreenY (float y) const { return y; }
    float unmapScreenY (float y) const { return y; }

    Hit pointHitTest (juce::Point<float> point) const;

    //==========================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;

private:
    struct Axes;
    struct PaintFrame;

    Axes axesFor (bool vertical) const;
    static Axes axesForSize (int length, int extent);
    Hit pointHitTestAlong (float along, float across, bool vertical) const;
    Hit pointHitTestVertical (juce::Point<float> point) const;
    void paintHorizontal (juce::Graphics& g);
    void paintVertical (juce::Graphics& g);
    void paintNeck (juce::Graphics& g, bool vertical);
    bool isRoot (int pitchClass) const;
    bool clearHover(); // true when a hover value was set
    void notifyHoverNoteChanged();

    Shape shape;
    std::optional<int> rootPc;
    juce::String mode { "fret" };
    juce::String accidentalStyle { "sharp" };
    std::optional<int> maxFrets;
    Highlights highlights;
    juce::Colour chordColour { 0xFFEA4335 };
    std::optional<int> hoverString;
    std::optional<int> hoverFret;
    FretViewOptions viewOptions;
    bool clickEnabled = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Fretboard)
};

/** (start, count) of a fret window of `window` cells that shows the shape's fretted notes. */
std::pair<int, int> computeFretRange (const Fretboard::Shape& shape, int window);

} // namespace mup::ui
