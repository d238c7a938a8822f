/*
 * Keeps one chord and turns it into a voicing. Intervals come from the quality, and a signed step
 * plus a base octave choose the inversion and the sounding octave. The notes are then stacked as
 * MIDI notes and spelled sharp or flat. Most voicing mutators follow one order: snapshot
 * `voicingState`, change `step` or `base`, `rebuildVoicing` (which first clamps the step's octave
 * part), `rememberVoicing`, then compare with the snapshot. The auto-inversion reference lives in
 * `own` or in a shared state; it is written only while not frozen, and `rememberVoicing` writes it
 * only while in view. Guitar shapes are ranked in `setChord` and picked by index, apart from the
 * step.
 */
#include "ui/browser/ChordDetailsModel.h"

#include "core/GuitarVoicings.h"
#include "core/MusicTheory.h"
#include "core/mup_midi.h"
#include "core/mup_notes.h"
#include "theme/MupTheme.h"
#include "ui/browser/ChordVoicing.h"

#include <algorithm>
#include <stdexcept>

namespace mup::ui
{

ChordDetailsModel::ChordDetailsModel()
{
    base = defaultBaseOctave();
}

//==============================================================================
void ChordDetailsModel::setChord (const juce::String& newRoot, const juce::String& newQuality, const juce::String& newKey,
                                  const juce::String& newScale, int newVoicingIndex)
{
    chordRoot = newRoot;
    chordQuality = newQuality;
    keyName = newKey;
    scaleName = newScale;

    // With an empty root the intervals stay empty, so `maxInversion` is 0 and no notes are built.
    chordIntervals.clear();
    if (! isEmpty())
    {
        chordIntervals = qualityIntervals (chordQuality.toStdString());
        // A quality with no known intervals falls back to the root alone, so a chord always has at
        // least one tone.
        if (chordIntervals.empty())
            chordIntervals = { 0 };
    }

    // With auto inversion on and a reference present, `base` carries over and
    // `chooseAutoInversion` picks the step; otherwise the chord resets to root position in the
    // preferred octave.
    if (! autoInversions || autoInversionState().referenceNotes.empty())
    {
        step = 0;
        base = defaultBaseOctave();
    }
    // The order matters: auto inversion needs the new intervals, and the voicing must be rebuilt
    // before it is stored as the reference.
    applyAutoInversionIfEnabled();
    syncVoicingsFromChord (newVoicingIndex);
    rebuildVoicing();
    rememberVoicing();
}

void ChordDetailsModel::clear()
{
    chordRoot.clear();
    chordQuality.clear();
    chordIntervals.clear();
    spelledNotes.clear();
    voicing.clear();
    // Only the own reference is emptied, and not while frozen; a shared one is left as it is.
    if (! referenceFrozen)
        own = {};
    ranked.clear();
    step = 0;
    selectedVoicing = 0;
    base = defaultBaseOctave();
}

bool ChordDetailsModel::setKey (const juce::String& newKey)
{
    if (newKey == keyName)
        return false;
    keyName = newKey;
    return true;
}

bool ChordDetailsModel::setScale (const juce::String& newScale)
{
    if (newScale == scaleName)
        return false;
    scaleName = newScale;
    return true;
}

bool ChordDetailsModel::setAccidentalStyle (const juce::String& newStyle)
{
    // Any text other than "flat" in some case becomes "sharp", so "FLAT" gives "flat" and "" gives
    // "sharp".
    const juce::String normalised = newStyle.equalsIgnoreCase ("flat") ? "flat" : "sharp";
    if (normalised == style)
        return false;
    style = normalised;
    // Only the spelling changes; the MIDI notes stay the same.
    rebuildVoicing();
    return true;
}

//==============================================================================
bool ChordDetailsModel::setInversion (int inversion)
{
    if (locked)
        return false;
    const auto before = voicingState();
    const int n = maxInversion();
    // The step's octave carry is dropped. With 3 tones, 5 gives step 2 and −1 gives 0.
    step = (n == 0 || inversion < 0) ? 0 : std::min (inversion, n - 1);
    rebuildVoicing();
    rememberVoicing();
    return voicingState() != before;
}

bool ChordDetailsModel::cycleInversion (int delta)
{
    if (locked || maxInversion() < 2)
        return false;
    const auto before = voicingState();
    // The step may leave 0..n−1 here; the rebuild clamps its octave part.
    step += delta;
    rebuildVoicing();
    rememberVoicing();
    return voicingState() != before;
}

bool ChordDetailsModel::restoreVoicing (int newStep, int octave)
{
    if (isEmpty())
        return false;
    const auto before = voicingState();
    // Not gated by the lock; only the octave is clamped, to 2..7.
    base = std::clamp (octave, kLowestChordOctave, kHighestChordOctave);
    step = newStep;
    rebuildVoicing();
    rememberVoicing();
    return voicingState() != before;
}

bool ChordDetailsModel::canCycleBaseOctave (int delta) const
{
    if (locked || isEmpty() || delta == 0)
        return false;
    // Checks the octave that sounds, which includes the step's carry, not `base` alone.
    const int target = effectiveMidiOctave() + delta;
    return target >= kLowestChordOctave && target <= highestOctave();
}

bool ChordDetailsModel::cycleBaseOctave (int delta)
{
    if (! canCycleBaseOctave (delta))
        return false;
    // What sounds is the base octave plus the step's carry. The base moves while it can; past either
    // end of its range the carry takes the rest, so the chord always moves by exactly delta octaves
    // (an inversion step may have carried it far from a base held at 2 or 7).
    const int movedBase = std::clamp (base + delta, kLowestChordOctave, kHighestChordOctave);
    // With 3 tones, base 7 and delta +1, `movedBase` stays 7 and the step grows by 3, one octave
    // of carry. With base 5, `movedBase` is 6 and the step is unchanged.
    step += maxInversion() * (delta - (movedBase - base));
    base = movedBase;
    rebuildVoicing();
    rememberVoicing();
    return true;
}

bool ChordDetailsModel::setVoicingPosition (float position)
{
    if (locked || isEmpty())
        return false;
    const auto before = voicingState();
    const auto at = voicingAtPosition (position, maxInversion());
    base = at.baseOctave;
    step = at.inversionStep;
    rebuildVoicing();
    rememberVoicing();
    return voicingState() != before;
}

bool ChordDetailsModel::setVoicingIndex (int index)
{
    if (locked || ranked.empty())
        return false;
    const int before = selectedVoicing;
    // An out-of-range index is pulled to the first or last shape.
    selectedVoicing = std::clamp (index, 0, voicingCount() - 1);
    return selectedVoicing != before;
}

bool ChordDetailsModel::cycleVoicing (int delta)
{
    if (locked || ranked.empty())
        return false;
    const int before = selectedVoicing;
    const int count = voicingCount();
    // The double modulo keeps a negative sum in range: with count 4, index 0 and delta −1, this
    // gives 3.
    selectedVoicing = ((selectedVoicing + delta) % count + count) % count;
    return selectedVoicing != before;
}

void ChordDetailsModel::canonicalizeInversionStep()
{
    // The top octave is that of the step's inversion, which the clamp leaves as it is: a wide
    // chord stops where it still sounds whole, so every octave step changes what is heard.
    step = canonicalInversionStep (step, maxInversion(), base, highestOctave());
}

//==============================================================================
bool ChordDetailsModel::setAutoInversions (bool on)
{
    if (on == autoInversions)
        return false;
    autoInversions = on;
    // Turning auto inversion on re-picks the step from the reference; turning it off keeps the
    // current step.
    if (on && ! isEmpty())
        applyAutoInversionIfEnabled();
    rebuildVoicing();
    rememberVoicing();
    return true;
}

bool ChordDetailsModel::setPreferredOctave (int octave)
{
    // The stored preference may be 0..8; `defaultBaseOctave` clamps it to the chord range when it
    // is used.
    const int p = std::clamp (octave, 0, 8);
    if (p == preferred)
        return false;
    preferred = p;
    base = pulledBaseOctave (base, p, correctionSpeed);
    // The pull moves the chord but not the voicing auto inversion leads from: that is the one the
    // user arrived at.
    rebuildVoicing();
    return true;
}

bool ChordDetailsModel::setOctaveCorrectionSpeed (float speed)
{
    const float s = std::clamp (speed, 0.0f, 1.0f);
    if (s == correctionSpeed)
        return false;
    correctionSpeed = s;
    if (! isEmpty())
    {
        // The step is re-picked with the new speed, and the reference is not stored.
        applyAutoInversionIfEnabled();
        rebuildVoicing();
    }
    return true;
}

void ChordDetailsModel::setSharedAutoInversionState (AutoInversionState* state)
{
    // An empty shared state takes this panel's own reference, so a panel that joins does not lose
    // the voicing it led from.
    if (state != nullptr && state->referenceNotes.empty() && ! own.referenceNotes.empty())
        *state = own;
    shared = state;
}

bool ChordDetailsModel::setSaved (bool shouldBeSaved)
{
    const bool changed = shouldBeSaved != saved;
    saved = shouldBeSaved;
    // `setAutoInversions` runs first and is always called; the result is also true when only the
    // saved flag changed.
    return setAutoInversions (saved ? false : ! locked) || changed;
}

bool ChordDetailsModel::setLocked (bool shouldBeLocked)
{
    const bool changed = shouldBeLocked != locked;
    if (shouldBeLocked)
    {
        // A locked voicing stays as it is: auto inversion is switched off without re-voicing.
        autoInversions = false;
        saved = true;
        rebuildVoicing();
        rememberVoicing();
    }
    else
    {
        // Unlocking a saved voicing leaves auto inversion off.
        setAutoInversions (! saved);
    }
    // The flag is set last, after the voicing and auto inversion above.
    locked = shouldBeLocked;
    return changed;
}

//==============================================================================
int ChordDetailsModel::accidentalStyleEnum() const
{
    return style.equalsIgnoreCase ("flat") ? 1 : 0;
}

int ChordDetailsModel::inversion() const
{
    // The inversion comes from the step and the number of chord tones.
    return inversionIndexFromStep (step, maxInversion());
}

int ChordDetailsModel::effectiveMidiOctave() const
{
    return effectiveChordOctave (step, maxInversion(), base);
}

int ChordDetailsModel::highestOctave() const
{
    return highestChordOctave (chordRootPc(), chordIntervals, inversion());
}

int ChordDetailsModel::defaultBaseOctave() const
{
    return std::clamp (preferred, kLowestChordOctave, kHighestChordOctave);
}

int ChordDetailsModel::chordRootPc() const
{
    return rootPcForRoot (chordRoot);
}

const ShapeCandidate* ChordDetailsModel::selectedShape() const
{
    if (ranked.empty())
        return nullptr;
    // The index is clamped again, so an out-of-range selection still yields a shape when any
    // exist.
    return &ranked[(size_t) std::clamp (selectedVoicing, 0, voicingCount() - 1)];
}

//==============================================================================
void ChordDetailsModel::applyAutoInversionIfEnabled()
{
    if (! autoInversions || isEmpty())
        return;
    const auto& reference = autoInversionState();
    AutoInversionRequest request;
    request.rootPc = chordRootPc();
    request.intervals = chordIntervals;
    request.referenceNotes = reference.referenceNotes;
    request.referenceRootPc = reference.rootPc;
    request.baseOctave = base;
    request.preferredOctave = preferred;
    request.correctionSpeed = correctionSpeed;
    // The octave lives in the step; the rebuild that follows clamps it to the octave range.
    step = chooseAutoInversion (request).step;
}

void ChordDetailsModel::syncVoicingsFromChord (int index)
{
    ranked.clear();
    selectedVoicing = 0;
    if (isEmpty())
        return;
    try
    {
        // The root is trimmed for the shape lookup, which may throw.
        ranked = getRankedVoicings (chordRoot.trim().toStdString(), chordQuality.toStdString(), chordIntervals,
                                    kMaxRankedVoicings);
    }
    catch (const std::exception&)
    {
        // A root that is not a note has no guitar shapes; the chord is still shown.
        ranked.clear();
    }
    // A negative index selects the first shape and a too-large one the last. With no shapes the
    // index becomes −1, and `selectedShape` still returns null.
    selectedVoicing = index < 0 ? 0 : std::min (index, voicingCount() - 1);
}

void ChordDetailsModel::rebuildVoicing()
{
    spelledNotes.clear();
    voicing.clear();
    if (isEmpty())
        return;

    // The step is clamped first, so the stacked notes stay within `highestOctave`.
    canonicalizeInversionStep();
    voicing = stackChordMidisClose (chordRootPc(), chordIntervals, inversion(), effectiveMidiOctave());
    const auto spelling = accidentalStyleEnum() == 1 ? MUP_ACCIDENTAL_FLAT : MUP_ACCIDENTAL_SHARP;
    for (const int note : voicing)
    {
        // The buffer is zeroed, so the name is terminated even if nothing is written.
        char name[6] {};
        mup_midi_to_note_name (note, spelling, name, sizeof (name));
        spelledNotes.add (formatNoteNameForDisplay (juce::String (name)));
    }
}

void ChordDetailsModel::rememberVoicing()
{
    // Out of view, only `rememberPlayedVoicing` moves the reference.
    if (inView)
        storeReference();
}

void ChordDetailsModel::rememberPlayedVoicing()
{
    storeReference();
}

void ChordDetailsModel::storeReference()
{
    if (isEmpty() || referenceFrozen)
        return;
    auto& reference = autoInversionState();
    // Writes through to the shared state when one is set, so every panel sharing it leads from
    // these notes.
    reference.referenceNotes = voicing;
    reference.rootPc = chordRootPc();
}

std::vector<int> ChordDetailsModel::scalePitchClasses() const
{
    std::vector<std::string> names;
    try
    {
        names = getScaleNotes (keyName.toStdString(), scaleName.toStdString(), style.toStdString());
    }
    catch (const std::exception&)
    {
        return {}; // an unknown key or scale shows no scale tones
    }

    std::vector<int> pcs;
    for (const auto& raw : names)
    {
        auto text = juce::String::fromUTF8 (raw.c_str(), (int) raw.size()).trim();
        if (text.isEmpty())
            continue;
        // Drops one trailing octave digit, so "C4" becomes "C".
        if (juce::CharacterFunctions::isDigit (text.getLastCharacter()))
            text = text.dropLastCharacters (1);
        // Musical sharp and flat glyphs become "#" and "b" before the pitch-class lookup.
        text = text.removeCharacters (" ").replace (musicalSharpGlyph(), "#").replace (musicalFlatGlyph(), "b");
        const auto pc = mup_note_to_pc (text.toRawUTF8());
        // Names that do not parse as notes are skipped, not returned as a pitch class.
        if (pc != MUP_PC_NONE)
            pcs.push_back ((int) pc);
    }
    return pcs;
}

} // namespace mup::ui
