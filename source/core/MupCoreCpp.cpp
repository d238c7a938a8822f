// Name maps and vector wrappers over the flat theory library.
#include "core/MupCoreCpp.h"

#include "core/mup_diatonic.h"
#include "core/mup_qualities.h"
#include "core/mup_scales.h"

#include <cstdint>
#include <utility>

namespace mup::mup_core
{

namespace
{

// These are extra spellings that scaleNameToEnum accepts. They are added after the library names,
// and emplace never overwrites, so an alias equal to a library name leaves the library's entry in
// place.
constexpr std::pair<const char*, mup_scale_type_t> kScaleAliases[] = {
    { "Natural minor", MUP_SCALE_NATURAL_MINOR },
    { "Harmonic minor", MUP_SCALE_HARMONIC_MINOR },
    { "Melodic minor", MUP_SCALE_MELODIC_MINOR },
    { "Pentatonic Maj", MUP_SCALE_PENTATONIC_MAJOR },
    { "Pentatonic min", MUP_SCALE_PENTATONIC_MINOR },
};

// The loops below cast each index from 0 to COUNT-1 to the enum, which relies on the enum values
// running without gaps from 0.
mup_scale_type_t scaleType (std::uint32_t value)
{
    return static_cast<mup_scale_type_t> (value);
}

mup_chord_quality_t quality (std::uint32_t value)
{
    return static_cast<mup_chord_quality_t> (value);
}

} // namespace

const std::unordered_map<std::string, mup_scale_type_t>& scaleNameToEnum()
{
    // The map is built once, on the first call; C++ guarantees that a function-local static is
    // initialised only once, even with concurrent callers.
    static const auto map = [] {
        std::unordered_map<std::string, mup_scale_type_t> m;
        for (std::uint32_t t = 0; t < MUP_SCALE_TYPE_COUNT; ++t)
            m.emplace (mup_scale_get_name (scaleType (t)), scaleType (t));
        for (const auto& [alias, type] : kScaleAliases)
            m.emplace (alias, type);
        return m;
    }();
    return map;
}

const std::unordered_map<mup_scale_type_t, std::string>& scaleEnumToName()
{
    static const auto map = [] {
        std::unordered_map<mup_scale_type_t, std::string> m;
        for (std::uint32_t t = 0; t < MUP_SCALE_TYPE_COUNT; ++t)
            m.emplace (scaleType (t), mup_scale_get_name (scaleType (t)));
        return m;
    }();
    return map;
}

const std::unordered_map<std::string, mup_chord_quality_t>& qualityShortToEnum()
{
    static const auto map = [] {
        std::unordered_map<std::string, mup_chord_quality_t> m;
        for (std::uint32_t q = 0; q < MUP_QUALITY_COUNT; ++q)
        {
            m.emplace (mup_quality_get_short_code (quality (q)), quality (q));
            // "minMaj7" is a second spelling for the minor-major seventh quality, so both it and
            // the library's short code parse.
            if (q == MUP_QUALITY_MINMAJ7)
                m.emplace ("minMaj7", MUP_QUALITY_MINMAJ7);
        }
        return m;
    }();
    return map;
}

const std::unordered_map<mup_chord_quality_t, std::string>& qualityEnumToShort()
{
    static const auto map = [] {
        std::unordered_map<mup_chord_quality_t, std::string> m;
        // The reverse map holds one short code per quality, so the "minMaj7" spelling is never
        // returned.
        for (std::uint32_t q = 0; q < MUP_QUALITY_COUNT; ++q)
            m.emplace (quality (q), mup_quality_get_short_code (quality (q)));
        return m;
    }();
    return map;
}

std::vector<std::string> allScaleNames()
{
    std::vector<std::string> names;
    for (std::uint32_t t = 0; t < MUP_SCALE_TYPE_COUNT; ++t)
        names.push_back (scaleEnumToName().at (scaleType (t)));
    return names;
}

std::vector<std::string> heptatonicScaleNames()
{
    std::vector<std::string> names;
    for (std::uint32_t t = 0; t < MUP_SCALE_TYPE_COUNT; ++t)
    {
        // Keeps only the scales that the library reports as heptatonic, the ones with seven
        // degrees.
        if (mup_is_scale_heptatonic (scaleType (t)))
            names.push_back (scaleEnumToName().at (scaleType (t)));
    }
    return names;
}

std::vector<std::string> scaleTriadQualities (mup_scale_type_t scale)
{
    mup_chord_quality_t triads[7];
    std::uint8_t count = 0;
    // The library writes at most 7 qualities and sets count. Each quality is turned into its short
    // code, and at throws std::out_of_range for a quality that has none.
    mup_scale_get_triad_qualities (scale, triads, 7, &count);
    std::vector<std::string> codes;
    for (std::uint8_t i = 0; i < count; ++i)
        codes.push_back (qualityEnumToShort().at (triads[i]));
    return codes;
}

std::vector<int> getQualityIntervals (mup_chord_quality_t q)
{
    std::uint8_t intervals[7];
    std::uint8_t count = 0;
    if (mup_quality_get_intervals (q, intervals, 7, &count) != MUP_OK)
        return { 0, 4, 7 };
    return std::vector<int> (intervals, intervals + count);
}

std::string seventhQualityFromIntervals (const std::vector<int>& intervals)
{
    // Values that do not fit a byte would wrap onto real intervals, so they match nothing.
    std::vector<std::uint8_t> bytes;
    for (const int interval : intervals)
    {
        if (interval < 0 || interval > 255)
            return "?7";
        bytes.push_back (static_cast<std::uint8_t> (interval));
    }
    const mup_chord_quality_t q = mup_get_seventh_quality_from_intervals (bytes.data(), bytes.size());
    const auto found = qualityEnumToShort().find (q);
    // A quality that the reverse map lacks is reported as "?7", the same answer as for
    // out-of-range input.
    return found != qualityEnumToShort().end() ? found->second : "?7";
}

std::vector<std::string> getDegreeNamesEx (mup_scale_type_t scale, unsigned flags)
{
    const char* numerals[7];
    std::uint8_t count = 0;
    mup_get_degree_names_ex (scale, numerals, 7, &count, flags);
    // The library's numeral pointers are copied into owned strings, up to 7 of them.
    return std::vector<std::string> (numerals, numerals + count);
}

} // namespace mup::mup_core
