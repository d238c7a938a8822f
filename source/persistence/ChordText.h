// Chord texts for the pages (quality symbols in the standard and jazz styles, spelled quality
// names, MIDI note names) and the chord notes played with an optional sub-bass note.
#pragma once

#include "core/MusicTheory.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace mup
{

// The standard symbol of a quality code, `qualitySymbol`, comes from the theory core (MusicTheory.h).

/** Jazz symbol: "△" for "M", "−" for "m", "ø" for "m7b5", ... An unknown code comes back unchanged. */
std::string qualitySymbolJazz (const std::string& code);

/** The jazz symbol when `jazz`, else the standard one. */
std::string getQualityDisplay (const std::string& code, bool jazz);

/** Spelled name with "Major" capitalised and "minor" not: "minor Major 7". An unknown code comes
    back unchanged. */
std::string qualitySpelled (const std::string& code);

/** Sharp name with octave ("C4" for 60, "C-1" for 0); empty outside 0..127. */
std::string midiToNoteName (int note);

/** The sub-bass note under a chord: with `fixedOctave` the root in that octave (octave 2 puts it
    in 36..47), otherwise the highest note of the root's pitch class below the lowest chord note.
    Nothing when not enabled, for an empty chord, or when the note would fall outside 0..127. */
std::optional<int> subMidi (int rootPc, const std::vector<int>& notes, bool enabled,
                            std::optional<int> fixedOctave = std::nullopt);

/** The chord notes in their order, with the sub-bass note, when there is one, in front. */
std::vector<int> playbackMidisWithSub (int rootPc, const std::vector<int>& notes, bool enabled,
                                       std::optional<int> fixedOctave = std::nullopt);

/** One fixed-column log line of a played chord; no line end. */
std::string fmtEvent (const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                      const std::vector<std::string>& list1, const std::vector<std::string>& list2,
                      const std::string& sub);

/** Writes "[row N]  " and the cells of that row ("4:Am", "5:--"), then a line end, and flushes. */
void logProgressionRow (int row, const std::vector<ProgCell>& cells, int perRow, std::ostream& out);

} // namespace mup
