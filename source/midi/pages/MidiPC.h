// The "Program Change" card: how program changes are sent (plain, bank MSB, bank MSB and LSB), the
// bank numbers, previous and next program, and "Send". It holds no MIDI logic: every control
// reports to a hook and the owner writes the engine's resulting state back.
#pragma once

#include "midi/MidiEngine.h"
#include "ui/controls/RuledButton.h"
#include "ui/controls/SegmentedControl.h"
#include "ui/controls/ValueStepper.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace mup
{

class MidiPC : public juce::Component
{
public:
    MidiPC();
    ~MidiPC() override;

    std::function<void (mup_chords::PCMode)> onModeChange;
    std::function<void (int)> onBankMsbChange;
    std::function<void (int)> onBankLsbChange;
    std::function<void()> onPrev;
    std::function<void()> onNext;
    std::function<void()> onSend;
    /** A program typed or picked on the program stepper (0..127), neither one step up nor down. */
    std::function<void (int)> onProgramChange;

    ui::SegmentedControl modeControl { juce::StringArray { "GM", "Roland", "Yamaha" }, 0 };
    ui::ValueStepper bankMsbStepper { ui::ValueStepper::PlusMinus };
    ui::ValueStepper bankLsbStepper { ui::ValueStepper::PlusMinus };
    ui::ValueStepper programStepper { ui::ValueStepper::Chevrons };
    ui::RuledButton sendButton { "Send" };

    int mode = 0;
    int program = 0;

    static int naturalHeight() { return 112; }

    // None of the setters calls a hook.
    void setMode (mup_chords::PCMode m);
    void setBank (int msb, int lsb);
    void setProgram (int p);
    void updateBankControls();

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiPC)
};

} // namespace mup
