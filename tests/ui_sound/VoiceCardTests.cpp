// The oscillator, envelope and glide cards on their own: the picker's keys and hit areas, the panel
// traces and dimming, the card's width rule, the envelope's handles, value row and editor, and the
// glide picture and title click.
#include "SoundTestSupport.h"
#include "theme/MupTokens.h"
#include "ui/controls/ValueEntry.h"

#include <cmath>

namespace mup::test
{
namespace
{

using mup::ui::EnvelopeCard;
using mup::ui::GlideCard;
using mup::ui::OscillatorPanel;
using mup::ui::OscillatorsCard;
using mup::ui::Waveform;
using mup::ui::WaveformPicker;
using VoiceCards = SoundTest;

// Checks that the left and right arrows step the selection with wrap-around and report each step
// through onChange, that points on the frame or past the buttons hit nothing, and that a disabled
// picker takes neither keys nor clicks. The picker starts on Triangle, so left lands on Square and
// right returns to Triangle.
TEST_F (VoiceCards, PickerArrowsWrapAndClicksMissTheFrame)
{
    WaveformPicker picker;
    std::vector<Waveform> told;
    picker.onChange = [&] (Waveform w) { told.push_back (w); };
    EXPECT_TRUE (picker.keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));
    EXPECT_EQ (picker.getSelected(), Waveform::Square); // Triangle wraps to Square
    EXPECT_TRUE (picker.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_EQ (picker.getSelected(), Waveform::Triangle);
    EXPECT_EQ (told, (std::vector<Waveform> { Waveform::Square, Waveform::Triangle }));
    // Up is not handled, so keyPressed returns false and JUCE passes the key on to the parent
    // components.
    EXPECT_FALSE (picker.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));

    // A point 1 px in lies inside the 2-px frame and maps to no button, while (2, 2) is already
    // inside the first one.
    EXPECT_EQ (picker.indexAt ({ 1.0f, 20.0f }), -1); // the 2-px frame
    EXPECT_EQ (picker.indexAt ({ 2.0f, 2.0f }), 0);
    EXPECT_EQ (picker.indexAt ({ 239.0f, 20.0f }), -1);
    // A press on the frame sends no change: told still holds only the two arrow steps.
    picker.mouseDown (mouseAt (picker, { 1.0f, 20.0f }, leftButton));
    EXPECT_EQ (told.size(), 2u);

    // Once disabled, the arrow key is refused and the press at x = 200 leaves the selection on
    // Triangle.
    picker.setEnabled (false);
    EXPECT_FALSE (picker.keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));
    picker.mouseDown (mouseAt (picker, { 200.0f, 20.0f }, leftButton));
    EXPECT_EQ (picker.getSelected(), Waveform::Triangle);
    EXPECT_EQ (WaveformPicker::nameOf (static_cast<Waveform> (9)), "");
}

TEST_F (VoiceCards, PanelTracesFollowOctaveDetuneAndLevel)
{
    OscillatorPanel osc2 (OscillatorPanel::Role::Osc2);
    // Values are set without notification because traceCycles and tracePhase read the sliders
    // directly and need no change callback.
    osc2.octave.setValue (-2.0, juce::dontSendNotification);
    EXPECT_FLOAT_EQ (osc2.traceCycles(), 0.5f);
    osc2.octave.setValue (2.0, juce::dontSendNotification);
    EXPECT_FLOAT_EQ (osc2.traceCycles(), 8.0f);
    osc2.slopOrDetune.setValue (12.0, juce::dontSendNotification);
    EXPECT_FLOAT_EQ (osc2.tracePhase(), 0.25f);
    EXPECT_EQ (osc2.slopOrDetune.valueText(), "+12.0 ct");
    EXPECT_EQ (osc2.octave.valueText(), "+2 oct");
    // Oscillator 1 has no detune, so its phase stays at 0. Its level starts at 100 %, and
    // oscillator 2's level starts at 60.
    OscillatorPanel osc1 (OscillatorPanel::Role::Osc1);
    EXPECT_FLOAT_EQ (osc1.tracePhase(), 0.0f);
    EXPECT_EQ (osc1.level.valueText(), "100%");
    EXPECT_DOUBLE_EQ (osc2.level.getValue(), 60.0);

    // A level of 0 lays the trace on the centre line.
    const auto flat = mup::ui::sound::wavePath (Waveform::Saw, 0.5f, { 0, 0, 200, 80 }, 2.0f, 0.0f, 0.0f);
    // The bounds are 80 high, so the centre line is y = 40 and a flat path has zero height there.
    EXPECT_FLOAT_EQ (flat.getBounds().getHeight(), 0.0f);
    EXPECT_FLOAT_EQ (flat.getBounds().getY(), 40.0f);
    // Out of the interface's range the trace is a sine.
    const auto odd = mup::ui::sound::wavePath (static_cast<Waveform> (7), 0.5f, { 0, 0, 200, 80 }, 1.0f, 1.0f, 0.0f);
    const auto sine = mup::ui::sound::wavePath (Waveform::Sine, 0.5f, { 0, 0, 200, 80 }, 1.0f, 1.0f, 0.0f);
    EXPECT_EQ (odd.getBounds(), sine.getBounds());
}

