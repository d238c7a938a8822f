// The port bar and the virtual-port switch: what the connect buttons offer and report, channels,
// the narrow layout, the status dots, and the switch that only moves when its owner says so.
#include "midi/pages/MidiPortBar.h"
#include "midi/pages/MidiVirtual.h"
#include "theme/MupDesign.h"
#include "theme/MupTokens.h"
#include "ui/UiTestKit.h"

namespace mup::test::ui
{

namespace
{

// Fixture around one port bar, 560 wide and at its natural height; every callback appends a short
// label to calls, so one comparison checks both which callbacks fired and their order.
class PortBar : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The geometry test's numbers come from this width: with a 14 px margin on each side the
        // rows are 532 wide (14 + 532 + 14 = 560).
        bar.setSize (560, mup::MidiPortBar::naturalHeight());
        bar.onConnectInput = [this] (const juce::String& name) { calls.add ("connect " + name); };
        bar.onDisconnectInput = [this] { calls.add ("disconnect"); };
        bar.onConnectOutput = [this] (const juce::String& name) { calls.add ("out connect " + name); };
        bar.onDisconnectOutput = [this] { calls.add ("out disconnect"); };
        bar.onInputChannelChanged = [this] (int c) { calls.add ("in channel " + juce::String (c)); };
        bar.onOutputChannelChanged = [this] (int c) { calls.add ("out channel " + juce::String (c)); };
        bar.onRescan = [this] { calls.add ("rescan"); };
    }

    /** The input button pressed as a user would, in a window. */
    void pressInput()
    {
        // The window exists only for this press; click needs the bar on screen to reach the
        // button, and the window is gone before the next case sets ports again.
        TestWindow window (bar, bar.getWidth(), bar.getHeight(), false);
        click (bar.inputConnectButton, centreOf (bar.inputConnectButton));
    }

    mup::MidiPortBar bar;
    juce::StringArray calls;
};

// The case table selects among these by index, so index 1 is "B".
const juce::StringArray kPorts { "A", "B", "C" };

} // namespace

// Each case sets the list and the connected name, may change the selection, then checks the
// button's text, primary look and enabled state before one real click and again after it.
TEST_F (PortBar, TheInputButtonOffersWhatAClickWouldDo)
{
    struct Case
    {
        const char* connected;
        int selectIndex; // -1: leave the selection that setInputPorts made
        const char* text;
        bool enabled;
        const char* reported;
    };
    // Trace of the fourth case: connected "A" makes A the selection, selecting index 1 moves it to
    // "B", so the button offers Connect, and one click reports a disconnect followed by a connect
    // of B.
    const Case cases[] = {
        { "", -1, "Connect", false, "" },                      // nothing chosen: a click would do nothing
        { "", 1, "Connect", true, "connect B" },               //
        { "A", -1, "Disconnect", true, "disconnect" },         // the connected port is selected
        { "A", 1, "Connect", true, "disconnect | connect B" }, // switching in one click
        { "Gone", -1, "Disconnect", true, "disconnect" },      // connected to a port no longer listed
    };

    for (const auto& c : cases)
    {
        // Only calls is cleared; the bar keeps its state between cases, and each case overwrites
        // it through setInputPorts.
        calls.clear();
        bar.setInputPorts (kPorts, c.connected);
        if (c.selectIndex >= 0)
            bar.inputPortBox.setSelectedItemIndex (c.selectIndex, juce::sendNotificationSync);

        SCOPED_TRACE (juce::String ("connected '") + c.connected + "', selected " + juce::String (c.selectIndex));
        EXPECT_EQ (bar.inputConnectButton.getButtonText(), c.text);
        // The button is drawn as primary exactly when it offers Disconnect.
        EXPECT_EQ (bar.inputConnectButton.isPrimary(), juce::String (c.text) == "Disconnect");
        EXPECT_EQ (bar.inputConnectButton.isEnabled(), c.enabled);
        EXPECT_TRUE (calls.isEmpty()) << "choosing a port connects nothing";

        pressInput();
        // The click only reports through the callbacks; the shown text stays until the owner calls
        // setInputPorts again, as the next check shows.
        EXPECT_EQ (calls.joinIntoString (" | "), c.reported);
        EXPECT_EQ (bar.inputConnectButton.getButtonText(), c.text) << "a click alone changes nothing shown";
    }
}

