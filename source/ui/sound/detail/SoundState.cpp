/*
 * Builds the Sound page's preset values: a start sound derived from Init, a migration that lays
 * old per-parameter preference keys over it, and the normal form the page edits. The helpers read
 * a key only when its variant holds the expected type, so a key of the wrong type counts as absent
 * and the start sound's value stays.
 */
#include "ui/sound/detail/SoundState.h"

#include "persistence/SynthPresetRanges.h"
#include "synth/FxChain.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace mup::ui::sound::detail
{
namespace
{

std::optional<double> number (const PrefsMap& prefs, const std::string& key)
{
    const auto it = prefs.find (key);
    if (it == prefs.end())
        return std::nullopt;
    // An int is widened, so a number stored either way reads the same.
    if (const auto* i = std::get_if<int> (&it->second))
        return (double) *i;
    if (const auto* d = std::get_if<double> (&it->second))
        return *d;
    return std::nullopt;
}

std::optional<bool> flag (const PrefsMap& prefs, const std::string& key)
{
    const auto it = prefs.find (key);
    if (it == prefs.end())
        return std::nullopt;
    if (const auto* b = std::get_if<bool> (&it->second))
        return *b;
    return std::nullopt;
}

std::optional<std::string> text (const PrefsMap& prefs, const std::string& key)
{
    const auto it = prefs.find (key);
    if (it == prefs.end())
        return std::nullopt;
    if (const auto* s = std::get_if<std::string> (&it->second))
        return *s;
    return std::nullopt;
}

void migrateOscillator (const PrefsMap& prefs, const std::string& prefix, SynthPreset::Osc& osc)
{
    const auto& ranges = kSynthPresetRanges.osc;
    if (const auto wave = text (prefs, prefix + "_wave"))
    {
        // An unknown wave name leaves the start sound's wave in place.
        if (*wave == "sine")
            osc.wave = 0;
        else if (*wave == "triangle")
            osc.wave = 1;
        else if (*wave == "saw" || *wave == "sawtooth")
            osc.wave = 2;
        else if (*wave == "square")
            osc.wave = 3;
    }

    // A missing or non-finite foot gives index 2 instead of keeping the start sound's value; 7.0
    // becomes 5 before ranges.foot.clamp.
    const auto foot = number (prefs, prefix + "_foot");
    // Clamped before rounding as well, so a huge number cannot overflow the rounding.
    osc.foot = foot && std::isfinite (*foot) ? ranges.foot.clamp ((int) std::lround (std::clamp (*foot, -1.0, 5.0))) : 2;

    const auto level = number (prefs, prefix + "_level");
    // The range clamp applies even when the key is absent.
    osc.level = ranges.level.clamp (level ? (float) *level : osc.level);
    const auto shape = number (prefs, prefix + "_shape");
    osc.shape = ranges.shape.clamp (shape ? (float) *shape : osc.shape);
}

void migrateEnvelope (const PrefsMap& prefs, const std::string& prefix, SynthPreset::Adsr& env)
{
    // Milliseconds become seconds (250 becomes 0.25); sustain and depth are copied unscaled and
    // unclamped.
    if (const auto v = number (prefs, prefix + "attack_ms"))
        env.attack = (float) (*v / 1000.0);
    if (const auto v = number (prefs, prefix + "decay_ms"))
        env.decay = (float) (*v / 1000.0);
    if (const auto v = number (prefs, prefix + "release_ms"))
        env.release = (float) (*v / 1000.0);
    if (const auto v = number (prefs, prefix + "sustain"))
        env.sustain = (float) *v;
    if (const auto v = number (prefs, prefix + "depth"))
        env.depth = (float) *v;
    if (const auto v = flag (prefs, prefix + "enabled"))
        env.enabled = *v;
}

} // namespace

SynthPreset startSound()
{
    auto preset = makeInitPreset();
    preset.osc[1].wave = 2;
    preset.osc[1].level = 0.35f;
    preset.osc2_detune = 4.0f;
    preset.filter_cutoff = 1200.0f;
    mup::chords::setDefaultFx (preset);
    return preset;
}

SynthPreset migrateLegacySound (const PrefsMap& prefs)
{
    auto sound = startSound();
    migrateOscillator (prefs, "osc1", sound.osc[0]);
    migrateOscillator (prefs, "osc2", sound.osc[1]);
    if (const auto v = number (prefs, "osc2_detune"))
        sound.osc2_detune = (float) *v;
    const auto slop = number (prefs, "osc_slop");
    // Slop is 0 when absent, not the start sound's value.
    sound.slop = slop ? (float) *slop : 0.0f;
    if (const auto v = number (prefs, "glide_time_ms"))
        sound.glide_time = (float) *v;
    if (const auto v = flag (prefs, "glide_proportional"))
        sound.glide_proportional = *v;
    migrateEnvelope (prefs, "env1_", sound.adsr[0]);
    migrateEnvelope (prefs, "env2_", sound.adsr[1]);
    return sound;
}

std::array<int, 3> voiceSumLast (const std::array<int, 3>& order)
{
    // Worked: {2,0,1} keeps 0 and 1 and gives {0,1,2}; {1,2,0} gives {1,0,2}. Any order that fails
    // isFxOrder gives Init's order.
    const std::array<int, 3> init = makeInitPreset().fx_order;
    if (! isFxOrder (order))
        return init;
    std::array<int, 3> result {};
    int count = 0;
    for (const int stage : order)
        if (stage != 2 && count < 2)
            result[(size_t) count++] = stage;
    result[(size_t) count] = 2;
    return count == 2 && isFxOrder (result) ? result : init;
}

SynthPreset simplified (const SynthPreset& in)
{
    const auto init = makeInitPreset();
    auto out = in;
    // Maps a route target to the envelope routed there; a route outside 0..3, such as -1, gives
    // null.
    const auto routed = [&in] (int target) -> const SynthPreset::Adsr* {
        const int route = in.adsr_route[(size_t) target];
        return route >= 0 && route <= 3 ? &in.adsr[(size_t) route] : nullptr;
    };

    // Envelope 0 takes whatever envelope drove target 1, or keeps its own. Envelope 1 takes the
    // one on target 4, or else Init's envelope, disabled. The routes set below then point 1 at
    // envelope 0 and 4 at envelope 1.
    out.adsr[0] = routed (1) != nullptr ? *routed (1) : in.adsr[0];
    if (const auto* filterEnvelope = routed (4))
    {
        out.adsr[1] = *filterEnvelope;
    }
    else
    {
        out.adsr[1] = init.adsr[1];
        out.adsr[1].enabled = false;
    }
    out.adsr[2] = init.adsr[2];
    out.adsr[3] = init.adsr[3];

    // Every route is cleared before only the two kept envelopes are routed again.
    out.adsr_route.fill (-1);
    out.adsr_route[1] = 0;
    out.adsr_route[4] = 1;
    out.lfo_mask.fill (0);

    setFxOrder (out, voiceSumLast (in.fx_order));
    out.fx_rack = cleanFxRack (in.fx_rack);
    return out;
}

int footForOctave (double octave)
{
    // Rounded, then limited: −1.4 gives 1, 3.0 gives 4, −7 gives 0; NaN and infinity give 2.
    if (! std::isfinite (octave))
        return 2;
    const long n = std::lround (octave);
    if (n < -2)
        return 0;
    if (n < 2)
        return (int) n + 2;
    return 4;
}

} // namespace mup::ui::sound::detail
