// The Humanize tab: the velocity card and the strum card side by side. The owner reads the cards'
// settings as public members and fills the hooks it needs. The velocity's centre and range have no
// hook: the owner reads them from the card for each chord, and its settings undo polls them.
#pragma once

#include "midi/pages/MidiStrum.h"
#include "midi/pages/MidiVelocity.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace mup
{

class HumanizePane : public juce::Component
{
public:
    HumanizePane();
    ~HumanizePane() override;

    std::function<void (bool)> onRandomVelocityChanged;
    std::function<void (std::optional<int>)> onBassVelocityChanged;
    std::function<void (const StrumSettings&)> onStrumSettingsChanged;

    MidiVelocity velocityCard;
    MidiStrum strumCard;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HumanizePane)
};

} // namespace mup
