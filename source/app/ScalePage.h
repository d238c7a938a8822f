// The Scale tab behind the shell's chord-page seam: the chords pane fills it and its hooks lead to
// the seam's hooks (read when they fire, so the shell may assign them after construction).
#pragma once

#include "app/ChordPage.h"
#include "ui/browser/scale/ChordsPane.h"

namespace mup
{
class SynthCore;
} // namespace mup

namespace mup::app
{

// A chord page whose overrides pass to the chords pane or its chord details. Unlike the Palette
// page, it also takes inversion cycling, the bass octave lock and the two scale-change settings.
class ScalePage : public ChordPage
{
public:
    explicit ScalePage (SynthCore& synth);
    ~ScalePage() override;

    ChordsPane& pane() noexcept { return chords; }

    ui::KeyScaleToolbar& keyBar() override { return chords.keyBar; }
    // The natural size comes from the pane rather than from fixed numbers.
    int naturalWidth() const override { return chords.naturalWidth(); }
    int naturalHeight() const override { return chords.naturalHeight(); }

    void clearPlaybackState() override { chords.clearPlaybackState(); }
    // Digits count as held only in Hold mode.
    bool holdsKeys() const override { return ! chords.heldDegreeList().empty(); }
    void replayNewestHeld() override { chords.replayNewestHeld(); }
    void setVoicingPosition (float position) override { chords.setVoicingPosition (position); }
    // Auto-inversion, in-view state, voicing memory and figure animation all go to the chord
    // details view.
    void setSharedAutoInversionState (ui::ChordDetails::AutoInversionState* state) override
    {
        chords.chordDetails().setSharedAutoInversionState (state);
    }
    void setInView (bool inView) override { chords.chordDetails().setInView (inView); }
    void rememberPlayedVoicing() override { chords.chordDetails().rememberPlayedVoicing(); }
    void setMidiBass (bool on) override;
    void setUseFlats (bool flats) override { chords.setUseFlats (flats); }
    void setUseJazzSymbols (bool on) override { chords.setUseJazzSymbols (on); }
    void setShowKeybinds (bool show) override { chords.setShowKeybinds (show); }
    void setPreferredOctave (int octave) override { chords.setPreferredOctave (octave); }
    void setOctaveCorrectionSpeed (float speed) override { chords.setOctaveCorrectionSpeed (speed); }
    void setLeftHanded (bool leftHanded) override { chords.setLeftHanded (leftHanded); }
    void setFigureAnimationEnabled (bool on) override { chords.chordDetails().setFigureAnimationEnabled (on); }
    // Inversion steps are handled by the pane here, rather than raised as a hook as on the Palette
    // page.
    void cycleInversion (int step) override { chords.cycleInversion (step); }
    void refreshKeybindTexts() override { chords.refreshKeybindTexts(); }
    // The lock flag and its octave travel together in one call.
    void setBassOctaveLock (bool on, int octave) override { chords.setBassOctaveLock (on, octave); }
    void setKeepPlayingOnScaleChange (bool keep) override { chords.setKeepPlayingOnScaleChange (keep); }
    void setUpdateChordOnScaleChange (bool update) override { chords.setUpdateChordOnScaleChange (update); }

    // Key presses are answered by the pane.
    bool keyPressed (const juce::KeyPress& key) override { return chords.keyPressed (key); }
    void resized() override { chords.setBounds (getLocalBounds()); }

private:
    // Owned by value and built with the synth.
    ChordsPane chords;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScalePage)
};

} // namespace mup::app
