// Synth presets: the Init sound, the stage and rack order rules, the JSON text with its reading
// ranges and fallbacks, and the synth preset library file with damaged files and failed saves.
#include "TestFiles.h"
#include "TestHome.h"
#include "TextEncodings.h"
#include "persistence/AtomicFile.h"
#include "persistence/Json.h"
#include "persistence/Prefs.h"
#include "persistence/SynthPresets.h"
#include "persistence/Utf8.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using mup::SynthPreset;
using mup::test::readFile;
using mup::test::writeFile;

namespace
{
// Parses text that must be accepted and returns the preset. A rejected text is recorded as a
// failure along with the text, but the preset is still returned, so one bad case does not stop a
// loop of cases.
SynthPreset read (const std::string& text)
{
    SynthPreset preset;
    EXPECT_TRUE (mup::deserializeSynthPreset (text, preset)) << text;
    return preset;
}

// Joins count copies with commas and adds no comma before the first. For example, repeated ("0",
// 3) gives "0,0,0", and a count of zero gives an empty string.
std::string repeated (const std::string& item, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += (i > 0 ? "," : "") + item;
    return out;
}

// Every field away from its Init value and inside its reading range, with a name that needs escaping.
SynthPreset richPreset (const std::string& name)
{
    SynthPreset p;
    p.name = name;
    // The oscillator fields are wave, foot, level and shape, in the order the text writes them.
    // Wave 3 is the top of its 0..3 range and foot 0 is the bottom of 0..4.
    p.osc[0] = { 3, 0, 0.8f, 0.25f };
    p.osc[1] = { 2, 4, 0.6f, 0.9f };
    p.osc2_detune = -7.5f;
    p.slop = 12.25f;
    p.volume = 0.3f;
    p.glide_enabled = true;
    p.glide_time = 420.0f;
    p.glide_proportional = true;
    p.filter_type = 2;
    p.filter_style = 3;
    p.filter_cutoff = 880.0f;
    p.filter_resonance = 3.3f;
    p.filter_mix = 0.6f;
    p.filter_enabled = false;
    p.key_track = false;
    p.dist_style = 4;
    p.dist_drive = 7.7f;
    p.dist_mix = 0.45f;
    p.dist_level = 1.6f;
    p.dist_enabled = false;
    p.dist_auto_level = false;
    // The order {0, 2, 1} places 0 before 1, so chain_filter_first comes out true, away from its
    // default of false.
    mup::setFxOrder (p, { 0, 2, 1 });
    p.reverb_enabled = true;
    p.reverb_mix = 0.6f;
    p.reverb_decay = 11.0f;
    p.reverb_size = 0.2f;
    p.reverb_pre_delay = 140.0f;
    p.reverb_damping = 12000.0f;
    p.reverb_low_cut = 300.0f;
    // Each effect appears once and lies within 0..3, so cleaning the rack leaves it as it is. The
    // default rack is [0].
    p.fx_rack = { 3, 1, 2 };
    p.delay_enabled = false;
    p.delay_time = 1.2f;
    p.delay_sync = true;
    p.delay_division = 7;
    p.delay_feedback = 0.9f;
    p.delay_tone = 9000.0f;
    p.delay_mix = 0.7f;
    p.delay_ping_pong = false;
    p.analog_enabled = false;
    p.analog_time = 0.9f;
    p.analog_feedback = 1.05f;
    p.analog_warmth = 0.1f;
    p.analog_wobble = 0.8f;
    p.analog_mix = 0.2f;
    p.analog_freeze = true;
    p.chorus_enabled = false;
    p.chorus_rate = 3.5f;
    p.chorus_depth = 4.25f;
    p.chorus_voices = 2;
    p.chorus_width = 0.15f;
    p.chorus_mix = 0.85f;
    p.sub_osc = true;
    p.limit_polyphony = false;
    // The envelope fields are enabled, attack, decay, sustain, release and depth. For i = 0 this
    // gives {false, 0.5, 1.0, 0.1, 2.5, -0.75}, and for i = 3 it gives {true, 1.25, 2.5, 0.4, 4.0,
    // -0.45}. The enabled flags are the opposite of Init's, where envelopes 1 and 2 are on and 3
    // and 4 are off.
    for (int i = 0; i < 4; ++i)
        p.adsr[(std::size_t) i] = { i >= 2, 0.5f + 0.25f * (float) i, 1.0f + 0.5f * (float) i, 0.1f * (float) (i + 1),
                                    2.5f + 0.5f * (float) i, -0.75f + 0.1f * (float) i };
    // The LFO fields are enabled, wave, rate, sync, division, depth, phase, retrigger and fade.
    // For i = 1 this gives wave 4, division 10, phase 135 and fade 1.75, each inside its reading
    // range. Every field also differs from Init's {true, 0, 1, false, 2, 1, 0, true, 0}.
    for (int i = 0; i < 2; ++i)
        p.lfo[(std::size_t) i] = { false, 3 + i, 7.5f + (float) i, true, 9 + i, -0.5f + 0.25f * (float) i,
                                   90.0f + 45.0f * (float) i, false, 1.5f + 0.25f * (float) i };
    // i % 4 cycles through envelope indexes 0..3, and none of them match Init's value on its own
    // target. Init routes target 1 to 0, target 4 to 1, and the rest to -1. The mask 1 + i % 3
    // stays within 1..3, so it is never Init's 0.
    for (int i = 0; i < SynthPreset::kModTargetCount; ++i)
    {
        p.adsr_route[(std::size_t) i] = i % 4;
        p.lfo_mask[(std::size_t) i] = 1 + i % 3;
    }
    return p;
}

// Walks two documents of the same shape and expects every value to differ (lists of numbers of
// different lengths count as different), so a round trip of `a` covers every key.
void expectEveryValueDiffers (const mup::JsonValue& a, const mup::JsonValue& b, const std::string& path)
{
    using Type = mup::JsonValue::Type;
    // Int and Double values are treated as one kind, so 7 and 7.5 are compared by value. Types
    // must match only when at least one side is not a number.
    const auto isNumber = [] (const mup::JsonValue& v) { return v.type == Type::Int || v.type == Type::Double; };
    if (! (isNumber (a) && isNumber (b)))
    {
        // An ASSERT inside a void helper returns only from this call. The caller's walk over the
        // other members goes on.
        ASSERT_EQ ((int) a.type, (int) b.type) << path;
    }
    switch (a.type)
    {
        case Type::Object:
            ASSERT_EQ (a.members.size(), b.members.size()) << path;
            for (std::size_t i = 0; i < a.members.size(); ++i)
            {
                ASSERT_EQ (a.members[i].first, b.members[i].first) << path;
                // Both documents carry the same version, so that key is left out of the
                // comparison.
                if (a.members[i].first != "version")
                    expectEveryValueDiffers (a.members[i].second, b.members[i].second, path + "." + a.members[i].first);
            }
            break;
        case Type::Array:
            // Arrays of different lengths already count as different and are not walked. An
            // example is fx_rack [3,1,2] against Init's [0].
            if (a.elements.size() != b.elements.size())
                break;
            for (std::size_t i = 0; i < a.elements.size(); ++i)
                expectEveryValueDiffers (a.elements[i], b.elements[i], path + "[" + std::to_string (i) + "]");
            break;
        case Type::String: EXPECT_NE (a.stringValue, b.stringValue) << path; break;
        case Type::Bool: EXPECT_NE (a.boolValue, b.boolValue) << path; break;
        // Int and Double both land here, and the comparison reads doubleValue for either kind.
        default: EXPECT_NE (a.doubleValue, b.doubleValue) << path; break;
    }
}

// Returns the parsed tree of text. A parse failure is recorded as a failure along with the text.
mup::JsonValue parsed (const std::string& text)
{
    mup::JsonValue value;
    mup::JsonParser parser (text);
    EXPECT_TRUE (parser.parse (value)) << text;
    return value;
}
} // namespace

