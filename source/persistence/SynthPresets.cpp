// Synth presets as JSON text, with the reading ranges that keep a hand-edited or foreign file
// playable, and the synth preset library file.
#include "persistence/SynthPresets.h"

#include "persistence/DataFileGuard.h"
#include "persistence/Json.h"
#include "persistence/Prefs.h"
#include "persistence/PresetLibraryText.h"
#include "persistence/SynthPresetRanges.h"

#include <algorithm>
#include <cstdint>

namespace mup
{
namespace
{
// The fallback order, used when "fx_order" is missing, not three ints, out of 0..2 or not a
// permutation; stage 1 comes before stage 0 here, so setFxOrder makes chain_filter_first false.
constexpr std::array<int, 3> kDefaultFxOrder { 1, 0, 2 };
// Rack effects are 0..3; cleanFxRack keeps each at most once, so a rack never holds more than four
// entries.
constexpr int kRackEffectCount = 4;

// Room for thousands of presets; a larger library is damage, and parsing it would stall start-up.
constexpr std::size_t kMaxSynthLibraryBytes = 8 << 20;

// Each list of fields below is the one place that names a key and its place in the text, so the
// writer and the reader cannot drift apart; the reading ranges come from kSynthPresetRanges. A
// visitor is called with (key, field, range) for numbers and (key, field) for the rest.
template <typename OscT, typename Visit>
void visitOsc (OscT& osc, Visit&& visit)
{
    // OscT is const when writing and mutable when reading, so this one list drives both
    // MemberWriter and MemberReader.
    visit ("wave", osc.wave, kSynthPresetRanges.osc.wave);
    visit ("foot", osc.foot, kSynthPresetRanges.osc.foot);
    visit ("level", osc.level, kSynthPresetRanges.osc.level);
    visit ("shape", osc.shape, kSynthPresetRanges.osc.shape);
}

template <typename AdsrT, typename Visit>
void visitAdsr (AdsrT& env, Visit&& visit)
{
    // Flags pass no range, so they reach the two-argument bool overloads of the writer and the
    // reader.
    visit ("enabled", env.enabled);
    visit ("attack", env.attack, kSynthPresetRanges.adsr.attack);
    visit ("decay", env.decay, kSynthPresetRanges.adsr.decay);
    visit ("sustain", env.sustain, kSynthPresetRanges.adsr.sustain);
    visit ("release", env.release, kSynthPresetRanges.adsr.release);
    visit ("depth", env.depth, kSynthPresetRanges.adsr.depth);
}

template <typename LfoT, typename Visit>
void visitLfo (LfoT& lfo, Visit&& visit)
{
    visit ("enabled", lfo.enabled);
    visit ("wave", lfo.wave, kSynthPresetRanges.lfo.wave);
    visit ("rate", lfo.rate, kSynthPresetRanges.lfo.rate);
    visit ("sync", lfo.sync);
    visit ("division", lfo.division, kSynthPresetRanges.lfo.division);
    visit ("depth", lfo.depth, kSynthPresetRanges.lfo.depth);
    visit ("phase", lfo.phase, kSynthPresetRanges.lfo.phase);
    visit ("retrigger", lfo.retrigger);
    visit ("fade", lfo.fade, kSynthPresetRanges.lfo.fade);
}

// The flat keys from "osc2_detune" to "limit_polyphony", in the order they are written.
template <typename PresetT, typename Visit>
void visitFlatFields (PresetT& p, Visit&& visit)
{
    // Written at the top level of the preset object, between the "osc" array and the "adsr" array.
    visit ("osc2_detune", p.osc2_detune, kSynthPresetRanges.osc2_detune);
    visit ("slop", p.slop, kSynthPresetRanges.slop);
    visit ("volume", p.volume, kSynthPresetRanges.volume);
    visit ("glide_enabled", p.glide_enabled);
    visit ("glide_time", p.glide_time, kSynthPresetRanges.glide_time);
    visit ("glide_proportional", p.glide_proportional);
    visit ("filter_type", p.filter_type, kSynthPresetRanges.filter_type);
    visit ("filter_style", p.filter_style, kSynthPresetRanges.filter_style);
    visit ("filter_cutoff", p.filter_cutoff, kSynthPresetRanges.filter_cutoff);
    visit ("filter_resonance", p.filter_resonance, kSynthPresetRanges.filter_resonance);
    visit ("filter_mix", p.filter_mix, kSynthPresetRanges.filter_mix);
    visit ("filter_enabled", p.filter_enabled);
    visit ("key_track", p.key_track);
    visit ("dist_style", p.dist_style, kSynthPresetRanges.dist_style);
    visit ("dist_drive", p.dist_drive, kSynthPresetRanges.dist_drive);
    visit ("dist_mix", p.dist_mix, kSynthPresetRanges.dist_mix);
    visit ("dist_level", p.dist_level, kSynthPresetRanges.dist_level);
    visit ("dist_enabled", p.dist_enabled);
    visit ("dist_auto_level", p.dist_auto_level);
    // The flag and the order below are both read, and objectToSynthPreset reconciles them
    // afterwards, so their order in this list does not matter for reading.
    visit ("chain_filter_first", p.chain_filter_first);
    // Reaches the std::array overloads; on reading, a missing or invalid order gives
    // kDefaultFxOrder rather than the value already held.
    visit ("fx_order", p.fx_order);
    visit ("reverb_enabled", p.reverb_enabled);
    visit ("reverb_mix", p.reverb_mix, kSynthPresetRanges.reverb_mix);
    visit ("reverb_decay", p.reverb_decay, kSynthPresetRanges.reverb_decay);
    visit ("reverb_size", p.reverb_size, kSynthPresetRanges.reverb_size);
    visit ("reverb_pre_delay", p.reverb_pre_delay, kSynthPresetRanges.reverb_pre_delay);
    visit ("reverb_damping", p.reverb_damping, kSynthPresetRanges.reverb_damping);
    visit ("reverb_low_cut", p.reverb_low_cut, kSynthPresetRanges.reverb_low_cut);
    // Reaches the std::vector overloads; on reading, a missing or non-array key keeps the rack
    // already held.
    visit ("fx_rack", p.fx_rack);
    visit ("delay_enabled", p.delay_enabled);
    visit ("delay_time", p.delay_time, kSynthPresetRanges.delay_time);
    visit ("delay_sync", p.delay_sync);
    visit ("delay_division", p.delay_division, kSynthPresetRanges.delay_division);
    visit ("delay_feedback", p.delay_feedback, kSynthPresetRanges.delay_feedback);
    visit ("delay_tone", p.delay_tone, kSynthPresetRanges.delay_tone);
    visit ("delay_mix", p.delay_mix, kSynthPresetRanges.delay_mix);
    visit ("delay_ping_pong", p.delay_ping_pong);
    visit ("analog_enabled", p.analog_enabled);
    visit ("analog_time", p.analog_time, kSynthPresetRanges.analog_time);
    visit ("analog_feedback", p.analog_feedback, kSynthPresetRanges.analog_feedback);
    visit ("analog_warmth", p.analog_warmth, kSynthPresetRanges.analog_warmth);
    visit ("analog_wobble", p.analog_wobble, kSynthPresetRanges.analog_wobble);
    visit ("analog_mix", p.analog_mix, kSynthPresetRanges.analog_mix);
    visit ("analog_freeze", p.analog_freeze);
    visit ("chorus_enabled", p.chorus_enabled);
    visit ("chorus_rate", p.chorus_rate, kSynthPresetRanges.chorus_rate);
    visit ("chorus_depth", p.chorus_depth, kSynthPresetRanges.chorus_depth);
    visit ("chorus_voices", p.chorus_voices, kSynthPresetRanges.chorus_voices);
    visit ("chorus_width", p.chorus_width, kSynthPresetRanges.chorus_width);
    visit ("chorus_mix", p.chorus_mix, kSynthPresetRanges.chorus_mix);
    visit ("sub_osc", p.sub_osc);
    visit ("limit_polyphony", p.limit_polyphony);
}

//==============================================================================
template <typename Ints>
void appendIntList (std::string& out, const Ints& values)
{
    // No spaces are written: {1,0,2} becomes [1,0,2], and an empty list becomes [].
    out += '[';
    bool first = true;
    for (const int value : values)
    {
        if (! first)
            out += ',';
        first = false;
        appendInt (out, value);
    }
    out += ']';
}

// Writes ,"key":value for every field it visits; the caller has written the text before them.
struct MemberWriter
{
    std::string& out;
    // Defaults to false, so every key gets a leading comma; flat fields follow text that is
    // already written, while appendObjects passes true so that an object's first key has none.
    bool first = false;

