// What the chord box and the twelve-fret neck share: the shape, root, label mode, spelling, view
// options, scale-tone highlights, the hover under the mouse with its note text, click editing,
// and the painting of markers, dots and hover rings.
#pragma once

#include "ui/views/FretShape.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace mup::detail
{

class FretViewBase : public juce::Component
{
public:
    /** A click on a board position: string 0..5, fret (0 = the marker), its pitch class. */
    std::function<void (int string, int fret, int pc)> onNoteClick;
    /** The display name of the hovered note, or an empty text when the mouse leaves the board. */
    std::function<void (juce::String)> onHoverNote;
    /** When false a click never changes the shape. */
    bool editable = true;

    void setChordShape (const FretShape& newShape, std::optional<int> newRootPc);
    void clearDots();
    void setRootPc (std::optional<int> pc);
    /** Exactly "fret" (fret numbers on the dots) or "note" (note names); anything else is ignored. */
    void setMode (const juce::String& newMode);
    const juce::String& getMode() const { return mode; }
    /** "flat" in any case gives flat names; anything else sharp names. */
    void setAccidentalStyle (const juce::String& style);
    const juce::String& getAccidentalStyle() const { return accidentalStyle; }
    void setViewOptions (FretViewOptions options);
    FretViewOptions getViewOptions() const { return viewOptions; }
    void setClickEnabled (bool enabled);
    bool isClickEnabled() const { return clickEnabled; }
    void clearHighlights();

    FretShape getShape() const { return shape; }
    std::optional<int> getRootPc() const { return rootPc; }
    const FretHighlights& getHighlights() const { return highlights; }
    bool hasDot (int string, int fret) const;
    static int pcAt (int string, int fret) { return fretPitchClass (string, fret); }
    /** The note name of a position with the musical sharp or flat sign; empty off the board. */
    juce::String noteLabelAt (int string, int fret) const;
    std::optional<int> getHoverString() const { return hoverString; }
    std::optional<int> getHoverFret() const { return hoverFret; }

    /** Draws text so that its ink (not its line box) is centred on the point. */
    static void drawLetterAtVisualCentre (juce::Graphics& g, const juce::Font& font, const juce::String& text,
                                          juce::Point<float> centre, juce::Colour colour);

    struct Hit
    {
        std::optional<int> string;
        std::optional<int> fret;
        bool operator== (const Hit&) const = default;
    };

protected:
    explicit FretViewBase (FretViewOptions initialOptions);

    /** Highlights every position of frets 0..lastFret whose pitch class is one of the given. */
    void highlightPitchClasses (const std::vector<int>& pitchClasses, juce::Colour colour, int lastFret);

    void hoverMoved (Hit hit);
    void clearHover();
    void sendHoverNote();
    /** Hover, reporting and editing of a press; the caller has checked that clicks are enabled. */
    void pressed (const juce::MouseEvent& e, Hit hit, bool reportClearedHover);
    bool showsHoverRings() const;

    juce::Colour dotColour (int string, int fret) const;
    void paintMarker (juce::Graphics& g, int string, juce::Point<float> centre, float radius, const juce::Font& font) const;
    void paintDot (juce::Graphics& g, int string, int fret, juce::Point<float> centre, float radius, int fontSize) const;
    void paintShading (juce::Graphics& g, juce::Point<float> centre, float radius, int string, int fret) const;

    FretShape shape;
    std::optional<int> rootPc;
    juce::String mode { "fret" };
    juce::String accidentalStyle { "sharp" };
    std::optional<int> hoverString;
    std::optional<int> hoverFret;
    FretViewOptions viewOptions;
    bool clickEnabled = true;
    FretHighlights highlights;
};

} // namespace mup::detail
