// Both tabs painted at 1200 x 800 in a dark and a light theme, with something on every card, and
// checked for what a user sees: the page and card colours, the titles' ink, lit keys and markers.
#include "PagesTestSupport.h"

#include "midi/pages/HumanizePane.h"
#include "theme/MupDesign.h"
#include "theme/MupTokens.h"

namespace mup::test::ui
{

namespace
{

class TabPictures : public MidiPaneTest
{
protected:
    void fillMidiTab()
    {
        engine->openOutputPort ("Synth Out");
        engine->openInputPort ("Keys In");
        pane->refreshPortBar();
        receive ("Keys In", { { 0x90, 60, 100 }, { 0x90, 67, 40 }, { 0xB0, 74, 90 }, { 0xB0, 1, 64 }, { 0xB0, 64, 127 }, { 0xE0, 0x00, 0x60 } });
        pane->setChordOutput ({ 36, 48, 52, 55 }, { 90, 70, 80, 127 });
    }

    static void fillHumanizeTab (mup::HumanizePane& tab)
    {
        tab.velocityCard.setBassVelocityConstant (110);
        tab.velocityCard.addVelocities ({ 110, 72, 80, 91 });
        tab.strumCard.setSettings ({ true, 60, 10, 0, 1, 1 });
        tab.strumCard.setLastPlayed ({ { 36, 110, 0 }, { 48, 72, 20 }, { 52, 80, 40 }, { 55, 91, 60 } });
    }

    static bool hasCardAt (const juce::Image& image, juce::Rectangle<int> card)
    {
        return colourDistance (dominantColour (image, card), MUPColors::COLOR_SURFACE) <= 6
               || colourDistance (dominantColour (image, card), MUPColors::COLOR_SURFACE_HIGHER) <= 6;
    }
};

} // namespace

TEST_F (TabPictures, MidiTabInTwoThemes)
{
    fillMidiTab();
    for (const auto* theme : kContrastingThemes)
    {
        useTheme (theme);
        refreshThemedControls (*pane); // what the shell does after a theme change
        const auto image = paint (*pane);
        savePng (image, juce::String ("midi-tab-") + theme);
        ASSERT_EQ (image.getWidth(), 1200);
        ASSERT_EQ (image.getHeight(), 800);

        EXPECT_LE (colourDistance (colourAt (image, 4, 400), MUPColors::COLOR_WINDOW), 4) << theme << ": page margin";
        for (const juce::Component* card : { (juce::Component*) &pane->portBar, (juce::Component*) &pane->programCard,
                                             (juce::Component*) &pane->keyboardMonitor, (juce::Component*) &pane->eventLog,
                                             (juce::Component*) &pane->ccTable })
        {
            EXPECT_TRUE (hasCardAt (image, card->getBounds())) << theme << ": card at " << card->getBounds().toString();
            const auto shadow = card->getBounds().translated (5, 5).removeFromRight (5).withTrimmedBottom (5).withTrimmedTop (10);
            EXPECT_GT (fractionNear (image, MUPColors::COLOR_BORDER, 6, shadow), 0.8f) << theme << ": shadow right of " << card->getBounds().toString();
        }
        // The tables' headers follow the theme.
        const auto header = pane->eventLog.table.getHeader().getBounds() + pane->eventLog.table.getPosition()
                            + pane->eventLog.getPosition();
        EXPECT_LE (colourDistance (dominantColour (image, header), MUPColors::COLOR_SURFACE_HIGHER), 6) << theme;

        // Titles are drawn in the text colour in their title rows.
        EXPECT_TRUE (containsColourNear (image, MUPColors::COLOR_TEXT, 30, pane->portBar.getBounds().withHeight (44).withTrimmedLeft (14)));
        EXPECT_TRUE (containsColourNear (image, MUPColors::COLOR_TEXT, 30, pane->eventLog.getBounds().withHeight (44).withTrimmedLeft (14)));

        // Held and sent notes are lit on the monitor in their velocity colours.
        const auto keys = pane->keyboardMonitor.keyboard.getBounds() + pane->keyboardMonitor.getPosition();
        EXPECT_TRUE (containsColourNear (image, mup::MidiPiano::velocityColour (100), 12, keys)) << theme;
        EXPECT_TRUE (containsColourNear (image, mup::MidiPiano::velocityColour (127), 12, keys)) << theme;
        EXPECT_TRUE (containsColourNear (image, mup::MidiPiano::velocityColour (40), 12, keys)) << theme;

        // The sustain pedal is lit; the soft pedal is not.
        const auto sustain = pane->keyboardMonitor.sustainDot.getBounds() + pane->keyboardMonitor.getPosition();
        const auto soft = pane->keyboardMonitor.softDot.getBounds() + pane->keyboardMonitor.getPosition();
        EXPECT_LE (colourDistance (dominantColour (image, sustain), MUPColors::COLOR_ACCENT), 6) << theme;
        EXPECT_LE (colourDistance (dominantColour (image, soft), MUPColors::COLOR_SURFACE_HIGHER), 6) << theme;

        // The output's status dot is lit in the tonic colour.
        const auto tonic = mup::ui::ThemeRegistry::instance().resolve ("harmony.tonic");
        juce::Rectangle<int> in, out;
        pane->portBar.cardBounds (in, out);
        EXPECT_LE (colourDistance (colourAt (image, 16 + 20, out.getCentreY()), tonic), 8) << theme;
    }
}

TEST_F (TabPictures, HumanizeTabInTwoThemes)
{
    mup::HumanizePane tab;
    tab.setSize (1200, 800);
    fillHumanizeTab (tab);
    for (const auto* theme : kContrastingThemes)
    {
        useTheme (theme);
        refreshThemedControls (tab);
        const auto image = paint (tab);
        savePng (image, juce::String ("humanize-tab-") + theme);

        EXPECT_LE (colourDistance (colourAt (image, 600, 600), MUPColors::COLOR_WINDOW), 4) << theme << ": below the cards";
        EXPECT_TRUE (hasCardAt (image, tab.velocityCard.getBounds())) << theme;
        EXPECT_TRUE (hasCardAt (image, tab.strumCard.getBounds())) << theme;

        // The curve of the distribution and the strum markers in the accent colour; the bass in its own.
        const auto bar = tab.velocityCard.bar.getBounds() + tab.velocityCard.getPosition();
        const auto timeline = tab.strumCard.timeline.getBounds() + tab.strumCard.getPosition();
        EXPECT_TRUE (containsColourNear (image, MUPColors::COLOR_ACCENT, 10, bar)) << theme;
        EXPECT_TRUE (containsColourNear (image, MUPColors::COLOR_ACCENT_BASS, 10, bar)) << theme;
        EXPECT_TRUE (containsColourNear (image, MUPColors::COLOR_ACCENT, 10, timeline)) << theme;
    }
}

} // namespace mup::test::ui
