/*
 * Holds the one edited sound as a preset by value and keeps it in step with its cards, the
 * synthesizer and the stored preferences. Card edits read their card into the preset, push that
 * part to `SynthCore` and restart a debounced persist timer. `showSound` writes the preset into
 * the cards while `syncing` is set, so the edit handlers fired by those writes return at once.
 * `layoutFor` computes one card grid, which `resized`, `paint`, `heightForWidth` and the
 * effect-card drag all use. Dragging an effect card changes `shownOrder` live; only the drag's end
 * stores it in the preset, applies it and persists it.
 */
#include "ui/sound/SoundPane.h"

#include "persistence/KeybindMap.h"
#include "persistence/Prefs.h"
#include "synth/FxChain.h"
#include "synth/SynthRanges.h"
#include "theme/MupDesign.h"
#include "theme/MupUiTrace.h"
#include "ui/controls/CardFrame.h"
#include "ui/controls/Metrics.h"
#include "ui/sound/detail/SoundState.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mup::ui
{
namespace
{

using mup::dsp::FxStage;
using mup::dsp::ModTarget;
using mup::dsp::OscId;

using controls::kPageGap;
using controls::kPageMargin;

constexpr int kPresetCardHeight = 56;
constexpr int kRow1Y = 72;
// Floor of the left column; on content narrower than this, `shown` clamps to the content width and
// the right-hand cards get zero width.
constexpr int kMinLeftColumn = 642;
constexpr int kEnvelopeRowHeight = 178;
constexpr int kStageRowHeight = 326;
constexpr int kPlayOneRow = 92;
constexpr int kPlayTwoRows = 126;
constexpr int kBelowPlay = 194; // the gap under the Play card and the shortest Glide card
// The gap beside the left column and the Play card's own margins: what its switches cannot use.
constexpr int kPlayCardChrome = kPageGap + 2 * controls::kCardMargin;
// The width `naturalHeight` measures the layout at.
constexpr int kNaturalWidth = 1100;

// Preference key holding the serialized preset string.
const char* const kSoundStateKey = "sound_state";
// Preference key holding a bool: true for the pre-FX tap.
const char* const kScopePreFxKey = "output_scope_pre_fx";

OscId oscId (int i)
{
    return static_cast<OscId> (i);
}

// Out-of-range stored values land on the nearest end: 7 becomes 3, -1 becomes 0.
dsp::WaveformType synthWave (int wave)
{
    return static_cast<dsp::WaveformType> (std::clamp (wave, 0, 3));
}

dsp::OscFoot synthFoot (int foot)
{
    // Foot 0 to 4 is shown on the octave control as -2 to +2.
    return static_cast<dsp::OscFoot> (std::clamp (foot, 0, 4));
}

/** Post-FX only when the preference says so; a missing or foreign value means before the effects. */
bool scopeWatchesPreFx()
{
    const auto prefs = mup::prefsLoad();
    const auto it = prefs.find (kScopePreFxKey);
    if (it == prefs.end())
        return true;
    // A value stored with another type gives null here and counts as pre-FX.
    const auto* preFx = std::get_if<bool> (&it->second);
    return preFx == nullptr || *preFx;
}

} // namespace

SoundPane::SoundPane (SynthCore& synth)
    : core (synth)
    , preset (sound::detail::startSound())
{
    persistTimer.callback = [this] { persistNow(); };
    // Added in this order, which is also the order `drawChildShadows` paints their shadows.
    // Clicking a card does not move keyboard focus to it.
    for (auto* card : std::initializer_list<juce::Component*> { &oscillators, &play, &glide, &volumeEnvelope,
                                                                &filterEnvelope, &scope, &filter, &distortion })
    {
        addAndMakeVisible (*card);
        card->setWantsKeyboardFocus (false);
        card->setMouseClickGrabsKeyboardFocus (false);
    }
    configureCards();
    // Only the two effect cards move on their own (drag and animation), so only they need their
    // shadows repainted on moves.
    shadows.watch (filter);
    shadows.watch (distortion);
    // Shows the start sound in the cards; the synthesizer is not written here, only by
    // `loadSynthPrefs`, `applyPresetState` or edits.
    showSound();
}

SoundPane::~SoundPane()
{
    auto& animator = juce::Desktop::getInstance().getAnimator();
    // Stops the desktop animator's running moves on cards that are about to be destroyed.
    animator.cancelAnimation (&filter, false);
    animator.cancelAnimation (&distortion, false);
    // An edit made just before the page goes (at shut-down) is written now, not lost.
    if (persistTimer.isTimerRunning())
    {
        persistTimer.stopTimer();
        persistNow();
    }
}

void SoundPane::configureCards()
{
    // The oscillators card's header, legato and play-mode controls are hidden; the second
    // oscillator's switch is forced on and hidden, so the page offers no way to turn it off.
    oscillators.setHeaderVisible (false);
    oscillators.legato.setVisible (false);
    oscillators.playMode.setVisible (false);
    oscillators.osc2.oscOn.setToggleState (true, juce::dontSendNotification);
    oscillators.osc2.oscOn.setVisible (false);
    oscillators.limitVoices.onClick = [this] { limitEdited(); };
    oscillators.onChange = [this] { oscillatorsEdited(); };

    play.onModeChange = [this] (dsp::PlaybackMode mode) {
        // Mode changes made while the page shows its sound are not sent back to the synthesizer.
        if (syncing)
            return;
        core.setPlaybackMode (mode);
        if (onPlayModeChange)
            onPlayModeChange (mode);
    };
    play.onRootBassChange = [this] (bool on) {
        if (onRootBassChange)
            onRootBassChange (on);
    };
    // Mirrors the Play card's switch onto the oscillators card's switch, then runs its click
    // handler, so both switches go through `limitEdited` to the engine, the preset and the persist
    // timer.
    play.onLimitChange = [this] (bool on) {
        oscillators.limitVoices.setToggleState (on, juce::dontSendNotification);
        if (oscillators.limitVoices.onClick)
            oscillators.limitVoices.onClick();
    };

    glide.time.setRange (synth_ranges::glideTimeMs.min, synth_ranges::glideTimeMs.max, 1.0, false);
    glide.onChange = [this] { glideEdited(); };

    volumeEnvelope.setTitle ("Volume");
    filterEnvelope.setTitle ("Filter");
    // Index 0 is the volume envelope and 1 the filter envelope, matching `preset.adsr`.
    volumeEnvelope.onChange = [this] { envelopeEdited (0); };
    filterEnvelope.onChange = [this] { envelopeEdited (1); };

    // Set without notification, so `tapEdited` does not write back the value just read.
    scope.setTap (scopeWatchesPreFx() ? OutputScopeCard::Tap::PreFx : OutputScopeCard::Tap::PostFx,
                  juce::dontSendNotification);
    // The tap is read on every copy, so flipping it switches the scope's source at once.
    scope.setSource ([this] (float* left, float* right, int count) {
        core.copyOutput (left, right, count, scope.tap() == OutputScopeCard::Tap::PreFx);
    });
    scope.onTapChange = [this] (OutputScopeCard::Tap) { tapEdited(); };

    filter.setModulationTag ("Filter ADSR");
    filter.onChange = [this] { filterEdited(); };
    distortion.onChange = [this] { distortionEdited(); };

    // Stage 0 is the filter card, 1 the distortion card; only the drag start carries the stage,
    // and the later callbacks use `dragStage`.
    for (int stage = 0; stage < 2; ++stage)
    {
        auto& handle = fxCard (stage).orderHandle;
        handle.onDragStart = [this, stage] (const juce::MouseEvent& e) { fxDragStart (stage, e); };
        handle.onDrag = [this] (const juce::MouseEvent& e) { fxDrag (e); };
        handle.onDragEnd = [this] (const juce::MouseEvent&) { fxDragEnd(); };
    }
}

//==============================================================================
void SoundPane::loadSynthPrefs()
{
    const auto prefs = mup::prefsLoad();
    mup::SynthPreset sound;
    bool stored = false;
    if (const auto it = prefs.find (kSoundStateKey); it != prefs.end())
        if (const auto* text = std::get_if<std::string> (&it->second))
            stored = mup::deserializeSynthPreset (*text, sound);
    // A missing key, a non-string value or a failed parse falls back to the legacy keys.
    if (! stored)
        sound = sound::detail::migrateLegacySound (prefs);

    // The loaded sound takes the synthesizer's current volume and portamento, not stored ones.
    sound.volume = core.volume;
    sound.glide_enabled = core.portamentoEnabled;
    preset = sound::detail::simplified (sound);
    // Engine first, then the cards, so the cards show what the engine received.
    applyToEngine();
    showSound();
}

mup::SynthPreset SoundPane::capturePresetState() const
{
    auto captured = preset;
    captured.name = "Preset";
    captured.volume = core.volume;
    captured.glide_enabled = core.portamentoEnabled;
    return captured;
}

void SoundPane::applyPresetState (const mup::SynthPreset& state)
{
    preset = sound::detail::simplified (state);
    // Portamento is set only when it differs; the volume is sent unconditionally.
    if (core.portamentoEnabled != preset.glide_enabled)
        core.setPortamentoEnabled (preset.glide_enabled);
    core.setVolume (preset.volume);
    applyToEngine();
    showSound();
    // Schedules a write instead of writing now; a write already waiting is pushed back.
    persist();
}

void SoundPane::syncFromAudioEngine()
{
    for (int i = 0; i < 2; ++i)
    {
        auto& osc = preset.osc[(size_t) i];
        osc.wave = static_cast<int> (core.getOscWaveform (oscId (i)));
        osc.foot = static_cast<int> (core.getOscFoot (oscId (i)));
        osc.level = core.getOscLevel (oscId (i));
        osc.shape = core.getOscShape (oscId (i));
    }
    preset.osc2_detune = core.osc2DetuneCents;
    preset.slop = core.slop;
    preset.glide_time = core.glideTimeMs;
    preset.glide_proportional = core.glideProportional;

    preset.filter_type = static_cast<int> (core.filterType);
    preset.filter_style = static_cast<int> (core.filterStyle);
    preset.filter_cutoff = core.filterCutoff;
    preset.filter_resonance = core.filterResonance;
    preset.filter_mix = core.filterMix;
    preset.filter_enabled = core.filterEnabled;
    preset.key_track = core.keyTrackEnabled;

    preset.dist_style = static_cast<int> (core.distortionStyle);
    preset.dist_drive = core.distortionDrive;
    preset.dist_mix = core.distortionMix;
    preset.dist_level = core.distortionLevel;
    preset.dist_enabled = core.distortionEnabled;
    preset.limit_polyphony = core.limitPolyphony;

    // A switched-off volume envelope leaves the short gate from `applyEnvelopes` in the engine,
    // which must not overwrite the stored ADSR times.
    if (preset.adsr[0].enabled)
    {
        preset.adsr[0].attack = core.envAttack;
        preset.adsr[0].decay = core.envDecay;
        preset.adsr[0].sustain = core.envSustain;
        preset.adsr[0].release = core.envRelease;
    }

    // The engine's three stages as ints, passed through `voiceSumLast` before they become the
    // preset's order.
    const std::array<int, 3> stages { static_cast<int> (core.effectOrder[0]), static_cast<int> (core.effectOrder[1]),
                                      static_cast<int> (core.effectOrder[2]) };
    mup::setFxOrder (preset, sound::detail::voiceSumLast (stages));
    showSound();
}

void SoundPane::applyOscillators()
{
    for (int i = 0; i < 2; ++i)
    {
        const auto& osc = preset.osc[(size_t) i];
        core.setOscWaveform (oscId (i), synthWave (osc.wave));
        core.setOscFoot (oscId (i), synthFoot (osc.foot));
        core.setOscLevel (oscId (i), osc.level);
        core.setOscShape (oscId (i), osc.shape);
    }
    core.setOsc2DetuneCents (preset.osc2_detune);
    core.setSlop (preset.slop);
}

void SoundPane::applyFilter()
{
    // Each value is clamped to its enum range, stored on `core` and forwarded to `core.bank`, so
    // `syncFromAudioEngine` reads back what the bank received.
    core.filterType = static_cast<dsp::FilterType> (std::clamp (preset.filter_type, 0, 2));
    core.bank.setFilterType (core.filterType);
    core.filterStyle = static_cast<dsp::FilterStyle> (std::clamp (preset.filter_style, 0, 3));
    core.bank.setFilterStyle (core.filterStyle);
    core.filterCutoff = preset.filter_cutoff;
    core.bank.setFilterCutoff (core.filterCutoff);
    core.filterResonance = preset.filter_resonance;
    core.bank.setFilterResonance (core.filterResonance);
    core.filterMix = preset.filter_mix;
    core.bank.setFilterMix (core.filterMix);
    core.filterEnabled = preset.filter_enabled;
    core.bank.setFilterEnabled (core.filterEnabled);
    core.keyTrackEnabled = preset.key_track;
    core.bank.setKeyTrackEnabled (core.keyTrackEnabled);
}

void SoundPane::applyDistortion()
{
    // The auto-level flag belongs to the card alone; the synthesizer does not know it.
    core.distortionStyle = static_cast<dsp::DistortionStyle> (std::clamp (preset.dist_style, 0, 4));
    // Style clamped to 0..4 before the cast, as in `showSound`.
    core.bank.setDistortionStyle (core.distortionStyle);
    core.distortionDrive = preset.dist_drive;
    core.bank.setDistortionDrive (core.distortionDrive);
    core.distortionMix = preset.dist_mix;
    core.bank.setDistortionMix (core.distortionMix);
    core.distortionLevel = preset.dist_level;
    core.bank.setDistortionLevel (core.distortionLevel);
    core.distortionEnabled = preset.dist_enabled;
    core.bank.setDistortionEnabled (core.distortionEnabled);
}

void SoundPane::applyStageOrder()
{
    // Either check failing leaves the engine's current order untouched.
    if (! mup::isFxOrder (preset.fx_order))
        return;
    const FxStage stages[3] { static_cast<FxStage> (preset.fx_order[0]), static_cast<FxStage> (preset.fx_order[1]),
                              static_cast<FxStage> (preset.fx_order[2]) };
    if (! dsp::VoiceBank::isEffectOrder (stages))
        return;
    std::copy (std::begin (stages), std::end (stages), std::begin (core.effectOrder));
    // The index of a stage in the new order.
    const auto position = [&stages] (FxStage stage) {
        return std::find (std::begin (stages), std::end (stages), stage) - std::begin (stages);
    };
    // If Filter sits at index 1 and Distortion at index 0, this is false.
    core.filterBeforeDistortion = position (FxStage::Filter) < position (FxStage::Distortion);
    core.bank.setEffectOrder (stages[0], stages[1], stages[2]);
}

void SoundPane::applyToEngine()
{
    applyOscillators();
    core.setGlideTimeMs (preset.glide_time);
    core.setGlideProportional (preset.glide_proportional);
    applyFilter();
    applyDistortion();
    applyStageOrder();
    mup::chords::applyFxChain (core, preset);
    core.setSubOscillatorEnabled (preset.sub_osc);
    core.setLimitPolyphony (preset.limit_polyphony);
    // The page has no LFO controls: every route of both LFOs to every target is switched off, so
    // none stays on from an earlier state.
    for (const auto lfo : { dsp::LfoId::A, dsp::LfoId::B })
        for (int target = 0; target < dsp::kNumModTargets; ++target)
            core.setLfoRoute (lfo, dsp::modTarget (target), false);
    applyEnvelopes();
}

void SoundPane::applyEnvelopes()
{
    // Zeroes the depth of every target except target 0, Amplitude and Cutoff; the last two are set
    // below and target 0 is left as it is.
    for (int target = 0; target < dsp::kNumModTargets; ++target)
        if (target != 0 && target != dsp::toIndex (ModTarget::Amplitude) && target != dsp::toIndex (ModTarget::Cutoff))
            core.setModDepth (dsp::modTarget (target), 0.0f);

    const auto& amp = preset.adsr[0];
    // Full depth when the volume envelope is off, so the short gate opens and closes the voice
    // completely.
    float depth = 1.0f;
    if (amp.enabled)
    {
        core.setEnvelope (amp.attack, amp.decay, amp.sustain, amp.release);
        depth = amp.depth;
    }
    else
    {
        // A switched-off volume envelope still has to open and close the voice: a short gate.
        core.setEnvelope (0.005f, 0.005f, 1.0f, 0.02f);
    }
    core.setModDepth (ModTarget::Amplitude, depth);
    core.setEnvelopeInverted (ModTarget::Amplitude, false);

    const auto& cutoff = preset.adsr[1];
    if (cutoff.enabled)
    {
        core.setModEnvelope (ModTarget::Cutoff, cutoff.attack, cutoff.decay, cutoff.sustain, cutoff.release);
        core.setModDepth (ModTarget::Cutoff, cutoff.depth);
    }
    else
    {
        // A switched-off filter envelope keeps its last times in the engine but has no effect at
        // depth 0.
        core.setModDepth (ModTarget::Cutoff, 0.0f);
    }
}

void SoundPane::persist()
{
    // Restarting the countdown makes a burst of edits less than 400 ms apart produce one write,
    // 400 ms after the last.
    persistTimer.startTimer (kPersistDelayMs);
}

void SoundPane::persistNow()
{
    persistTimer.stopTimer(); // whatever was waiting is written now
    // Loads the whole map and replaces one key, so the other preferences are saved back unchanged.
    auto prefs = mup::prefsLoad();
    prefs[kSoundStateKey] = mup::serializeSynthPreset (capturePresetState());
    mup::prefsSave (prefs);
}

//==============================================================================
void SoundPane::updateOsc2Reference()
{
    const auto& first = preset.osc[0];
    // The second panel gets the first oscillator's wave, shape, level and octave; foot 3 is passed
    // as +1.
    oscillators.osc2.setReference (fromSynthWaveform (first.wave), first.shape, first.level, first.foot - 2);
}

void SoundPane::showSound()
{
    // Sets `syncing` for this scope and restores its earlier value on return, so every edit
    // handler triggered below returns early, even in nested calls.
    const juce::ScopedValueSetter<bool> showing (syncing, true);
    const auto dont = juce::dontSendNotification;

    OscillatorPanel* panels[2] { &oscillators.osc1, &oscillators.osc2 };
    for (size_t i = 0; i < 2; ++i)
    {
        const auto& osc = preset.osc[i];
        panels[i]->picker.setSelected (fromSynthWaveform (osc.wave), dont);
        // Level is stored as 0..1 and shown as a percentage: 0.75 shows as 75.
        panels[i]->level.setValue (osc.level * 100.0, dont);
        panels[i]->shape.setValue (osc.shape, dont);
        panels[i]->octave.setValue (osc.foot - 2, dont);
    }
    // The same control shows slop on the first panel and detune on the second.
    oscillators.osc1.slopOrDetune.setValue (preset.slop, dont);
    oscillators.osc2.slopOrDetune.setValue (preset.osc2_detune, dont);
    updateOsc2Reference();
    oscillators.limitVoices.setToggleState (preset.limit_polyphony, dont);
    // Both limit switches show the same stored value.
    play.limitVoices.setToggleState (preset.limit_polyphony, dont);
    // Index 1 for every mode but Toggle.
    oscillators.playMode.setSelectedIndex (core.playbackMode != dsp::PlaybackMode::Toggle ? 1 : 0, dont);
    oscillators.repaint();

    // The glide switch shows the synthesizer's portamento, not the preset's.
    glide.power.setToggleState (core.portamentoEnabled, dont);
    glide.time.setValue (preset.glide_time, dont);
    glide.mode.setSelectedIndex (preset.glide_proportional ? 1 : 0, dont);
    // The key hint is looked up again on each show, so a changed key binding appears here.
    glide.setKeyHint (mup::KeybindMap::instance().keyDisplay ("portamento"));
    glide.repaint();

    EnvelopeCard* envelopes[2] { &volumeEnvelope, &filterEnvelope };
    for (size_t k = 0; k < 2; ++k)
    {
        const auto& env = preset.adsr[k];
        // Seconds to milliseconds and sustain to a percentage: attack 0.01 s shows as 10 ms,
        // sustain 0.7 as 70.
        envelopes[k]->setParams ({ env.attack * 1000.0, env.decay * 1000.0, env.sustain * 100.0, env.release * 1000.0 }, dont);
        envelopes[k]->power.setToggleState (env.enabled, dont);
        envelopes[k]->depth.setValue (env.depth * 100.0, dont);
        envelopes[k]->repaint();
    }

    filter.setType (static_cast<dsp::FilterType> (std::clamp (preset.filter_type, 0, 2)), dont);
    filter.setStyle (static_cast<dsp::FilterStyle> (std::clamp (preset.filter_style, 0, 3)), dont);
    filter.powerSwitch.setToggleState (preset.filter_enabled, dont);
    filter.keyTrackingSwitch.setToggleState (preset.key_track, dont);
    filter.cutoffKnob.setValue (preset.filter_cutoff, dont);
    filter.resonanceKnob.setValue (preset.filter_resonance, dont);
    filter.mixKnob.setValue (preset.filter_mix * 100.0, dont);
    filter.repaint();

    distortion.setStyle (static_cast<dsp::DistortionStyle> (std::clamp (preset.dist_style, 0, 4)), dont);
    distortion.powerSwitch.setToggleState (preset.dist_enabled, dont);
    distortion.autoLevelSwitch.setToggleState (preset.dist_auto_level, dont);
    distortion.driveKnob.setValue (preset.dist_drive, dont);
    // `distortionEdited` divides by the same scale, so the round trip keeps the value.
    distortion.levelKnob.setValue (preset.dist_level * DistortionCard::kLevelScale, dont);
    distortion.mixKnob.setValue (preset.dist_mix * 100.0, dont);
    distortion.repaint();

    // Without animation: an unchanged order only refreshes the badges, and a changed one relays
    // the page out.
    showFxOrder (preset.fx_order, false);
    // Runs while `syncing` is still true.
    if (onShown)
        onShown();
}

void SoundPane::setPlayState (SynthCore::PlaybackMode mode, bool rootBass)
{
    play.rootBass.setToggleState (rootBass, juce::dontSendNotification);
    // Index 0 for Toggle, 1 for every other mode; without notification, so `onModeChange` is not
    // fired.
    play.mode.setSelectedIndex (mode == SynthCore::PlaybackMode::Toggle ? 0 : 1, juce::dontSendNotification);
}

void SoundPane::setEffectiveCutoff (float hz)
{
    // With neither the filter envelope nor key tracking on, the knob's modulated value is left as
    // it is.
    if (preset.adsr[1].enabled || preset.key_track)
        filter.cutoffKnob.setModulatedValue (hz);
}

//==============================================================================
void SoundPane::oscillatorsEdited()
{
    if (syncing)
        return;
    const OscillatorPanel* panels[2] { &oscillators.osc1, &oscillators.osc2 };
    for (size_t i = 0; i < 2; ++i)
    {
        auto& osc = preset.osc[i];
        // The reverse of `showSound`'s conversions: percent back to 0..1, and octave back to a
        // foot.
        osc.wave = static_cast<int> (toSynthWaveform (panels[i]->picker.getSelected()));
        osc.level = (float) (panels[i]->level.getValue() / 100.0);
        osc.shape = (float) panels[i]->shape.getValue();
        osc.foot = sound::detail::footForOctave (panels[i]->octave.getValue());
    }
    preset.osc2_detune = (float) oscillators.osc2.slopOrDetune.getValue();
    preset.slop = (float) oscillators.osc1.slopOrDetune.getValue();
    updateOsc2Reference();
    // Re-sends both oscillators, detune and slop, not only the control that changed.
    applyOscillators();
    persist();
}

void SoundPane::envelopeEdited (int index)
{
    if (syncing)
        return;
    const auto& card = index == 0 ? volumeEnvelope : filterEnvelope;
    auto& env = preset.adsr[(size_t) index];
    const auto& params = card.getParams();
    env.enabled = card.power.getToggleState();
    // Milliseconds back to seconds: 250 ms becomes 0.25.
    env.attack = (float) (params.attackMs / 1000.0);
    env.decay = (float) (params.decayMs / 1000.0);
    env.sustain = (float) (params.sustainPct / 100.0);
    env.release = (float) (params.releaseMs / 1000.0);
    env.depth = (float) (card.depth.getValue() / 100.0);
    // Re-sends both envelopes and every modulation depth, not only the edited card.
    applyEnvelopes();
    persist();
}

void SoundPane::filterEdited()
{
    if (syncing)
        return;
    preset.filter_type = static_cast<int> (filter.type());
    preset.filter_style = static_cast<int> (filter.style());
    preset.filter_enabled = filter.powerSwitch.getToggleState();
    preset.key_track = filter.keyTrackingSwitch.getToggleState();
    preset.filter_cutoff = (float) filter.cutoffKnob.getValue();
    preset.filter_resonance = (float) filter.resonanceKnob.getValue();
    // Mix is stored as a fraction: 40 % becomes 0.4.
    preset.filter_mix = (float) (filter.mixKnob.getValue() / 100.0);
    applyFilter();
    persist();
}

void SoundPane::distortionEdited()
{
    if (syncing)
        return;
    preset.dist_style = static_cast<int> (distortion.style());
    preset.dist_enabled = distortion.powerSwitch.getToggleState();
    preset.dist_auto_level = distortion.autoLevelSwitch.getToggleState();
    preset.dist_drive = (float) distortion.driveKnob.getValue();
    preset.dist_mix = (float) (distortion.mixKnob.getValue() / 100.0);
    preset.dist_level = (float) (distortion.levelKnob.getValue() / DistortionCard::kLevelScale);
    applyDistortion();
    persist();
}

void SoundPane::glideEdited()
{
    if (syncing)
        return;
    preset.glide_time = (float) glide.time.getValue();
    preset.glide_proportional = glide.mode.getSelectedIndex() == 1;
    core.setGlideTimeMs (preset.glide_time);
    core.setGlideProportional (preset.glide_proportional);
    persist();
    // Portamento belongs to the shell (toolbar, preference, synthesizer); the page only asks.
    const bool wanted = glide.power.getToggleState();
    // When the switch already matches the synthesizer, nothing is asked, so time or mode edits do
    // not toggle portamento.
    if (wanted != core.portamentoEnabled && onPortamentoChange)
        onPortamentoChange (wanted);
}

void SoundPane::limitEdited()
{
    if (syncing)
        return;
    const bool limit = oscillators.limitVoices.getToggleState();
    core.setLimitPolyphony (limit);
    preset.limit_polyphony = limit;
    persist();
}

void SoundPane::tapEdited()
{
    // Written at once, not through the persist timer.
    auto prefs = mup::prefsLoad();
    prefs[kScopePreFxKey] = scope.tap() == OutputScopeCard::Tap::PreFx;
    mup::prefsSave (prefs);
}

//==============================================================================
int SoundPane::heightForWidth (int width) const
{
    // Adds the bottom margin under the layout's last row.
    return layoutFor (width, shownOrder).totalHeight + kPageMargin;
}

int SoundPane::naturalHeight() const
{
    return heightForWidth (kNaturalWidth);
}

SoundPane::Layout SoundPane::layoutFor (int width, const std::array<int, 3>& order) const
{
    Layout layout;
    // Never negative, so a page narrower than its margins still gives a valid, empty grid.
    const int contentWidth = std::max (width - 2 * kPageMargin, 0);
    layout.presetCard = { kPageMargin, 0, contentWidth, kPresetCardHeight };

    // Two thirds of the content minus a gap, at least 642. With content 600 px wide, `shown` is
    // 600, `gap` and `right` are 0, and Play, Glide and the scope get zero width.
    const int leftColumn = std::max ((int) (2.0 * (contentWidth - kPageGap) / 3.0), kMinLeftColumn);
    const int shown = std::min (leftColumn, contentWidth);
    // Sized from the width the card really gets, so a narrow page stacks its panels instead of
    // squeezing them side by side.
    const int oscHeight = oscillators.heightForWidth (shown);
    const int gap = std::min (contentWidth - shown, kPageGap);
    const int rightX = kPageMargin + shown + gap;
    const int right = contentWidth - shown - gap;
    const int switches = play.rootBass.naturalWidth() + play.limitVoices.naturalWidth() + PlayCard::kSwitchGap;
    // Uses the full left column, not `shown`: if both switches and their gap do not fit in what
    // remains beside it, the Play card takes two rows (126 px), otherwise one row (92 px).
    const int playNatural = switches > std::max (contentWidth - leftColumn - kPlayCardChrome, 0) ? kPlayTwoRows : kPlayOneRow;
    // Play stretches so that Play plus 194 reaches a tall oscillators card; the row covers the
    // taller of the two. Oscillators 400 px tall: Play max(92, 206) = 206, row 400. Oscillators
    // 250 px: Play 92, row max(250, 286) = 286.
    const int playHeight = std::max (playNatural, oscHeight - kBelowPlay);
    const int rowHeight = std::max (oscHeight, playHeight + kBelowPlay);
    layout.oscillators = { kPageMargin, kRow1Y, shown, rowHeight };
    layout.play = { rightX, kRow1Y, right, playHeight };
    // Glide fills what the row leaves under Play and the gap.
    layout.glide = { rightX, kRow1Y + playHeight + kPageGap, right, std::max (rowHeight - playHeight - kPageGap, 0) };

    const int envelopeTop = kRow1Y + rowHeight + kPageGap;
    // Each envelope takes half the left column minus the gap, capped by the width the column
    // really gets.
    const int envelope = std::min (shown, (leftColumn - kPageGap) / 2);
    const int envelopeGap = std::min (shown - envelope, kPageGap);
    layout.volumeEnvelope = { kPageMargin, envelopeTop, envelope, kEnvelopeRowHeight };
    layout.filterEnvelope = { kPageMargin + envelope + envelopeGap, envelopeTop,
                              std::max (shown - envelope - envelopeGap, 0), kEnvelopeRowHeight };
    layout.scope = { rightX, envelopeTop, right, kEnvelopeRowHeight };

    const int stageTop = envelopeTop + kEnvelopeRowHeight + kPageGap;
    // Effect cards go left to right in `order`; entry 2 (the voice sum) and values outside 0..2
    // get no slot. With order {1, 0, 2}, distortion sits at the margin and the filter to its
    // right.
    const int half = (contentWidth - kPageGap) / 2;
    int stageX = kPageMargin;
    int rest = contentWidth;
    for (const int stage : order)
    {
        if (stage == 2 || stage < 0 || stage > 2)
            continue;
        const int stageWidth = std::max (std::min (rest, half), 0);
        layout.stages[(size_t) stage] = { stageX, stageTop, stageWidth, kStageRowHeight };
        // The gap is added only as far as width remains, so `rest` never goes below zero.
        const int step = stageWidth + std::min (rest - stageWidth, kPageGap);
        stageX += step;
        rest -= step;
    }
    layout.totalHeight = stageTop + kStageRowHeight;
    return layout;
}

EffectCard& SoundPane::fxCard (int stage)
{
    // Every stage other than 0 gives the distortion card.
    if (stage == 0)
        return filter;
    return distortion;
}

void SoundPane::fxDragStart (int stage, const juce::MouseEvent& e)
{
    dragStage = stage;
    auto& card = fxCard (stage);
    // Stops a slide still heading for the old slot, which would fight the mouse.
    juce::Desktop::getInstance().getAnimator().cancelAnimation (&card, false);
    // The grab point inside the card, so the card does not jump under the pointer.
    dragOffset = e.getEventRelativeTo (&card).getPosition();
    // Drawn above the other effect card without taking focus.
    card.toFront (false);
}

void SoundPane::fxDrag (const juce::MouseEvent& e)
{
    // Ignores drag events that did not begin with `fxDragStart`.
    if (dragStage < 0)
        return;
    auto& card = fxCard (dragStage);
    card.setTopLeftPosition (e.getEventRelativeTo (this).getPosition() - dragOffset);

    // The two entries of the shown order other than the dragged stage, in their present order.
    std::array<int, 2> others {};
    int count = 0;
    for (const int stage : shownOrder)
        if (stage != dragStage && count < 2)
            others[(size_t) count++] = stage;

    // Two candidates: the dragged stage before or after the first of the others, with the last
    // other kept third.
    const std::array<int, 3> first { dragStage, others[0], others[1] };
    const std::array<int, 3> second { others[0], dragStage, others[1] };
    const auto centre = card.getBounds().getCentre().toFloat();
    // How far the dragged card's centre is from the centre of its slot under a candidate order.
    const auto distance = [&] (const std::array<int, 3>& candidate) {
        const auto slot = layoutFor (getWidth(), candidate).stages[(size_t) dragStage].getCentre().toFloat();
        return std::hypot (slot.x - centre.x, slot.y - centre.y);
    };

    auto best = shownOrder;
    float bestDistance = std::numeric_limits<float>::max();
    // Picks the candidate whose slot lies nearest the card; on equal distances the first candidate
    // wins.
    for (const auto& candidate : { first, second })
    {
        const float candidateDistance = distance (candidate);
        if (candidateDistance < bestDistance)
        {
            bestDistance = candidateDistance;
            best = candidate;
        }
    }
    // Animated, so the other card slides to its new slot while the dragged one stays under the
    // mouse.
    showFxOrder (best, true);
}

void SoundPane::animateToSlot (juce::Component& card, juce::Rectangle<int> slot)
{
    // Full opacity, no proxy, starting at full speed and slowing to a stop over 140 ms.
    juce::Desktop::getInstance().getAnimator().animateComponent (&card, slot, 1.0f, kMoveMs, false, 1.0, 0.0);
}

void SoundPane::showFxOrder (const std::array<int, 3>& order, bool animate)
{
    if (! mup::isFxOrder (order))
        return;
    // Badges number the cards 1 to 3 by position; the voice sum has no card. Badges are updated
    // even when the order is unchanged.
    for (int i = 0; i < 3; ++i)
        if (order[(size_t) i] != 2)
            fxCard (order[(size_t) i]).setOrder (i + 1);
    // An unchanged order needs no new layout.
    if (order == shownOrder)
        return;
    shownOrder = order;
    // A page not yet laid out (width 0) falls to `resized`; the dragged card is never animated
    // here.
    if (animate && getWidth() > 0)
    {
        const auto layout = layoutFor (getWidth(), shownOrder);
        for (int stage = 0; stage < 2; ++stage)
            if (stage != dragStage)
                animateToSlot (fxCard (stage), layout.stages[(size_t) stage]);
    }
    else
    {
        // Places the cards at once and cancels their animations.
        resized();
    }
}

void SoundPane::fxDragEnd()
{
    if (dragStage < 0)
        return;
    const int stage = dragStage;
    // Cleared before animating, so later layouts treat the card like any other.
    dragStage = -1;
    // Slides the dropped card into its slot in the shown order.
    animateToSlot (fxCard (stage), layoutFor (getWidth(), shownOrder).stages[(size_t) stage]);
    // A drop that leaves the order unchanged writes nothing.
    if (shownOrder == preset.fx_order)
        return;
    // Stores the order, sends it to the engine and schedules a write.
    mup::setFxOrder (preset, shownOrder);
    applyStageOrder();
    persist();
}

//==============================================================================
void SoundPane::resized()
{
    MUP_TRACE_SCOPE ("SoundPane::resized");
    const auto layout = layoutFor (getWidth(), shownOrder);
    // The bar sits inside the preset card, inset by the card margin, one control high.
    if (presetBar != nullptr)
        presetBar->setBounds (layout.presetCard.getX() + controls::kCardMargin, layout.presetCard.getY() + controls::kCardMargin,
                              std::max (layout.presetCard.getWidth() - 2 * controls::kCardMargin, 0), controls::kControlHeight);
    oscillators.setBounds (layout.oscillators);
    play.setBounds (layout.play);
    glide.setBounds (layout.glide);
    volumeEnvelope.setBounds (layout.volumeEnvelope);
    filterEnvelope.setBounds (layout.filterEnvelope);
    scope.setBounds (layout.scope);

    // The card under the mouse stays where the drag put it.
    auto& animator = juce::Desktop::getInstance().getAnimator();
    for (int stage = 0; stage < 2; ++stage)
    {
        if (stage == dragStage)
            continue;
        auto& card = fxCard (stage);
        // A running slide would otherwise keep moving the card toward a slot from the old layout.
        animator.cancelAnimation (&card, false);
        card.setBounds (layout.stages[(size_t) stage]);
    }
}

void SoundPane::paint (juce::Graphics& g)
{
    MUP_TRACE_SCOPE ("SoundPane::paint");
    g.fillAll (MUPColors::COLOR_WINDOW);
    // Drawn before the children, so the shadows lie under the cards.
    sound::drawChildShadows (g, *this);
    // The preset card is drawn only while a bar is set; it is no child, so its shadow is drawn
    // here with the same 5 px offset.
    if (presetBar != nullptr)
    {
        const auto presetCard = layoutFor (getWidth(), shownOrder).presetCard;
        if (! presetCard.isEmpty())
        {
            g.setColour (MUPColors::COLOR_BORDER);
            g.fillRect (presetCard.translated (5, 5));
            card::drawCard (g, presetCard.toFloat());
        }
    }
}

void SoundPane::setPresetBar (juce::Component* bar)
{
    // A different earlier bar is taken off the page; the same bar set again stays.
    if (presetBar != nullptr && presetBar != bar)
        removeChildComponent (presetBar);
    presetBar = bar;
    if (bar != nullptr)
    {
        // `drawChildShadows` skips the bar; its shadow is the preset card's, drawn in `paint`.
        bar->getProperties().set ("noShadow", true);
        addAndMakeVisible (bar);
    }
    // Relays out so the bar gets its place on the preset card at once.
    resized();
}

} // namespace mup::ui