//==============================================================================
TEST (SynthPresetInit, IsAPlayableSoundOnTheDefaults)
{
    const auto init = mup::makeInitPreset();
    const SynthPreset defaults;

    EXPECT_EQ (init.name, "Init");
    EXPECT_EQ (init.osc[0], defaults.osc[0]);
    // Only the level silences oscillator 2. Its wave, foot and shape keep the default values 1, 2
    // and 0.5.
    EXPECT_EQ (init.osc[1].level, 0.0f) << "oscillator 2 silent";
    EXPECT_EQ (init.osc[1].wave, 1);
    EXPECT_EQ (init.osc[1].foot, 2);
    EXPECT_EQ (init.osc[1].shape, 0.5f);

    EXPECT_EQ (init.adsr[0], defaults.adsr[0]);
    // Envelope 2 is enabled, with a 0.1 attack, 0.4 decay, 0.25 sustain, 0.25 release and 0.5
    // depth.
    EXPECT_EQ (init.adsr[1], (SynthPreset::Adsr { true, 0.1f, 0.4f, 0.25f, 0.25f, 0.5f }));
    // Envelopes 3 and 4 are switched off but still carry usable times, so switching one on gives a
    // working shape.
    for (const std::size_t env : { 2u, 3u })
        EXPECT_EQ (init.adsr[env], (SynthPreset::Adsr { false, 0.008f, 0.0f, 1.0f, 0.25f, 0.5f })) << env;
    EXPECT_EQ (init.lfo, defaults.lfo);

    // The amplitude follows envelope 1, the cutoff envelope 2, nothing else is modulated.
    for (int target = 0; target < SynthPreset::kModTargetCount; ++target)
    {
        // Route values are envelope indexes, where 0 means envelope 1, and -1 means no envelope.
        const auto expected = target == 1 ? 0 : target == 4 ? 1
                                                            : -1;
        EXPECT_EQ (init.adsr_route[(std::size_t) target], expected) << target;
        EXPECT_EQ (init.lfo_mask[(std::size_t) target], 0) << target;
    }

    // Everything else, the effects included, keeps the defaults.
    auto rest = init;
    // Overwriting exactly the fields Init changes lets one comparison cover all the rest. lfo_mask
    // is not reset because Init's all-zero mask already equals the default.
    rest.name = defaults.name;
    rest.osc = defaults.osc;
    rest.adsr = defaults.adsr;
    rest.adsr_route = defaults.adsr_route;
    EXPECT_EQ (rest, defaults);
}

TEST (SynthPresetText, DefaultPresetWritesEveryKeyInOrderOnOneLine)
{
    const std::string osc = R"({"wave":1,"foot":2,"level":1,"shape":0.5})";
    const std::string env = R"({"enabled":true,"attack":0.00499999989,"decay":0.0299999993,"sustain":1,)"
                            R"("release":0.200000003,"depth":0.5})";
    const std::string lfo = R"({"enabled":true,"wave":0,"rate":1,"sync":false,"division":2,"depth":1,"phase":0,)"
                            R"("retrigger":true,"fade":0})";
    const std::string expected =
        R"({"version":1,"name":"","osc":[)" + osc + "," + osc + "]"
                                                                R"(,"osc2_detune":0,"slop":0,"volume":0.75,"glide_enabled":false,"glide_time":150,"glide_proportional":false)"
                                                                R"(,"filter_type":0,"filter_style":1,"filter_cutoff":2000,"filter_resonance":0.5,"filter_mix":1)"
                                                                R"(,"filter_enabled":true,"key_track":true,"dist_style":1,"dist_drive":2,"dist_mix":1,"dist_level":1)"
                                                                R"(,"dist_enabled":true,"dist_auto_level":true,"chain_filter_first":false,"fx_order":[1,0,2])"
                                                                R"(,"reverb_enabled":false,"reverb_mix":0.25,"reverb_decay":2.5,"reverb_size":0.600000024)"
                                                                R"(,"reverb_pre_delay":20,"reverb_damping":7000,"reverb_low_cut":120,"fx_rack":[0])"
                                                                R"(,"delay_enabled":true,"delay_time":0.375,"delay_sync":false,"delay_division":4,"delay_feedback":0.5)"
                                                                R"(,"delay_tone":5000,"delay_mix":0.400000006,"delay_ping_pong":true,"analog_enabled":true)"
                                                                R"(,"analog_time":0.280000001,"analog_feedback":0.600000024,"analog_warmth":0.550000012)"
                                                                R"(,"analog_wobble":0.349999994,"analog_mix":0.449999988,"analog_freeze":false,"chorus_enabled":true)"
                                                                R"(,"chorus_rate":0.400000006,"chorus_depth":2.5,"chorus_voices":3,"chorus_width":0.699999988)"
                                                                R"(,"chorus_mix":0.5,"sub_osc":false,"limit_polyphony":true)"
                                                                R"(,"adsr":[)"
        + repeated (env, 4) + R"(],"lfo":[)" + repeated (lfo, 2) + "]"
                                                                   R"(,"adsr_route":[)"
        + repeated ("0", 44) + R"(],"lfo_mask":[)" + repeated ("0", 44) + "]}";

    // The comparison is exact text, so any change to key order, spacing or number format fails
    // here.
    EXPECT_EQ (mup::serializeSynthPreset (SynthPreset {}), expected);
}

