// Playing the palette: computer keys (with the Hold mode's poll), mouse clicks and MIDI notes, the
// Toggle rule, releasing and replaying held keys, the mirror of a chord played on another tab, and
// the palette's side of a realtime chord path (its keys as a chordify map, its chords mirrored).
#include "ui/palette/ProgressionPane.h"

#include "core/MusicTheory.h"
#include "persistence/ChordText.h"
#include "persistence/KeybindMap.h"
#include "synth/SynthCore.h"
#include "ui/browser/ChordVoicing.h"

#include <algorithm>
#include <iterator>

namespace mup::ui
{
namespace
{
// Expects an upper-case letter and accepts the key code in either case, but only with the command
// modifier down.
bool isCommandKey (const juce::KeyPress& key, char letter)
{
    const auto code = key.getKeyCode();
    return key.getModifiers().isCommandDown()
           && (code == letter || code == juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) letter));
}

bool matchesBinding (const juce::KeyPress& key, const char* actionId)
{
    return mup::KeybindMap::instance().matches (key, actionId);
}
} // namespace

//==============================================================================
std::vector<int> ProgressionPane::playbackMidis() const
{
    // With an empty strip there is nothing to play; otherwise the voicing is taken with a root
    // bass note at kBassLockOctave added when bassOn is set.
    if (chordStrip.isEmpty())
        return {};
    return mup::playbackMidisWithSub (chordStrip.chordRootPc(), chordStrip.voicingMidiNotes(), bassOn, kBassLockOctave);
}

void ProgressionPane::silence (bool callHook)
{
    // State is cleared before the hook runs, so onChordReleased sees nothing sounding. callHook
    // false is for paths that go on to replay or report by another route.
    sounding = false;
    notesSounding.clear();
    setPlayingTile (-1);
    if (callHook && onChordReleased)
        onChordReleased();
}

void ProgressionPane::setPlayingTile (int key)
{
    keyboard.setPlayingTileKey (key);
}

void ProgressionPane::playSelectedKey()
{
    if (! hasValidSelection())
        return;
    const auto notes = playbackMidis();
    if (notes.empty())
    {
        silence (true);
        return;
    }
    // Toggle rule: the same pitch-class set replayed while sounding stops it, whatever the
    // voicing. Example: C-E-G sounding and E-G-C played again gives the same set, so it goes
    // silent.
    if (sounding && mup::samePitchClassSet (notes, notesSounding))
    {
        silence (true); // the same chord again stops it
        return;
    }
    sounding = true;
    notesSounding = notes;
    // onChordPlayed may lead to the pane's deletion, hence the check before touching the keyboard.
    const juce::Component::SafePointer<ProgressionPane> alive (this);
    if (onChordPlayed)
        onChordPlayed (notes, false);
    if (alive != nullptr)
        updatePlayingTile();
}

void ProgressionPane::releasePlayback()
{
    // Ends any mirror first so the strip shows the palette again, then stops the poll, forgets
    // held computer keys and goes silent with the release hook.
    endMirror();
    stopTimer();
    held.clearComputerKeys();
    silence (true);
}

void ProgressionPane::clearPlaybackStateOnly()
{
    silence (false);
}

void ProgressionPane::resoundAfterStripEdit()
{
    // Resounds only when something is already playing, by the pane's flag or by the synth's active
    // voices; an edit on a silent strip stays silent.
    if (! sounding && ! synth.bank.hasActiveVoices())
        return;
    const auto notes = playbackMidis();
    if (notes.empty())
    {
        silence (true);
        return;
    }
    // Compared note by note, not by pitch class, so a new inversion of the same chord is sent
    // again, marked true as a resound.
    if (notes == notesSounding)
        return;
    notesSounding = notes;
    sounding = true;
    const juce::Component::SafePointer<ProgressionPane> alive (this);
    if (onChordPlayed)
        onChordPlayed (notes, true);
    if (alive != nullptr)
        updatePlayingTile();
}

bool ProgressionPane::isPadSounding() const
{
    if (held.hasComputerKeys() || held.hasMidiKeys())
        return true;
    return sounding;
}

