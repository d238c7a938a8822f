// Lane-chord drag descriptions: what a dragged tile carries and what a lane makes of it.
#include "ui/controls/SectionLane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using mup::ui::LaneChord;
using mup::ui::SectionLane;

namespace
{

// Builds an object var from name/value pairs, adding them in the order given. The var holds the
// DynamicObject, so the raw pointer is never deleted here.
juce::var describe (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto* object = new juce::DynamicObject();
    for (const auto& [name, value] : properties)
        object->setProperty (name, value);
    return juce::var (object);
}

} // namespace

TEST (LaneChordDescription, CarriesExactlyTheChordsLook)
{
    LaneChord chord;
    chord.id = 12;
    chord.start = 8.0;
    chord.length = 2.5;
    chord.symbol = juce::String::fromUTF8 ("F\xE2\x99\xAF"
                                           "m7");
    chord.roman = "iii7";
    chord.function = 2;
    chord.tension = 0.75f;
    chord.locked = true;

    // The description is what a dragged tile carries. The rest of this test checks both its shape
    // and the way back to a chord.
    const auto description = SectionLane::dragDescription (chord);
    auto* object = description.getDynamicObject();
    ASSERT_NE (object, nullptr);
    const auto& properties = object->getProperties();
    // Exactly six properties, in this order. The chord's id, start and locked are deliberately
    // left out, which is why they come back as defaults.
    ASSERT_EQ (properties.size(), 6);
    const char* order[] = { "mupLaneChord", "symbol", "roman", "function", "tension", "length" };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (properties.getName (i).toString(), order[i]);
    // The marker must be a bool, because the rejection test refuses a marker given as the number
    // 0.
    EXPECT_TRUE (properties["mupLaneChord"].isBool());
    EXPECT_TRUE (properties["function"].isInt());
    EXPECT_TRUE (properties["tension"].isDouble());
    EXPECT_TRUE (properties["length"].isDouble());

    // Back as a new chord: no id, no place, not locked.
    const auto back = SectionLane::chordFromDescription (description);
    ASSERT_TRUE (back.has_value());
    EXPECT_EQ (back->id, 0);
    EXPECT_EQ (back->start, 0.0);
    EXPECT_FALSE (back->locked);
    EXPECT_EQ (back->symbol, chord.symbol);
    EXPECT_EQ (back->roman, "iii7");
    EXPECT_EQ (back->function, 2);
    EXPECT_FLOAT_EQ (back->tension, 0.75f);
    EXPECT_EQ (back->length, 2.5);
}

TEST (LaneChordDescription, ClampsItsFields)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        juce::var function, tension, length;
        int expectedFunction;
        float expectedTension;
        double expectedLength;
    };
    // Function becomes a whole number from 0 to 3: it is rounded down, clamped, or read from text.
    // A length under 1 becomes 1. Missing, NaN or infinite values fall back to function 0, tension
    // 0 and length 1. Tension passes −1 through unclamped, but a tension too large for a float
    // becomes 0.
    const Case cases[] = {
        { "short length", 1, -1.0, 0.5, 1, -1.0f, 1.0 },
        { "function above the range", 7, 0.0, 4.0, 3, 0.0f, 4.0 },
        { "function below the range", -2, 0.0, 4.0, 0, 0.0f, 4.0 },
        { "fractional function", 2.7, 0.0, 4.0, 2, 0.0f, 4.0 },
        { "function as text", "1", 0.0, 4.0, 1, 0.0f, 4.0 },
        { "huge function", 1.0e30, 0.0, 4.0, 3, 0.0f, 4.0 },
        { "missing values", juce::var(), juce::var(), juce::var(), 0, 0.0f, 1.0 },
        { "not-a-number values", nan, nan, nan, 0, 0.0f, 1.0 },
        { "infinite values", inf, inf, inf, 0, 0.0f, 1.0 },
        { "tension beyond a float", 0, 1.0e300, 8.0, 0, 0.0f, 8.0 },
    };
    for (const auto& c : cases)
    {
        // Only the marker and three fields are given. The symbol is absent, so each chord must
        // come back with an empty symbol.
        const auto chord = SectionLane::chordFromDescription (
            describe ({ { "mupLaneChord", true }, { "function", c.function }, { "tension", c.tension }, { "length", c.length } }));
        ASSERT_TRUE (chord.has_value()) << c.name;
        EXPECT_EQ (chord->function, c.expectedFunction) << c.name;
        EXPECT_FLOAT_EQ (chord->tension, c.expectedTension) << c.name;
        EXPECT_EQ (chord->length, c.expectedLength) << c.name;
        EXPECT_EQ (chord->symbol, "") << c.name;
    }
}

TEST (LaneChordDescription, RejectsOtherValues)
{
    // A value is refused if it is not an object, if it is an object without the marker, or if its
    // marker is false or a number instead of true.
    const juce::var rejected[] = {
        juce::var(),
        juce::var ("mupLaneChord"),
        juce::var (42),
        juce::var (juce::Array<juce::var> { true }),
        describe ({ { "symbol", "C" } }),
        describe ({ { "mupLaneChord", false }, { "symbol", "C" } }),
        describe ({ { "mupLaneChord", 0 } }),
    };
    for (const auto& value : rejected)
        EXPECT_FALSE (SectionLane::chordFromDescription (value).has_value()) << juce::JSON::toString (value, true);
}