TEST (SynthPresetText, EveryFieldSurvivesARoundTrip)
{
    // The name carries a quote, a backslash, a newline, a tab and a non-ASCII letter, so the
    // writer has to escape or encode each one.
    const auto rich = richPreset ("Pad \"wide\" \\ line\nbreak\ttab \u00f8");
    const auto text = mup::serializeSynthPreset (rich);
    // The fixture must leave no key at its Init value, or the round trip would not cover it.
    expectEveryValueDiffers (parsed (text), parsed (mup::serializeSynthPreset (mup::makeInitPreset())), "");

    SynthPreset back;
    ASSERT_TRUE (mup::deserializeSynthPreset (text, back));
    EXPECT_EQ (back, rich);
    // Writing the read-back preset again gives identical text, so a load followed by a save does
    // not drift.
    EXPECT_EQ (mup::serializeSynthPreset (back), text);

    // Nine significant digits bring back the very same float.
    SynthPreset awkward = mup::makeInitPreset();
    awkward.adsr[0].attack = 0.005f;
    // This is the smallest float above 2000. Fewer than nine digits would print it as 2000 and
    // read back the wrong value.
    awkward.filter_cutoff = std::nextafter (2000.0f, 3000.0f);
    awkward.reverb_size = 1.0f / 3.0f;
    const auto awkwardText = mup::serializeSynthPreset (awkward);
    EXPECT_NE (awkwardText.find ("\"attack\":0.00499999989"), std::string::npos);
    EXPECT_EQ (read (awkwardText), awkward);
}

TEST (SynthPresetText, AwkwardNamesReadBackAsWrittenInTheLibraryAndTheSavedSound)
{
    // A byte that is no UTF-8 becomes U+FFFD: the library's reader, and the preference file's
    // that holds the sound, refuse a whole file that is no UTF-8.
    auto preset = richPreset (mup::test::awkwardText() + std::string (100000, 'n') + "caf\xe9");
    // Only the final lone byte 0xE9 changes, into EF BF BD, which is the UTF-8 form of U+FFFD. The
    // 100000 'n' characters check that long names are kept whole.
    auto expected = preset;
    expected.name = mup::test::awkwardText() + std::string (100000, 'n') + "caf\xef\xbf\xbd";

    const auto text = mup::serializeSynthPreset (preset);
    // The written text is valid UTF-8 even though the name was not, so the files that hold it can
    // still be read.
    EXPECT_TRUE (mup::isValidUtf8 (text));
    EXPECT_EQ (read (text), expected);

    std::vector<SynthPreset> library;
    // The library goes through the same replacement, so a preset and its library entry read back
    // identically.
    ASSERT_TRUE (mup::deserializeSynthLibrary (mup::serializeSynthLibrary ({ preset }), library));
    EXPECT_EQ (library, std::vector<SynthPreset> { expected });
}

TEST (SynthPresetText, CharactersOtherWritersEscapeAreDecoded)
{
    EXPECT_EQ (read (R"({"name":"Caf\u00e9 pad \ud83c\udfb9"})").name, "Caf\xc3\xa9 pad \xf0\x9f\x8e\xb9");

    for (const std::string& broken : std::initializer_list<std::string> { "Caf\\u00e\xc3\xa9 pad", "\\ud83c pad", "\\udfb9", "Bass\\u0000Evil", std::string ("Bass\0Evil", 9) })
    {
        SCOPED_TRACE (broken);
        auto untouched = richPreset ("untouched");
        EXPECT_FALSE (mup::deserializeSynthPreset ("{\"name\":\"" + broken + "\"}", untouched));
        // Comparing against a freshly built preset shows that a rejected text writes nothing, not
        // even the fields before the bad name.
        EXPECT_EQ (untouched, richPreset ("untouched"));
    }
}

TEST (SynthPresetText, EmptyObjectIsInitAndOtherTextsAreRejected)
{
    auto preset = richPreset ("was here");
    // An empty object replaces every field with its Init value, whatever the preset held before.
    ASSERT_TRUE (mup::deserializeSynthPreset ("{}", preset));
    EXPECT_EQ (preset, mup::makeInitPreset());

    // Missing keys give Init values, not what the preset held before.
    preset = richPreset ("was here");
    ASSERT_TRUE (mup::deserializeSynthPreset (R"({"volume":0.5})", preset));
    auto expected = mup::makeInitPreset();
    expected.volume = 0.5f;
    EXPECT_EQ (preset, expected);

    // The rejected texts are a non-object root, empty text, a bare number, a string, an unclosed
    // brace, trailing content after the object, a member with no value, and null.
    for (const std::string text : { "[]", "", "7", "\"{}\"", "{", "{} {}", "{\"volume\":}", "null" })
    {
        SCOPED_TRACE (text);
        auto untouched = richPreset ("kept");
        EXPECT_FALSE (mup::deserializeSynthPreset (text, untouched));
        EXPECT_EQ (untouched, richPreset ("kept"));
    }
}

