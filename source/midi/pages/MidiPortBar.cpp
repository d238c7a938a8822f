/*
 * Builds the port card: a title row with a rescan button, then an In row and an Out row. Each row
 * has a port box, a channel box and a button. The owner fills the rows with setInputPorts and
 * setOutputPorts. Choosing a port only changes the button, and a click works out an Action from
 * the chosen port and the connected name and calls the disconnect hook, the connect hook, or both.
 * Layout and paint both read titleRow and cardBounds, so the dots and captions line up with the
 * controls.
 */
#include "midi/pages/MidiPortBar.h"

#include "theme/MupDesign.h"
#include "theme/MupTokens.h"
#include "theme/MupUiTrace.h"
#include "ui/controls/CardFrame.h"
#include "ui/controls/Metrics.h"

#include <algorithm>

namespace mup
{
namespace
{

using ui::controls::kCardMargin;
constexpr int kLabelColumn = 52;
constexpr int kRowHeight = 28;
constexpr int kRowGap = 10;
constexpr int kButtonMinWidth = 104;
constexpr int kChannelWidth = 72;

// Used both for the space layoutRow reserves and for the caption paint draws there.
int channelCaptionWidth()
{
    return juce::roundToInt (ui::card::captionWidth ("Ch"));
}

} // namespace

MidiPortBar::MidiPortBar()
{
    // Input item IDs are 1 = All and 2..17 = channels 1..16; output IDs 1..16 = channels 1..16.
    // Input "5" is ID 6 and output "5" is ID 5, and both map to channel 4.
    inputChannelBox.addItem ("All", 1);
    for (int c = 1; c <= 16; ++c)
    {
        inputChannelBox.addItem (juce::String (c), c + 1);
        outputChannelBox.addItem (juce::String (c), c);
    }
    inputChannelBox.setSelectedId (1, juce::dontSendNotification);
    outputChannelBox.setSelectedId (1, juce::dontSendNotification);
    refreshButton.setTooltip ("Re-scan MIDI ports");

    inputConnectButton.onClick = [this] {
        const auto side = inputSide();
        const auto action = actionFor (side);
        // juce::StringArray returns an empty string for an out-of-range index. With no port chosen
        // the action can only be Disconnect or Nothing, so an empty name never reaches
        // onConnectInput.
        const auto name = inputPortNames[inputPortBox.getSelectedItemIndex()];
        // Switch calls the disconnect hook before the connect hook, so the old port is closed
        // before the new one opens.
        if ((action == Action::Disconnect || action == Action::Switch) && onDisconnectInput)
            onDisconnectInput();
        if ((action == Action::Connect || action == Action::Switch) && onConnectInput)
            onConnectInput (name);
    };
    outputConnectButton.onClick = [this] {
        const auto side = outputSide();
        const auto action = actionFor (side);
        const auto name = outputPortNames[outputPortBox.getSelectedItemIndex()];
        if ((action == Action::Disconnect || action == Action::Switch) && onDisconnectOutput)
            onDisconnectOutput();
        if ((action == Action::Connect || action == Action::Switch) && onConnectOutput)
            onConnectOutput (name);
    };

    // Choosing a port connects nothing; it only changes what the button offers.
    inputPortBox.onChange = [this] { updateInputConnectButton(); };
    outputPortBox.onChange = [this] { updateOutputConnectButton(); };

    refreshButton.onClick = [this] {
        if (onRescan)
            onRescan();
    };
    inputChannelBox.onChange = [this] {
        const int id = inputChannelBox.getSelectedId();
        // ID 0 (nothing selected) and ID 1 ("All") both give -1.
        inputChannel = id < 2 ? -1 : id - 2;
        if (onInputChannelChanged)
            onInputChannelChanged (inputChannel);
    };
    outputChannelBox.onChange = [this] {
        const int id = outputChannelBox.getSelectedId();
        // ID 0 (nothing selected) and ID 1 both give channel 0.
        outputChannel = id < 2 ? 0 : id - 1;
        if (onOutputChannelChanged)
            onOutputChannelChanged (outputChannel);
    };

    for (juce::Component* c : std::initializer_list<juce::Component*> { &inputPortBox, &outputPortBox, &inputConnectButton,
                                                                        &outputConnectButton, &inputChannelBox,
                                                                        &outputChannelBox, &refreshButton })
        addAndMakeVisible (c);

    // With no ports listed yet, both buttons start as a disabled "Connect".
    updateInputConnectButton();
    updateOutputConnectButton();
}

MidiPortBar::~MidiPortBar() = default;

//==============================================================================================

MidiPortBar::Action MidiPortBar::actionFor (const Side& side)
{
    // Connected with no port chosen, or with the connected port chosen, gives Disconnect;
    // connected with another port chosen gives Switch. Not connected, a chosen port gives Connect,
    // and no chosen port gives Nothing.
    const int index = side.portBox.getSelectedItemIndex();
    const bool selected = index >= 0 && index < side.names.size();
    if (side.connected.isNotEmpty())
    {
        // With no other port chosen the button releases the connected one, so it never reads
        // "Disconnect" while a click would do nothing.
        if (! selected || side.names[index] == side.connected)
            return Action::Disconnect;
        return Action::Switch;
    }
    return selected ? Action::Connect : Action::Nothing;
}

void MidiPortBar::updateButton (const Side& side)
{
    const auto action = actionFor (side);
    const bool disconnect = action == Action::Disconnect;
    // Switch also reads "Connect": the click connects the chosen port, and the release of the old
    // one comes first.
    side.button.setButtonText (disconnect ? "Disconnect" : "Connect");
    side.button.setPrimary (disconnect);
    side.button.setEnabled (action != Action::Nothing);
}

void MidiPortBar::fillPorts (ui::SelectBox& box, const juce::StringArray& names, const juce::String& connected)
{
    // IDs start at 1 because ID 0 means nothing selected. If the connected name is not in the
    // list, selectedId stays 0 and the box shows no choice.
    box.clear (juce::dontSendNotification);
    int selectedId = 0;
    for (int i = 0; i < names.size(); ++i)
    {
        box.addItem (names[i], i + 1);
        if (connected.isNotEmpty() && names[i] == connected)
            selectedId = i + 1; // the last of equal names wins
    }
    box.setSelectedId (selectedId, juce::dontSendNotification);
}

void MidiPortBar::setInputPorts (const juce::StringArray& names, const juce::String& connectedName)
{
    inputPortNames = names;
    connectedInput = connectedName;
    // paint draws each row's status dot from the connected name, so the card has to be repainted.
    repaint();
    fillPorts (inputPortBox, names, connectedName);
    updateInputConnectButton();
}

void MidiPortBar::setOutputPorts (const juce::StringArray& names, const juce::String& connectedName)
{
    outputPortNames = names;
    connectedOutput = connectedName;
    repaint();
    fillPorts (outputPortBox, names, connectedName);
    updateOutputConnectButton();
}

void MidiPortBar::updateInputConnectButton()
{
    updateButton (inputSide());
}

void MidiPortBar::updateOutputConnectButton()
{
    updateButton (outputSide());
}

void MidiPortBar::setInputChannel (int channel)
{
    inputChannel = channel;
    // Any negative channel selects "All"; channel c selects ID c + 2.
    inputChannelBox.setSelectedId (channel < 0 ? 1 : channel + 2, juce::dontSendNotification);
}

void MidiPortBar::setOutputChannel (int channel)
{
    outputChannel = channel;
    // Channel c selects ID c + 1, so channel 0 shows "1".
    outputChannelBox.setSelectedId (channel + 1, juce::dontSendNotification);
}

//==============================================================================================

juce::Rectangle<int> MidiPortBar::titleRow() const
{
    const int I = std::max (0, getWidth() - 2 * kCardMargin);
    const int J = std::max (0, getHeight() - 2 * kCardMargin);
    return { kCardMargin, kCardMargin, I, std::min (J, 30) };
}

juce::Rectangle<int> MidiPortBar::outputTitleRow() const
{
    const auto row = titleRow();
    // The 38 px left out at the right are the 28 px rescan button and a 10 px gap, so whatever the
    // page places in this row stays clear of the button.
    return row.withWidth (std::max (0, row.getWidth() - 38));
}

void MidiPortBar::cardBounds (juce::Rectangle<int>& inputRow, juce::Rectangle<int>& outputRow) const
{
    const int I = std::max (0, getWidth() - 2 * kCardMargin);
    const int J = std::max (0, getHeight() - 2 * kCardMargin);
    // A title band of up to 40 px, then two 28 px rows with a 10 px gap. Each is cut to the height
    // still free, so on a short card the lower parts shrink to zero instead of going negative.
    const int t = std::min (J, 40);
    const int r1 = std::min (kRowHeight, J - t);
    const int gap = std::min (kRowGap, J - t - r1);
    const int r2 = std::min (kRowHeight, J - t - r1 - gap);
    inputRow = { kCardMargin, kCardMargin + t, I, r1 };
    outputRow = { kCardMargin, kCardMargin + t + r1 + gap, I, r2 };
}

void MidiPortBar::layoutRow (juce::Rectangle<int> row, ui::SelectBox& portBox, ui::SelectBox& channelBox,
                             ui::RuledButton& button)
{
    const int X = row.getX();
    const int Y = row.getY();
    const int w = row.getWidth();
    const int h = row.getHeight();

    // The first 52 px hold the status dot and the In/Out caption. The button, at least 104 px
    // wide, sits at the right, then 10 px of gap, then the 72 px channel box against that gap,
    // then room for the "Ch" caption plus 8 px. The port box takes what is left, less 10 px. For w
    // = 400 and a button of 104 px, the channel box starts 214 px into the row.
    const int L = std::min (w, kLabelColumn);
    int R = w - L;

    const int b = std::min (R, std::max (kButtonMinWidth, button.naturalWidth()));
    button.setBounds (X + w - b, Y, b, h);
    R -= b;
    R -= std::min (R, 10);

    const int c = std::min (R, kChannelWidth);
    channelBox.setBounds (X + L + R - c, Y, c, h);
    R -= c;

    R -= std::min (R, channelCaptionWidth() + 8);
    portBox.setBounds (X + L, Y, R - std::min (R, 10), h);
}

void MidiPortBar::resized()
{
    MUP_TRACE_SCOPE ("MidiPortBar::resized");

    const auto title = titleRow();
    const int I = title.getWidth();
    const int k = std::min (I, 28);
    // The 28 px square is right-aligned in the title band and centred vertically. If the band is
    // narrower, the button moves left by half the shortfall.
    refreshButton.setBounds (title.getX() + I - k - (28 - k) / 2, title.getY() + (title.getHeight() - 28) / 2, 28, 28);

    juce::Rectangle<int> inputRow, outputRow;
    cardBounds (inputRow, outputRow);
    layoutRow (inputRow, inputPortBox, inputChannelBox, inputConnectButton);
    layoutRow (outputRow, outputPortBox, outputChannelBox, outputConnectButton);
}

void MidiPortBar::paint (juce::Graphics& g)
{
    MUP_TRACE_SCOPE ("MidiPortBar::paint");

    ui::card::drawCard (g, getLocalBounds().toFloat());
    const auto title = titleRow();
    ui::card::drawTitle (g, "MIDI Ports", title.toFloat());

    juce::Rectangle<int> rows[2];
    cardBounds (rows[0], rows[1]);
    const bool connected[2] = { connectedInput.isNotEmpty(), connectedOutput.isNotEmpty() };
    const char* captions[2] = { "In", "Out" };
    const int I = title.getWidth();
    // The 12 px dot column holds a 10 px dot centred in it. The caption starts 6 px after that
    // column and ends at the label column's edge.
    const int d = std::min (I, 12);
    const int l = std::min (I, kLabelColumn) - d;
    const int e = std::min (l, 6);

    for (int i = 0; i < 2; ++i)
    {
        const auto row = rows[i];
        const juce::Rectangle<float> dot ((float) (kCardMargin + (d - 10) / 2), (float) (row.getY() + (row.getHeight() - 10) / 2),
                                          10.0f, 10.0f);
        g.setColour (connected[i] ? ui::ThemeRegistry::instance().resolve ("harmony.tonic") : MUPColors::COLOR_SURFACE_HIGHER);
        g.fillEllipse (dot);
        g.setColour (MUPColors::COLOR_BORDER);
        g.drawEllipse (dot, 1.5f);
        ui::card::drawCaption (g, captions[i], juce::Rectangle<int> (kCardMargin + d + e, row.getY(), l - e, row.getHeight()).toFloat());
    }

    const int a = channelCaptionWidth();
    for (const auto* box : { &inputChannelBox, &outputChannelBox })
    {
        const auto b = box->getBounds();
        // Draws "Ch" in the channel caption's width plus 8 px to the left of each channel box, the
        // space layoutRow reserved for it.
        ui::card::drawCaption (g, "Ch", juce::Rectangle<int> (b.getX() - a - 8, b.getY(), std::max (0, a + 8), b.getHeight()).toFloat());
    }
}

} // namespace mup
