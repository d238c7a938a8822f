/*
 * Builds the FX tab from four effect cards in a rack, copies the Sound page's preset into the
 * cards and writes each card's edits back into that preset. Loading runs under the `syncing` flag,
 * so the cards' edit handlers return early and loaded values are never written back. Each edit
 * hands the whole effects part to the synthesizer and has the Sound page persist it. While the
 * pane shows, a frame timer runs `tick`; when only its window hides it, a juce::Timer polls until
 * it shows again and then restarts everything through `pageShown`.
 */
#include "ui/sound/FxPane.h"

#include "persistence/SynthPresets.h"
#include "synth/FxChain.h"
#include "theme/MupDesign.h"
#include "ui/sound/detail/FrameBeat.h"
#include "ui/sound/detail/ShowingCheck.h"

#include <algorithm>
#include <cmath>

namespace mup::ui
{
namespace
{
// Samples copied from the synthesizer's input waveform on each tick; `inputWave` is sized to this
// in the constructor.
constexpr int kInputSamples = 1024;
// At or below this input level the analog delay card keeps its last waveform instead of taking a
// near-silent one.
constexpr float kWaveFloor = 0.02f;

// Walks the whole subtree, so no control in the rack takes keyboard focus on a click; children
// added after the call are not covered.
void neverTakeFocus (juce::Component& c)
{
    c.setWantsKeyboardFocus (false);
    c.setMouseClickGrabsKeyboardFocus (false);
    for (auto* child : c.getChildren())
        neverTakeFocus (*child);
}

bool has (const std::vector<int>& chain, int id)
{
    return std::find (chain.begin(), chain.end(), id) != chain.end();
}

/** Runs a block with a flag set, and restores the flag's previous value afterwards. */
struct FlagScope
{
    // Saving the old value lets scopes nest: an inner scope's exit restores true, not false, while
    // an outer scope is still open.
    explicit FlagScope (bool& f)
        : flag (f)
        , saved (f)
    {
        flag = true;
    }
    ~FlagScope() { flag = saved; }
    bool& flag;
    bool saved;
};
} // namespace

FxPane::FxPane (SynthCore& synth, SoundPane& page)
    : core (synth)
    , soundPane (page)
    , inputWave ((size_t) kInputSamples, 0.0f)
{
    // The colour is read through its pointer on every call, so a later change to the MUPColors
    // value shows without rebuilding the rack. The icon reuses the effect id. The rack is declared
    // after the cards, so it is destroyed before the cards its entries point to.
    auto effect = [] (int id, const char* name, juce::Colour* colour, EffectCard& card, int span, int height) {
        EffectRack::Effect e;
        e.id = id;
        e.name = name;
        e.icon = id;
        e.colour = [colour] { return *colour; };
        e.card = &card;
        e.handle = &card.orderHandle;
        e.setOrder = [&card] (int order) { card.setOrder (order); };
        e.span = span;
        e.height = height;
        return e;
    };
    // Reverb takes a span of 2; the other three cards take a span of 1.
    rack.addEffect (effect (kReverb, "Reverb", &MUPColors::COLOR_REVERB_CURVE, reverb, 2, 336));
    rack.addEffect (effect (kDigitalDelay, "Digital Delay", &MUPColors::COLOR_DELAY_CURVE, digitalDelay, 1, 332));
    rack.addEffect (effect (kAnalogDelay, "Analog Delay", &MUPColors::COLOR_ANALOG_DELAY_CURVE, analogDelay, 1, 332));
    rack.addEffect (effect (kChorus, "Chorus", &MUPColors::COLOR_CHORUS_CURVE, chorus, 1, 332));

    // The shadow is a border-coloured copy of the rectangle shifted 5 pixels right and down; an
    // empty rectangle paints nothing.
    rack.paintShadow = [] (juce::Graphics& g, juce::Rectangle<int> r) {
        if (r.getWidth() > 0 && r.getHeight() > 0)
        {
            g.setColour (MUPColors::COLOR_BORDER);
            g.fillRect (r.translated (5, 5));
        }
    };
    // The margin of 5 matches the shadow's 5-pixel offset.
    rack.setBackdropMargin (5);
    rack.onChainChange = [this] (const std::vector<int>& chain) { chainEdited (chain); };
    addAndMakeVisible (rack);

    // Each card's Mix knob takes 35 as its default value.
    for (auto* knob : { &reverb.mixKnob, &digitalDelay.mixKnob, &analogDelay.mixKnob, &chorus.mixKnob })
        knob->defaultValue = kMixResetValue;

    reverb.onChange = [this] { reverbEdited(); };
    digitalDelay.onChange = [this] { delayEdited(); };
    analogDelay.onChange = [this] { analogEdited(); };
    chorus.onChange = [this] { chorusEdited(); };

    // Runs after every card is in the rack, since only children that exist now are reached.
    neverTakeFocus (rack);
    showSound();
}

FxPane::~FxPane()
{
    // Stops the window poll before the members it uses are destroyed.
    stopTimer();
}

//==============================================================================
void FxPane::showSound()
{
    // `syncing` stays true for the whole load, so any change callback a setter or `setChain` still
    // fires ends early in its handler.
    const FlagScope scope (syncing);
    const auto& p = soundPane.getPreset();
    constexpr auto quiet = juce::dontSendNotification;

    reverb.powerSwitch.setToggleState (p.reverb_enabled, quiet);
    // The preset keeps fractions from 0 to 1 and the knobs show percent, hence the factor 100 here
    // and the division by 100 in the edit handlers; times are likewise kept in seconds and shown
    // in milliseconds.
    reverb.sizeKnob.setValue (p.reverb_size * 100.0, quiet);
    reverb.decayKnob.setValue (p.reverb_decay, quiet);
    reverb.preDelayKnob.setValue (p.reverb_pre_delay, quiet);
    reverb.dampingKnob.setValue (p.reverb_damping, quiet);
    reverb.lowCutKnob.setValue (p.reverb_low_cut, quiet);
    reverb.mixKnob.setValue (p.reverb_mix * 100.0, quiet);
    reverb.repaint();

    digitalDelay.setTempo (core.tempoBpm);
    digitalDelay.powerSwitch.setToggleState (p.delay_enabled, quiet);
    digitalDelay.pingPongSwitch.setToggleState (p.delay_ping_pong, quiet);
    digitalDelay.showTime (p.delay_sync, p.delay_division, p.delay_time * 1000.0);
    digitalDelay.feedbackKnob.setValue (p.delay_feedback * 100.0, quiet);
    digitalDelay.toneKnob.setValue (p.delay_tone, quiet);
    digitalDelay.mixKnob.setValue (p.delay_mix * 100.0, quiet);
    digitalDelay.repaint();

    analogDelay.powerSwitch.setToggleState (p.analog_enabled, quiet);
    analogDelay.freezeSwitch.setToggleState (p.analog_freeze, quiet);
    analogDelay.timeKnob.setValue (p.analog_time * 1000.0, quiet);
    analogDelay.feedbackKnob.setValue (p.analog_feedback * 100.0, quiet);
    analogDelay.warmthKnob.setValue (p.analog_warmth * 100.0, quiet);
    analogDelay.wobbleKnob.setValue (p.analog_wobble * 100.0, quiet);
    analogDelay.mixKnob.setValue (p.analog_mix * 100.0, quiet);
    analogDelay.repaint();

    chorus.powerSwitch.setToggleState (p.chorus_enabled, quiet);
    chorus.setVoices (p.chorus_voices, quiet);
    chorus.rateKnob.setValue (p.chorus_rate, quiet);
    chorus.depthKnob.setValue (p.chorus_depth, quiet);
    chorus.widthKnob.setValue (p.chorus_width * 100.0, quiet);
    chorus.mixKnob.setValue (p.chorus_mix * 100.0, quiet);
    chorus.repaint();

    // Heights are compared at the current width so that `onHeightChange` fires only when the new
    // chain really changes the rack's height.
    const int rackWidth = rackWidthFor (getWidth());
    const int before = rack.heightForWidth (rackWidth);
    rack.setChain (p.fx_rack, false);
    if (rack.heightForWidth (rackWidth) != before && onHeightChange)
        onHeightChange();
}

void FxPane::push()
{
    // The whole effects part is sent on each edit, not only the field that changed.
    mup::chords::applyFxChain (core, soundPane.getPreset());
    soundPane.persist();
}

void FxPane::chainEdited (const std::vector<int>& chain)
{
    if (syncing)
        return;
    // The chain passes through `cleanFxRack` before it is stored; the height is always re-asked,
    // since a chain edit can move cards between rows.
    soundPane.getPreset().fx_rack = mup::cleanFxRack (chain);
    push();
    if (onHeightChange)
        onHeightChange();
}

void FxPane::reverbEdited()
{
    if (syncing)
        return;
    auto& p = soundPane.getPreset();
    p.reverb_enabled = reverb.powerSwitch.getToggleState();
    p.reverb_decay = (float) reverb.decayKnob.getValue();
    p.reverb_size = (float) (reverb.sizeKnob.getValue() / 100.0);
    p.reverb_pre_delay = (float) reverb.preDelayKnob.getValue();
    p.reverb_damping = (float) reverb.dampingKnob.getValue();
    p.reverb_low_cut = (float) reverb.lowCutKnob.getValue();
    p.reverb_mix = (float) (reverb.mixKnob.getValue() / 100.0);
    push();
}

void FxPane::delayEdited()
{
    if (syncing)
        return;
    auto& p = soundPane.getPreset();
    p.delay_enabled = digitalDelay.powerSwitch.getToggleState();
    p.delay_ping_pong = digitalDelay.pingPongSwitch.getToggleState();
    p.delay_sync = digitalDelay.syncSwitch.getToggleState();
    // With sync on, the time knob holds a division index, rounded and clamped to 0..7 (3.6 gives
    // 4); with sync off it holds milliseconds (250 gives 0.25 s). Only one of the two fields is
    // written, so the other keeps its last value.
    if (p.delay_sync)
        p.delay_division = std::clamp ((int) std::lround (digitalDelay.timeKnob.getValue()), 0, 7);
    else
        p.delay_time = (float) (digitalDelay.timeKnob.getValue() / 1000.0);
    p.delay_feedback = (float) (digitalDelay.feedbackKnob.getValue() / 100.0);
    p.delay_tone = (float) digitalDelay.toneKnob.getValue();
    p.delay_mix = (float) (digitalDelay.mixKnob.getValue() / 100.0);
    push();
}

void FxPane::analogEdited()
{
    if (syncing)
        return;
    auto& p = soundPane.getPreset();
    p.analog_enabled = analogDelay.powerSwitch.getToggleState();
    p.analog_freeze = analogDelay.freezeSwitch.getToggleState();
    p.analog_time = (float) (analogDelay.timeKnob.getValue() / 1000.0);
    p.analog_feedback = (float) (analogDelay.feedbackKnob.getValue() / 100.0);
    p.analog_warmth = (float) (analogDelay.warmthKnob.getValue() / 100.0);
    p.analog_wobble = (float) (analogDelay.wobbleKnob.getValue() / 100.0);
    p.analog_mix = (float) (analogDelay.mixKnob.getValue() / 100.0);
    push();
}

void FxPane::chorusEdited()
{
    if (syncing)
        return;
    auto& p = soundPane.getPreset();
    p.chorus_enabled = chorus.powerSwitch.getToggleState();
    p.chorus_voices = chorus.voices();
    p.chorus_rate = (float) chorus.rateKnob.getValue();
    p.chorus_depth = (float) chorus.depthKnob.getValue();
    p.chorus_width = (float) (chorus.widthKnob.getValue() / 100.0);
    p.chorus_mix = (float) (chorus.mixKnob.getValue() / 100.0);
    push();
}

//==============================================================================
void FxPane::feedFrame()
{
    if (! sound::detail::isShowing (*this))
    {
        // The window was minimised, or the page hidden. A window that is restored tells the page
        // nothing, so while only the window hides it the page looks again a few times a second,
        // and starts the cards' animations again once it shows.
        feed.stop();
        if (sound::detail::showsWhileItsWindowDoes (*this))
            startTimer (kWindowCheckMs);
        return;
    }
    tick();
}

// Stops once the page shows, restarting it through `pageShown`, or once the page itself is hidden,
// after which `visibilityChanged` takes over.
void FxPane::timerCallback()
{
    if (sound::detail::isShowing (*this))
    {
        stopTimer();
        pageShown();
    }
    else if (! sound::detail::showsWhileItsWindowDoes (*this))
    {
        stopTimer();
    }
}

void FxPane::tick()
{
    // The tempo is set only when it moves by more than 0.01 BPM, not on every frame.
    if (std::abs (digitalDelay.getTempo() - core.tempoBpm) > 0.01)
        digitalDelay.setTempo (core.tempoBpm);
    const auto& chain = rack.getChain();
    // The chorus phase is fetched only while the chorus is in the chain.
    if (has (chain, kChorus))
        chorus.setPhase (core.fx.getChorusPhase());

    // The buffer is filled on every tick; only the analog delay card, and only when the level is
    // high enough, takes it.
    const float level = core.fx.copyInputWave (inputWave.data(), kInputSamples);
    if (level > kWaveFloor && has (chain, kAnalogDelay))
        analogDelay.setInputWave (inputWave.data(), kInputSamples);

    // The peak follows rises at once and decays by 15% per tick: 0.4 falls to 0.34 on the next
    // silent tick.
    const float prev = peak;
    peak = std::max (level, prev * 0.85f);
    // A hit needs a level above 0.05 and above 1.5 times the decayed peak plus 0.02: with a peak
    // of 0.1, 0.17 is the threshold. A level of 0.3 gives a hit of 0.6 to the delays and 0.36 to
    // the chorus.
    if (level > 0.05f && level > prev * 1.5f + 0.02f)
    {
        const float hit = std::min (level * 2.0f, 1.0f);
        digitalDelay.noteHit (hit);
        analogDelay.noteHit (hit);
        chorus.noteHit (hit * 0.6f);
    }
}

void FxPane::visibilityChanged()
{
    // Any window poll ends here, since the pane's own visibility has changed.
    stopTimer();
    if (isShowing())
        feed.start (kFeedRate);
    else
        feed.stop();
}

void FxPane::pageShown()
{
    if (! isShowing())
        return;
    feed.start (kFeedRate);
    digitalDelay.setTempo (core.tempoBpm);
    // The cards' `visibilityChanged` is called directly so that their animations start again,
    // because a restored window notifies them of nothing.
    for (juce::Component* card : std::initializer_list<juce::Component*> { &reverb, &digitalDelay, &analogDelay, &chorus })
    {
        card->visibilityChanged();
        card->repaint();
    }
}

int FxPane::heightForWidth (int width) const
{
    // The rack is given the width minus 27, at least 1, and 11 is added to its height.
    return rack.heightForWidth (rackWidthFor (width)) + 11;
}

void FxPane::paint (juce::Graphics& g)
{
    g.fillAll (MUPColors::COLOR_WINDOW);
}

void FxPane::resized()
{
    const int w = rackWidthFor (getWidth());
    // The rack's height comes from its own `heightForWidth` at the same width, so the layout
    // matches what `heightForWidth` reports.
    rack.setBounds (16, 0, w, rack.heightForWidth (w));
}

} // namespace mup::ui