//==============================================================================
// Every reading range: values beyond either end come back at that end, the ends themselves stay.
TEST (SynthPresetText, ReaderClampsEveryNumberToItsRange)
{
    // This marks where a key sits. Osc, Adsr and Lfo keys are written inside the first element of
    // their array, so they land in osc[0], adsr[0] or lfo[0].
    enum class Where
    {
        Top,
        Osc,
        Adsr,
        Lfo
    };
    // get widens the field under test to double. isInt marks keys whose values are written as
    // integers.
    struct Range
    {
        Where where;
        const char* key;
        std::function<double (const SynthPreset&)> get;
        double min, max;
        bool isInt = false;
    };

    const std::vector<Range> ranges {
        { Where::Top, "osc2_detune", [] (const SynthPreset& p) { return p.osc2_detune; }, -12, 12 },
        { Where::Top, "slop", [] (const SynthPreset& p) { return p.slop; }, 0, 50 },
        { Where::Top, "volume", [] (const SynthPreset& p) { return p.volume; }, 0, 1 },
        { Where::Top, "glide_time", [] (const SynthPreset& p) { return p.glide_time; }, 0, 1000 },
        { Where::Top, "filter_type", [] (const SynthPreset& p) { return p.filter_type; }, 0, 2, true },
        { Where::Top, "filter_style", [] (const SynthPreset& p) { return p.filter_style; }, 0, 3, true },
        { Where::Top, "filter_cutoff", [] (const SynthPreset& p) { return p.filter_cutoff; }, 20, 20000 },
        { Where::Top, "filter_resonance", [] (const SynthPreset& p) { return p.filter_resonance; }, 0.1, 20 },
        { Where::Top, "filter_mix", [] (const SynthPreset& p) { return p.filter_mix; }, 0, 1 },
        { Where::Top, "dist_style", [] (const SynthPreset& p) { return p.dist_style; }, 0, 4, true },
        { Where::Top, "dist_drive", [] (const SynthPreset& p) { return p.dist_drive; }, 0, 10 },
        { Where::Top, "dist_mix", [] (const SynthPreset& p) { return p.dist_mix; }, 0, 1 },
        { Where::Top, "dist_level", [] (const SynthPreset& p) { return p.dist_level; }, 0, 2 },
        { Where::Top, "reverb_mix", [] (const SynthPreset& p) { return p.reverb_mix; }, 0, 1 },
        { Where::Top, "reverb_decay", [] (const SynthPreset& p) { return p.reverb_decay; }, 0.3, 20 },
        { Where::Top, "reverb_size", [] (const SynthPreset& p) { return p.reverb_size; }, 0, 1 },
        { Where::Top, "reverb_pre_delay", [] (const SynthPreset& p) { return p.reverb_pre_delay; }, 0, 250 },
        { Where::Top, "reverb_damping", [] (const SynthPreset& p) { return p.reverb_damping; }, 1000, 20000 },
        { Where::Top, "reverb_low_cut", [] (const SynthPreset& p) { return p.reverb_low_cut; }, 20, 1000 },
        { Where::Top, "delay_time", [] (const SynthPreset& p) { return p.delay_time; }, 0.02, 1.5 },
        { Where::Top, "delay_division", [] (const SynthPreset& p) { return p.delay_division; }, 0, 7, true },
        { Where::Top, "delay_feedback", [] (const SynthPreset& p) { return p.delay_feedback; }, 0, 0.95 },
        { Where::Top, "delay_tone", [] (const SynthPreset& p) { return p.delay_tone; }, 1200, 16000 },
        { Where::Top, "delay_mix", [] (const SynthPreset& p) { return p.delay_mix; }, 0, 1 },
        { Where::Top, "analog_time", [] (const SynthPreset& p) { return p.analog_time; }, 0.04, 1 },
        { Where::Top, "analog_feedback", [] (const SynthPreset& p) { return p.analog_feedback; }, 0, 1.1 },
        { Where::Top, "analog_warmth", [] (const SynthPreset& p) { return p.analog_warmth; }, 0, 1 },
        { Where::Top, "analog_wobble", [] (const SynthPreset& p) { return p.analog_wobble; }, 0, 1 },
        { Where::Top, "analog_mix", [] (const SynthPreset& p) { return p.analog_mix; }, 0, 1 },
        { Where::Top, "chorus_rate", [] (const SynthPreset& p) { return p.chorus_rate; }, 0.05, 5 },
        { Where::Top, "chorus_depth", [] (const SynthPreset& p) { return p.chorus_depth; }, 0, 5 },
        { Where::Top, "chorus_voices", [] (const SynthPreset& p) { return p.chorus_voices; }, 2, 4, true },
        { Where::Top, "chorus_width", [] (const SynthPreset& p) { return p.chorus_width; }, 0, 1 },
        { Where::Top, "chorus_mix", [] (const SynthPreset& p) { return p.chorus_mix; }, 0, 1 },
        { Where::Osc, "wave", [] (const SynthPreset& p) { return p.osc[0].wave; }, 0, 3, true },
        { Where::Osc, "foot", [] (const SynthPreset& p) { return p.osc[0].foot; }, 0, 4, true },
        { Where::Osc, "level", [] (const SynthPreset& p) { return p.osc[0].level; }, 0, 1 },
        { Where::Osc, "shape", [] (const SynthPreset& p) { return p.osc[0].shape; }, 0, 1 },
        { Where::Adsr, "attack", [] (const SynthPreset& p) { return p.adsr[0].attack; }, 0.0001, 5 },
        { Where::Adsr, "decay", [] (const SynthPreset& p) { return p.adsr[0].decay; }, 0, 5 },
        { Where::Adsr, "sustain", [] (const SynthPreset& p) { return p.adsr[0].sustain; }, 0, 1 },
        { Where::Adsr, "release", [] (const SynthPreset& p) { return p.adsr[0].release; }, 0.001, 5 },
        { Where::Adsr, "depth", [] (const SynthPreset& p) { return p.adsr[0].depth; }, -1, 1 },
        { Where::Lfo, "wave", [] (const SynthPreset& p) { return p.lfo[0].wave; }, 0, 4, true },
        { Where::Lfo, "rate", [] (const SynthPreset& p) { return p.lfo[0].rate; }, 0.01, 20 },
        { Where::Lfo, "division", [] (const SynthPreset& p) { return p.lfo[0].division; }, 0, 12, true },
        { Where::Lfo, "depth", [] (const SynthPreset& p) { return p.lfo[0].depth; }, -1, 1 },
        { Where::Lfo, "phase", [] (const SynthPreset& p) { return p.lfo[0].phase; }, 0, 359.999 },
        { Where::Lfo, "fade", [] (const SynthPreset& p) { return p.lfo[0].fade; }, 0, 2 },
    };

    for (const auto& range : ranges)
    {
        // Builds a document with a single member for one value. Integer values go through a cast
        // to int64, which drops any fraction.
        const auto textFor = [&range] (double value) {
            std::string number;
            if (range.isInt)
                mup::appendInt (number, (std::int64_t) value);
            else
                mup::appendFloat (number, (float) value);
            const auto member = "{\"" + std::string (range.key) + "\":" + number + "}";
            switch (range.where)
            {
                case Where::Osc: return "{\"osc\":[" + member + "]}";
                case Where::Adsr: return "{\"adsr\":[" + member + "]}";
                case Where::Lfo: return "{\"lfo\":[" + member + "]}";
                case Where::Top: break;
            }
            return member;
        };
        // Float fields are compared with the float rounding of the expected end. For example, 0.95
        // becomes 0.949999988 as a float, so comparing against the double 0.95 would fail.
        const auto asRead = [&range] (double value) { return range.isInt ? value : (double) (float) value; };

        // Integers are read from their low 32 bits, so the far values stay within that width.
        const auto far = range.isInt ? 2e9 : 1e30;
        // The cases are one past each end, each end itself, and a value far beyond each end. For
        // chorus_voices, 1 reads as 2, 5 reads as 4, 2 and 4 stay, -2e9 reads as 2, and 2e9 reads
        // as 4.
        const std::pair<double, double> cases[] {
            { range.min - 1, range.min },
            { range.max + 1, range.max },
            { range.min, range.min },
            { range.max, range.max },
            { -far, range.min },
            { far, range.max },
        };
        for (const auto& [written, expected] : cases)
        {
            const auto text = textFor (written);
            SCOPED_TRACE (text);
            EXPECT_EQ (range.get (read (text)), asRead (expected));
        }
    }

    // Numbers beyond what a float holds still land on the range's end.
    EXPECT_EQ (read (R"({"filter_cutoff":1e300})").filter_cutoff, 20000.0f);
    // The low end behaves the same way for a number too small for a float.
    EXPECT_EQ (read (R"({"filter_cutoff":-1e300})").filter_cutoff, 20.0f);
}

