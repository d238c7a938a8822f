#include "ui/browser/ChordDetailsKeys.h"

#include "persistence/ChordText.h"
#include "ui/browser/ChordVoicing.h"

#include <algorithm>

namespace mup::ui
{

namespace
{

/** The lowest key the piano starts on, and the end of the keys it reaches: up to the highest note a
    chord sounds, so a voicing is always shown whole. */
constexpr int kLowestFirstKey = 24;
constexpr int kKeyRangeEnd = kHighestChordNote + 1;
/** The piano starts at this key until a chord says otherwise. */
constexpr int kDefaultFirstKey = 60;
constexpr int kScrollLowest = 24;
constexpr int kScrollOctaves = 8;

int floorDiv (int a, int b)
{
    const int q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

int clampFirstKey (int first, int octaves)
{
    return std::clamp (first, kLowestFirstKey, std::max (kLowestFirstKey, kKeyRangeEnd - 12 * octaves));
}

/** From the C below the lowest note, or, for a voicing wider than that leaves room for, so that its
    highest note is the last octave's. */
int firstKeyShowing (const std::vector<int>& voicing, int octaves)
{
    int first = floorDiv (voicing.front(), 12) * 12;
    if (voicing.back() >= first + 12 * octaves)
        first = floorDiv (voicing.back(), 12) * 12 - 12 * (octaves - 1);
    return clampFirstKey (first, octaves);
}

} // namespace

ChordDetailsKeys::ChordDetailsKeys()
{
    keyboard.setScrollRange (kScrollLowest, kScrollOctaves);
    keyboard.setViewportMode (mup::PianoWidget::ViewportMode::Fixed);
    keyboard.defaultStartMidi = kDefaultFirstKey;
    keyboard.setStartMidi (kDefaultFirstKey);
    keyboard.clicksEnabled = false;
}

int ChordDetailsKeys::firstKeyForOctaves (int preferredOctave, int octaves)
{
    // The preferred octave's C sits in the middle of the keyboard or just above it.
    const int first = floorDiv (12 * preferredOctave + 12 - 6 * octaves, 12) * 12;
    return clampFirstKey (first, octaves);
}

int ChordDetailsKeys::firstKeyForVoicing (const std::vector<int>& voicing, int preferredOctave, int octaves)
{
    if (voicing.empty())
        return firstKeyForOctaves (preferredOctave, octaves);
    return firstKeyShowing (voicing, octaves);
}

void ChordDetailsKeys::showOctaves (int octaves, int firstKey)
{
    keyboard.setOctaveCount (octaves);
    keyboard.setStartMidi (firstKey);
}

void ChordDetailsKeys::show (const ChordDetailsModel& model, const std::vector<int>& scalePitchClasses, bool noteLabels)
{
    keyboard.clearHighlights();
    keyboard.setScalePcs (scalePitchClasses);

    const auto& voicing = model.voicingMidiNotes();
    if (model.isEmpty() || voicing.empty())
        return;
    const auto bass = subMidi (model.chordRootPc(), voicing, true, std::nullopt);
    keyboard.highlightChordNotes (voicing, model.chordRootPc(), noteLabels, bass.value_or (-1));
    keepVoicingInView (voicing);
}

void ChordDetailsKeys::keepVoicingInView (const std::vector<int>& voicing)
{
    int start = keyboard.startMidi;
    const int last = start + keyboard.numKeys - 1;
    const int lo = voicing.front();
    const int hi = voicing.back();
    if (hi > last)
        start += (hi - last) / 12 * 12 + 12;
    else if (lo < start)
        start -= (start - lo) / 12 * 12 + 12;
    else
        return;
    start = clampFirstKey (start, keyboard.numOctaves);
    // Moving down by whole octaves plus one can take the top of a wide voicing out of view on a
    // narrow piano; then the voicing is laid out afresh.
    if (lo < start || hi >= start + keyboard.numKeys)
        start = firstKeyShowing (voicing, keyboard.numOctaves);
    if (start != keyboard.startMidi)
        keyboard.setStartMidi (start);
}

} // namespace mup::ui