// Switching oscillator 2 off fades its picker and level to about 0.45 alpha. The on/off toggle
// stays fully opaque so it can be turned back on, and the level stays enabled and keeps firing
// onChange: one change from the toggle, one from the level edit.
TEST_F (VoiceCards, SwitchedOffOscillatorTwoDimsButStaysEditable)
{
    OscillatorPanel osc2 (OscillatorPanel::Role::Osc2);
    int changes = 0;
    osc2.onChange = [&] { ++changes; };
    osc2.oscOn.setToggleState (false, juce::sendNotification);
    EXPECT_FALSE (osc2.isOscOn());
    EXPECT_NEAR (osc2.picker.getAlpha(), 0.45f, 0.01f);
    EXPECT_NEAR (osc2.level.getAlpha(), 0.45f, 0.01f);
    EXPECT_FLOAT_EQ (osc2.oscOn.getAlpha(), 1.0f);
    EXPECT_TRUE (osc2.level.isEnabled());
    EXPECT_EQ (changes, 1);
    osc2.level.setValue (20.0, juce::sendNotificationSync);
    EXPECT_EQ (changes, 2);
}

// With its own level at 0, oscillator 2's trace sits on the centre line, so any reference colour
// found along the top band comes only from the reference trace. That colour is the legible
// envelope.1 colour at 0.3 alpha over the plot surface.
TEST_F (VoiceCards, ReferenceTraceShowsOnlyWithALevelAndDimsWithOscillatorTwo)
{
    useTheme (kLightTheme);
    OscillatorPanel osc2 (OscillatorPanel::Role::Osc2);
    osc2.setSize (300, 280);
    osc2.level.setValue (0.0, juce::dontSendNotification); // own trace flat on the centre line
    const auto plot = osc2.getPlotArea();
    const auto surface = MUPColors::COLOR_SURFACE_HIGHER;
    const auto reference = OscillatorPanel::legibleOnPlot (mup::ui::ThemeRegistry::instance().resolve ("envelope.1"));
    // A Square reference at full level runs along the inner area's top edge.
    const juce::Rectangle<int> topEdge (plot.getX() + 40, plot.getY() + 8, plot.getWidth() - 80, 5);

    // A reference level of 0 draws no reference, so the band holds none of its colour.
    osc2.setReference (Waveform::Square, 0.5f, 0.0f, 0);
    EXPECT_FALSE (ui::containsColourNear (ui::paint (osc2), surface.overlaidWith (reference.withAlpha (0.3f)), 10, topEdge));

    osc2.setReference (Waveform::Square, 0.5f, 1.0f, 0);
    EXPECT_TRUE (ui::containsColourNear (ui::paint (osc2), surface.overlaidWith (reference.withAlpha (0.3f)), 10, topEdge));

    // Switched off, the reference fades with the rest of oscillator 2's picture.
    osc2.oscOn.setToggleState (false, juce::sendNotification);
    const auto dimmed = ui::paint (osc2);
    EXPECT_FALSE (ui::containsColourNear (dimmed, surface.overlaidWith (reference.withAlpha (0.3f)), 10, topEdge));
    // When dimmed, the reference alpha is multiplied by the same 0.45 fade as the panel: 0.3 ×
    // 0.45 = 0.135 over the surface.
    EXPECT_TRUE (ui::containsColourNear (dimmed, surface.overlaidWith (reference.withAlpha (0.3f * 0.45f)), 10, topEdge));

    // A plot too small for its 10-px inset still paints its panel.
    osc2.setSize (16, 280);
    EXPECT_EQ (osc2.getPlotArea().getWidth(), 16);
    const auto narrow = ui::paint (osc2);
    EXPECT_TRUE (near (ui::colourAt (narrow, 8, osc2.getPlotArea().getBottom() - 5), surface, 6));
}

