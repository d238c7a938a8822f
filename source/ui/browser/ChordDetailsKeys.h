// The chord details' piano: which octaves it shows and where they start, the voicing with its bass
// and root, the scale, and keeping the voicing in view as it moves.
#pragma once

#include "ui/browser/ChordDetailsModel.h"
#include "ui/views/PianoWidget.h"

#include <vector>

namespace mup::ui
{

class ChordDetailsKeys
{
public:
    ChordDetailsKeys();

    mup::PianoWidget& piano() { return keyboard; }
    const mup::PianoWidget& piano() const { return keyboard; }

    /** The voicing (when the model has a chord) and the scale tones, or no scale when empty. */
    void show (const ChordDetailsModel& model, const std::vector<int>& scalePitchClasses, bool noteLabels);
    void showOctaves (int octaves, int firstKey);

    /** The first key of a piano of this many octaves around the preferred octave. */
    static int firstKeyForOctaves (int preferredOctave, int octaves);
    /** The first key that shows the whole voicing, else the one around the preferred octave. */
    static int firstKeyForVoicing (const std::vector<int>& voicing, int preferredOctave, int octaves);

private:
    void keepVoicingInView (const std::vector<int>& voicing);

    mup::PianoWidget keyboard;
};

} // namespace mup::ui