    // Names are written without escaping; each one comes from the literal lists above.
    void key (const char* name)
    {
        if (! first)
            out += ',';
        first = false;
        out += '"';
        out += name;
        out += "\":";
    }

    // The range is not used by the writer; it is accepted so that the three-argument calls from
    // the visit lists resolve.
    void operator() (const char* name, float value, PresetRange<float>)
    {
        key (name);
        appendFloat (out, value);
    }
    void operator() (const char* name, int value, PresetRange<int>)
    {
        key (name);
        appendInt (out, value);
    }
    void operator() (const char* name, bool value)
    {
        key (name);
        appendBool (out, value);
    }
    void operator() (const char* name, const std::array<int, 3>& value)
    {
        key (name);
        appendIntList (out, value);
    }
    void operator() (const char* name, const std::vector<int>& value)
    {
        key (name);
        appendIntList (out, value);
    }
};

// Each item gets a fresh MemberWriter that starts with first set to true and holds a reference to
// out, so passing it by value still writes into the same text.
template <typename Item, typename VisitItem>
void appendObjects (std::string& out, const Item* items, std::size_t count, VisitItem visitItem)
{
    out += '[';
    for (std::size_t i = 0; i < count; ++i)
    {
        if (i > 0)
            out += ',';
        out += '{';
        visitItem (items[i], MemberWriter { out, true });
        out += '}';
    }
    out += ']';
}

// Key order is version, name, osc, the flat fields, adsr, lfo, adsr_route, then lfo_mask; the
// reader looks keys up by name and never reads "version".
std::string synthPresetToJson (const SynthPreset& preset)
{
    std::string out;
    out.reserve (2048);
    out += "{\"version\":1,\"name\":";
    appendEscaped (out, preset.name);

    out += ",\"osc\":";
    appendObjects (out, preset.osc.data(), preset.osc.size(),
                   [] (const SynthPreset::Osc& osc, MemberWriter writer) { visitOsc (osc, writer); });

    // With first false, the first flat key follows the closing bracket of the osc array with a
    // comma: ],"osc2_detune":...
    visitFlatFields (preset, MemberWriter { out });

    out += ",\"adsr\":";
    appendObjects (out, preset.adsr.data(), preset.adsr.size(),
                   [] (const SynthPreset::Adsr& env, MemberWriter writer) { visitAdsr (env, writer); });
    out += ",\"lfo\":";
    appendObjects (out, preset.lfo.data(), preset.lfo.size(),
                   [] (const SynthPreset::Lfo& lfo, MemberWriter writer) { visitLfo (lfo, writer); });

    out += ",\"adsr_route\":";
    appendIntList (out, preset.adsr_route);
    out += ",\"lfo_mask\":";
    appendIntList (out, preset.lfo_mask);
    out += '}';
    return out;
}

//==============================================================================
const JsonValue* arrayMember (const JsonValue& object, std::string_view key)
{
    // Null when the key is absent or holds something other than an array, so callers need only one
    // check.
    const auto* member = firstMember (object, key);
    return member != nullptr && member->type == JsonValue::Type::Array ? member : nullptr;
}

// Non-int elements are skipped, out-of-range ints become -1, and cleanFxRack then drops those and
// any repeats; for example [2, 7, "x", 2, 0] gives [2, 0].
std::vector<int> readFxRack (const JsonValue& list)
{
    std::vector<int> rack;
    for (const auto& element : list.elements)
    {
        if (element.type != JsonValue::Type::Int)
            continue;
        // Checked before narrowing: a huge number must not wrap around into a valid effect.
        const auto value = element.intValue;
        rack.push_back (value >= 0 && value < kRackEffectCount ? (int) value : -1);
    }
    return cleanFxRack (rack);
}

// All three elements must be ints in 0..2 and form a permutation, or the whole order falls back;
// for example [0,0,2] passes the element checks, fails isFxOrder and gives {1,0,2}.
std::array<int, 3> readFxOrder (const JsonValue* list)
{
    if (list == nullptr || list->elements.size() != 3)
        return kDefaultFxOrder;

    std::array<int, 3> order {};
    for (std::size_t i = 0; i < order.size(); ++i)
    {
        const auto& element = list->elements[i];
        if (element.type != JsonValue::Type::Int || element.intValue < 0 || element.intValue > 2)
            return kDefaultFxOrder;
        order[i] = (int) element.intValue;
    }
    return isFxOrder (order) ? order : kDefaultFxOrder;
}

// Reads each visited key of one object over the value the field already holds (the Init value),
// which therefore stays when the key is missing or holds the wrong kind of value.
struct MemberReader
{
    // Holds a reference, so a reader must not outlive the parsed value it reads from.
    const JsonValue& object;