// Runs in each contrasting theme. Pixels are sampled 3 px inside a button's corner, to miss the
// outline, and the top centre (120, 0) is sampled for the outline. Saw is the button at index 2.
TEST_F (VoiceCards, PickerShowsItsSelectionFocusAndDisabledState)
{
    for (const auto* theme : kContrastingThemes)
    {
        useTheme (theme);
        WaveformPicker picker;
        picker.setSelected (Waveform::Saw, juce::dontSendNotification);
        picker.setSize (240, 42);
        const auto button = [&] (int i) { return picker.buttonBounds (i).toNearestInt(); };

        auto image = ui::paint (picker);
        EXPECT_TRUE (near (ui::colourAt (image, button (2).getX() + 3, button (2).getY() + 3), MUPColors::COLOR_CONTROL_ACTIVE, 4))
            << theme;
        EXPECT_TRUE (near (ui::colourAt (image, button (0).getX() + 3, button (0).getY() + 3), MUPColors::COLOR_CONTROL_INACTIVE, 4))
            << theme;
        // The outline: the border colour without the keys, the accent with them.
        EXPECT_TRUE (near (ui::colourAt (image, 120, 0), MUPColors::COLOR_CONTROL_BORDER, 4)) << theme;
        // Keyboard focus needs the picker on screen, so it is shown in a test window and the
        // message loop is run briefly to deliver the focus.
        ui::TestWindow window (picker, 240, 42);
        picker.grabKeyboardFocus();
        ui::settle (20);
        ASSERT_TRUE (picker.hasKeyboardFocus (false)) << theme;
        image = ui::paint (picker);
        EXPECT_TRUE (near (ui::colourAt (image, 120, 0), MUPColors::COLOR_ACCENT, 4)) << theme;

        // When disabled, the selected button falls back to the chord background, and the active
        // colour vanishes from the whole image.
        picker.setEnabled (false);
        image = ui::paint (picker);
        EXPECT_TRUE (near (ui::colourAt (image, button (2).getX() + 3, button (2).getY() + 3), MUPColors::COLOR_CHORD_BG, 4)) << theme;
        EXPECT_FALSE (ui::containsColourNear (image, MUPColors::COLOR_CONTROL_ACTIVE, 4)) << theme;
    }
}

// legibleOnPlot must reach a contrast of at least 1.8 against the plot surface in every theme.
// Giving the panel the surface colour itself, a contrast of 1, forces that replacement.
TEST_F (VoiceCards, TraceColourStaysLegibleOnThePlot)
{
    for (const auto* theme : kContrastingThemes)
    {
        useTheme (theme);
        const auto plot = MUPColors::COLOR_SURFACE_HIGHER;
        EXPECT_GE (MUPColors::contrastRatio (OscillatorPanel::legibleOnPlot (plot), plot), 1.8f) << theme;
        OscillatorPanel panel (OscillatorPanel::Role::Osc1);
        panel.setWaveColour (plot); // invisible as given: replaced by a contrasting one
        EXPECT_GE (MUPColors::contrastRatio (panel.waveColour(), plot), 1.8f) << theme;
    }
}

// The panels are 280 high with 14-px margins and gaps. Side by side this gives 14 + 280 + 14 =
// 308; stacked below 560 px it gives 14 + 280 + 14 + 280 + 14 = 602. Oscillator 1 then spans 559 −
// 2 × 14 = 531. The legato control hides with the header.
TEST_F (VoiceCards, OscillatorsCardStacksBelow560)
{
    OscillatorsCard card;
    card.setHeaderVisible (false);
    EXPECT_FALSE (card.legato.isVisible());
    EXPECT_EQ (card.heightForWidth (559), 602);
    EXPECT_EQ (card.heightForWidth (560), 308);

    card.setSize (559, 602);
    EXPECT_EQ (card.osc2.getY(), card.osc1.getBottom() + 14);
    EXPECT_EQ (card.osc1.getWidth(), 531);
    card.setSize (560, 308);
    EXPECT_EQ (card.osc2.getY(), card.osc1.getY());
    EXPECT_EQ (card.osc2.getX(), card.osc1.getRight() + 14);

    OscillatorsCard withHeader;
    // The header adds 40 px: 308 + 40 = 348. A new card is already sized to that height.
    EXPECT_EQ (withHeader.heightForWidth (642), 348);
    EXPECT_EQ (withHeader.getHeight(), 348);
    // Oscillator 2 starts with oscillator 1 (Triangle, shape 0.5, level 1, octave 0) behind it.
    EXPECT_EQ (withHeader.osc2.getRefWave(), Waveform::Triangle);
    EXPECT_FLOAT_EQ (withHeader.osc2.getRefLevel(), 1.0f);

    // Panel layout at its natural height: 24 + 8 + 96 + 8 + 42 + 10 + 92.
    EXPECT_EQ (withHeader.osc1.getHeight(), 280);
    EXPECT_EQ (withHeader.osc1.getPlotArea().getHeight(), 96);
    EXPECT_EQ (withHeader.osc1.picker.getY(), 24 + 8 + 96 + 8);
    EXPECT_EQ (withHeader.osc1.level.getY(), 24 + 8 + 96 + 8 + 42 + 10);
}

