// One lane chord as a palette-style tile that can be clicked, right-clicked and dragged away; a
// drag carries the chord's lane-chord description.
#pragma once

#include "ui/controls/LaneChord.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace mup::ui
{

class ChordTile : public juce::Component
{
public:
    explicit ChordTile (LaneChord chord, juce::String keyHint = {});
    ~ChordTile() override = default;

    std::function<void (const LaneChord&)> onClick;
    /** When empty, a right click acts as a plain click. */
    std::function<void (const LaneChord&)> onRightClick;
    /** When false the tile never starts a drag (it still clicks). */
    bool draggable = true;

    void setChord (LaneChord newChord);
    const LaneChord& getChord() const { return chord; }
    void setKeyHint (const juce::String& hint);
    const juce::String& getKeyHint() const { return keyHint; }
    void setSelected (bool shouldBeSelected);
    bool isSelected() const { return selected; }
    bool isHovered() const { return hovered; }

    /** Near-black on a fill brighter than 0.48, else white. */
    static juce::Colour inkFor (juce::Colour fill);

    /** The shortcut badge in the top-right corner of the face; empty without a hint. */
    juce::Rectangle<float> badgeBounds() const;

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    LaneChord chord;
    juce::String keyHint;
    bool hovered = false;
    bool selected = false;
    bool dragStarted = false; // this tile started a drag; cleared by the next mouse-up

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordTile)
};

} // namespace mup::ui
