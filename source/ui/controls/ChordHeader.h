// The coloured title band of the chord details: degree box, chord name, caption, note chips, an
// optional padlock with its shortcut badge, and up to four slowly turning interval figures
// (Lissajous curves of each interval's just ratio). Also the colour of a harmonic function and the
// padlock and shortcut-badge painters that other widgets share. Message thread only.
#pragma once

#include "ui/controls/FramePacer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace mup::ui
{

class ChordHeader : public juce::Component
    , public juce::Timer
{
public:
    /** The harmonic function of a chord; every other value counts as tonic where a colour is
        looked up. */
    enum Function : int
    {
        tonic = 0,
        predominant = 1,
        dominant = 2,
        outside = 3
    };

    /** Everything the header shows; its owner builds one and hands it over whole. */
    struct State
    {
        juce::String degree;             // text of the degree box (a roman numeral)
        juce::String name;               // chord name, drawn large
        juce::String role;               // caption word, drawn upper-cased
        juce::String detail;             // second caption after a dot; none when empty
        std::vector<juce::String> chips; // note chips, left to right
        int activeChip = -1;             // chip drawn inverted; −1 none
        int function = tonic;            // selects the fill colour
        bool showLock = true;            // padlock and shortcut badge laid out and drawn
        bool locked = false;             // padlock closed and inverted
        juce::String keyHint { "C" };    // text of the shortcut badge; no badge when empty
        std::vector<int> intervals;      // semitones above the root: they select the figures

        bool operator== (const State&) const = default;
    };

    /** The boxes of one layout. */
    struct Layout
    {
        juce::Rectangle<float> degree;
        juce::Rectangle<float> name;
        juce::Rectangle<float> caption;
        juce::Rectangle<float> chips;
        juce::Rectangle<float> lock; // empty without `showLock`
        bool chipsWrapped = false;   // the chip row moved onto a second line
    };

    /** Where the figures were placed at the last full paint. */
    struct FigurePlacement
    {
        float x = 0.0f;
        float y = 0.0f;
        float size = 0.0f;
        int count = 0;
        juce::Rectangle<int> area; // what the animation repaints; empty when no figure shows
    };

    ChordHeader();
    ~ChordHeader() override;

    std::function<void()> onLockClick;
    std::function<void()> onLockRightClick; // right button or control held

    /** Nothing happens for a state equal to the current one. */
    void setState (const State& s);
    const State& getState() const { return state; }

    /** The figures turn (20 Hz) while the header shows them; no timer runs otherwise. */
    void setFiguresAnimated (bool on);
    bool areFiguresAnimated() const { return figuresAnimated; }

    static juce::Colour functionColour (Function f);

    Layout layoutFor (int width) const;
    /** 88 on one line, 122 with the chips wrapped. */
    int heightForWidth (int width) const;
    float lockWidth() const;
    float chipsWidth() const;
    juce::Rectangle<float> lockBounds() const;
    /** The name's font height in a name area of that width: 40, or smaller in whole steps so that
        the name fits, never below 18. */
    float nameFontHeight (float areaWidth) const;

    const std::vector<juce::Path>& getFigures() const { return figures; }
    const juce::StringArray& getFigureLabels() const { return figureLabels; }
    float getPhase() const { return phase; }
    /** 0 stopped, or 20. */
    int getTimerHz() const { return timerHz; }
    const FigurePlacement& getFigurePlacement() const { return placement; }
    bool areFiguresPlaced() const { return placed; }

    void mouseUp (const juce::MouseEvent& e) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

private:
    class ShowingWatcher;

    struct Inks;
    Inks inks() const;
    float roleWidth() const;
    void rebuildFigures();
    void placeFigures (const Layout& layout);
    void paintFigures (juce::Graphics& g, juce::Colour ink, bool labels) const;
    void applyTimerRate();
    void advance();

    std::unique_ptr<ShowingWatcher> showingWatcher;
    State state;
    std::vector<juce::Path> figures;
    juce::StringArray figureLabels;
    bool figuresAnimated = false;
    float phase = 0.5f;
    int timerHz = 0;
    controls::FramePacer pacer { 20 }; // the figures turn at 20 frames a second where painting allows
    int ticksSinceShowingCheck = 0;
    FigurePlacement placement;
    bool placed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordHeader)
};

} // namespace mup::ui

namespace mup::ui::controls
{

/** A padlock, closed or open (the shackle then swings right and stops short of the body). */
void drawPadlock (juce::Graphics& g, juce::Rectangle<float> area, bool locked, juce::Colour colour);

/** Draws a keyboard-shortcut badge at the left of `area`, vertically centred: the text in the
    interface font at height 10 inside a 15-pixel-high outline at least 16 wide. The area's width
    is not used. Returns the badge width, or 0 (drawing nothing) for an empty text. */
float drawKeyHint (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, juce::Colour colour);

} // namespace mup::ui::controls