//==============================================================================
bool ProgressionPane::keyPressed (const juce::KeyPress& key)
{
    // Order matters: command shortcuts, space, the arrows and the keybindings are checked before
    // the palette's own keys, so a bound key never plays a chord.
    if (isCommandKey (key, 'P'))
    {
        printChordSheet();
        return true;
    }
    if (isCommandKey (key, 'C'))
    {
        // Cmd-C and Cmd-V are consumed even when they do nothing, in non-heptatonic scales or
        // while another tab's chord is mirrored.
        if (! nonHeptatonic && ! showingOutsideChord)
            copyKey (palette.selectedKey);
        return true;
    }
    if (isCommandKey (key, 'V'))
    {
        if (! nonHeptatonic && ! showingOutsideChord)
            pasteKey (palette.selectedKey);
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::spaceKey)
    {
        releasePlayback();
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::rightKey || key.getKeyCode() == juce::KeyPress::leftKey)
    {
        const int step = key.getKeyCode() == juce::KeyPress::rightKey ? 1 : -1;
        // While another tab's chord is mirrored, the arrows step that chord through the callback;
        // otherwise the palette chord's inversion cycles.
        if (showingOutsideChord)
        {
            if (onInversionStep)
                onInversionStep (step);
        }
        else
        {
            soundFirst ([this, step] { chordStrip.cycleInversion (step, true); });
        }
        return true;
    }
    if (handleKeybinding (key))
        return true;

    if (nonHeptatonic)
        return false;
    const int index = editableIndexForKeyCode (key.getKeyCode());
    // A key code that maps to no editable key is left to other handlers.
    if (index < 0)
        return false;

    // A key held down repeats its press; only a new press plays. In Toggle mode a repeat would
    // turn the chord off and on at the repeat rate; a key the system does not report as down
    // cannot be repeating, so its press counts as a new one.
    const auto character = (int) juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) key.getKeyCode());
    if (synth.playbackMode == SynthCore::PlaybackMode::Hold)
    {
        // In Hold mode a key already recorded as held is an auto-repeat and is swallowed. A new
        // press is recorded with its character so the poll can see it go up.
        if (held.isComputerKeyHeld (index))
            return true;
        held.pressComputerKey (index, character);
    }
    else
    {
        // With no isKeyDown callback the check fails, so every press in Toggle mode counts as a
        // new one.
        if (held.isToggleKeyDown (index) && isKeyDown && isKeyDown (character))
            return true;
        held.pressToggleKey (index, character);
    }
    // Key releases are not delivered as events here; the timer polls isKeyDown until no held or
    // toggle keys remain.
    startTimerHz (kHoldPollHz);
    selectKey (index, true);
    return true;
}

bool ProgressionPane::handleKeybinding (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    // The first matching binding wins. The up and down arrows always change the octave, bound or
    // not.
    if (matchesBinding (key, "show_note_names"))
        chordStrip.setShowNoteNames (! chordStrip.showNoteNames(), true);
    else if (matchesBinding (key, "scale_fret12"))
        chordStrip.setShowScaleOnFret12 (! chordStrip.showScaleOnFret12(), true);
    else if (matchesBinding (key, "lock_chord"))
        toggleSelectedLock();
    else if (matchesBinding (key, "octave_down") || code == juce::KeyPress::downKey)
        soundFirst ([this] { chordStrip.cycleBaseOctave (-1, true); });
    else if (matchesBinding (key, "octave_up") || code == juce::KeyPress::upKey)
        soundFirst ([this] { chordStrip.cycleBaseOctave (1, true); });
    else if (matchesBinding (key, "prev_key"))
        keyScaleBar.setKeyPc ((keyScaleBar.keyPc() + 11) % 12, true);
    else if (matchesBinding (key, "next_key"))
        keyScaleBar.setKeyPc ((keyScaleBar.keyPc() + 1) % 12, true);
    else if (matchesBinding (key, "prev_scale"))
        keyScaleBar.cycleScale (-1, true);
    else if (matchesBinding (key, "next_scale"))
        keyScaleBar.cycleScale (1, true);
    else if (matchesBinding (key, "cycle_voicing")
             || (key.getModifiers().isShiftDown()
                 && matchesBinding (juce::KeyPress (code, key.getModifiers().withoutFlags (juce::ModifierKeys::shiftModifier),
                                                    key.getTextCharacter()),
                                    "cycle_voicing")))
        soundFirst ([this, delta = key.getModifiers().isShiftDown() ? -1 : 1] { chordStrip.cycleVoicing (delta, true); });
    else if (matchesBinding (key, "toggle_accidental"))
        keyScaleBar.setAccidentalStyle (keyScaleBar.accidentalStyle() == KeyScaleToolbar::AccidentalStyle::Flat
                                            ? KeyScaleToolbar::AccidentalStyle::Sharp
                                            : KeyScaleToolbar::AccidentalStyle::Flat,
                                        true);
    else
        return false;
    return true;
}

void ProgressionPane::timerCallback()
{
    pollHeldKeys();
}