// Times map to graph lengths on a square-root scale: 60 units hold 2000 ms, so 500 ms, a quarter
// of that, takes 60 × √0.25 = 30 units after the 10-unit start. The sustain stretch is a fixed 40
// units, and 50 % sustain sits at design y = 55.
TEST_F (VoiceCards, EnvelopeShapeAndHandleReach)
{
    EnvelopeCard card (1);
    card.setParams ({ 500.0, 2000.0, 50.0, 1.0 }, juce::dontSendNotification);
    const auto s = EnvelopeCard::shapeOf (card.getParams());
    EXPECT_FLOAT_EQ (s.attackX, 10.0f + 30.0f); // square-root time: 500 ms is half of 60 units
    EXPECT_FLOAT_EQ (s.decayX, s.attackX + 60.0f);
    EXPECT_FLOAT_EQ (s.sustainEndX, s.decayX + 40.0f);
    EXPECT_FLOAT_EQ (s.sustainY, 55.0f);
    // These are the graph and value row of a card at its default size.
    EXPECT_EQ (card.getGraphArea(), juce::Rectangle<int> (14, 58, 302, 62));
    EXPECT_EQ (card.getValueRow(), juce::Rectangle<int> (14, 128, 302, 36));

    // A handle exactly 30 design units away is not taken; 29.9 units is. (A graph of 240 × 110
    // pixels maps design units one to one, so the distances are exact.)
    EnvelopeCard exact (1);
    exact.setSize (268, 226);
    ASSERT_EQ (exact.getGraphArea().getWidth(), 240);
    ASSERT_EQ (exact.getGraphArea().getHeight(), 110);
    // Long times and full sustain push the handles apart, so only the attack handle lies within
    // reach of the test points.
    exact.setParams ({ 2000.0, 2000.0, 100.0, 2000.0 }, juce::dontSendNotification); // handles far apart
    const auto peak = exact.handlePosition (EnvelopeCard::Handle::Attack);
    // Handle reach is a strict 30 units: a point at exactly 30 is refused and one at 29.9 is
    // taken.
    EXPECT_EQ (exact.handleAt (peak.translated (0.0f, 30.0f)), EnvelopeCard::Handle::None);
    EXPECT_EQ (exact.handleAt (peak.translated (0.0f, 29.9f)), EnvelopeCard::Handle::Attack);

    // Dragging the decay handle above the peak line gives 100 %, below the baseline 0 %.
    const auto drag = [&] (juce::Point<float> designTo) {
        const auto from = card.handlePosition (EnvelopeCard::Handle::DecaySustain);
        card.mouseDown (mouseAt (card, from, leftButton));
        card.mouseDrag (mouseAt (card, card.toLocal (designTo), leftButton, from, true));
        card.mouseUp (mouseAt (card, card.toLocal (designTo), {}, from, true));
    };
    // Targets above the peak line or below the baseline are clamped, so sustain ends at exactly
    // 100 % or 0 %.
    drag ({ s.decayX, -5.0f });
    EXPECT_DOUBLE_EQ (card.getParams().sustainPct, 100.0);
    drag ({ s.decayX, 109.0f });
    EXPECT_DOUBLE_EQ (card.getParams().sustainPct, 0.0);

    // Lengths map to 1 … 2000 ms: length 0 gives the 1-ms floor, 60 gives the maximum, and
    // anything beyond 60 stays at 2000.
    EXPECT_EQ (EnvelopeCard::msForLength (0.0f), 1.0);
    EXPECT_EQ (EnvelopeCard::msForLength (60.0f), 2000.0);
    EXPECT_EQ (EnvelopeCard::msForLength (90.0f), 2000.0);
}

