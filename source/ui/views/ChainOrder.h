// Shows and toggles the order of the filter and distortion stages: a click anywhere swaps them.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace mup
{

class ChainOrder : public juce::Component
{
public:
    ChainOrder();

    std::function<void (bool filterFirst)> onChange;

    void setFilterFirst (bool on);
    bool isFilterFirst() const { return filterFirst; }
    juce::Rectangle<int> getFirstBox() const { return firstBox; }
    juce::Rectangle<int> getSecondBox() const { return secondBox; }
    /** The stage names in the order they are drawn, first box first. */
    juce::StringArray labels() const;

    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    bool filterFirst = false;
    juce::Rectangle<int> firstBox;
    juce::Rectangle<int> secondBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChainOrder)
};

} // namespace mup
