// Lane-chord drag descriptions: what a dragged chord tile carries and a section lane accepts.
#include "ui/controls/SectionLane.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mup::ui
{

juce::var SectionLane::dragDescription (const LaneChord& chord)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("mupLaneChord", true);
    object->setProperty ("symbol", chord.symbol);
    object->setProperty ("roman", chord.roman);
    object->setProperty ("function", chord.function);
    object->setProperty ("tension", (double) chord.tension);
    object->setProperty ("length", chord.length);
    return juce::var (object);
}

std::optional<LaneChord> SectionLane::chordFromDescription (const juce::var& description)
{
    auto* object = description.getDynamicObject();
    if (object == nullptr || ! (bool) object->getProperty ("mupLaneChord"))
        return std::nullopt;

    LaneChord chord;
    chord.symbol = object->getProperty ("symbol").toString();
    chord.roman = object->getProperty ("roman").toString();

    // A description can come from anywhere in the process. Numbers are read as doubles and
    // clamped before they are narrowed, and a value that is no finite number counts as missing:
    // it would poison the lane's arithmetic.
    const double function = object->getProperty ("function");
    chord.function = std::isfinite (function) ? (int) std::clamp (function, 0.0, 3.0) : 0;
    const double tension = object->getProperty ("tension");
    const bool tensionFits = std::isfinite (tension) && std::abs (tension) <= (double) std::numeric_limits<float>::max();
    chord.tension = tensionFits ? (float) tension : 0.0f;
    const double length = object->getProperty ("length");
    chord.length = std::isfinite (length) ? std::max (length, 1.0) : 1.0;
    return chord;
}

} // namespace mup::ui