// The card index is clamped to 1 … 4, so 0 becomes 1 and 9 becomes 4. Card 1 starts powered; card
// 4 starts off, with its depth dimmed to 0.45. setParams clamps release to 2000 ms and sustain to
// 0 … 100 %, and calls onChange only when notification is asked for.
TEST_F (VoiceCards, EnvelopeValuesClampAndRead)
{
    EnvelopeCard card (0);
    EXPECT_EQ (card.getIndex(), 1);
    EXPECT_TRUE (card.power.getToggleState());
    EXPECT_EQ (card.title(), "ADSR 1");
    EnvelopeCard four (9);
    EXPECT_EQ (four.getIndex(), 4);
    EXPECT_FALSE (four.power.getToggleState());
    EXPECT_NEAR (four.depth.getAlpha(), 0.45f, 0.01f);

    int changes = 0;
    card.onChange = [&] { ++changes; };
    card.setParams ({ 5.0, 30.0, -3.0, 5000.0 }, juce::dontSendNotification);
    EXPECT_DOUBLE_EQ (card.getParams().releaseMs, 2000.0);
    EXPECT_DOUBLE_EQ (card.getParams().sustainPct, 0.0);
    EXPECT_EQ (changes, 0);
    card.setParams ({ 5.0, 30.0, 10.0, 200.0 }, juce::sendNotification);
    EXPECT_EQ (changes, 1);

    // Times switch to seconds at 1000 ms, shown with two decimals; below that they show whole
    // milliseconds.
    EXPECT_EQ (EnvelopeCard::valueText (EnvelopeCard::Param::Attack, 1000.0), "1.00 s");
    EXPECT_EQ (EnvelopeCard::valueText (EnvelopeCard::Param::Release, 999.0), "999 ms");
    EXPECT_EQ (EnvelopeCard::valueText (EnvelopeCard::Param::Sustain, 55.0), "55%");
}

// The value entry needs a window and real key presses. After Return, the model settles before it
// is read. Sustain is rounded to a whole percent (55.6 → 56), an out-of-range entry is clamped
// (250 → 100), and each accepted edit fires onChange once.
TEST_F (VoiceCards, ClickingTheSustainValueEditsItWithinItsRange)
{
    EnvelopeCard card (1);
    ui::TestWindow window (card, 330, 178);
    int changes = 0;
    card.onChange = [&] { ++changes; };
    const auto sustain = card.valueBounds (EnvelopeCard::Param::Sustain).getCentre();
    ui::click (card, sustain);
    ASSERT_TRUE (mup::ui::ValueEntry::isOpen (&card));
    ui::typeText ("55.6");
    ui::pressKey (juce::KeyPress::returnKey);
    ui::settle (20);
    EXPECT_DOUBLE_EQ (card.getParams().sustainPct, 56.0);
    EXPECT_EQ (changes, 1);

    ui::click (card, sustain);
    ui::typeText ("250");
    ui::pressKey (juce::KeyPress::returnKey);
    ui::settle (20);
    EXPECT_DOUBLE_EQ (card.getParams().sustainPct, 100.0);
}

// A right-click on a value column reports that column, and one on a handle reports its parameter:
// the decay/sustain handle gives Decay. A point outside both the row and the graph reports
// nothing. A right-click never starts a handle drag.
TEST_F (VoiceCards, EnvelopeContextMenuTargetsTheColumnOrNearestHandle)
{
    EnvelopeCard card (1);
    std::vector<EnvelopeCard::Param> asked;
    // Without a callback a right-click does nothing at all.
    card.mouseDown (mouseAt (card, card.valueBounds (EnvelopeCard::Param::Decay).getCentre(), rightButton));
    card.onContextMenu = [&] (EnvelopeCard::Param p, juce::PopupMenu&) { asked.push_back (p); };
    card.mouseDown (mouseAt (card, card.valueBounds (EnvelopeCard::Param::Release).getCentre(), rightButton));
    card.mouseDown (mouseAt (card, card.handlePosition (EnvelopeCard::Handle::DecaySustain), rightButton));
    card.mouseDown (mouseAt (card, { 320.0f, 5.0f }, rightButton)); // neither row nor graph
    EXPECT_EQ (asked, (std::vector<EnvelopeCard::Param> { EnvelopeCard::Param::Release, EnvelopeCard::Param::Decay }));
    EXPECT_EQ (card.getDragHandle(), EnvelopeCard::Handle::None);
}