    // The held value is the default, and the clamp applies to it as well; for example
    // "dist_drive": 25 is stored as 10.
    void operator() (const char* name, float& field, PresetRange<float> range)
    {
        field = range.clamp (jsonFloat (object, name, field));
    }

    void operator() (const char* name, int& field, PresetRange<int> range)
    {
        // For example "chorus_voices": 8 is stored as 4, and 0 as 2.
        field = range.clamp (jsonInt (object, name, field));
    }

    void operator() (const char* name, bool& field) { field = jsonBool (object, name, field); }

    void operator() (const char* name, std::array<int, 3>& field) { field = readFxOrder (arrayMember (object, name)); }

    void operator() (const char* name, std::vector<int>& field)
    {
        // A present array replaces the rack even when nothing in it survives cleaning, which
        // leaves the rack empty.
        if (const auto* list = arrayMember (object, name))
            field = readFxRack (*list);
    }
};

template <typename Item, std::size_t count, typename VisitItem>
void readObjects (const JsonValue& object, std::string_view key, std::array<Item, count>& items, VisitItem visitItem)
{
    // Extra elements past the array's size are ignored, and items past the list or at non-object
    // elements keep their Init values; a one-element "osc" list therefore leaves osc[1] at level
    // 0.
    const auto* list = arrayMember (object, key);
    if (list == nullptr)
        return;

    const auto used = std::min (list->elements.size(), count);
    for (std::size_t i = 0; i < used; ++i)
        if (list->elements[i].type == JsonValue::Type::Object)
            visitItem (items[i], MemberReader { list->elements[i] });
}

template <typename ReadEntry>
void readRoutes (const JsonValue& object, std::string_view key, std::array<int, SynthPreset::kModTargetCount>& table,
                 ReadEntry readEntry)
{
    const auto* list = arrayMember (object, key);
    if (list == nullptr)
        return;

    // Same rule as readObjects: entries past the list or at non-int elements keep their Init
    // values.
    const auto used = std::min (list->elements.size(), table.size());
    for (std::size_t i = 0; i < used; ++i)
        if (list->elements[i].type == JsonValue::Type::Int)
            table[i] = readEntry (list->elements[i].intValue);
}

// Builds the whole preset in a local copy and moves it out only at the end, so a false return
// leaves the caller's preset untouched.
bool objectToSynthPreset (const JsonValue& value, SynthPreset& preset)
{
    if (value.type != JsonValue::Type::Object)
        return false;

    // Starting from Init gives every key the file lacks its Init value.
    auto read = makeInitPreset();
    read.name = jsonString (value, "name", read.name);

    readObjects (value, "osc", read.osc,
                 [] (SynthPreset::Osc& osc, MemberReader reader) { visitOsc (osc, reader); });

    visitFlatFields (read, MemberReader { value });
    // The flag decides: a hand-edited order that disagrees with it has filter and distortion swapped.
    setChainFilterFirst (read, read.chain_filter_first);

    readObjects (value, "adsr", read.adsr,
                 [] (SynthPreset::Adsr& env, MemberReader reader) { visitAdsr (env, reader); });
    readObjects (value, "lfo", read.lfo,
                 [] (SynthPreset::Lfo& lfo, MemberReader reader) { visitLfo (lfo, reader); });

    readRoutes (value, "adsr_route", read.adsr_route,
                [] (std::int64_t entry) { return entry >= 0 && entry <= 3 ? (int) entry : -1; });
    // Only the two low bits are kept: 6 becomes 2, and -1 becomes 3.
    readRoutes (value, "lfo_mask", read.lfo_mask, [] (std::int64_t entry) { return (int) (entry & 3); });

    preset = std::move (read);
    return true;
}

} // namespace

//==============================================================================
SynthPreset makeInitPreset()
{
    // The reader's starting point: a default-constructed SynthPreset with these overrides.
    SynthPreset preset;
    preset.name = "Init";
    preset.osc[1].level = 0.0f;

    preset.adsr[1] = { true, 0.1f, 0.4f, 0.25f, 0.25f, 0.5f };
    preset.adsr[2] = { false, 0.008f, 0.0f, 1.0f, 0.25f, 0.5f };
    // Envelope 3 starts as a copy of envelope 2.
    preset.adsr[3] = preset.adsr[2];

    preset.adsr_route.fill (-1);
    preset.adsr_route[1] = 0; // amplitude: envelope 1
    preset.adsr_route[4] = 1; // filter cutoff: envelope 2
    return preset;
}

bool isFxOrder (const std::array<int, 3>& order)
{
    // Sorts a copy, so the result is true only for permutations of 0, 1 and 2: {2,0,1} passes and
    // {1,1,2} fails.
    auto sorted = order;
    std::sort (sorted.begin(), sorted.end());
    return sorted == std::array<int, 3> { 0, 1, 2 };
}

std::vector<int> cleanFxRack (const std::vector<int>& rack)
{
    // Keeps the first time each valid effect appears, in the order given: [3,3,-1,1] gives [3,1].
    std::vector<int> clean;
    std::array<bool, kRackEffectCount> seen {};
    for (const int effect : rack)
    {
        if (effect < 0 || effect >= kRackEffectCount || seen[(std::size_t) effect])
            continue;
        seen[(std::size_t) effect] = true;
        clean.push_back (effect);
    }
    return clean;
}

// A non-permutation is ignored and leaves both fields as they were; otherwise the flag becomes
// whether stage 0 comes before stage 1, so {2,0,1} makes it true.
void setFxOrder (SynthPreset& preset, const std::array<int, 3>& order)
{
    if (! isFxOrder (order))
        return;

    const auto position = [&order] (int stage) { return std::find (order.begin(), order.end(), stage) - order.begin(); };
    preset.fx_order = order;
    preset.chain_filter_first = position (0) < position (1);
}

// Does nothing when the current order is not a permutation; it swaps only stages 0 and 1 and
// leaves stage 2 in its place.
void setChainFilterFirst (SynthPreset& preset, bool filterFirst)
{
    if (! isFxOrder (preset.fx_order))
        return;

    auto order = preset.fx_order;
    const auto filter = std::find (order.begin(), order.end(), 0);
    const auto distortion = std::find (order.begin(), order.end(), 1);
    if ((filter < distortion) != filterFirst)
        std::iter_swap (filter, distortion);
    // After the swap, setFxOrder recomputes the flag, which now equals filterFirst.
    setFxOrder (preset, order);
}

std::string serializeSynthPreset (const SynthPreset& preset)
{
    return synthPresetToJson (preset);
}

// False when the text does not parse or is not an object; the preset is then untouched.
bool deserializeSynthPreset (std::string_view text, SynthPreset& preset)
{
    JsonValue value;
    if (! JsonParser (text).parse (value))
        return false;
    return objectToSynthPreset (value, preset);
}

std::string serializeSynthLibrary (const std::vector<SynthPreset>& presets)
{
    return detail::presetLibraryText (presets, synthPresetToJson);
}

// Library parsing is shared with the progression presets; only the per-entry reader differs.
bool deserializeSynthLibrary (std::string_view text, std::vector<SynthPreset>& presets)
{
    return detail::presetsFromLibraryText (text, presets, objectToSynthPreset);
}

std::string synthPresetsPath()
{
    return dataFilePath ("synth_presets.json");
}

// Returns an empty list for any status other than Read; noteDataFileContent is told whether the
// text parsed and every entry was taken, the same report loadUserPresets makes.
std::vector<SynthPreset> loadSynthPresets()
{
    std::vector<SynthPreset> presets;
    const auto path = synthPresetsPath();
    const auto file = readDataFile (path, kMaxSynthLibraryBytes);
    if (file.status != DataFileRead::Status::Read)
        return presets;
    bool allTaken = false;
    const bool read = detail::presetsFromLibraryText (file.bytes, presets, objectToSynthPreset, &allTaken);
    noteDataFileContent (path, read && allTaken, file.bytes);
    return presets;
}

bool saveSynthPresets (const std::vector<SynthPreset>& presets, std::string* failure)
{
    // A local sink, so writeDataFile always gets a place to put its reason even when the caller
    // passes none.
    std::string reason;
    return writeDataFile (synthPresetsPath(), serializeSynthLibrary (presets), failure != nullptr ? failure : &reason);
}

} // namespace mup
