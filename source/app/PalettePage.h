// The Palette tab behind the shell's chord-page seam: the progression pane fills it, its hooks lead
// to the seam's hooks (read when they fire, so the shell may assign them after construction), and
// it records its edits on the shell's undo manager.
#pragma once

#include "app/ChordPage.h"
#include "ui/palette/ProgressionPane.h"

namespace mup
{
class SynthCore;

class UndoManager;
} // namespace mup

namespace mup::app
{

// A chord page whose overrides each pass straight to the progression pane or to its strip.
class PalettePage : public ChordPage
{
public:
    PalettePage (SynthCore& synth, UndoManager& undoManager);
    ~PalettePage() override;

    // Direct access to the pane for callers that need more than the chord-page interface.
    ui::ProgressionPane& pane() noexcept { return progression; }

    ui::KeyScaleToolbar& keyBar() override { return progression.keyBar(); }
    // A fixed natural size, where the Scale page asks its pane instead.
    int naturalWidth() const override { return 1060; }
    int naturalHeight() const override { return 640; }

    // Calls the pane's playback-only clear rather than a full clear.
    void clearPlaybackState() override { progression.clearPlaybackStateOnly(); }
    bool holdsKeys() const override;
    void replayNewestHeld() override { progression.replayNewestHeld(); }
    void setVoicingPosition (float position) override { progression.setVoicingPosition (position); }
    // The strip receives the shared auto-inversion state pointer; the page keeps no copy of it.
    void setSharedAutoInversionState (ui::ChordDetails::AutoInversionState* state) override
    {
        progression.strip().setSharedAutoInversionState (state);
    }

    void setInView (bool inView) override { progression.strip().setInView (inView); }
    void rememberPlayedVoicing() override { progression.strip().rememberPlayedVoicing(); }
    void setMidiBass (bool on) override;
    void setUseFlats (bool flats) override { progression.setUseFlats (flats); }
    void setUseJazzSymbols (bool on) override { progression.setUseJazzSymbols (on); }
    void setShowKeybinds (bool show) override { progression.setShowKeybinds (show); }
    void setPreferredOctave (int octave) override { progression.setPreferredOctave (octave); }
    void setOctaveCorrectionSpeed (float speed) override { progression.setOctaveCorrectionSpeed (speed); }
    void setLeftHanded (bool leftHanded) override { progression.setLeftHanded (leftHanded); }
    void setFigureAnimationEnabled (bool on) override { progression.strip().setFigureAnimationEnabled (on); }
    void refreshKeybindTexts() override { progression.refreshKeybindTexts(); }

    void midiNoteOn (int note, juce::uint8 velocity) override { progression.midiNoteOn (note, velocity); }
    void midiNoteOff (int note) override { progression.midiNoteOff (note); }
    void midiAllNotesOff() override { progression.midiAllNotesOff(); }
    void fillChordifyKeys (mup_chordify_map_t& map) const override { progression.fillChordifyKeys (map); }
    void mirrorRealtimeChord (int keyIndex, int step, int octave, const std::vector<int>& notes, bool playing) override
    {
        progression.mirrorRealtimeChord (keyIndex, step, octave, notes, playing);
    }

    void restorePerformanceChord() override { progression.restorePerformanceChord(); }
    // Unpacks the chord into the pane's separate arguments in the order root, quality, notes, key,
    // scale, voicing.
    void showPerformanceChord (const PerformanceChord& chord) override
    {
        progression.showPerformanceChord (chord.root, chord.quality, chord.notes, chord.key, chord.scale,
                                          chord.voicing);
    }
    // The pane reports whether it shows an outside chord, which the seam calls a handed-over
    // chord.
    bool showsHandedOverChord() const override { return progression.isShowingOutsideChord(); }
    bool hasPendingEdit() const override { return progression.hasPendingEdit(); }
    // A pending edit is recorded on the pane as a palette edit.
    void recordPendingEdit() override { progression.recordPaletteEdit(); }
    void resetUndoHistory() override { progression.resetUndoHistory(); }

    bool keyPressed (const juce::KeyPress& key) override { return progression.keyPressed (key); }
    // The pane always fills the whole page.
    void resized() override { progression.setBounds (getLocalBounds()); }

private:
    // Owned by value and built with the synth in the constructor, so it lives exactly as long as
    // the page.
    ui::ProgressionPane progression;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PalettePage)
};

} // namespace mup::app
