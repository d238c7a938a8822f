// Every card edit reaches the synthesizer: each test drives a card's controls as a user would (or
// through their notifying setters), renders a block offline, and reads back what the synthesizer
// and its voices now hold.
#include "SoundTestSupport.h"
#include "ui/sound/detail/SoundState.h"

#include <cmath>

namespace mup::test
{
namespace
{

using dsp::ModTarget;
using dsp::OscId;
using dsp::VoiceBankProbe;
using mup::ui::Waveform;

// Fixture for the edit tests: each test starts from a page that has loaded the synthesizer's
// preferences, has a fixed size, and whose state one render has already carried into the
// synthesizer.
class EditRoad : public SoundTest
{
protected:
    void SetUp() override
    {
        // The base setup runs first, because the page and synthesizer it prepares are used by
        // every step after it.
        SoundTest::SetUp();
        // The page is made before the later steps use `page`, and the synthesizer preferences are
        // loaded before the first render, so the render starts from them.
        makePage().loadSynthPrefs();
        page->setSize (1100, 932);
        // One block is rendered here so that the synthesizer and its voices already hold the
        // page's starting sound. Later checks then see only the changes a test makes.
        synth.render();
    }

    // Reads the voice bank's stored defaults for one modulation target through the probe. It
    // returns a reference, so each call after a render sees the values that render left.
    const dsp::VoiceBank::TargetDefaults& target (ModTarget t) { return VoiceBankProbe::getTargetDefaults (core().bank, t); }
};

// The interface orders its waveforms differently from the synthesizer. The preset and the
// synthesizer must still both get the synthesizer's own numbering.
TEST_F (EditRoad, WaveformPickerSpeaksTheInterfacesOrder)
{
    // One row maps a waveform picked in the interface to the number the preset stores and to the
    // type the synthesizer uses.
    struct Case
    {
        Waveform picked;
        int presetWave;
        dsp::WaveformType synthWave;
    };
    const Case cases[] = {
        { Waveform::Sine, 0, dsp::WaveformType::Sine },
        { Waveform::Triangle, 1, dsp::WaveformType::Triangle },
        { Waveform::Saw, 2, dsp::WaveformType::Sawtooth },
        { Waveform::Square, 3, dsp::WaveformType::Square },
    };
    // Each row is picked through the notifying setter. The preset, the core and one voice must
    // then all agree on the waveform.
    for (const auto& c : cases)
    {
        // A synchronous notification runs the page's listener before the render, so the render
        // already carries the new waveform.
        page->oscillators.osc1.picker.setSelected (c.picked, juce::sendNotificationSync);
        // The render carries the change into the voice that is read afterwards.
        synth.render();
        EXPECT_EQ (page->getPreset().osc[0].wave, c.presetWave);
        EXPECT_EQ (core().getOscWaveform (OscId::Osc1), c.synthWave);
        EXPECT_EQ (synth.voice().getOscillator (OscId::Osc1).getWaveform(), c.synthWave);
    }

    // A click on the second button (interface index 1) is Sine, the synthesizer's 0.
    page->oscillators.osc2.picker.setSize (240, 42);
    // The picker is given a known size first, so the point at x 90 lands on a known button. Only a
    // press is sent, and the preset and core are checked without a render.
    page->oscillators.osc2.picker.mouseDown (mouseAt (page->oscillators.osc2.picker, { 90.0f, 20.0f }, leftButton));
    EXPECT_EQ (page->getPreset().osc[1].wave, 0);
    EXPECT_EQ (core().getOscWaveform (OscId::Osc2), dsp::WaveformType::Sine);
}

// Octave steps become oscillator feet. Level, shape, slop and detune reach the core and the voice
// in their own units.
TEST_F (EditRoad, OctaveLevelShapeDetuneAndSlop)
{
    auto& osc1 = page->oscillators.osc1;
    auto& osc2 = page->oscillators.osc2;
    // Octaves -2 to 2 step through the five feet in order. The preset stores each foot as its
    // integer value.
    for (const auto& [octave, foot] : { std::pair { -2.0, dsp::OscFoot::Quarter }, { -1.0, dsp::OscFoot::Half }, { 0.0, dsp::OscFoot::Unity }, { 1.0, dsp::OscFoot::Double }, { 2.0, dsp::OscFoot::Quadruple } })
    {
        // The foot is checked in the core without a render: the notifying setter is enough to set
        // it there.
        osc2.octave.setValue (octave, juce::sendNotificationSync);
        EXPECT_EQ (core().getOscFoot (OscId::Osc2), foot) << octave;
        EXPECT_EQ (page->getPreset().osc[1].foot, static_cast<int> (foot));
    }
    // Octaves out of range clamp, so -7 gives foot index 0. A fractional octave also lands on a
    // foot: 1.6 gives index 4.
    EXPECT_EQ (mup::ui::sound::detail::footForOctave (-7.0), 0);
    EXPECT_EQ (mup::ui::sound::detail::footForOctave (1.6), 4);

    // A level of 50 on the knob reaches the core as 0.5.
    osc1.level.setValue (50.0, juce::sendNotificationSync);
    osc1.shape.setValue (0.8, juce::sendNotificationSync);
    // The same slopOrDetune control means slop on oscillator 1 and detune in cents on oscillator
    // 2.
    osc1.slopOrDetune.setValue (12.5, juce::sendNotificationSync);
    osc2.slopOrDetune.setValue (-7.3, juce::sendNotificationSync);
    synth.render();
    EXPECT_FLOAT_EQ (core().getOscLevel (OscId::Osc1), 0.5f);
    EXPECT_FLOAT_EQ (core().getOscShape (OscId::Osc1), 0.8f);
    EXPECT_FLOAT_EQ (core().slop, 12.5f);
    // A near match is used because -7.3 cannot be held exactly in a float.
    EXPECT_NEAR (core().osc2DetuneCents, -7.3f, 1e-5f);
    EXPECT_NEAR (synth.voice().getOsc2DetuneCents(), -7.3f, 1e-5f);
    EXPECT_NEAR (synth.voice().getSlop(), 12.5f, 1e-5f);

    // Oscillator 2 draws oscillator 1 behind its trace.
    EXPECT_FLOAT_EQ (osc2.getRefLevel(), 0.5f);
    EXPECT_FLOAT_EQ (osc2.getRefShape(), 0.8f);
    // Each edit leaves a save of the sound pending.
    EXPECT_TRUE (page->isPersistPending());
}

// Handle distance maps to time by ms() below. Half the 60-unit travel gives a quarter of the 2000
// ms range, which is 500 ms.
TEST_F (EditRoad, EnvelopeHandleDragsFollowTheSquareRootRule)
{
    auto& card = page->volumeEnvelope;
    // Presses at the handle's current position and drags to a point given in the card's design
    // units, which toLocal converts. It then releases and renders, so every drag ends with the
    // synthesizer updated.
    const auto drag = [&] (mup::ui::EnvelopeCard::Handle h, juce::Point<float> designTarget) {
        const auto from = card.handlePosition (h);
        const auto to = card.toLocal (designTarget);
        card.mouseDown (mouseAt (card, from, leftButton));
        card.mouseDrag (mouseAt (card, to, leftButton, from, true));
        card.mouseUp (mouseAt (card, to, {}, from, true));
        synth.render();
    };
    // d is the handle's distance from the stage start, clamped to 0..60. For example, d 20 gives
    // 2000 × (20/60)² ≈ 222.2, which rounds to 222 ms. The result is then held between 1 and 2000
    // ms.
    const auto ms = [] (float d) { return std::clamp (std::round (2000.0 * std::pow (std::clamp (d, 0.0f, 60.0f) / 60.0, 2.0)), 1.0, 2000.0); };

    // The stage starts at x 10, so x 40 is 30 units in: 2000 × 0.25 = 500 ms. The core holds this
    // as 0.5 seconds.
    drag (mup::ui::EnvelopeCard::Handle::Attack, { 10.0f + 30.0f, 10.0f }); // half the travel: 500 ms
    EXPECT_DOUBLE_EQ (card.getParams().attackMs, 500.0);
    EXPECT_FLOAT_EQ (core().envAttack, 0.5f);

    // x 2 is before the start and clamps to d 0. That gives 0 ms, which the 1 ms floor lifts to 1
    // ms, or 0.001 s in the core.
    drag (mup::ui::EnvelopeCard::Handle::Attack, { 2.0f, 10.0f }); // before the start: 1 ms, not 0
    EXPECT_DOUBLE_EQ (card.getParams().attackMs, 1.0);
    EXPECT_FLOAT_EQ (core().envAttack, 0.001f);

    // The shape is taken after the attack has returned to 1 ms, so attackX is the decay handle's
    // current start.
    const auto shape = mup::ui::EnvelopeCard::shapeOf (card.getParams());
    // 20 units right of attackX gives ms(20) = 222 ms of decay. 45 units down from the top at 10
    // sets the sustain to 50 %.
    drag (mup::ui::EnvelopeCard::Handle::DecaySustain, { shape.attackX + 20.0f, 10.0f + 45.0f });
    EXPECT_DOUBLE_EQ (card.getParams().decayMs, ms (20.0f));
    EXPECT_DOUBLE_EQ (card.getParams().sustainPct, 50.0);
    EXPECT_NEAR (core().envDecay, ms (20.0f) / 1000.0, 1e-6);
    EXPECT_FLOAT_EQ (core().envSustain, 0.5f);

    // The shape is read again because the decay drag has moved where the sustain stage ends.
    const auto after = mup::ui::EnvelopeCard::shapeOf (card.getParams());
    // 70 units is past the 60-unit travel, so the release clamps to 2000 ms, which is 2.0 s in the
    // core.
    drag (mup::ui::EnvelopeCard::Handle::Release, { after.sustainEndX + 70.0f, 100.0f }); // past the end: 2000 ms
    EXPECT_FLOAT_EQ (core().envRelease, 2.0f);

    // The filter envelope drives the cutoff's modulation envelope and its depth.
    auto& filterEnv = page->filterEnvelope;
    // The parameters are attack, decay and release in ms and sustain in percent. They arrive at
    // the cutoff target as 0.25, 0.4 and 0.8 s and a sustain of 0.6. The depth of 75 arrives as
    // 0.75.
    filterEnv.setParams ({ 250.0, 400.0, 60.0, 800.0 }, juce::sendNotification);
    filterEnv.depth.setValue (75.0, juce::sendNotificationSync);
    synth.render();
    EXPECT_FLOAT_EQ (target (ModTarget::Cutoff).attack, 0.25f);
    EXPECT_FLOAT_EQ (target (ModTarget::Cutoff).decay, 0.4f);
    EXPECT_FLOAT_EQ (target (ModTarget::Cutoff).sustain, 0.6f);
    EXPECT_FLOAT_EQ (target (ModTarget::Cutoff).release, 0.8f);
    EXPECT_FLOAT_EQ (target (ModTarget::Cutoff).depth, 0.75f);
    EXPECT_FLOAT_EQ (page->getPreset().adsr[1].depth, 0.75f);

    // Switched off, the filter envelope stops moving the cutoff and the volume envelope becomes a gate.
    filterEnv.power.setToggleState (false, juce::sendNotification);
    card.power.setToggleState (false, juce::sendNotification);
    synth.render();
    EXPECT_FLOAT_EQ (target (ModTarget::Cutoff).depth, 0.0f);
    EXPECT_FLOAT_EQ (target (ModTarget::Amplitude).depth, 1.0f);
    EXPECT_FLOAT_EQ (core().envAttack, 0.005f);
    EXPECT_FLOAT_EQ (core().envRelease, 0.02f);
    // The volume envelope's off state is kept in the preset too.
    EXPECT_FALSE (page->getPreset().adsr[0].enabled);
}

// Across the plot the cutoff runs logarithmically from 20 Hz to 20 kHz, and up the plot the
// resonance runs from 0.1 to 10.
TEST_F (EditRoad, FilterPlotDragSetsCutoffAcrossAndResonanceUp)
{
    auto& card = page->filter;
    const auto area = card.plotArea();
    // Each pair is a fraction across and a fraction up the plot area.
    for (const auto& [p, q] : { std::pair { 0.5f, 0.5f }, { 0.25f, 0.9f }, { 0.8f, 0.1f } })
    {
        // The height fraction is measured up from the bottom edge, because resonance rises upward.
        const juce::Point<float> at (area.getX() + p * area.getWidth(), area.getBottom() - q * area.getHeight());
        // The press alone sets the values. The release only ends the gesture before the render.
        card.mouseDown (mouseAt (card, at, leftButton));
        card.mouseUp (mouseAt (card, at));
        synth.render();
        // For example, p 0.5 gives 20 × √1000 ≈ 632.5 Hz and q 0.5 gives 0.1 × 10 = 1.0. The
        // tolerances are relative to each value.
        const double cutoff = 20.0 * std::pow (1000.0, p);
        const double resonance = 0.1 * std::pow (100.0, q);
        EXPECT_NEAR (card.cutoffKnob.getValue(), cutoff, cutoff * 1e-4);
        EXPECT_NEAR (card.resonanceKnob.getValue(), resonance, resonance * 1e-4);
        EXPECT_NEAR (core().filterCutoff, cutoff, cutoff * 1e-4);
        EXPECT_NEAR (core().filterResonance, resonance, resonance * 1e-4);
        EXPECT_NEAR (synth.voice().getFilterCutoff(), cutoff, cutoff * 1e-4);
        EXPECT_NEAR (synth.voice().getFilterResonance(), resonance, resonance * 1e-4);
    }

    // The left margin and the bottom edge clamp: 20 Hz and Q 0.1.
    const juce::Point<float> corner (card.getPlotBounds().getX() + 2.0f, area.getBottom() + 5.0f);
    card.mouseDown (mouseAt (card, corner, leftButton));
    card.mouseUp (mouseAt (card, corner));
    EXPECT_FLOAT_EQ (core().filterCutoff, 20.0f);
    EXPECT_FLOAT_EQ (core().filterResonance, 0.1f);
}

// The selectors, mix, key tracking and power switches all reach the core and the voice. The preset
// keeps its own numbering for type and style.
TEST_F (EditRoad, FilterSelectorsSwitchesAndMix)
{
    auto& card = page->filter;
    // A plain notification is used here, yet the render and the checks below already see the
    // change.
    card.typeSelector.setSelectedIndex (1, juce::sendNotification);   // "High Pass"
    card.styleSelector.setSelectedId (1, juce::sendNotificationSync); // "Ladder"
    card.mixKnob.setValue (50.0, juce::sendNotificationSync);
    card.keyTrackingSwitch.setToggleState (false, juce::sendNotification);
    card.powerSwitch.setToggleState (false, juce::sendNotification);
    synth.render();

    EXPECT_EQ (core().filterType, dsp::FilterType::HighPass);
    EXPECT_EQ (core().filterStyle, dsp::FilterStyle::Ladder);
    EXPECT_FLOAT_EQ (core().filterMix, 0.5f);
    EXPECT_FALSE (core().keyTrackEnabled);
    EXPECT_FALSE (core().filterEnabled);
    EXPECT_EQ (synth.voice().getFilter().type, dsp::FilterType::HighPass);
    EXPECT_FLOAT_EQ (synth.voice().getFilterMix(), 0.5f);
    EXPECT_FALSE (synth.voice().isFilterEnabled());
    EXPECT_FALSE (synth.voice().isKeyTrackEnabled());
    // The preset numbers the filter types differently from the selector: selector index 1 is
    // stored as 2. Likewise, style id 1 is stored as 0.
    EXPECT_EQ (page->getPreset().filter_type, 2);
    EXPECT_EQ (page->getPreset().filter_style, 0);
}

// The style, drive, level and mix of the distortion reach the core and the voice, and the power
// switch turns the effect off in both.
TEST_F (EditRoad, DistortionStyleLevelDriveAndMix)
{
    auto& card = page->distortion;
    card.styleSelector.setSelectedIndex (2, juce::sendNotification); // "Soft Clip"
    card.driveKnob.setValue (3.25, juce::sendNotificationSync);
    card.autoLevelSwitch.setToggleState (false, juce::sendNotification);
    // A level of 25 reaches the core as 0.5, not 0.25, so the knob's scale is not a plain
    // percentage.
    card.levelKnob.setValue (25.0, juce::sendNotificationSync);
    // A mix of 40 arrives as 0.4.
    card.mixKnob.setValue (40.0, juce::sendNotificationSync);
    synth.render();

    EXPECT_EQ (core().distortionStyle, dsp::DistortionStyle::SoftClip);
    EXPECT_FLOAT_EQ (core().distortionDrive, 3.25f);
    EXPECT_FLOAT_EQ (core().distortionLevel, 0.5f);
    EXPECT_FLOAT_EQ (core().distortionMix, 0.4f);
    EXPECT_EQ (synth.voice().getDistortionStyle(), dsp::DistortionStyle::SoftClip);
    EXPECT_FLOAT_EQ (synth.voice().getDistortionDrive(), 3.25f);
    EXPECT_FLOAT_EQ (synth.voice().getDistortionMix(), 0.4f);
    EXPECT_FALSE (page->getPreset().dist_auto_level); // stored, never sent

    card.powerSwitch.setToggleState (false, juce::sendNotification);
    synth.render();
    EXPECT_FALSE (core().distortionEnabled);
    EXPECT_FALSE (synth.voice().isDistortionEnabled());
}

// Glide time and mode are written straight into the core. The glide power switch only asks the
// shell through onPortamentoChange.
TEST_F (EditRoad, GlideTimeAndModeGoToTheSynthesizerPortamentoToTheShell)
{
    // Records every request the page makes to the shell.
    std::vector<bool> asked;
    page->onPortamentoChange = [&] (bool on) { asked.push_back (on); };
    page->glide.time.setValue (320.0, juce::sendNotificationSync);
    // Mode index 1 is the proportional glide.
    page->glide.mode.setSelectedIndex (1, juce::sendNotification);
    EXPECT_FLOAT_EQ (core().glideTimeMs, 320.0f);
    EXPECT_TRUE (core().glideProportional);
    // Time and mode edits never ask the shell.
    EXPECT_TRUE (asked.empty());

    // Switching on sends exactly one request for `true`. The core and the preset stay unchanged
    // until the shell acts.
    page->glide.power.setToggleState (true, juce::sendNotification);
    EXPECT_EQ (asked, std::vector<bool> { true });
    EXPECT_FALSE (core().portamentoEnabled); // the page does not set it itself
    EXPECT_FALSE (page->getPreset().glide_enabled);

    page->showSound(); // the shell did not react: the switch shows the synthesizer again
    EXPECT_FALSE (page->glide.power.getToggleState());
    EXPECT_EQ (page->glide.getKeyHint(), "Q");
}

// The play mode goes to the core and is also reported to the shell. Root bass is only reported.
// Voice limiting is set in the core, the preset and the oscillator card's copy of the switch.
TEST_F (EditRoad, PlayCardModeBassAndVoiceLimit)
{
    std::vector<dsp::PlaybackMode> modes;
    std::vector<bool> basses;
    page->onPlayModeChange = [&] (dsp::PlaybackMode mode) { modes.push_back (mode); };
    page->onRootBassChange = [&] (bool b) { basses.push_back (b); };

    // Index 0 is Toggle and index 1 is Hold. Each selection is both set in the core and recorded
    // through onPlayModeChange.
    page->play.mode.setSelectedIndex (0, juce::sendNotification);
    EXPECT_EQ (core().playbackMode, dsp::PlaybackMode::Toggle);
    page->play.mode.setSelectedIndex (1, juce::sendNotification);
    EXPECT_EQ (core().playbackMode, dsp::PlaybackMode::Hold);
    EXPECT_EQ (modes, (std::vector<dsp::PlaybackMode> { dsp::PlaybackMode::Toggle, dsp::PlaybackMode::Hold }));

    page->play.rootBass.setToggleState (true, juce::sendNotification);
    EXPECT_EQ (basses, std::vector<bool> { true });

    // Turning the limit off leaves the bank with 32 voices. The oscillator card's own switch
    // follows, and a save is queued.
    page->play.limitVoices.setToggleState (false, juce::sendNotification);
    EXPECT_FALSE (core().limitPolyphony);
    EXPECT_EQ (core().bank.getMaxVoices(), 32);
    EXPECT_FALSE (page->getPreset().limit_polyphony);
    EXPECT_FALSE (page->oscillators.limitVoices.getToggleState());
    EXPECT_TRUE (page->isPersistPending());

    // Showing the sound again reads the state back, and both switches stay off.
    page->showSound();
    EXPECT_FALSE (page->play.limitVoices.getToggleState());
    EXPECT_FALSE (page->oscillators.limitVoices.getToggleState());

    // setPlayState only mirrors the shell's state into the controls. No callback fires, so the
    // list still holds the two earlier modes.
    page->setPlayState (dsp::PlaybackMode::Toggle, false);
    EXPECT_EQ (page->play.mode.getSelectedIndex(), 0);
    EXPECT_FALSE (page->play.rootBass.getToggleState());
    EXPECT_EQ (modes.size(), 2u); // mirrored, not reported
}

// The cutoff knob shows a live value only while an envelope or key tracking is moving the cutoff.
// Otherwise the live value is the knob's own value.
TEST_F (EditRoad, LiveCutoffShowsOnlyWhileSomethingMovesIt)
{
    page->setEffectiveCutoff (3000.0f); // filter envelope on in the start sound
    EXPECT_NEAR (page->filter.cutoffKnob.liveValue(), 3000.0, 1e-3);

    // The current preset is captured, edited and applied again, so only the filter envelope's
    // route and key tracking change.
    auto p = page->capturePresetState();
    p.adsr_route[4] = -1; // filter envelope off
    p.key_track = false;
    page->applyPresetState (p);
    // The live value already shown is cleared first, so the check below tests only whether 5000 Hz
    // is taken up.
    page->filter.cutoffKnob.clearModulatedValue();
    page->setEffectiveCutoff (5000.0f);
    EXPECT_DOUBLE_EQ (page->filter.cutoffKnob.liveValue(), page->filter.cutoffKnob.getValue());
}

} // namespace
} // namespace mup::test