TEST (SynthPresetText, ValuesJustOutsideARangeAndOfTheWrongKind)
{
    // Just past an end, and values of a kind the key does not take, which read as missing.
    EXPECT_EQ (read (R"({"chorus_voices":1})").chorus_voices, 2);
    EXPECT_EQ (read (R"({"chorus_voices":9})").chorus_voices, 4);
    // An integer key given a fraction drops the fraction and does not round, so 3.9 reads as 3.
    EXPECT_EQ (read (R"({"chorus_voices":3.9})").chorus_voices, 3);
    // Attack has a floor of 0.0001, and release one of 0.001, so a zero time reads as that floor.
    EXPECT_EQ (read (R"({"adsr":[{"attack":0}]})").adsr[0].attack, 0.0001f);
    EXPECT_EQ (read (R"({"adsr":[{"release":0}]})").adsr[0].release, 0.001f);
    // The phase range stops short of a full turn, so 360 reads as 359.999.
    EXPECT_EQ (read (R"({"lfo":[{"phase":360}]})").lfo[0].phase, 359.999f);
    EXPECT_EQ (read (R"({"filter_resonance":0})").filter_resonance, 0.1f);

    const auto init = mup::makeInitPreset();
    // A number and a string for a float key, null and an array for others, a number for the name,
    // and numbers or a string for bool keys. The repeated reverb_mix and delay_mix members test
    // which duplicate counts.
    const auto kinds = read (R"({"volume":"loud","slop":null,"glide_time":[1],"name":5,"filter_type":true,)"
                             R"("glide_enabled":1,"key_track":0,"sub_osc":"yes","limit_polyphony":null,)"
                             R"("reverb_mix":0.5,"reverb_mix":0.9,"delay_mix":"x","delay_mix":0.9})");
    EXPECT_EQ (kinds.volume, init.volume);
    EXPECT_EQ (kinds.slop, init.slop);
    EXPECT_EQ (kinds.glide_time, init.glide_time);
    EXPECT_EQ (kinds.name, "Init");
    // A bool is accepted for an integer key and true reads as 1, while Init's filter_type is 0.
    EXPECT_EQ (kinds.filter_type, 1);
    // Numbers are accepted for bool keys: 1 reads as true, and 0 turns key_track off against
    // Init's true.
    EXPECT_TRUE (kinds.glide_enabled);
    EXPECT_FALSE (kinds.key_track);
    EXPECT_EQ (kinds.sub_osc, init.sub_osc);
    EXPECT_EQ (kinds.limit_polyphony, init.limit_polyphony);
    EXPECT_EQ (kinds.reverb_mix, 0.5f) << "the first member of a name counts";
    EXPECT_EQ (kinds.delay_mix, init.delay_mix) << "a first member of the wrong kind hides the second";
}

TEST (SynthPresetText, NonFiniteValuesWriteReadableTextAndReadBackAsInit)
{
    const auto inf = std::numeric_limits<float>::infinity();
    auto preset = richPreset ("broken");
    preset.volume = std::numeric_limits<float>::quiet_NaN();
    preset.filter_cutoff = inf;
    preset.osc[1].shape = -inf;
    preset.adsr[2].attack = std::numeric_limits<float>::quiet_NaN();
    preset.lfo[1].rate = inf;

    const auto text = mup::serializeSynthPreset (preset);
    // JSON has no token for NaN or infinity, so the text must not contain one or other readers
    // would refuse it.
    for (const char* bad : { ":nan", ":-nan", ":inf", ":-inf" })
        EXPECT_EQ (text.find (bad), std::string::npos) << text;

    const auto init = mup::makeInitPreset();
    // Only the non-finite fields fall back to Init. Every other field of the damaged preset
    // survives.
    auto expected = preset;
    expected.volume = init.volume;
    expected.filter_cutoff = init.filter_cutoff;
    expected.osc[1].shape = init.osc[1].shape;
    expected.adsr[2].attack = init.adsr[2].attack;
    expected.lfo[1].rate = init.lfo[1].rate;

    SynthPreset back;
    ASSERT_TRUE (mup::deserializeSynthPreset (text, back));
    EXPECT_EQ (back, expected);
}

