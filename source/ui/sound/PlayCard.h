// The small card of how chords play: Toggle or Hold, a root bass note below the chord, and the
// voice limit. It mirrors the application toolbar's settings; the Sound page forwards its changes.
#pragma once

#include "synth/dsp/DspTypes.h"
#include "ui/controls/SegmentedControl.h"
#include "ui/controls/SwitchToggle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace mup::ui
{

class PlayCard : public juce::Component
{
public:
    PlayCard();
    ~PlayCard() override;

    std::function<void (bool)> onRootBassChange;
    /** Toggle or Hold. */
    std::function<void (mup::dsp::PlaybackMode)> onModeChange;
    std::function<void (bool)> onLimitChange;

    /** Between the two switches when they share a row. */
    static constexpr int kSwitchGap = 24;

    SegmentedControl mode;
    SwitchToggle rootBass;
    SwitchToggle limitVoices;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayCard)
};

} // namespace mup::ui
