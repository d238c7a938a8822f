// The right side of the theme editor: the instrument views and controls of MUP Chords under
// section titles in one scrolling surface, with four envelope cards, all in the edited colours.
#pragma once

#include "theme_editor/ADSREnvelopePanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace mup
{
class PianoWidget;
class FretboardWidget;
class Fret5Widget;
class MiniFretboardWidget;
class ChordCell;
} // namespace mup

namespace mup::theme_editor
{
/** The scrolled surface: section titles, the mini diagram's frame and every preview widget. */
class PreviewContent : public juce::Component
{
public:
    enum Title
    {
        pianoTitle,
        fret12Title,
        fret5Title,
        cellsTitle,
        miniTitle,
        controlsTitle,
        modulationTitle,
        titleCount
    };

    static const std::array<const char*, titleCount> titleTexts;

    std::function<void()> onMouseDown;

    /** y of each title; −1 until the first layout. */
    std::array<int, titleCount> titleY { -1, -1, -1, -1, -1, -1, -1 };
    juce::Rectangle<int> miniBounds;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
};

class PreviewPanel : public juce::Component
{
public:
    struct Widgets
    {
        mup::PianoWidget& piano;
        mup::FretboardWidget& fretboard;
        mup::Fret5Widget& fret5;
        mup::MiniFretboardWidget& mini;
        std::array<mup::ChordCell*, 3> cells;
        juce::ToggleButton& legato;
        juce::ToggleButton& jazz;
        juce::ComboBox& wave;
        juce::Label& volumeLabel;
        juce::Slider& volume;
    };

    explicit PreviewPanel (Widgets widgets);

    /** Keys that reach the panel; true when used. */
    std::function<bool (const juce::KeyPress&)> onKey;

    /** Places every widget for the current size and orientations and sizes the content. */
    void layoutPreviews();

    /** Makes every widget read the design colours again after a colour change. */
    void recolourWidgets();

    /** Repaints every widget, after a change of what the preview shows. */
    void repaintWidgets();

    ADSREnvelopePanel& envelope (int index) { return *envelopes[(size_t) index]; }
    PreviewContent& getContent() { return content; }
    juce::Viewport& getViewport() { return viewport; }

    void resized() override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void mouseDown (const juce::MouseEvent& e) override;

private:
    void layoutFor (int viewWidth, int viewHeight);
    void giveFocusToAncestor();

    Widgets w;
    juce::Viewport viewport;
    PreviewContent content;
    std::array<std::unique_ptr<ADSREnvelopePanel>, 4> envelopes;
};

} // namespace mup::theme_editor
