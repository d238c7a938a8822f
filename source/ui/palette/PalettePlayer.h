// Playing the palette's keys: which chord sounds, the Toggle and Hold rules for computer keys (with
// the Hold mode's poll for keys gone up), keys held by MIDI notes, and the palette's side of a
// realtime chord path (its keys as a chordify map). It sounds nothing itself: chords go to the
// owner's hooks. Message thread only.
#pragma once

#include "core/mup_chordify.h"
#include "ui/palette/HeldPaletteKeys.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace mup
{
class SynthCore;
} // namespace mup

namespace mup::ui
{

class ChordDetails;
class PaletteModel;

class PalettePlayer : private juce::Timer
{
public:
    /** How often the Hold mode looks for released computer keys. */
    static constexpr int kHoldPollHz = 30;
    /** The octave the bass note under a palette chord is played in. */
    static constexpr int kBassLockOctave = 2;

    /** The keys come from `palette`, the voicing of the selected key from `strip`; `isKeyDown`
        answers whether a computer key (lower-case character) is down now. */
    PalettePlayer (SynthCore& synth, const PaletteModel& palette, const ChordDetails& strip,
                   const std::function<bool (int character)>& isKeyDown);
    ~PalettePlayer() override;

    //==============================================================================
    // What the player asks of its owner; each is assigned once.

    /** A chord starts sounding; `revoice`: the sounding key was re-voiced. */
    std::function<void (const std::vector<int>& notes, bool revoice)> onChordPlayed;
    std::function<void()> onChordReleased;
    /** The sounding state changed: the playing tile follows it. */
    std::function<void()> onSoundingChanged;
    /** The last held key went up; the player has fallen silent without calling a hook. */
    std::function<void()> onHeldKeysEmpty;
    /** Whether the palette is still the surface that sounds. */
    std::function<bool()> isActiveSurface;
    /** Selects a key and plays it, the way a new press does. */
    std::function<void (int key)> playKey;
    /** Before a held key is replayed: the strip returns to the palette's own chord. */
    std::function<void()> onReplay;

    //==============================================================================
    void setRootBass (bool on) { rootBass = on; }
    bool hasRootBass() const { return rootBass; }

    /** The notes the selected key would play now, bass note first when Root Bass is on. */
    std::vector<int> playbackMidis() const;
    /** Plays the selected key; the same chord again stops it. */
    void playSelectedKey();
    /** After an edit of the sounding key's voicing: sounds the new voicing, if anything sounds. */
    void resound();
    void silence (bool callHook);
    /** Stops the poll, forgets the computer keys and falls silent. */
    void release();
    /** Forgets every held key (the sound goes on) for a new set of `keyCount` keys. */
    void forgetHeldKeys (int keyCount);

    /** A computer key plays the laid-out `key`; false when the press is the repeat of a key
        still down, which plays nothing. */
    bool pressComputerKey (int key, int keyCode);
    /** One tick of the Hold-mode poll (the timer calls it 30 times a second while keys are held). */
    void pollHeldKeys();
    bool isHoldPollRunning() const { return isTimerRunning(); }

    void midiNoteOn (int note);
    void midiNoteOff (int note);
    void midiAllNotesOff();
    void replayNewestHeld();

    /** A realtime path sounds `notes` on the palette's keys (or nothing). */
    void mirrorSounding (bool playing, const std::vector<int>& notes);

    /** Writes the chord each MIDI note plays here (the nearest laid-out key of its pitch class) and
        the voicing options into a chordify map. Saved and locked keys keep their voicing; the
        others are voiced from the chord before. */
    void fillChordifyKeys (mup_chordify_map_t& map, int preferredOctave, float correctionSpeed) const;

    bool isSounding() const { return sounding; }
    const std::vector<int>& soundingNotes() const { return notesSounding; }
    const HeldPaletteKeys& heldKeys() const { return held; }
    /** Whether a key is held or a chord sounds. */
    bool isPadSounding() const;

private:
    void timerCallback() override;
    void heldKeysEmptied();
    void midiKeysEmptied();
    bool surfaceIsActive() const;
    void startSounding (const std::vector<int>& notes, bool revoice);

    SynthCore& synth;
    const PaletteModel& palette;
    const ChordDetails& strip;
    const std::function<bool (int)>& isKeyDown;

    bool rootBass = true;
    std::vector<int> notesSounding;
    bool sounding = false;
    HeldPaletteKeys held;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PalettePlayer)
    JUCE_DECLARE_NON_COPYABLE (PalettePlayer)
};

} // namespace mup::ui
