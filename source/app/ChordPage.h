// What the shell needs of a page that plays chords (the Scale tab and the Palette tab): the chord
// road's callbacks, the surface hand-over and the setters the shell pushes into both tabs.
#pragma once

#include "core/mup_chordify.h"
#include "ui/browser/ChordDetails.h"
#include "ui/browser/KeyScaleToolbar.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace mup::app
{

class ChordPage : public juce::Component
{
public:
    /** A chord the Scale tab played, as the Palette tab's strip shows it while the Palette is current. */
    struct PerformanceChord
    {
        juce::String root, quality;
        juce::StringArray notes;
        juce::String key, scale;
        ui::ChordDetails::VoicingState voicing;
    };

    ~ChordPage() override = default;

    // Chord road: raised by the page, assigned by the main content.
    std::function<void (const std::vector<int>& notes, bool revoice)> onChordPlayed;
    std::function<void()> onChordReleased;
    std::function<void()> onHeldKeysEmpty;
    std::function<bool()> isActiveSurface;
    std::function<void (int delta)> onCycleTheme;
    // Raised by the page when the user changed its spelling or hand, and when an undo of the page
    // brought back another spelling (which the whole application then follows).
    std::function<void (bool flats)> onUseFlatsChanged;
    std::function<void (bool leftHanded)> onLeftHandedChanged;
    std::function<void (bool flats)> onAccidentalRestored;
    // Hand-over between the chord tabs: the Scale tab reports the chord it is about to play; the
    // Palette tab reports an inversion step meant for the other tab's chord and its own chord notes.
    std::function<void (const PerformanceChord&)> onPerformanceChord;
    std::function<void (int step)> onInversionStep;
    std::function<void (const juce::StringArray& notes, juce::Colour colour)> onChordNotes;
    /** An edit of the page was made (it becomes an undo step once it has settled). */
    std::function<void()> onEditMade;

    /** The page's own key and scale bar, which the toolbar hosts while the page is shown. */
    virtual ui::KeyScaleToolbar& keyBar() = 0;

    virtual int naturalWidth() const = 0;
    virtual int naturalHeight() const = 0;

    /** The other tab took over the sound: forget what this page was sounding, release nothing. */
    virtual void clearPlaybackState() {}
    /** Whether computer keys or MIDI notes are still held on this page. */
    virtual bool holdsKeys() const { return false; }
    /** Plays the newest chord still held (raises onChordPlayed when there is one). */
    virtual void replayNewestHeld() {}
    /** A mapped controller moved the voicing (0..1). */
    virtual void setVoicingPosition (float) {}
    /** The auto-inversion reference the page's chord details lead from and write to; not owned, so
        that voice leading runs on across the tabs that share it. */
    virtual void setSharedAutoInversionState (ui::ChordDetails::AutoInversionState*) {}
    /** Whether the page is the tab in view. Out of view its chord details move the shared reference
        only when the page plays (`rememberPlayedVoicing`), never when they merely show a chord. */
    virtual void setInView (bool) {}
    /** The page's chord is being played: its voicing becomes the shared reference. */
    virtual void rememberPlayedVoicing() {}

    virtual void setMidiBass (bool on) { midiBassOn = on; }
    bool midiBass() const noexcept { return midiBassOn; }
    virtual void setUseFlats (bool) {}
    virtual void setUseJazzSymbols (bool) {}
    virtual void setShowKeybinds (bool) {}
    virtual void setPreferredOctave (int) {}
    virtual void setOctaveCorrectionSpeed (float) {}
    virtual void setLeftHanded (bool) {}
    virtual void setFigureAnimationEnabled (bool) {}
    /** The key hints follow a changed key table. */
    virtual void refreshKeybindTexts() {}
    // Settings only the Scale tab has.
    virtual void setBassOctaveLock (bool, int) {}
    virtual void setKeepPlayingOnScaleChange (bool) {}
    virtual void setUpdateChordOnScaleChange (bool) {}

    // Incoming MIDI notes (only the Palette tab plays them).
    virtual void midiNoteOn (int, juce::uint8) {}
    virtual void midiNoteOff (int) {}
    virtual void midiAllNotesOff() {}

    // A realtime chord path over the flat chordify map (only the Palette tab takes part).
    /** Writes the chord each MIDI note plays on this page into the map. */
    virtual void fillChordifyKeys (mup_chordify_map_t&) const {}
    /** Shows a chord the path played (with its notes) or released on one of the page's keys (-1:
        none), without sounding anything. */
    virtual void mirrorRealtimeChord (int /*keyIndex*/, int /*step*/, int /*octave*/, const std::vector<int>& /*notes*/,
                                      bool /*playing*/)
    {
    }

    // Performance hand-over between the tabs (the Palette tab's strip showing the Scale tab's chord).
    virtual void restorePerformanceChord() {}
    /** Shows the other tab's chord in this page's chord strip. */
    virtual void showPerformanceChord (const PerformanceChord&) {}
    /** Steps the inversion of the chord this page shows. */
    virtual void cycleInversion (int) {}
    virtual bool showsHandedOverChord() const { return false; }
    /** An edit waiting on the page's edit timer; committed before undo and redo. */
    virtual bool hasPendingEdit() const { return false; }
    virtual void recordPendingEdit() {}
    /** Forgets the page's own undo history and takes what it shows as committed. */
    virtual void resetUndoHistory() {}

private:
    bool midiBassOn = true;
};

} // namespace mup::app
