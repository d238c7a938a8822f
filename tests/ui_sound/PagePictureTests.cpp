// The whole Sound page painted with a chord sounding, in a dark and a light theme: every card on
// its surface, the live scope trace, the curves in their theme colours. The pictures are saved for
// a person to look at (build/test-pictures/sound-page-*.png).
#include "SoundTestSupport.h"

namespace mup::test
{
namespace
{

using PagePicture = SoundTest;

TEST_F (PagePicture, SoundPageWithAChordSoundingInTwoThemes)
{
    auto& pane = makePage();
    pane.loadSynthPrefs();
    pane.setSize (1100, pane.heightForWidth (1100));
    juce::Label bar ({}, "Preset bar of the toolbar");
    pane.setPresetBar (&bar);
    synth.playChord ({ 48, 60, 64, 67 });
    synth.render (48000 / 4);
    for (int i = 0; i < 8; ++i)
        pane.scope.refresh();
    pane.setEffectiveCutoff (2600.0f);

    for (const auto* theme : kContrastingThemes)
    {
        useTheme (theme);
        const auto image = ui::paint (pane);
        ui::savePng (image, juce::String ("sound-page-") + theme);

        // The cards stand on the window colour, each on its surface.
        EXPECT_TRUE (near (ui::colourAt (image, 4, 300), MUPColors::COLOR_WINDOW, 4)) << theme;
        for (const juce::Component* card : { (juce::Component*) &pane.oscillators, (juce::Component*) &pane.play, (juce::Component*) &pane.glide,
                                             (juce::Component*) &pane.volumeEnvelope, (juce::Component*) &pane.scope,
                                             (juce::Component*) &pane.filter, (juce::Component*) &pane.distortion })
            EXPECT_TRUE (near (ui::colourAt (image, card->getX() + 6, card->getY() + 6), MUPColors::COLOR_SURFACE, 4))
                << theme << " " << card->getName();

        // The scope shows the chord in the pre-effects trace colour, the meter has a level.
        const auto scopeArea = pane.scope.scopeBounds().toNearestInt() + pane.scope.getPosition();
        EXPECT_TRUE (ui::containsColourNear (image, mup::ui::OutputScopeCard::traceColour (pane.scope.tap()), 30, scopeArea))
            << theme;
        EXPECT_NE (pane.scope.readoutText(), "-inf dB");

        // The filter curve and the distortion preview in their curve colours.
        const auto filterPlot = pane.filter.getPlotBounds() + pane.filter.getPosition();
        EXPECT_TRUE (ui::containsColourNear (image, MUPColors::COLOR_FILTER_CURVE, 20, filterPlot)) << theme;
        const auto distortionPlot = pane.distortion.getPlotBounds() + pane.distortion.getPosition();
        EXPECT_TRUE (ui::containsColourNear (image, MUPColors::COLOR_DISTORTION_CURVE, 20, distortionPlot)) << theme;
    }
}

TEST_F (PagePicture, NarrowPageStacksTheOscillatorPanels)
{
    useTheme (kLightTheme);
    auto& pane = makePage();
    pane.loadSynthPrefs();
    pane.setSize (560, pane.heightForWidth (560));
    const auto image = ui::paint (pane);
    ui::savePng (image, "sound-page-narrow");

    // Both panels keep their full size, one above the other, inside the card.
    EXPECT_EQ (pane.oscillators.osc1.getHeight(), 280);
    EXPECT_EQ (pane.oscillators.osc2.getHeight(), 280);
    EXPECT_LE (pane.oscillators.osc2.getBottom(), pane.oscillators.getHeight() - 14);
    const auto osc2Plot = pane.oscillators.osc2.getPlotArea() + pane.oscillators.osc2.getPosition() + pane.oscillators.getPosition();
    EXPECT_TRUE (near (ui::colourAt (image, osc2Plot.getX() + 3, osc2Plot.getY() + 3), MUPColors::COLOR_SURFACE_HIGHER, 4));
}

} // namespace
} // namespace mup::test
