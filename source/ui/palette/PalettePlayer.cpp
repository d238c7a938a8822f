/*
 * Tracks which palette chord sounds and reports every change through its callbacks. The notes come
 * from the chord strip's current voicing. Computer keys pressed are recorded in `held` and polled
 * by a timer through `isKeyDown`, because a release is noticed only by polling. MIDI notes map to
 * key indices with the same record. When the last held key goes up the chord is silenced, and when
 * the newest key goes up the next newest is replayed. `fillChordifyKeys` exports the same
 * key-to-chord mapping for the core.
 */
#include "ui/palette/PalettePlayer.h"

#include "core/MusicTheory.h"
#include "core/PaletteKeys.h"
#include "persistence/ChordText.h"
#include "synth/SynthCore.h"
#include "ui/browser/ChordDetails.h"
#include "ui/browser/ChordVoicing.h"
#include "ui/palette/PaletteModel.h"

#include <algorithm>
#include <iterator>

namespace mup::ui
{

PalettePlayer::PalettePlayer (SynthCore& synthToUse, const PaletteModel& paletteToPlay, const ChordDetails& stripToUse,
                              const std::function<bool (int)>& keyDownQuery)
    : synth (synthToUse)
    , palette (paletteToPlay)
    , strip (stripToUse)
    , isKeyDown (keyDownQuery)
{
}

PalettePlayer::~PalettePlayer()
{
    // Polling stops before the members the timer callback reads are destroyed.
    stopTimer();
}

//==============================================================================
std::vector<int> PalettePlayer::playbackMidis() const
{
    // An empty strip yields no notes, which callers treat as a reason to silence.
    if (strip.isEmpty())
        return {};
    return mup::playbackMidisWithSub (strip.chordRootPc(), strip.voicingMidiNotes(), rootBass, kBassLockOctave);
}

void PalettePlayer::silence (bool callHook)
{
    // State is cleared before the hooks run. `callHook` is false on the held-keys paths, which
    // report through `onHeldKeysEmpty` or replay instead.
    sounding = false;
    notesSounding.clear();
    if (onSoundingChanged)
        onSoundingChanged();
    if (callHook && onChordReleased)
        onChordReleased();
}

void PalettePlayer::startSounding (const std::vector<int>& notes, bool revoice)
{
    sounding = true;
    notesSounding = notes;
    // `onChordPlayed` may destroy this player, so the weak reference is checked before the next
    // callback.
    const juce::WeakReference<PalettePlayer> alive (this);
    if (onChordPlayed)
        onChordPlayed (notes, revoice);
    if (alive != nullptr && onSoundingChanged)
        onSoundingChanged();
}

void PalettePlayer::playSelectedKey()
{
    if (! palette.isValidKey (palette.selectedKey))
        return;
    const auto notes = playbackMidis();
    if (notes.empty())
    {
        silence (true);
        return;
    }
    // Pitch classes are compared, so the same chord in another voicing also stops it.
    if (sounding && mup::samePitchClassSet (notes, notesSounding))
    {
        silence (true); // the same chord again stops it
        return;
    }
    startSounding (notes, false);
}

void PalettePlayer::resound()
{
    // A resound happens only while something sounds, by this player's flag or by voices still
    // active in the bank.
    if (! sounding && ! synth.bank.hasActiveVoices())
        return;
    const auto notes = playbackMidis();
    if (notes.empty())
    {
        silence (true);
        return;
    }
    // Identical notes are not retriggered; any difference, even in octave, restarts with `revoice`
    // true.
    if (notes == notesSounding)
        return;
    startSounding (notes, true);
}

void PalettePlayer::release()
{
    stopTimer();
    // Only computer keys are forgotten; held MIDI keys stay recorded.
    held.clearComputerKeys();
    silence (true);
}

void PalettePlayer::forgetHeldKeys (int keyCount)
{
    stopTimer();
    held.reset (keyCount);
}

bool PalettePlayer::isPadSounding() const
{
    if (held.hasComputerKeys() || held.hasMidiKeys())
        return true;
    return sounding;
}

void PalettePlayer::mirrorSounding (bool playing, const std::vector<int>& notes)
{
    // Sets the state from outside without firing any callback.
    sounding = playing && ! notes.empty();
    notesSounding = sounding ? notes : std::vector<int> {};
}

//==============================================================================
bool PalettePlayer::pressComputerKey (int key, int keyCode)
{
    // A key held down repeats its press; only a new press plays. In Toggle mode a repeat would
    // turn the chord off and on at the repeat rate; a key the system does not report as down
    // cannot be repeating, so its press counts as a new one.
    const auto character = (int) juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) keyCode);
    if (synth.playbackMode == SynthCore::PlaybackMode::Hold)
    {
        // In Hold mode, a key already held is a repeat.
        if (held.isComputerKeyHeld (key))
            return false;
        held.pressComputerKey (key, character);
    }
    else
    {
        // A toggle key counts as a repeat only if it is both recorded and reported down; without
        // an `isKeyDown` query, every press is new.
        if (held.isToggleKeyDown (key) && isKeyDown && isKeyDown (character))
            return false;
        held.pressToggleKey (key, character);
    }
    // Each accepted press restarts polling so that its release is noticed.
    startTimerHz (kHoldPollHz);
    return true;
}

void PalettePlayer::timerCallback()
{
    pollHeldKeys();
}