void ProgressionPane::pollHeldKeys()
{
    // The newest key and whether any Hold key was down are taken before releasing, so the code can
    // tell whether a release changed what should sound.
    const int previous = held.newestComputerKey();
    const bool heldBefore = held.hasComputerKeys();
    const int removed = held.releaseComputerKeys (isKeyDown);
    held.releaseToggleKeys (isKeyDown);
    if (! held.hasComputerKeys() && ! held.hasToggleKeys())
        stopTimer();

    if (held.hasComputerKeys())
    {
        const int newest = held.newestComputerKey();
        // Replays only when a released key changed the newest held one. Example: hold A then B,
        // release B, so A becomes newest and is selected again. Releasing A instead leaves B
        // newest and nothing changes.
        if (removed == 0 || newest == previous)
            return;
        // Skipped when another surface is active, so a release here does not take over its sound.
        if (isActiveSurface && ! isActiveSurface())
            return;
        selectKey (newest, true);
        return;
    }

    // Keys pressed in Toggle mode hold nothing: only the last Hold-mode key going up releases.
    if (! heldBefore)
        return;
    // The Hold keys are gone but MIDI keys still hold a chord, so that chord is replayed rather
    // than silenced.
    if (held.hasMidiKeys())
    {
        if (isActiveSurface && ! isActiveSurface())
            return;
        replayNewestHeld();
        return;
    }
    heldKeysEmptied();
}

void ProgressionPane::heldKeysEmptied()
{
    // Without an onHeldKeysEmpty handler the full release follows, and that fires onChordReleased.
    silence (false);
    if (onHeldKeysEmpty)
        onHeldKeysEmpty();
    else
        releasePlayback();
}

void ProgressionPane::handlePianoKeyClick (int note)
{
    if (nonHeptatonic)
        return;
    selectKey (note - palette.firstNote, true);
}

//==============================================================================
void ProgressionPane::midiNoteOn (int note, std::uint8_t)
{
    const int index = mup::pianoKeyIndexForMidiNote (note, palette.firstNote, palette.keyCount());
    // A note outside the laid-out keys, or one pressMidiKey refuses, neither selects nor plays.
    if (! palette.isLaidOut (index) || ! held.pressMidiKey (index))
        return;
    selectKey (index, true);
}

void ProgressionPane::midiNoteOff (int note)
{
    const int index = mup::pianoKeyIndexForMidiNote (note, palette.firstNote, palette.keyCount());
    // Only the release of a recorded MIDI key counts; the last one going up hands over to any
    // computer keys still held.
    if (! held.releaseMidiKey (index))
        return;
    if (! held.hasMidiKeys())
        midiKeysEmptied();
}

void ProgressionPane::midiAllNotesOff()
{
    // Acts only when MIDI keys are held, so a stray all-notes-off does not silence computer-key
    // playback.
    if (! held.hasMidiKeys())
        return;
    held.clearMidiKeys();
    midiKeysEmptied();
}

void ProgressionPane::midiKeysEmptied()
{
    // With no computer keys left either, everything is released. Otherwise the newest computer key
    // sounds again, unless another surface is active.
    if (! held.hasComputerKeys())
    {
        heldKeysEmptied();
        return;
    }
    if (isActiveSurface && ! isActiveSurface())
        return;
    replayNewestHeld();
}

void ProgressionPane::replayNewestHeld()
{
    endMirror();
    // Going silent first resets the sounding flag, so the toggle rule in playSelectedKey cannot
    // take the replay for a repeat and stop it.
    silence (false);
    if (held.hasComputerKeys())
    {
        const int newest = held.newestComputerKey();
        // Computer keys take precedence; with only MIDI keys held, the current selection is
        // replayed.
        if (palette.isLaidOut (newest))
            selectKey (newest, true);
    }
    else if (held.hasMidiKeys())
    {
        playSelectedKey();
    }
}

