// The "MIDI Ports" card: a row for the input and one for the output, each with a status dot, a
// port selector, a channel selector and a connect button, and a re-scan button in the title row.
// It shows what its owner gives it and reports the user's actions through its callbacks.
#pragma once

#include "ui/controls/RefreshButton.h"
#include "ui/controls/RuledButton.h"
#include "ui/controls/SelectBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace mup
{

class MidiPortBar : public juce::Component
{
public:
    MidiPortBar();
    ~MidiPortBar() override;

    std::function<void (const juce::String&)> onConnectInput;
    std::function<void()> onDisconnectInput;
    std::function<void (const juce::String&)> onConnectOutput;
    std::function<void()> onDisconnectOutput;
    std::function<void()> onRescan;
    /** -1 = all channels, else 0..15. */
    std::function<void (int)> onInputChannelChanged;
    /** 0..15. */
    std::function<void (int)> onOutputChannelChanged;

    ui::SelectBox inputPortBox;
    ui::SelectBox outputPortBox;
    ui::RuledButton inputConnectButton { "Connect" };
    ui::RuledButton outputConnectButton { "Connect" };
    ui::SelectBox inputChannelBox;
    ui::SelectBox outputChannelBox;
    ui::RefreshButton refreshButton;

    juce::StringArray inputPortNames;
    juce::StringArray outputPortNames;
    juce::String connectedInput;
    juce::String connectedOutput;
    int inputChannel = -1;
    int outputChannel = 0;

    static int naturalHeight() { return 134; }

    /** Refills the selector with the names and selects the connected one (none when it is not
        listed); never notifies. */
    void setInputPorts (const juce::StringArray& names, const juce::String& connectedName);
    void setOutputPorts (const juce::StringArray& names, const juce::String& connectedName);

    /** The button says what a click would do: "Disconnect" (primary) while the connected port is
        selected or nothing else is, "Connect" while another port is selected; with nothing
        connected and nothing selected it is disabled. */
    void updateInputConnectButton();
    void updateOutputConnectButton();

    void setInputChannel (int channel);
    void setOutputChannel (int channel);

    /** The title row without its right-hand 38 pixels, where the owner places the virtual-port switch. */
    juce::Rectangle<int> outputTitleRow() const;
    void cardBounds (juce::Rectangle<int>& inputRow, juce::Rectangle<int>& outputRow) const;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    struct Side
    {
        ui::SelectBox& portBox;
        ui::RuledButton& button;
        const juce::StringArray& names;
        const juce::String& connected;
    };

    enum class Action
    {
        Nothing,
        Connect,
        Disconnect,
        Switch
    };

    static Action actionFor (const Side& side);
    static void updateButton (const Side& side);
    static void fillPorts (ui::SelectBox& box, const juce::StringArray& names, const juce::String& connected);
    void layoutRow (juce::Rectangle<int> row, ui::SelectBox& portBox, ui::SelectBox& channelBox, ui::RuledButton& button);
    Side inputSide() { return { inputPortBox, inputConnectButton, inputPortNames, connectedInput }; }
    Side outputSide() { return { outputPortBox, outputConnectButton, outputPortNames, connectedOutput }; }

    juce::Rectangle<int> titleRow() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiPortBar)
};

} // namespace mup