bool PalettePlayer::surfaceIsActive() const
{
    // With no activity query set, the surface always counts as active.
    return ! isActiveSurface || isActiveSurface();
}

void PalettePlayer::pollHeldKeys()
{
    const int previous = held.newestComputerKey();
    const bool heldBefore = held.hasComputerKeys();
    const int removed = held.releaseComputerKeys (isKeyDown);
    held.releaseToggleKeys (isKeyDown);
    if (! held.hasComputerKeys() && ! held.hasToggleKeys())
        stopTimer();

    if (held.hasComputerKeys())
    {
        const int newest = held.newestComputerKey();
        // If nothing was released, or an older key went up, the current chord keeps sounding.
        // Example: hold A, then B; releasing B leaves A newest, so A plays again.
        if (removed == 0 || newest == previous)
            return;
        if (! surfaceIsActive())
            return;
        playKey (newest);
        return;
    }

    // Keys pressed in Toggle mode hold nothing: only the last Hold-mode key going up releases.
    if (! heldBefore)
        return;
    // The last computer key went up but MIDI keys are still held, so they take over.
    if (held.hasMidiKeys())
    {
        if (! surfaceIsActive())
            return;
        replayNewestHeld();
        return;
    }
    heldKeysEmptied();
}

void PalettePlayer::heldKeysEmptied()
{
    silence (false);
    if (onHeldKeysEmpty)
        onHeldKeysEmpty();
}

//==============================================================================
void PalettePlayer::midiNoteOn (int note)
{
    const int index = mup::pianoKeyIndexForMidiNote (note, palette.firstNote, palette.keyCount());
    // Notes outside the laid-out keys, and keys already pressed, are ignored.
    if (! palette.isLaidOut (index) || ! held.pressMidiKey (index))
        return;
    playKey (index);
}

void PalettePlayer::midiNoteOff (int note)
{
    const int index = mup::pianoKeyIndexForMidiNote (note, palette.firstNote, palette.keyCount());
    // A release of a key never recorded does nothing.
    if (! held.releaseMidiKey (index))
        return;
    if (! held.hasMidiKeys())
        midiKeysEmptied();
}

void PalettePlayer::midiAllNotesOff()
{
    if (! held.hasMidiKeys())
        return;
    held.clearMidiKeys();
    midiKeysEmptied();
}

void PalettePlayer::midiKeysEmptied()
{
    // With no computer key held either, everything is released.
    if (! held.hasComputerKeys())
    {
        heldKeysEmptied();
        return;
    }
    if (! surfaceIsActive())
        return;
    replayNewestHeld();
}

void PalettePlayer::replayNewestHeld()
{
    if (onReplay)
        onReplay();
    silence (false);
    if (held.hasComputerKeys())
    {
        const int newest = held.newestComputerKey();
        // The newest computer key is replayed only if it is still laid out.
        if (palette.isLaidOut (newest))
            playKey (newest);
    }
    else if (held.hasMidiKeys())
    {
        // With MIDI keys alone, the selected key is replayed.
        playSelectedKey();
    }
}

//==============================================================================
void PalettePlayer::fillChordifyKeys (mup_chordify_map_t& map, int preferredOctave, float correctionSpeed) const
{
    map.preferred_octave = (std::int8_t) preferredOctave;
    map.octave_weight = correctionSpeed;
    map.add_root_bass = rootBass ? 1 : 0;
    map.bass_octave = (std::int8_t) kBassLockOctave;

    // Every note's entry is reset, and it stays disabled unless its key is laid out.
    for (int note = 0; note < MUP_CHORDIFY_NOTES; ++note)
    {
        auto& entry = map.entries[note];
        entry = {};
        const int index = mup::pianoKeyIndexForMidiNote (note, palette.firstNote, palette.keyCount());
        if (! palette.isLaidOut (index))
            continue;

        // A laid-out key without a chord still takes the note: it releases what sounds, as a
        // MIDI note on that key does.
        entry.enabled = 1;
        entry.key_index = (std::uint8_t) index;
        const auto i = (size_t) index;
        const auto& key = palette.paletteKeys[i];
        if (key.root.empty())
            continue;

        auto intervals = mup::qualityIntervals (key.quality);
        // An unknown quality plays the root alone.
        if (intervals.empty())
            intervals = { 0 };
        entry.root = (std::uint8_t) rootPcForRoot (juce::String (key.root));
        // Intervals beyond the entry's array are dropped; each is clamped to 0..127.
        entry.count = (std::uint8_t) std::min<size_t> (intervals.size(), std::size (entry.intervals));
        for (size_t k = 0; k < entry.count; ++k)
            entry.intervals[k] = (std::uint8_t) std::clamp (intervals[k], 0, 127);

        // A voicing is fixed only for a saved or locked key that has a saved voicing. Other keys
        // use the strip's default octave, with the step left at zero by the reset above.
        const bool kept = palette.savedFlags[i] || palette.lockedFlags[i];
        if (kept && palette.savedVoicings[i])
        {
            entry.fixed = 1;
            entry.step = (std::int16_t) palette.savedVoicings[i]->inversionStep;
            entry.octave = (std::int8_t) palette.savedVoicings[i]->baseOctave;
        }
        else
        {
            entry.octave = (std::int8_t) strip.defaultBaseOctave();
        }
    }
}

} // namespace mup::ui