//==============================================================================
TEST (SynthPresetText, OscillatorsEnvelopesAndLfosAreReadByPosition)
{
    const auto init = mup::makeInitPreset();

    // A wave of 7 clamps to 3. A one-element array leaves oscillator 2 at Init.
    const auto oscOne = read (R"({"osc":[{"wave":7}]})");
    EXPECT_EQ (oscOne.osc[0].wave, 3);
    EXPECT_EQ (oscOne.osc[1], init.osc[1]) << "oscillator 2 stays silent";

    // The 5 is not an object, so osc[0] keeps Init. {"level":0.5} then applies to Init's osc[1]
    // (wave 1, foot 2, shape 0.5). The third element is beyond the two oscillators and is ignored.
    const auto oscTwo = read (R"({"osc":[5,{"level":0.5},{"wave":0}]})");
    EXPECT_EQ (oscTwo.osc[0], init.osc[0]);
    EXPECT_EQ (oscTwo.osc[1], (SynthPreset::Osc { 1, 2, 0.5f, 0.5f }));
    // An object where the array should be changes neither oscillator.
    EXPECT_EQ (read (R"({"osc":{"wave":0}})").osc, init.osc);

    // An element that is not an object keeps that envelope's Init values, not envelope 1's.
    const auto envs = read (R"({"adsr":[null,{"attack":2},[],{"enabled":true},{"attack":3}]})");
    // The null keeps envelope 1's Init values. The [] keeps envelope 3 off, and the fifth element
    // is ignored.
    EXPECT_EQ (envs.adsr[0], init.adsr[0]);
    // Only the attack is given, so envelope 2 keeps its own Init decay, sustain, release and
    // depth.
    EXPECT_EQ (envs.adsr[1], (SynthPreset::Adsr { true, 2.0f, 0.4f, 0.25f, 0.25f, 0.5f }));
    EXPECT_EQ (envs.adsr[2], init.adsr[2]);
    // Only enabled is given, so envelope 4 is switched on with its Init times 0.008, 0, 1 and
    // 0.25.
    EXPECT_EQ (envs.adsr[3], (SynthPreset::Adsr { true, 0.008f, 0.0f, 1.0f, 0.25f, 0.5f }));

    const auto lfos = read (R"({"lfo":[{},{"wave":9,"sync":true,"retrigger":false},{"wave":1}]})");
    EXPECT_EQ (lfos.lfo[0], init.lfo[0]);
    // A wave of 9 clamps to 4. Sync and retrigger take the given values, and every other field is
    // Init's.
    EXPECT_EQ (lfos.lfo[1], (SynthPreset::Lfo { true, 4, 1.0f, true, 2, 1.0f, 0.0f, false, 0.0f }));
}

TEST (SynthPresetText, RoutingTablesKeepOnlyValidEntries)
{
    const auto init = mup::makeInitPreset();

    auto expected = init.adsr_route;
    expected[0] = -1;
    // 5 is an integer outside 0..3, so target 0 becomes -1 (no envelope).
    EXPECT_EQ (read (R"({"adsr_route":[5]})").adsr_route, expected);

    // Integers 0..3 are kept, any other integer means no envelope, anything else leaves Init.
    const auto route = read (R"({"adsr_route":[3,"x",-7,2.0,4294967298,null,2]})").adsr_route;
    const std::array<int, 7> head { 3, 0, -1, -1, -1, -1, 2 };
    for (std::size_t i = 0; i < head.size(); ++i)
        EXPECT_EQ (route[i], head[i]) << i;

    expected = init.lfo_mask;
    expected[0] = 3;
    // -1 gives 3, 6 gives 2, and 2^32+1 gives 1. These results match keeping the integer's low two
    // bits. Non-integers such as "x" and 1.0 keep Init's 0.
    EXPECT_EQ (read (R"({"lfo_mask":[-1]})").lfo_mask, expected);
    const auto mask = read (R"({"lfo_mask":[6,"x",1.0,2,4294967297]})").lfo_mask;
    const std::array<int, 5> maskHead { 2, 0, 0, 2, 1 };
    for (std::size_t i = 0; i < maskHead.size(); ++i)
        EXPECT_EQ (mask[i], maskHead[i]) << i;

    // Entries past the 44 targets are ignored; a table that is not an array changes nothing.
    const auto full = read (R"({"adsr_route":[)" + repeated ("2", 50) + R"(],"lfo_mask":{"0":1}})");
    for (const int entry : full.adsr_route)
        EXPECT_EQ (entry, 2);
    EXPECT_EQ (full.lfo_mask, init.lfo_mask);
}

