// A guitar neck from the nut to the twelfth fret with real fret spacing, horizontal (the default)
// or vertical, with the chord box's markers, dots, scale-tone shading, hover rings, hover text and
// click editing. It can instead show a uniformly spaced window of a few frets around the shape.
#pragma once

#include "ui/views/detail/FretViewBase.h"

#include <vector>

namespace mup
{

class FretboardWidget : public detail::FretViewBase
{
public:
    FretboardWidget();

    /** Marks every position of frets 0..12 whose pitch class is listed; transparent black stands
        for the chord colour. Added to the highlights already present. */
    void highlightNotes (const std::vector<int>& pitchClasses, juce::Colour colour);
    /** Removes the highlights and forgets the root; the shape stays. */
    void clearAll();
    /** A value shows a window of that many uniform frets around the shape; none the whole neck. */
    void setMaxFrets (std::optional<int> frets);
    std::optional<int> getMaxFrets() const { return maxFrets; }

    /** The window of the windowed neck: {start fret, 4 or 5}. */
    FretRange fretRange() const;

    /** The neck's measures in its own axes: along the strings and across them. */
    struct Geometry
    {
        bool vertical = false;
        float along = 0, across = 0;
        float stringSpacing = 0; // sp
        float nut = 0;           // M: the nut's position along the neck
        float markerLine = 0;    // where the open and muted markers sit along the neck
        float playable = 0;      // L: nut to fret 12
        float fretWidth = 0;     // fw
        bool windowed = false;
        int windowStart = 0;
        int cells = 12;

        /** Fret line n along the neck (the nut for n ≤ 0). */
        float fretLine (int n) const;
        /** The centre of fret n's cell along the neck. */
        float cellCentre (int fret) const;
        /** Whether fret n (≥ 1) has a cell on this neck. */
        bool showsFret (int fret) const;
        /** Where string i lies across the neck. */
        float stringPosition (int string, bool mirrored) const;
    };
    Geometry geometry() const;

    /** 14 + 5.5·spacing − i·spacing: where string i lies across the neck, not mirrored. */
    static float stringX (int string, float spacing);
    static float stringY (int string, float spacing) { return stringX (string, spacing); }
    float stringXDisplay (int string, float spacing) const;
    float stringYDisplay (int string, float spacing) const { return stringXDisplay (string, spacing); }
    float mapScreenX (float x) const { return x; }
    float unmapScreenX (float x) const { return x; }
    float mapScreenY (float y) const { return y; }
    float unmapScreenY (float y) const { return y; }
    /** (fret, cell centre) for frets 1 to 12 of the full neck, horizontal or vertical. */
    std::vector<std::pair<int, float>> fretCenters() const;
    std::vector<std::pair<int, float>> fretCentersVertical() const;

    struct NeckLayout
    {
        float stringSpacing = 0;
        float fretWidth = 0;
    };
    /** String spacing and fret width of the horizontal or vertical neck; both 0 without room. */
    NeckLayout layout() const;
    NeckLayout layoutVertical() const;

    Hit pointHitTest (juce::Point<float> point) const;
    Hit pointHitTestVertical (juce::Point<float> point) const;

    /** The rectangle an owner gives the neck inside an area, at the position of the area. */
    static juce::Rectangle<int> boundsForArea (juce::Rectangle<int> area, FretOrientation orientation);

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    Geometry geometryFor (bool vertical) const;
    Hit hitTest (const Geometry& neck, juce::Point<float> point) const;

    std::optional<int> maxFrets;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FretboardWidget)
};

} // namespace mup
