// Saving a chord sheet where the user chooses, as a PDF or as PNG pictures, then opening it.
#pragma once

#include "ui/palette/ChordSheet.h"

namespace mup::chords
{

/** Asks for a file ("Save Chord Sheet", documents folder or else the home folder, suggested name)
    and returns at once; the sheet is copied into the answer. A ".png" choice (any case) is written
    as PNG pictures, any other as a PDF, ".pdf" added when missing, on the region's paper. The
    written file (the first page of PNGs) is opened with the system's default application; a failure
    is reported in a warning that names the file and says why. Runs through the program's dialogs,
    launcher, clock and region (platform seams). */
void exportChordSheet (const ChordSheet& sheet);

/** Where a confirmed choice is written: `chosen` for ".png" (any case) or ".pdf" (any case), else
    `chosen` with ".pdf" appended (a dot inside the name is no extension to replace). */
juce::File chordSheetTargetFile (const juce::File& chosen);

} // namespace mup::chords
