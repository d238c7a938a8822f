// Ranked guitar voicings: every way the shape file, two movable barre shapes and a search through
// fret windows play a chord in standard tuning, best (most playable) first.
#pragma once

#include "core/GuitarShapes.h"

#include <string>
#include <vector>

namespace mup
{

// Shapes for the chord with `root` (a note name), quality short code and intervals above the root
// (as qualityIntervals gives them). Only shapes that sound the root and nothing but chord tones are
// returned, those missing fewest chord tones first, then by playability. maxResults 0 returns
// nothing, a negative value every shape. Throws std::invalid_argument "Unknown note: " + root.
std::vector<ShapeCandidate> getRankedVoicings (const std::string& root, const std::string& quality,
                                               const std::vector<int>& intervals, int maxResults);

} // namespace mup