// The graph height is the card height minus 116 (178 → 62, 148 → 32, 136 → 20). At 32 px the
// curve's fill still shows; at 20 px the graph keeps its panel but draws no text inside it.
TEST_F (VoiceCards, LowEnvelopeGraphDrawsOnlyItsPanel)
{
    useTheme (kDarkTheme);
    EnvelopeCard card (1);
    card.setSize (330, 148); // graph 32 px
    auto image = ui::paint (card);
    EXPECT_TRUE (ui::containsColourNear (image, MUPColors::COLOR_SURFACE_HIGHER.overlaidWith (card.colour().withAlpha (0.3f)), 6,
                                         card.getGraphArea()));
    card.setSize (330, 136); // graph 20 px
    image = ui::paint (card);
    EXPECT_FALSE (ui::containsColourNear (image, MUPColors::COLOR_TEXT, 10, card.getGraphArea().reduced (2)));
}

// When the glide is off, its length is 0. When on, the length grows linearly with time (250 ms →
// 85, 500 ms → 170) and is held at 170 by 2000 ms. The time label switches to seconds at 1000 ms,
// like the envelope's.
TEST_F (VoiceCards, GlideLengthFollowsTimeAndSwitch)
{
    GlideCard card;
    EXPECT_FLOAT_EQ (card.glideLength(), 0.0f); // off: an instant step
    card.power.setToggleState (true, juce::dontSendNotification);
    card.time.setValue (250.0, juce::dontSendNotification);
    const float quarter = card.glideLength();
    card.time.setValue (500.0, juce::dontSendNotification);
    EXPECT_FLOAT_EQ (card.glideLength(), 2.0f * quarter);
    EXPECT_FLOAT_EQ (card.glideLength(), 170.0f);
    card.time.setValue (2000.0, juce::dontSendNotification);
    EXPECT_FLOAT_EQ (card.glideLength(), 170.0f);
    EXPECT_EQ (card.time.valueText(), "2.00 s");
    card.time.setValue (150.0, juce::dontSendNotification);
    EXPECT_EQ (card.time.valueText(), "150 ms");
}

// The toggle acts on mouse-up over the title bounds: the first click turns the glide on and fires
// onChange once. A release at (300, 150), away from the title, changes nothing.
TEST_F (VoiceCards, ClickOnTheGlideTitleTogglesIt)
{
    GlideCard card;
    int changes = 0;
    card.onChange = [&] { ++changes; };
    const auto title = card.titleBounds().getCentre().toFloat();
    card.mouseUp (mouseAt (card, title));
    EXPECT_TRUE (card.power.getToggleState());
    EXPECT_EQ (changes, 1);
    card.mouseUp (mouseAt (card, { 300.0f, 150.0f }));
    EXPECT_TRUE (card.power.getToggleState());
    EXPECT_EQ (changes, 1);
}

// The picture is drawn in a 300 × 64 design space scaled to the curve area. Design x = 70 and y =
// 30 are converted to pixels to find the step. Key-scaled mode draws a second glide, so more of
// the area is near the curve colour than in constant mode.
TEST_F (VoiceCards, GlidePictureShowsOffAndItsSecondGlideOnlyWhenKeyScaled)
{
    useTheme (kDarkTheme);
    GlideCard card;
    const auto curve = mup::ui::ThemeRegistry::instance().resolve ("envelope.1");
    const auto area = card.getCurveArea();
    const auto image = ui::paint (card);
    // Off: the glide is a vertical step at design x = 70.
    const int stepX = area.getX() + juce::roundToInt (70.0f * (float) area.getWidth() / 300.0f);
    const auto midY = area.getY() + juce::roundToInt (30.0f * (float) area.getHeight() / 64.0f);
    EXPECT_TRUE (ui::containsColourNear (image, curve, 30, { stepX - 2, midY - 2, 4, 4 }));

    card.power.setToggleState (true, juce::dontSendNotification);
    const auto constant = ui::paint (card);
    card.mode.setSelectedIndex (1, juce::dontSendNotification);
    const auto scaled = ui::paint (card);
    EXPECT_GT (ui::fractionNear (scaled, curve, 60, area), ui::fractionNear (constant, curve, 60, area));

    // At a height of 129 the curve area is 23 px, too low for the curve, so only the panel is
    // drawn.
    card.setSize (380, 129); // picture 23 px high: panel only
    ASSERT_EQ (card.getCurveArea().getHeight(), 23);
    const auto low = ui::paint (card);
    EXPECT_FALSE (ui::containsColourNear (low, curve, 30, card.getCurveArea()));
}

} // namespace
} // namespace mup::test
