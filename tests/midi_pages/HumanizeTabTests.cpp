// The Humanize tab: what its cards report reaches the tab's hooks (and only what it forwards), and
// the two cards share the row two to three at any width.
#include "midi/pages/HumanizePane.h"
#include "ui/UiTestKit.h"

namespace mup::test::ui
{

namespace
{

class HumanizeTab : public UiTest
{
protected:
    mup::HumanizePane tab;
};

} // namespace

TEST_F (HumanizeTab, ForwardsTheCardsReportsToItsHooks)
{
    juce::StringArray calls;
    tab.onRandomVelocityChanged = [&] (bool on) { calls.add (on ? "random on" : "random off"); };
    tab.onBassVelocityChanged = [&] (std::optional<int> v) { calls.add ("bass " + (v ? juce::String (*v) : juce::String ("none"))); };
    tab.onStrumSettingsChanged = [&] (const mup::StrumSettings& s) { calls.add ("strum " + juce::String (s.spreadMs)); };

    tab.setSize (1200, 800);
    TestWindow window (tab, 1200, 800, false);
    auto& velocity = tab.velocityCard;
    velocity.qKnob.setValue (1.5, juce::sendNotification);     // the tab has no hook for Q,
    velocity.centreKnob.setValue (90, juce::sendNotification); // nor for the centre and range
    click (velocity.randomSwitch, centreOf (velocity.randomSwitch));
    velocity.bassKnob.setValue (100, juce::sendNotification);
    click (velocity.bassSwitch, centreOf (velocity.bassSwitch));

    auto& strum = tab.strumCard;
    click (strum.enableSwitch, centreOf (strum.enableSwitch));
    strum.spreadKnob.setValue (120, juce::sendNotification);

    EXPECT_EQ (calls, juce::StringArray ({ "random off", "bass 100", "strum 30", "strum 120" }));

    // Unset hooks are skipped.
    tab.onStrumSettingsChanged = nullptr;
    tab.onBassVelocityChanged = nullptr;
    strum.jitterKnob.setValue (5, juce::sendNotification);
    velocity.bassKnob.setValue (90, juce::sendNotification);
    EXPECT_EQ (calls.size(), 4);
}

TEST_F (HumanizeTab, CardsShareTheRowTwoToThree)
{
    EXPECT_EQ (tab.getWidth(), 600);
    EXPECT_EQ (tab.getHeight(), 800);

    struct Case
    {
        int width, height;
        juce::Rectangle<int> velocity, strum;
    };
    const Case cases[] = {
        // W = 1168: L = (2W - 32) / 5 = 460; the strum card after a 16-pixel gap.
        { 1200, 800, { 16, 0, 460, 268 }, { 492, 0, 692, 268 } },
        { 600, 800, { 16, 0, 220, 268 }, { 252, 0, 332, 268 } },
        // A short page cuts the row; a page too narrow for the gap gives the cards nothing.
        { 600, 100, { 16, 0, 220, 84 }, { 252, 0, 332, 84 } },
        { 40, 800, { 16, 0, 0, 268 }, { 24, 0, 0, 268 } },
    };
    for (const auto& c : cases)
    {
        tab.setSize (c.width, c.height);
        EXPECT_EQ (tab.velocityCard.getBounds(), c.velocity) << c.width << " x " << c.height;
        EXPECT_EQ (tab.strumCard.getBounds(), c.strum) << c.width << " x " << c.height;
    }
}

} // namespace mup::test::ui
