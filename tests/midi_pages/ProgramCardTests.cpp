// The program change card: bank steppers by mode, the program stepper as a previous/next control
// that wraps, a typed program sent as it is, and the layout of its one row.
#include "midi/pages/MidiPC.h"
#include "ui/UiTestKit.h"

namespace mup::test::ui
{

namespace
{

// Fixture with a 560-wide card at its natural height; each callback appends a label to calls, so
// one check compares the order of reports.
class ProgramCard : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        card.setSize (560, mup::MidiPC::naturalHeight());
        card.onPrev = [this] { calls.add ("prev"); };
        card.onNext = [this] { calls.add ("next"); };
        card.onSend = [this] { calls.add ("send"); };
        card.onModeChange = [this] (mup_chords::PCMode m) { calls.add ("mode " + juce::String ((int) m)); };
        card.onBankMsbChange = [this] (int v) { calls.add ("msb " + juce::String (v)); };
        card.onBankLsbChange = [this] (int v) { calls.add ("lsb " + juce::String (v)); };
        card.onProgramChange = [this] (int v) { calls.add ("program " + juce::String (v)); };
    }

    mup::MidiPC card;
    juce::StringArray calls;
};

} // namespace

// Mode 0 hides both bank steppers, 1 shows MSB only and 2 shows both. The out-of-range mode 5 is
// shown as Yamaha with both steppers.
TEST_F (ProgramCard, BankSteppersFollowTheMode)
{
    struct Case
    {
        int mode;
        const char* shown;
        bool msb, lsb;
    };
    for (const auto& c : { Case { 0, "GM", false, false }, Case { 1, "Roland", true, false }, Case { 2, "Yamaha", true, true },
                           Case { 5, "Yamaha", true, true } })
    {
        card.setMode (static_cast<mup_chords::PCMode> (c.mode));
        EXPECT_EQ (card.modeControl.getOptions()[card.modeControl.getSelectedIndex()], c.shown) << c.mode;
        EXPECT_EQ (card.bankMsbStepper.isVisible(), c.msb) << c.mode;
        EXPECT_EQ (card.bankLsbStepper.isVisible(), c.lsb) << c.mode;
    }
    EXPECT_TRUE (calls.isEmpty()) << "setters never report";

    // A change made through the control reports the mode and lays the row out again: the MSB
    // stepper now has width and sits 10 px right of the mode control.
    card.modeControl.setSelectedIndex (1, juce::sendNotification);
    EXPECT_EQ (calls, juce::StringArray ("mode 1"));
    EXPECT_TRUE (card.bankMsbStepper.isVisible());
    EXPECT_FALSE (card.bankLsbStepper.isVisible());
    EXPECT_GT (card.bankMsbStepper.getWidth(), 0);
    EXPECT_EQ (card.bankMsbStepper.getX(), card.modeControl.getRight() + 10);
}

// Stepping never changes the program itself: the card reports next or prev and keeps showing the
// owner's program. From 127 a step up wraps to 0 and still counts as next; from 0 a step down
// wraps to 127 and counts as prev.
TEST_F (ProgramCard, TheProgramStepperAsksForNextOrPreviousAndWraps)
{
    card.setProgram (127);
    card.programStepper.step (1, juce::sendNotification); // wraps to 0: the next program
    EXPECT_EQ (card.programStepper.getValue(), 127) << "the owner's program stays shown until it answers";
    card.setProgram (0);
    card.programStepper.step (-1, juce::sendNotification); // wraps to 127: the previous one
    card.programStepper.step (1, juce::sendNotification);
    EXPECT_EQ (calls, juce::StringArray ({ "next", "prev", "next" }));
}

TEST_F (ProgramCard, ATypedProgramIsSentAsItIsNotTakenForAStepDown)
{
    card.setProgram (10);
    // A jump from 10 to 49 counts as a typed value, not a step down, so it is reported as program
    // 49 and 10 stays shown.
    card.programStepper.setValue (49, juce::sendNotification); // the user typed "50"
    EXPECT_EQ (calls, juce::StringArray ("program 49"));
    EXPECT_EQ (card.programStepper.getValue(), 10);
}

// Programs are held 0 to 127 and shown 1 to 128.
TEST_F (ProgramCard, ProgramsReadFromOneTo128)
{
    card.setProgram (0);
    EXPECT_EQ (card.programStepper.valueText(), "1");
    card.setProgram (127);
    EXPECT_EQ (card.programStepper.valueText(), "128");
}

// In Yamaha mode both bank steppers are shown, and each step from 0 reports the new value 1.
TEST_F (ProgramCard, SendAndBanksReport)
{
    TestWindow window (card, card.getWidth(), card.getHeight(), false);
    card.setMode (mup_chords::PCMode::Yamaha);
    click (card.sendButton, centreOf (card.sendButton));
    card.bankMsbStepper.step (1, juce::sendNotification);
    card.bankLsbStepper.step (1, juce::sendNotification);
    EXPECT_EQ (calls, juce::StringArray ({ "send", "msb 1", "lsb 1" }));
    EXPECT_TRUE (card.sendButton.isPrimary());
}

// The 40 px card is shorter than its row needs, yet the controls keep a height of 28 at y 26 (14
// margin plus 12); send is right-aligned at 546 and the program stepper ends 10 px before it.
TEST_F (ProgramCard, AShortCardStillLaysItsRowOut28High)
{
    card.setSize (560, 40);
    for (const juce::Component* c : { (juce::Component*) &card.modeControl, (juce::Component*) &card.programStepper,
                                      (juce::Component*) &card.sendButton })
    {
        EXPECT_EQ (c->getHeight(), 28);
        EXPECT_EQ (c->getY(), 14 + 12);
    }
    EXPECT_EQ (card.sendButton.getRight(), 560 - 14);
    EXPECT_EQ (card.programStepper.getRight(), card.sendButton.getX() - 10);
}

} // namespace mup::test::ui
