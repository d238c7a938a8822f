// The Scale tab: the key bar, the seven diatonic chords side by side, the chord details cards and a
// Print button. It plays the chosen degree through its owner (which sounds it), keeps the play
// marker on the sounding row, re-sends the chord when its voicing or the bass changes, follows key
// and scale changes, remembers a voicing per degree on request, tracks held digit keys in Hold mode
// and prints the scale's chords as a chord sheet. Message thread only.
#pragma once

#include "synth/SynthCore.h"
#include "ui/browser/ChordDetails.h"
#include "ui/browser/DiatonicChordColumn.h"
#include "ui/browser/KeyScaleToolbar.h"
#include "ui/controls/RuledButton.h"
#include "ui/palette/ChordSheet.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

namespace mup
{

class ChordsPane : public juce::Component
    , private juce::Timer
{
public:
    using VoicingState = ui::ChordDetails::VoicingState;

    /** One remembered voicing per scale degree 0..6. */
    class DegreeVoicingCache
    {
    public:
        void clear();
        /** A degree outside 0..6 is ignored. */
        void save (int degree, const VoicingState& state);
        /** Copies a valid slot into `state`; false (state untouched) for an empty slot or a bad degree. */
        bool load (int degree, VoicingState& state) const;

    private:
        struct Slot
        {
            VoicingState state;
            bool valid = false;
        };
        std::array<Slot, 7> slots {};
    };

    /** Whether the key with this code is down now. The application asks the windowing system;
        tests hold and release keys themselves. */
    using KeyDownQuery = std::function<bool (int keyCode)>;

    explicit ChordsPane (SynthCore& synth);
    ~ChordsPane() override;

    //==============================================================================
    // Callbacks, each optional.
    std::function<void (int delta)> onCycleTheme;
    std::function<void (bool flats)> onUseFlatsChanged;
    std::function<void (bool leftHanded)> onLeftHandedChanged;
    std::function<void (const std::vector<int>& midiNotes, bool revoice)> onChordPlayed;
    std::function<void()> onChordReleased;
    std::function<void (const juce::String& root, const juce::String& quality, const juce::StringArray& notes,
                        const juce::String& key, const juce::String& scale, const VoicingState& voicing)>
        onPerformanceChord;
    std::function<void()> onHeldKeysEmpty;
    std::function<bool()> isActiveSurface;

    //==============================================================================
    // Settings pushed in by the owner.
    void setShowKeybinds (bool show);
    void refreshKeybindTexts();
    void setUseJazzSymbols (bool jazz);
    void setPreferredOctave (int octave);
    void setOctaveCorrectionSpeed (float speed);
    void setVoicingPosition (float position);
    void setKeepPlayingOnScaleChange (bool keep) { keepPlayingOnScaleChange = keep; }
    void setUpdateChordOnScaleChange (bool update) { updateChordOnScaleChange = update; }
    void setUseFlats (bool flats);
    void setMidiBass (bool on);
    /** The octave is clamped to 0..8. */
    void setBassOctaveLock (bool on, int octave);
    void setLeftHanded (bool leftHanded);
    void cycleInversion (int delta);
    /** Forgets what the tab was sounding without touching the sound (another page took over). */
    void clearPlaybackState();

    //==============================================================================
    // Playing
    bool isAuditioning() const { return isSounding(); }
    /** Plays the degree when it is selected, else selects it (which plays it). */
    void playDegree (int degree);
    void releaseDegree() { handleChordRelease(); }
    /** The notes the selected chord sounds with: its voicing under the bass settings. */
    std::vector<int> playbackMidis() const;
    /** Plays the newest held degree again (the other chord page let its last key go). */
    void replayNewestHeld();
    /** Stops the hold poll, forgets held keys and silences the synthesizer. */
    void releasePlayback();
    /** The release of a held degree or row: acts in Hold mode once no digit key is held. */
    void handleChordRelease();

    //==============================================================================
    // Keys
    bool keyPressed (const juce::KeyPress& key) override;
    /** Replaces the key-state query of the hold poll; an empty query restores the system's. */
    void setKeyDownQuery (KeyDownQuery query);
    bool isHoldPollRunning() const { return isTimerRunning(); }
    /** One pass of the hold poll (30 times a second while a digit pressed in any mode is down). */
    void pollHeldKeys();
    const std::vector<int>& heldDegreeList() const { return heldDegrees; }

    //==============================================================================
    // Chord sheet
    chords::ChordSheet chordSheet() const;
    void printChordSheet();

    //==============================================================================
    // Sizes
    int naturalWidth() const;
    int naturalHeight() const;
    int naturalMinHeight() const { return naturalHeight(); }

    //==============================================================================
    // State, for the owner and for tests.
    bool isPlaying() const { return playing; }
    const std::vector<int>& playingNotes() const { return playingMidis; }
    const juce::String& playingChordRoot() const { return playingRoot; }
    const juce::String& playingChordQuality() const { return playingQuality; }
    bool midiBassEnabled() const { return midiBass; }
    bool bassOctaveLocked() const { return bassOctaveLock; }
    int bassLockedOctave() const { return bassLockOctave; }
    ui::DiatonicChordColumn& column() { return chordColumn; }
    ui::ChordDetails& chordDetails() { return details; }
    ui::RuledButton& printControl() { return printButton; }
    const DegreeVoicingCache& degreeVoicings() const { return voicingCache; }

    void paint (juce::Graphics&) override {}
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void visibilityChanged() override;

private:
    void timerCallback() override { pollHeldKeys(); }
    void wireCallbacks();
    bool scaleIsHeptatonic() const;
    void syncColumnFromToolbar (bool clearRemembered);
    void syncDetailsFromColumn();
    void playSelectedChord();
    void refreshPlaybackIfPlaying();
    void playVoicingIfChanged();
    void handleSelectionChanged();
    void updatePlaybackIndicator();
    void forgetPlayback();
    void silenceSynth();
    void raisePerformanceChord (const std::vector<int>& notes);
    /** Runs an action that may play, showing its result only after the chord left. */
    void soundFirst (const std::function<void()>& action);
    void playHeldDegree (int degree);
    bool isDigitDown (int degree) const;
    bool isSounding() const { return playing && ! playingMidis.empty(); }
    SynthCore::PlaybackMode playbackMode() const { return synth.playbackMode; }

    SynthCore& synth;

public:
    /** Hosted by the application toolbar; invisible inside the tab. */
    ui::KeyScaleToolbar keyBar { ui::KeyScaleToolbar::Style::Full };

private:
    ui::DiatonicChordColumn chordColumn;
    ui::ChordDetails details;
    ui::RuledButton printButton { "Print" };
    DegreeVoicingCache voicingCache;
    std::vector<int> playingMidis;
    bool playing = false;
    std::vector<int> heldDegrees;
    /** A digit's press was handled and its key has not been seen up since (in every mode). */
    bool degreeKeyDown[7] {};
    bool useJazzSymbols = false;
    bool keepPlayingOnScaleChange = false;
    bool updateChordOnScaleChange = true;
    juce::String playingRoot, playingQuality;
    bool midiBass = true;
    bool bassOctaveLock = true;
    int bassLockOctave = 2;
    KeyDownQuery keyIsDown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordsPane)
};

} // namespace mup