// A connected name missing from the list leaves no selection yet still offers Disconnect; only an
// empty connected name with nothing selected gives a disabled Connect.
TEST_F (PortBar, ThePortListSelectsTheConnectedNameOrNothing)
{
    bar.setOutputPorts ({ "X", "Y", "X" }, "X");
    // Ids start at 1, so the second "X", the third item, has id 3; the first "X" at id 1 is not
    // chosen.
    EXPECT_EQ (bar.outputPortBox.getSelectedId(), 3) << "the last of equal names";
    EXPECT_EQ (bar.outputConnectButton.getButtonText(), "Disconnect");

    bar.setOutputPorts ({ "X", "Y" }, "Z");
    EXPECT_EQ (bar.outputPortBox.getSelectedItemIndex(), -1);
    EXPECT_EQ (bar.outputConnectButton.getButtonText(), "Disconnect");

    bar.setOutputPorts ({ "X", "Y" }, "");
    EXPECT_EQ (bar.outputPortBox.getSelectedItemIndex(), -1);
    EXPECT_EQ (bar.outputConnectButton.getButtonText(), "Connect");
    EXPECT_FALSE (bar.outputConnectButton.isEnabled());

    // onClick is called directly, past the disabled state, to show that the handler itself does
    // nothing when no port is chosen.
    bar.outputConnectButton.onClick(); // even reached from code, nothing happens
    EXPECT_TRUE (calls.isEmpty());
}

// Channels are held zero-based, with -1 for all, and shown one-based. On the input box id 1 is
// "All" and channel n has id n + 2, so id 17 is channel 15, shown as "16"; on the output box id 1
// is channel 0.
TEST_F (PortBar, ChannelsShowAndReportZeroBasedNumbers)
{
    bar.setInputChannel (-1);
    EXPECT_EQ (bar.inputChannelBox.getText(), "All");
    bar.setInputChannel (0);
    EXPECT_EQ (bar.inputChannelBox.getText(), "1");
    bar.setOutputChannel (15);
    EXPECT_EQ (bar.outputChannelBox.getText(), "16");
    EXPECT_TRUE (calls.isEmpty()) << "setters never report";

    bar.inputChannelBox.setSelectedId (17, juce::sendNotificationSync); // "16"
    bar.inputChannelBox.setSelectedId (1, juce::sendNotificationSync);  // "All"
    bar.outputChannelBox.setSelectedId (1, juce::sendNotificationSync); // "1"
    // The three selections report in order, and the fields inputChannel and outputChannel hold the
    // last choice on each side.
    EXPECT_EQ (calls, juce::StringArray ({ "in channel 15", "in channel -1", "out channel 0" }));
    EXPECT_EQ (bar.inputChannel, -1);
    EXPECT_EQ (bar.outputChannel, 0);
}

// The refresh button only reports a rescan through onRescan; its tooltip names the action.
TEST_F (PortBar, RefreshButtonAsksForARescan)
{
    TestWindow window (bar, bar.getWidth(), bar.getHeight(), false);
    click (bar.refreshButton, centreOf (bar.refreshButton));
    EXPECT_EQ (calls, juce::StringArray ("rescan"));
    EXPECT_EQ (bar.refreshButton.getTooltip(), "Re-scan MIDI ports");
}

// For the 560-wide bar: rows start at the 14 px margin and are 532 wide; the input row is at y 54
// and the output row 10 px below its 28 px height, at 92. The title row ends at 508, 10 px before
// the 28 px refresh button, which ends at 546 = 560 - 14.
TEST_F (PortBar, RowsAndTheVirtualSlotFollowTheCardGeometry)
{
    juce::Rectangle<int> in, out;
    bar.cardBounds (in, out);
    EXPECT_EQ (in, juce::Rectangle<int> (14, 54, 532, 28));
    EXPECT_EQ (out, juce::Rectangle<int> (14, 92, 532, 28));
    EXPECT_EQ (bar.outputTitleRow(), juce::Rectangle<int> (14, 14, 494, 30));
    EXPECT_EQ (bar.refreshButton.getBounds(), juce::Rectangle<int> (518, 15, 28, 28));

    // Within a row the button is right-aligned and at least 104 wide, the 72-wide channel box sits
    // 10 px to its left, and the port box starts after a 52 px caption and takes the rest.
    const auto button = bar.inputConnectButton.getBounds();
    EXPECT_EQ (button.getRight(), 14 + 532);
    EXPECT_EQ (button.getWidth(), std::max (104, bar.inputConnectButton.naturalWidth()));
    EXPECT_EQ (bar.inputChannelBox.getWidth(), 72);
    EXPECT_EQ (bar.inputChannelBox.getRight(), button.getX() - 10);
    EXPECT_EQ (bar.inputPortBox.getX(), 14 + 52);
    EXPECT_GT (bar.inputPortBox.getWidth(), 200);
}