//==============================================================================
void ProgressionPane::showPerformanceChord (const juce::String& root, const juce::String& quality,
                                            const juce::StringArray& notes, const juce::String& key,
                                            const juce::String& scale, VoicingState voicing)
{
    showingOutsideChord = true;
    // Kept so reshowMirroredChord can lay the same chord out again.
    mirroredChord = { root, quality, notes, key, scale, voicing };

    // The mirrored chord is the other tab's: while it shows, nothing the strip does may move the
    // reference the next palette chord is inverted against.
    chordStrip.suspendReferenceUpdates (true);

    // The strip's settings are set before setChord. Saved, locked and the degree label are cleared
    // because the chord is not one of this palette's keys.
    chordStrip.setAccidentalStyle (accidentalStyle(), false);
    chordStrip.setKey (key, false);
    chordStrip.setScale (scale, false);
    chordStrip.setUseJazzSymbols (false, false);
    chordStrip.setPreferredOctave (octavePreferred, false);
    chordStrip.setOctaveCorrectionSpeed (correctionSpeed, false);
    chordStrip.setSaved (false, false);
    chordStrip.setLocked (false, false);
    chordStrip.setDegreeLabel ({});
    chordStrip.setChord (root, quality, notes, key, scale, voicing.voicingIndex, false);
    chordStrip.restoreVoicing (voicing.inversionStep, voicing.baseOctave, false);
    chordStrip.setVoicingIndex (voicing.voicingIndex, false);

    updatePianoVisuals();
    relayoutStrip();
}

void ProgressionPane::reshowMirroredChord()
{
    // A copy, because showPerformanceChord assigns mirroredChord from its own arguments, which
    // would otherwise alias that same member.
    const auto chord = mirroredChord;
    showPerformanceChord (chord.root, chord.quality, chord.notes, chord.key, chord.scale, chord.voicing);
}

void ProgressionPane::restorePerformanceChord()
{
    if (! showingOutsideChord)
        return;
    endMirror();
}

void ProgressionPane::leaveMirror()
{
    // Only flags the mirror as over and lets the strip's reference move again; it does not put the
    // palette chord back on the strip.
    showingOutsideChord = false;
    chordStrip.suspendReferenceUpdates (false);
}

void ProgressionPane::endMirror()
{
    if (! showingOutsideChord)
        return;
    leaveMirror();
    // Shows the selected key again if it is laid out, otherwise an empty strip.
    if (palette.isLaidOut (palette.selectedKey))
        applySlotToStrip (palette.selectedKey);
    else
        chordStrip.clear (false);
    updatePianoVisuals();
    relayoutStrip();
}

//==============================================================================
void ProgressionPane::fillChordifyKeys (mup_chordify_map_t& map) const
{
    // The map-wide settings mirror the pane's octave preference, correction speed and bass
    // options, so the realtime path voices chords as the pane does.
    map.preferred_octave = (std::int8_t) octavePreferred;
    map.octave_weight = correctionSpeed;
    map.add_root_bass = bassOn ? 1 : 0;
    map.bass_octave = (std::int8_t) kBassLockOctave;

    for (int note = 0; note < MUP_CHORDIFY_NOTES; ++note)
    {
        auto& entry = map.entries[note];
        // Every entry is reset first, so notes that are not laid-out keys, and every note in a
        // non-heptatonic scale, stay disabled.
        entry = {};
        if (nonHeptatonic)
            continue;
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
        // A quality with no known intervals plays its root alone.
        if (intervals.empty())
            intervals = { 0 };
        entry.root = (std::uint8_t) rootPcForRoot (juce::String (key.root));
        // The count is capped at the entry's interval array size, and each interval is clamped to
        // 0 through 127 to fit a byte.
        entry.count = (std::uint8_t) std::min<size_t> (intervals.size(), std::size (entry.intervals));
        for (size_t k = 0; k < entry.count; ++k)
            entry.intervals[k] = (std::uint8_t) std::clamp (intervals[k], 0, 127);

        // A saved or locked key with a stored voicing plays that exact inversion and octave. Any
        // other key takes the strip's default octave and leaves the inversion to the realtime
        // path.
        const bool kept = palette.savedFlags[i] || palette.lockedFlags[i];
        if (kept && palette.savedVoicings[i])
        {
            entry.fixed = 1;
            entry.step = (std::int16_t) palette.savedVoicings[i]->inversionStep;
            entry.octave = (std::int8_t) palette.savedVoicings[i]->baseOctave;
        }
        else
        {
            entry.octave = (std::int8_t) chordStrip.defaultBaseOctave();
        }
    }
}

void ProgressionPane::mirrorRealtimeChord (int keyIndex, int step, int octave, const std::vector<int>& notes,
                                           bool playing)
{
    if (palette.isLaidOut (keyIndex))
    {
        // Selects the key directly, without selectKey, so nothing is played again here. The
        // voicing is copied onto the strip only while the chord sounds.
        palette.selectedKey = keyIndex;
        applySlotToStrip (keyIndex);
        if (playing)
            chordStrip.restoreVoicing (step, octave, false);
    }
    // Counts as sounding only when playing with notes; otherwise the held notes are emptied.
    sounding = playing && ! notes.empty();
    notesSounding = sounding ? notes : std::vector<int> {};
    updatePianoVisuals();
}

} // namespace mup::ui
