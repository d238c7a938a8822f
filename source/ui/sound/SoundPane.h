// The Sound tab: the one sound the user edits (a synth preset held by value), its cards, and every
// write of the sound to the synthesizer and to the preference "sound_state" (400 ms after the last
// edit, and when the page goes). The FX page edits the effects part of the same preset through
// `getPreset` and `persist`.
//
// The shell (main content) creates the page with the synthesizer, assigns the hooks, calls
// `loadSynthPrefs` once during start-up, `syncFromAudioEngine` when the tab is shown and after it
// changed portamento or the play mode, `capturePresetState`/`applyPresetState` for synth presets
// and the undo of settings, `setPlayState`, `setEffectiveCutoff`, `setPresetBar` for the toolbar's
// preset bar, and `heightForWidth` for its scroll page. It destroys the page before the synthesizer.
#pragma once

#include "persistence/SynthPresets.h"
#include "synth/SynthCore.h"
#include "ui/sound/DistortionCard.h"
#include "ui/sound/EnvelopeCard.h"
#include "ui/sound/FilterCard.h"
#include "ui/sound/GlideCard.h"
#include "ui/sound/OscillatorsCard.h"
#include "ui/sound/OutputScopeCard.h"
#include "ui/sound/PlayCard.h"
#include "ui/sound/ShadowFollower.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace mup::ui
{

class SoundPane : public juce::Component
{
public:
    /** The card grid for one width and stage order; the stage rectangles are indexed by stage
        (0 filter, 1 distortion; the voice sum has no card). */
    struct Layout
    {
        juce::Rectangle<int> presetCard, oscillators, play, glide, volumeEnvelope, filterEnvelope, scope;
        std::array<juce::Rectangle<int>, 3> stages;
        int totalHeight = 0;
    };

    /** How long the persist timer waits after the last edit. */
    static constexpr int kPersistDelayMs = 400;
    /** Card moves of the stage drag. */
    static constexpr int kMoveMs = 140;

    explicit SoundPane (SynthCore& core);
    ~SoundPane() override;

    //==============================================================================
    // Hooks the shell assigns.
    std::function<void()> onShown;
    /** The Glide card's switch was flipped; the shell sets portamento, then calls syncFromAudioEngine. */
    std::function<void (bool)> onPortamentoChange;
    /** The Play card's mode: Toggle or Hold. */
    std::function<void (SynthCore::PlaybackMode)> onPlayModeChange;
    std::function<void (bool)> onRootBassChange;

    //==============================================================================
    // The sound.
    /** The stored sound (or the legacy keys' sound) applied to the synthesizer and shown. */
    void loadSynthPrefs();
    /** The page's sound named "Preset", with the synthesizer's volume and portamento. */
    mup::SynthPreset capturePresetState() const;
    void applyPresetState (const mup::SynthPreset& preset);
    /** Reads the synthesizer's settings back into the sound and shows them; persists nothing. */
    void syncFromAudioEngine();
    void applyToEngine();
    void applyEnvelopes();
    /** (Re)starts the 400 ms persist timer. */
    void persist();
    void persistNow();
    bool isPersistPending() const { return persistTimer.isTimerRunning(); }

    /** The sound; the FX page edits its effects part and then calls `persist`. */
    mup::SynthPreset& getPreset() { return preset; }
    const mup::SynthPreset& getPreset() const { return preset; }
    SynthCore& getSynth() { return core; }

    //==============================================================================
    // The page.
    /** Pushes the sound into every card without notification, then calls `onShown`. */
    void showSound();
    /** Mirrors the toolbar's play mode and bass setting on the Play card; every mode but Toggle
        shows as Hold. */
    void setPlayState (SynthCore::PlaybackMode mode, bool rootBass);
    /** A live cutoff on the Filter card while the filter envelope or key tracking moves it. */
    void setEffectiveCutoff (float hz);
    /** Places the toolbar's synth-preset bar on the page's preset card (null removes it). */
    void setPresetBar (juce::Component* bar);
    juce::Component* getPresetBar() const { return presetBar; }

    int heightForWidth (int width) const;
    /** The height at the page's natural width of 1100 px: what the layout computes there. */
    int naturalHeight() const;
    Layout layoutFor (int width, const std::array<int, 3>& order) const;

    /** The Filter card for stage 0, the Distortion card otherwise. */
    EffectCard& fxCard (int stage);
    void fxDragStart (int stage, const juce::MouseEvent& e);
    void fxDrag (const juce::MouseEvent& e);
    void fxDragEnd();
    /** Shows an order (badges, card slots); anything but a permutation of 0, 1, 2 is ignored. */
    void showFxOrder (const std::array<int, 3>& order, bool animate);
    const std::array<int, 3>& getShownOrder() const { return shownOrder; }
    int getDragStage() const { return dragStage; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    class PersistTimer : public juce::Timer
    {
    public:
        std::function<void()> callback;

    private:
        void timerCallback() override
        {
            stopTimer();
            if (callback)
                callback();
        }
    };

    void configureCards();
    void oscillatorsEdited();
    void envelopeEdited (int index);
    void filterEdited();
    void distortionEdited();
    void glideEdited();
    void limitEdited();
    void tapEdited();
    void applyOscillators();
    void applyFilter();
    void applyDistortion();
    void applyStageOrder();
    void updateOsc2Reference();
    void animateToSlot (juce::Component& card, juce::Rectangle<int> slot);

    PersistTimer persistTimer;
    SynthCore& core;
    mup::SynthPreset preset;

public:
    // The cards, in the order of the page's children. The shell's snapshots and the tests reach
    // them; the page reads them in their `onChange` and writes them when it shows the sound.
    OscillatorsCard oscillators;
    PlayCard play;
    GlideCard glide;
    EnvelopeCard volumeEnvelope { 1 };
    EnvelopeCard filterEnvelope { 2 };
    OutputScopeCard scope;
    FilterCard filter;
    DistortionCard distortion;

private:
    mup::chords::cards::ShadowFollower shadows;
    std::array<int, 3> shownOrder { 1, 0, 2 };
    int dragStage = -1;
    juce::Point<int> dragOffset;
    bool syncing = false;
    juce::Component* presetBar = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundPane)
};

} // namespace mup::ui
