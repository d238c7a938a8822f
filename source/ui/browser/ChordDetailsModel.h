// The state behind the chord details panel: one chord in a key and scale, voiced as MIDI notes by a
// signed inversion step and a base octave, its ranked guitar shapes, auto inversion from the voicing
// the user last arrived at, and the lock and saved flags. No component: the panel shows this state
// and tests drive it directly. Message thread only.
#pragma once

#include "core/GuitarShapes.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace mup::ui
{

class ChordDetailsModel
{
public:
    /** What a page stores per chord to restore its voicing: {inversion step, base octave 2..7,
        guitar voicing index (−1 none)}. */
    struct VoicingState
    {
        int inversionStep = 0;
        int baseOctave = 4;
        int voicingIndex = 0;

        bool operator== (const VoicingState&) const = default;
    };

    /** The voicing auto inversion leads from: the notes the user last arrived at (ascending) and that
        chord's root pitch class (−1 none). One may be shared by several panels. */
    struct AutoInversionState
    {
        std::vector<int> referenceNotes;
        int rootPc = -1;

        bool operator== (const AutoInversionState&) const = default;
    };

    static constexpr int kMaxRankedVoicings = 10;

    ChordDetailsModel();

    //==============================================================================
    // The chord. None of these is affected by the lock.

    /** Stores the chord; voices it (auto inversion when on and a reference exists, else root
        position in the preferred octave), ranks its guitar shapes and remembers the voicing. */
    void setChord (const juce::String& root, const juce::String& quality, const juce::String& key,
                   const juce::String& scale, int voicingIndex);
    /** No chord; the own reference is emptied, a shared one is left as it is. */
    void clear();
    bool setKey (const juce::String& key);
    bool setScale (const juce::String& scale);
    /** "flat" (in any case) or "sharp". */
    bool setAccidentalStyle (const juce::String& style);

    //==============================================================================
    // Voicing. Each returns true when the voicing state (step, octave, guitar voicing) changed.
    // The stepping operations are ignored while locked.

    bool setInversion (int inversion);
    bool cycleInversion (int delta);
    /** Puts back a stored step and octave (not affected by the lock). */
    bool restoreVoicing (int step, int octave);
    /** Moves the sounding voicing by delta octaves: the base octave while it can, the step's octave
        carry for the rest. Nothing happens (false) where the chord would leave its octave range. */
    bool cycleBaseOctave (int delta);
    /** Whether `cycleBaseOctave` (delta) would move the chord: unlocked, with a chord, and the octave
        it sounds in plus delta within 2 and `highestOctave`. */
    bool canCycleBaseOctave (int delta) const;
    bool setVoicingPosition (float position);
    bool setVoicingIndex (int index);
    bool cycleVoicing (int delta);
    /** The step with its octave part clamped to the octave range. */
    void canonicalizeInversionStep();

    //==============================================================================
    // Preferences and flags. Each returns true when it changed something.

    bool setAutoInversions (bool on);
    /** Never moves the remembered voicing. */
    bool setPreferredOctave (int octave);
    bool setOctaveCorrectionSpeed (float speed);
    /** Null returns to the own reference; an empty shared one first takes the own reference. */
    void setSharedAutoInversionState (AutoInversionState* state);
    /** While suspended, nothing this model does moves the reference it leads from (its own or the
        shared one): a panel showing another page's chord must not become that page's reference. */
    void suspendReferenceUpdates (bool suspended) { referenceFrozen = suspended; }
    bool referenceUpdatesSuspended() const { return referenceFrozen; }
    /** Whether the panel is on the page in view (the default). Out of view, showing or re-voicing a
        chord (a linked key change, an undo, a setting) leaves the reference alone: voice leading
        follows the chords played, and a hidden page re-showing its chord plays nothing. Only
        `rememberPlayedVoicing` moves it then. */
    void setInView (bool shown) { inView = shown; }
    bool isInView() const { return inView; }
    /** The voicing shown is being played: it becomes the reference, in view or not (never while
        suspended). */
    void rememberPlayedVoicing();
    /** Saved keeps auto inversion off; unsaved lets it back on unless locked. */
    bool setSaved (bool saved);
    /** Locking turns auto inversion off and marks the voicing saved; unlocking turns auto inversion
        back on only when the voicing is not saved. */
    bool setLocked (bool locked);

    //==============================================================================
    const juce::String& root() const { return chordRoot; }
    const juce::String& quality() const { return chordQuality; }
    /** Display names with octave of the voicing, lowest first. */
    const juce::StringArray& notes() const { return spelledNotes; }
    const juce::String& key() const { return keyName; }
    const juce::String& scale() const { return scaleName; }
    const juce::String& accidentalStyle() const { return style; }
    /** 1 for flat spelling, 0 for sharp. */
    int accidentalStyleEnum() const;
    bool isEmpty() const { return chordRoot.isEmpty(); }

    bool useAutoInversions() const { return autoInversions; }
    bool isLocked() const { return locked; }
    bool isSaved() const { return saved; }

    /** The quality's intervals above the root; empty without a chord. */
    const std::vector<int>& intervals() const { return chordIntervals; }
    /** Number of chord tones (at least 1), 0 without a chord. */
    int maxInversion() const { return (int) chordIntervals.size(); }
    int inversionStep() const { return step; }
    int inversion() const;
    int baseOctave() const { return base; }
    /** The octave the chord sounds in: the base octave with the step's shift, within 2 and
        `highestOctave`. */
    int effectiveMidiOctave() const;
    /** The highest octave the chord's current inversion sounds whole in (7, lower for a wide chord
        whose top notes would pass `kHighestChordNote`); the step's octave part never goes above it. */
    int highestOctave() const;
    int preferredOctave() const { return preferred; }
    /** The base octave a reset chord starts from: the preferred octave within 2..7. */
    int defaultBaseOctave() const;
    float octaveCorrectionSpeed() const { return correctionSpeed; }
    int chordRootPc() const;
    /** Pitch classes of the key's scale in scale order; empty for a key or scale not known. */
    std::vector<int> scalePitchClasses() const;

    /** MIDI notes of the voicing, ascending, every chord tone within 0..`kHighestChordNote`. */
    const std::vector<int>& voicingMidiNotes() const { return voicing; }

    const std::vector<ShapeCandidate>& rankedVoicings() const { return ranked; }
    int voicingIndex() const { return selectedVoicing; }
    int voicingCount() const { return (int) ranked.size(); }
    /** The selected guitar voicing, or null when the chord has none. */
    const ShapeCandidate* selectedShape() const;

    VoicingState voicingState() const { return { step, base, selectedVoicing }; }
    AutoInversionState& autoInversionState() { return shared != nullptr ? *shared : own; }
    const AutoInversionState& autoInversionState() const { return shared != nullptr ? *shared : own; }
    bool usesSharedAutoInversionState() const { return shared != nullptr; }

private:
    void applyAutoInversionIfEnabled();
    void syncVoicingsFromChord (int index);
    void rebuildVoicing();
    void rememberVoicing();
    void storeReference();

    juce::String chordRoot;
    juce::String chordQuality { "M" };
    juce::StringArray spelledNotes;
    juce::String keyName { "C" };
    juce::String scaleName { "Major" };
    juce::String style { "flat" };

    bool autoInversions = true;
    bool locked = false;
    bool saved = false;

    std::vector<int> chordIntervals;
    int step = 0;
    int preferred = 4;
    int base = 4;
    float correctionSpeed = 0.5f;
    std::vector<int> voicing;

    std::vector<ShapeCandidate> ranked;
    int selectedVoicing = 0;

    AutoInversionState own;
    AutoInversionState* shared = nullptr;
    bool referenceFrozen = false;
    bool inView = true;
};

} // namespace mup::ui