TEST_F (PortBar, ANarrowBarGivesTheButtonWhatIsLeftAndNothingToTheSelectors)
{
    // At 160 px there are 28 px of margins and a 52 px caption, leaving 80, less than the button's
    // 104 minimum; the button takes all 80 and both selectors get zero width, not a negative one.
    bar.setSize (28 + 52 + 80, mup::MidiPortBar::naturalHeight());
    for (const auto& row : { std::make_tuple (&bar.inputPortBox, &bar.inputChannelBox, &bar.inputConnectButton),
                             std::make_tuple (&bar.outputPortBox, &bar.outputChannelBox, &bar.outputConnectButton) })
    {
        auto [port, channel, button] = row;
        EXPECT_EQ (button->getWidth(), 80);
        EXPECT_EQ (button->getX(), 14 + 52);
        EXPECT_EQ (channel->getWidth(), 0);
        EXPECT_EQ (port->getWidth(), 0);
    }
}

// In each theme the dot 6 px into the row is tonic for the connected input "B" and the
// surface-higher colour for the unconnected output.
TEST_F (PortBar, StatusDotsShowWhichSideIsConnected)
{
    for (const auto* theme : kContrastingThemes)
    {
        useTheme (theme);
        bar.setInputPorts (kPorts, "B");
        bar.setOutputPorts (kPorts, "");
        const auto image = paint (bar);
        savePng (image, juce::String ("midi-port-bar-") + theme);

        juce::Rectangle<int> in, out;
        bar.cardBounds (in, out);
        const auto tonic = mup::ui::ThemeRegistry::instance().resolve ("harmony.tonic");
        EXPECT_LE (colourDistance (colourAt (image, 14 + 6, in.getCentreY()), tonic), 8) << theme;
        EXPECT_LE (colourDistance (colourAt (image, 14 + 6, out.getCentreY()), MUPColors::COLOR_SURFACE_HIGHER), 8) << theme;
    }
}

//==============================================================================================

class VirtualSwitch : public UiTest
{
protected:
    mup::MidiVirtual card;
};

// The switch only asks: a click passes the opposite of its shown state to onToggle, and the shown
// state changes only through setActive. The first click asks for true and stays off; after
// setActive (true) a click asks for false and stays on.
TEST_F (VirtualSwitch, MovesOnlyWhenItsOwnerSaysSo)
{
    card.setSize (160, 24);
    TestWindow window (card, 160, 24, false);
    juce::Array<bool> asked;
    card.onToggle = [&] (bool on) { asked.add (on); };

    click (card.toggle, centreOf (card.toggle));
    EXPECT_EQ (asked, juce::Array<bool> ({ true }));
    EXPECT_FALSE (card.toggle.getToggleState());

    card.setActive (true);
    EXPECT_TRUE (card.toggle.getToggleState());
    click (card.toggle, centreOf (card.toggle));
    EXPECT_EQ (asked, juce::Array<bool> ({ true, false }));
    EXPECT_TRUE (card.toggle.getToggleState());
}

// An error forces the switch off, clears active and puts the platform message first in the
// tooltip. setActive (false) keeps the error; only setActive (true) clears it. The tooltip quotes
// the name given to setPortName.
TEST_F (VirtualSwitch, TooltipTellsStateNameAndError)
{
    EXPECT_EQ (card.toggle.getTooltip(), "\"MUP_Chords\" virtual MIDI bus is off");

    card.setActive (true);
    card.setError (true);
    EXPECT_FALSE (card.toggle.getToggleState());
    EXPECT_FALSE (card.active);
    EXPECT_TRUE (card.toggle.getTooltip().startsWith ("Virtual MIDI ports not supported on this platform.\n"));

    card.setActive (false);
    EXPECT_TRUE (card.error) << "only switching on clears the error";

    card.setPortName ("MUP_Chords 2");
    card.setActive (true);
    EXPECT_FALSE (card.error);
    EXPECT_EQ (card.toggle.getTooltip(), "\"MUP_Chords 2\" virtual MIDI bus is on");
}

} // namespace mup::test::ui