//==============================================================================
TEST (SynthPresetFxOrder, ValidOrdersArePermutations)
{
    // An order is valid only when 0, 1 and 2 each appear exactly once. Duplicates, values outside
    // 0..2, and INT_MIN are all rejected.
    const struct
    {
        std::array<int, 3> order;
        bool valid;
    } cases[] {
        { { 0, 1, 2 }, true },
        { { 1, 0, 2 }, true },
        { { 2, 0, 1 }, true },
        { { 2, 1, 0 }, true },
        { { 0, 0, 2 }, false },
        { { 0, 1, 3 }, false },
        { { -1, 0, 1 }, false },
        { { 2, 2, 2 }, false },
        { { 0, 1, INT_MIN }, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (mup::isFxOrder (c.order), c.valid) << c.order[0] << c.order[1] << c.order[2];
}

TEST (SynthPresetFxOrder, SetFxOrderStoresValidOrdersAndDerivesTheFlag)
{
    const struct
    {
        std::array<int, 3> order;
        bool stored;
        bool filterFirst;
    } cases[] {
        { { 2, 0, 1 }, true, true },
        { { 0, 1, 2 }, true, true },
        { { 1, 2, 0 }, true, false },
        { { 0, 2, 1 }, true, true },
        { { 0, 0, 2 }, false, false },
        { { 3, 0, 1 }, false, false },
        { { 1, 1, 1 }, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.order[0] << c.order[1] << c.order[2]);
        auto preset = mup::makeInitPreset();
        mup::setFxOrder (preset, c.order);
        if (c.stored)
        {
            EXPECT_EQ (preset.fx_order, c.order);
            EXPECT_EQ (preset.chain_filter_first, c.filterFirst);
        }
        else
        {
            // An invalid order changes nothing, the flag included.
            EXPECT_EQ (preset, mup::makeInitPreset());
        }
    }
}

TEST (SynthPresetFxOrder, SetChainFilterFirstSwapsFilterAndDistortionOnly)
{
    const struct
    {
        std::array<int, 3> before;
        bool filterFirst;
        std::array<int, 3> after;
    } cases[] {
        { { 1, 0, 2 }, true, { 0, 1, 2 } },
        { { 1, 0, 2 }, false, { 1, 0, 2 } },
        { { 2, 1, 0 }, true, { 2, 0, 1 } },
        { { 0, 2, 1 }, false, { 1, 2, 0 } },
        { { 1, 2, 0 }, true, { 0, 2, 1 } },
        { { 0, 1, 2 }, true, { 0, 1, 2 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.before[0] << c.before[1] << c.before[2] << " " << c.filterFirst);
        SynthPreset preset;
        preset.fx_order = c.before;
        preset.chain_filter_first = ! c.filterFirst; // a stale flag is corrected as well
        mup::setChainFilterFirst (preset, c.filterFirst);
        EXPECT_EQ (preset.fx_order, c.after);
        EXPECT_EQ (preset.chain_filter_first, c.filterFirst);
    }

    // An invalid order is left alone even when the flag is set, so no half-fixed order is stored.
    SynthPreset invalid;
    invalid.fx_order = { 0, 0, 2 };
    const auto before = invalid;
    mup::setChainFilterFirst (invalid, true);
    EXPECT_EQ (invalid, before);
}

TEST (SynthPresetFxOrder, ReaderTakesOnlyPermutationsAndTheFlagDecides)
{
    const struct
    {
        const char* members;
        std::array<int, 3> order;
        bool filterFirst;
    } cases[] {
        { R"("fx_order":[2,1,0],"chain_filter_first":true)", { 2, 0, 1 }, true },
        { R"("fx_order":[0,0,2],"chain_filter_first":true)", { 0, 1, 2 }, true },
        { R"("fx_order":[0,1])", { 1, 0, 2 }, false },
        { R"("fx_order":[0,1,2],"chain_filter_first":true)", { 0, 1, 2 }, true },
        { R"("fx_order":[0,1,2])", { 1, 0, 2 }, false },
        { R"("fx_order":[2,0,1],"chain_filter_first":false)", { 2, 1, 0 }, false },
        { R"("fx_order":[0,2,1],"chain_filter_first":1)", { 0, 2, 1 }, true },
        { R"("chain_filter_first":true)", { 0, 1, 2 }, true },
        { R"("fx_order":[0,1,2,0],"chain_filter_first":true)", { 0, 1, 2 }, true },
        { R"("fx_order":[2,0,1.0],"chain_filter_first":true)", { 0, 1, 2 }, true },
        { R"("fx_order":[2,0,-1])", { 1, 0, 2 }, false },
        { R"("fx_order":[2,0,4294967297],"chain_filter_first":true)", { 0, 1, 2 }, true },
        { R"("fx_order":"201","chain_filter_first":true)", { 0, 1, 2 }, true },
        { R"("fx_order":null,"fx_order":[2,1,0])", { 1, 0, 2 }, false },
    };
    for (const auto& c : cases)
    {
        const auto text = std::string ("{").append (c.members).append ("}");
        SCOPED_TRACE (text);
        const auto preset = read (text);
        EXPECT_EQ (preset.fx_order, c.order);
        EXPECT_EQ (preset.chain_filter_first, c.filterFirst);
    }
}

TEST (SynthPresetFxRack, CleanKeepsEachEffectOnceInItsOrder)
{
    const struct
    {
        std::vector<int> rack;
        std::vector<int> clean;
    } cases[] {
        { { 3, 3, 5, -1, 0 }, { 3, 0 } },
        { {}, {} },
        { { 0, 1, 2, 3 }, { 0, 1, 2, 3 } },
        { { 2, 2, 7, 0 }, { 2, 0 } },
        { { -5, 4, 100, INT_MIN, INT_MAX }, {} },
        { { 3, 2, 1, 0, 3, 2, 1, 0 }, { 3, 2, 1, 0 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (mup::cleanFxRack (c.rack), c.clean) << ::testing::PrintToString (c.rack);
}

TEST (SynthPresetFxRack, ReaderCleansTheRackAndKeepsInitWithoutAList)
{
    const struct
    {
        const char* members;
        std::vector<int> rack;
    } cases[] {
        { R"("fx_rack":[])", {} },
        { R"("fx_rack":"x")", { 0 } },
        { "", { 0 } },
        { R"("fx_rack":[1,"a",1.0,3,2,1])", { 1, 3, 2 } },
        { R"("fx_rack":[3,3,5,-1,0])", { 3, 0 } },
        { R"("fx_rack":[4294967296,4294967298,null])", {} }, // never wraps into a valid effect
        { R"("fx_rack":{"0":1},"fx_rack":[2])", { 0 } },
    };
    for (const auto& c : cases)
    {
        const auto text = std::string ("{").append (c.members).append ("}");
        EXPECT_EQ (read (text).fx_rack, c.rack) << text;
    }
}

//==============================================================================
TEST (SynthLibraryText, RoundTripsInOrderWithRepeatedNames)
{
    const std::vector<SynthPreset> presets { richPreset ("one"), mup::makeInitPreset(), richPreset ("one") };
    const auto text = mup::serializeSynthLibrary (presets);
    // A library is a version plus a presets array holding each preset's own text in list order.
    // Entries with repeated names are all kept.
    EXPECT_EQ (text, "{\"version\":1,\"presets\":[" + mup::serializeSynthPreset (presets[0]) + ","
                         + mup::serializeSynthPreset (presets[1]) + "," + mup::serializeSynthPreset (presets[2]) + "]}");

    // The stale entry shows that reading replaces the list rather than appending to it.
    std::vector<SynthPreset> back { richPreset ("stale") };
    ASSERT_TRUE (mup::deserializeSynthLibrary (text, back));
    EXPECT_EQ (back, presets);

    EXPECT_EQ (mup::serializeSynthLibrary ({}), R"({"version":1,"presets":[]})");
    ASSERT_TRUE (mup::deserializeSynthLibrary (mup::serializeSynthLibrary ({}), back));
    EXPECT_TRUE (back.empty());
}

TEST (SynthLibraryText, ElementsThatAreNotObjectsAreSkippedAndBadValuesClamped)
{
    std::vector<SynthPreset> presets;
    // Elements that are not objects are skipped without failing the library. Each object is read
    // like a single preset, so volume 9 clamps to 1.
    ASSERT_TRUE (mup::deserializeSynthLibrary (R"({"presets":[1,{"name":"A"},"x",null,{"volume":9},[]]})", presets));
    ASSERT_EQ (presets.size(), 2u);

    auto a = mup::makeInitPreset();
    a.name = "A";
    EXPECT_EQ (presets[0], a);
    auto loud = mup::makeInitPreset();
    loud.volume = 1.0f;
    EXPECT_EQ (presets[1], loud);
}

TEST (SynthLibraryText, RejectedLibraryLeavesTheListUntouched)
{
    // A presets value that is not an array, a trailing comma, a missing presets key, a non-object
    // root, garbage, empty text, and a null presets member that hides a later array are all
    // rejected.
    for (const std::string text : { R"({"presets":{}})", R"({"presets":[1,]})", "{}", "[]", R"({"version":1})",
                                    "garbage", "", R"({"presets":null,"presets":[]})" })
    {
        SCOPED_TRACE (text);
        std::vector<SynthPreset> list { richPreset ("kept") };
        EXPECT_FALSE (mup::deserializeSynthLibrary (text, list));
        ASSERT_EQ (list.size(), 1u);
        EXPECT_EQ (list[0], richPreset ("kept"));
    }
}

//==============================================================================
class SynthLibraryFile : public mup::test::PrefsFixture
{
protected:
    // The library is expected under this name in the fixture's data folder.
    fs::path libraryFile() const { return dataFolder() / "synth_presets.json"; }
};

TEST_F (SynthLibraryFile, SavesAndLoadsInTheDataFolder)
{
    EXPECT_EQ (mup::synthPresetsPath(), libraryFile().string());
    // A missing file loads as an empty library rather than as an error.
    EXPECT_TRUE (mup::loadSynthPresets().empty()) << "no file yet";

    const std::vector<SynthPreset> presets { richPreset ("A"), mup::makeInitPreset(), richPreset ("A") };
    ASSERT_TRUE (mup::saveSynthPresets (presets));
    EXPECT_EQ (readFile (libraryFile()), mup::serializeSynthLibrary (presets));
    EXPECT_EQ (mup::loadSynthPresets(), presets);
    // A successful save leaves no temporary file beside the library.
    EXPECT_FALSE (fs::exists (mup::temporaryPathFor (libraryFile().string())));

    // Saving an empty list writes a file that loads back empty.
    ASSERT_TRUE (mup::saveSynthPresets ({}));
    EXPECT_TRUE (mup::loadSynthPresets().empty());
}

TEST_F (SynthLibraryFile, TheSoundKeptInThePreferencesReadsBackWithAnAwkwardName)
{
    auto sound = richPreset (mup::test::awkwardText() + "caf\xe9");
    auto expected = sound;
    expected.name = mup::test::awkwardText() + "caf\xef\xbf\xbd";

    auto prefs = mup::prefsLoad();
    // The sound is stored as one string preference next to an ordinary numeric one, so the
    // preference file has to carry the whole preset text.
    prefs["sound_state"] = mup::serializeSynthPreset (sound);
    prefs["volume"] = 12;
    mup::prefsSave (prefs);
    mup::prefsFlush();

    const auto loaded = mup::prefsLoad();
    EXPECT_EQ (loaded.at ("volume"), mup::PrefValue (12));
    // get_if gives null when the stored value is not a string. The ASSERT then stops before the
    // pointer is dereferenced.
    const auto* text = std::get_if<std::string> (&loaded.at ("sound_state"));
    ASSERT_NE (text, nullptr);
    EXPECT_EQ (read (*text), expected);
}

TEST_F (SynthLibraryFile, NonFiniteValuesStillLoad)
{
    auto preset = richPreset ("NaN pad");
    preset.reverb_decay = std::numeric_limits<float>::quiet_NaN();
    // One preset with a NaN field sits beside a healthy one. Loading must keep both, so the damage
    // stays within a single field.
    ASSERT_TRUE (mup::saveSynthPresets ({ preset, richPreset ("B") }));

    const auto loaded = mup::loadSynthPresets();
    ASSERT_EQ (loaded.size(), 2u);
    EXPECT_EQ (loaded[0].reverb_decay, mup::makeInitPreset().reverb_decay);
    EXPECT_EQ (loaded[0].name, "NaN pad");
    EXPECT_EQ (loaded[1], richPreset ("B"));
}

TEST_F (SynthLibraryFile, DamagedFilesLoadNothingOrTheirGoodEntries)
{
    const auto whole = mup::serializeSynthLibrary ({ richPreset ("A"), richPreset ("B") });
    // The files tried are empty, cut in half, starting with bytes that are not UTF-8, holding null
    // presets, and nested 5000 arrays deep. Each one loads as an empty library.
    for (const std::string& text : { std::string(), whole.substr (0, whole.size() / 2), std::string ("\xff\xfe{}"),
                                     std::string (R"({"presets":null})"), std::string (5000, '[') })
    {
        SCOPED_TRACE (text.substr (0, 40));
        writeFile (libraryFile(), text);
        EXPECT_TRUE (mup::loadSynthPresets().empty());
    }

    // A damaged file that parses keeps its good entries, with 40 voices clamped to 4, and skips
    // the junk element.
    writeFile (libraryFile(), R"({"presets":[{"name":"ok","chorus_voices":40},"junk"]})");
    const auto loaded = mup::loadSynthPresets();
    ASSERT_EQ (loaded.size(), 1u);
    EXPECT_EQ (loaded[0].name, "ok");
    EXPECT_EQ (loaded[0].chorus_voices, 4);

    // A folder where the file should be reads as no library.
    fs::remove (libraryFile());
    fs::create_directory (libraryFile());
    EXPECT_TRUE (mup::loadSynthPresets().empty());
}

TEST_F (SynthLibraryFile, AFailedSaveKeepsTheOldLibraryAndReportsFailure)
{
    const std::vector<SynthPreset> precious { richPreset ("precious") };
    ASSERT_TRUE (mup::saveSynthPresets (precious));
    const auto before = readFile (libraryFile());

    // A folder where the temporary file has to go makes the write fail before the old file is touched.
    fs::create_directory (mup::temporaryPathFor (libraryFile().string()));
    // The save reports failure, and both the file's bytes and its loaded contents stay as they
    // were before.
    EXPECT_FALSE (mup::saveSynthPresets ({}));
    EXPECT_EQ (readFile (libraryFile()), before);
    EXPECT_EQ (mup::loadSynthPresets(), precious);
}

TEST_F (SynthLibraryFile, AFolderInPlaceOfTheFileIsReportedAndKept)
{
    // The folder holds content, so it cannot simply be replaced. The save must fail and leave the
    // folder and no temporary file behind.
    fs::create_directories (libraryFile() / "inside");
    EXPECT_FALSE (mup::saveSynthPresets ({ richPreset ("A") }));
    EXPECT_TRUE (fs::is_directory (libraryFile() / "inside"));
    EXPECT_FALSE (fs::exists (mup::temporaryPathFor (libraryFile().string())));
}

TEST_F (SynthLibraryFile, WithoutAHomeNothingIsReadOrWritten)
{
    // With no home, the path is empty, saving fails and loading gives an empty list.
    mup::test::ScopedHome noHome (nullptr);
    EXPECT_EQ (mup::synthPresetsPath(), "");
    EXPECT_FALSE (mup::saveSynthPresets ({ richPreset ("A") }));
    EXPECT_TRUE (mup::loadSynthPresets().empty());
}
