// The theme picker grid: one tile per catalogue theme with a four-colour strip and, when there is
// room, its name; a click reports the theme's id. It reads the catalogue and the active theme at
// every paint and click, so it needs no notice of theme changes.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>

namespace mup::ui
{

class ThemeSwatches : public juce::Component
    , public juce::TooltipClient
{
public:
    ThemeSwatches() = default;
    ~ThemeSwatches() override = default;

    std::function<void (const std::string& themeId)> onPick;

    /** At least 1. */
    void setColumns (int count);
    int getColumns() const { return columns; }

    juce::Rectangle<float> tileBounds (int index) const;
    bool showsNames() const;

    /** The height of the catalogue in four columns of 50-pixel rows; 0 without themes. */
    static int heightForWidth (int width);

    juce::String getTooltip() override;
    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    int tileAt (juce::Point<float> position) const; // −1 between tiles

    int columns = 4;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThemeSwatches)
};

} // namespace mup::ui
