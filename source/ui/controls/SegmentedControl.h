// The kit's one-of-n selector: a row of text segments separated by 2-pixel rules. Given less width
// than it needs it becomes a drop-down with the same options, kept in step with it.
#pragma once

#include "ui/controls/SelectBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace mup::ui
{

class SegmentedControl : public juce::Component
{
public:
    SegmentedControl();
    SegmentedControl (const juce::StringArray& options, int selectedIndex);
    ~SegmentedControl() override;

    /** With the new index after a user change or a setter asked to notify; only on change. */
    std::function<void (int)> onChange;
    /** With the index of a segment right-clicked (or Ctrl-clicked); the selection stays. */
    std::function<void (int)> onRightClick;

    /** Replaces the texts; a missing selection becomes the first segment, one past the end the
        last. Never notifies. */
    void setOptions (const juce::StringArray& newOptions);
    const juce::StringArray& getOptions() const { return options; }

    /** An index outside the options means no selection. */
    void setSelectedIndex (int index, juce::NotificationType notification);
    int getSelectedIndex() const { return selected; }

    void setCompact (bool shouldBeCompact);
    bool isCompact() const { return compact; }

    int naturalWidth() const;
    /** The drop-down stands in for the segments. */
    bool isCollapsed() const;
    void syncDropDown();

    juce::Rectangle<float> segmentBounds (int index) const;
    /** The segment at a point; a rule belongs to the segment on its left. */
    int indexAt (juce::Point<float> point) const;

    float fontHeight() const { return compact ? 13.0f : 15.0f; }
    float padding() const { return compact ? 10.0f : 14.0f; }

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }

private:
    juce::Font font() const;
    void layoutSegments();
    void select (int index);

    juce::StringArray options;
    std::vector<juce::Rectangle<float>> segments;
    int selected = -1;
    int hovered = -1;
    bool compact = false;
    SelectBox dropDown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegmentedControl)
};

} // namespace mup::ui
