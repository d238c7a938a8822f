// The oscillator editor of the Sound page: two oscillator panels side by side (stacked below a width
// of 560) and an optional header with "Legato", "Limit Voices" and a Toggle/Hold control. Any edit
// ends in `onChange`; the owner then reads the public controls and converts their units.
#pragma once

#include "ui/controls/SegmentedControl.h"
#include "ui/controls/SwitchToggle.h"
#include "ui/sound/OscillatorPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace mup::ui
{

class OscillatorsCard : public juce::Component
{
public:
    /** From this card width on the panels stand side by side. */
    static constexpr int kSideBySideWidth = 560;

    OscillatorsCard();
    ~OscillatorsCard() override;

    std::function<void()> onChange;

    OscillatorPanel osc1 { OscillatorPanel::Role::Osc1 };
    OscillatorPanel osc2 { OscillatorPanel::Role::Osc2 };
    SwitchToggle legato;
    SwitchToggle limitVoices;
    SegmentedControl playMode;

    /** Hiding also hides the header's three controls. */
    void setHeaderVisible (bool shouldBeVisible);
    bool isHeaderVisible() const { return headerVisible; }

    /** The height the card needs at a width. */
    int heightForWidth (int width) const;
    /** The width the visible header controls need, with 14 px between two of them. */
    int headerControlsWidth() const;
    /** Places the two panels in an area. */
    void layoutPanels (juce::Rectangle<int> area);

    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    float titleWidth() const;

    bool headerVisible = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscillatorsCard)
};

} // namespace mup::ui
