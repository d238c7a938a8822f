// Private to the guitar voicing code: every scored candidate of a chord, in rank order, with the
// score and the missing chord tones that the public ranking leaves out.
#pragma once

#include "core/GuitarShapes.h"

#include <set>
#include <string>
#include <vector>

namespace mup
{

struct RankedShape
{
    ShapeCandidate shape;
    int score = 0;         // playability cost; lower is better
    std::set<int> missing; // chord pitch classes the shape does not sound
};

namespace detail
{

// All candidates that pass the filter, best first. Throws std::invalid_argument "Unknown note: "
// + root.
std::vector<RankedShape> rankVoicings (const std::string& root, const std::string& quality,
                                       const std::vector<int>& intervals);

} // namespace detail

} // namespace mup
