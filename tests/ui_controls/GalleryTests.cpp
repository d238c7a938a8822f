// Every control of the kit on one card, in each built-in theme: none of them may vanish into its
// background, and the sheets (build/test-pictures/gallery-*.png) are for people to look at.
#include "theme/MupDesign.h"
#include "ui/UiTestKit.h"
#include "ui/controls/CardFrame.h"
#include "ui/controls/RefreshButton.h"
#include "ui/controls/RingKnob.h"
#include "ui/controls/RuledButton.h"
#include "ui/controls/SegmentedControl.h"
#include "ui/controls/SelectBox.h"
#include "ui/controls/SwitchToggle.h"
#include "ui/controls/ValueStepper.h"

namespace mup::test::ui
{

namespace
{

class Gallery final : public juce::Component
{
public:
    Gallery()
    {
        // The last argument is passed as true here and false for the two 0-to-1 knobs below.
        knob.setRange (20.0, 20000.0, 0.0, true);
        knob.setValue (2000.0, juce::dontSendNotification);
        // Values of 1000 and above show in thousands with one decimal, so the 2000 set above reads
        // "2.0k"; lower values are cut to whole numbers, so 440.7 reads "440".
        knob.setFormatter ([] (double hz) { return hz >= 1000.0 ? juce::String (hz / 1000.0, 1) + "k" : juce::String ((int) hz); });
        mini.setMini (true);
        mini.setRange (0.0, 1.0, 0.0, false);
        mini.setValue (0.3, juce::dontSendNotification);
        modulated.setRange (0.0, 1.0, 0.0, false);
        modulated.setValue (0.3, juce::dontSendNotification);
        // The lambda reads the theme colour each time it is called, so the modulated knob follows
        // whichever theme the test switches to.
        modulated.setModulationSource ([] { return MUPColors::COLOR_ACCENT_SCALE; });
        modulated.setModulatedValue (0.8);
        // Item ids count up from 1, so id 1 selects "IAC Bus 1".
        select.addItemList ({ "IAC Bus 1", "Network Session" }, 1);
        select.setSelectedId (1, juce::dontSendNotification);
        primary.setPrimary (true);
        disabled.setEnabled (false);
        switchOn.setToggleState (true, juce::dontSendNotification);
        switchOn.setKeyHint ("G");
        stepper.setRange (0, 127);
        stepper.setValue (64, juce::dontSendNotification);
        chevrons.setRange (0, 9);
        chevrons.setValue (9, juce::dontSendNotification);

        // The test walks this same list to check each control, so a control must be listed here
        // and placed in resized() to be both shown and checked.
        for (auto* c : controls())
            addAndMakeVisible (c);
        // Setting the size calls resized(), so every control has its bounds before the first
        // paint.
        setSize (460, 300);
    }

    std::vector<juce::Component*> controls()
    {
        return { &knob, &mini, &modulated, &select, &segments, &primary, &plain, &disabled, &switchOn, &switchOff,
                 &stepper, &chevrons, &refresh };
    }

    void resized() override
    {
        knob.setBounds (14, 44, 72, 92);
        modulated.setBounds (96, 44, 72, 92);
        mini.setBounds (180, 44, 120, 40);
        refresh.setBounds (310, 48, 28, 28);
        select.setBounds (180, 96, 180, 28);
        segments.setBounds (14, 150, 300, 28);
        primary.setBounds (14, 190, 90, 28);
        plain.setBounds (110, 190, 90, 28);
        disabled.setBounds (206, 190, 90, 28);
        switchOn.setBounds (14, 228, 140, 24);
        switchOff.setBounds (160, 228, 140, 24);
        stepper.setBounds (14, 262, 124, 28);
        chevrons.setBounds (150, 262, 124, 28);
    }

    void paint (juce::Graphics& g) override
    {
        mup::ui::card::drawCard (g, getLocalBounds().toFloat());
        // The returned title width places the caption 12 pixels after the title's end.
        const float w = mup::ui::card::drawTitle (g, "Control kit", { 14, 0, 200, 40 });
        mup::ui::card::drawCaption (g, "captions are upper case", { 14 + w + 12, 0, 200, 40 });
    }

    mup::ui::RingKnob knob { "Cutoff" }, mini { "Mix" }, modulated { "Modulated" };
    mup::ui::SelectBox select;
    mup::ui::SegmentedControl segments { { "Up", "Down", "Random" }, 1 };
    mup::ui::RuledButton primary { "Save" }, plain { "Revert" }, disabled { "Delete" };
    mup::ui::SwitchToggle switchOn { "Glide" }, switchOff { "Sync" };
    mup::ui::ValueStepper stepper, chevrons { mup::ui::ValueStepper::Chevrons };
    mup::ui::RefreshButton refresh;
};

class ControlGallery : public UiTest
{
};

} // namespace

TEST_F (ControlGallery, EveryControlStandsOutFromItsCardInEveryBuiltInTheme)
{
    Gallery gallery;
    for (const auto& info : MupDesign::allThemes())
    {
        useTheme (info.id);
        // The double-scale sheet is only for looking at; the check below paints at scale 1 so that
        // each control's getBounds() matches the picture's pixels.
        savePng (paint (gallery, 2.0f), "gallery-" + juce::String (info.id));

        const auto sheet = paint (gallery);
        for (auto* control : gallery.controls())
        {
            const auto area = control->getBounds();
            // At most 97% of a control's pixels may lie within 12 of the surface colour, so at
            // least 3% must stand out from the card.
            EXPECT_LT (fractionNear (sheet, MUPColors::COLOR_SURFACE, 12, area), 0.97f)
                << info.id << ": a control at " << area.toString().toStdString() << " vanishes";
        }
    }
}

} // namespace mup::test::ui
