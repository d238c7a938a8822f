// Modulation routing: the live test, LFO routes reaching a voice, LFO cross-modulation, envelope
// routes, reverb modulation and the published levels.
#include "SignalMeasure.h"

#include "synth/dsp/ModRouting.h"
#include "synth/dsp/Reverb.h"
#include "synth/dsp/Voice.h"

#include <gtest/gtest.h>

#include <memory>

namespace mup::dsp
{

namespace
{
using mup::test::kRate;
// Slice length in samples for both helpers below; callers pass sample counts that are whole
// multiples of it, so every slice is full.
constexpr int kModSlice = 32;

// The routing is prepared at the test rate and reset, so its LFOs start from their initial phase.
// Tests that change LFO parameters call reset() again so the new settings also start from a known
// phase.
std::unique_ptr<ModRouting> makeRouting()
{
    auto r = std::make_unique<ModRouting>();
    r->prepare (kRate);
    r->reset();
    return r;
}

// Filter and distortion are off, so the output is the bare oscillator and a zero-crossing count
// measures pitch alone.
std::unique_ptr<Voice> makeRoutedVoice()
{
    auto v = std::make_unique<Voice>();
    v->setSampleRate (kRate);
    v->setFilterEnabled (false);
    v->setDistortionEnabled (false);
    return v;
}

/** Renders a voice the way the bank does while modulation is live: 32-sample slices. */
std::vector<float> renderRouted (ModRouting& routing, Voice& voice, int n)
{
    // The output is zero-filled, so any sample the slices do not reach reads as silence.
    std::vector<float> out (static_cast<size_t> (n), 0.0f);
    // One buffer is reused for every slice; fillGlobalMod writes it again before each render.
    ModRouting::TargetValues values {};
    for (int i = 0; i < n; i += kModSlice)
    {
        // The LFOs advance before the values are read, so each slice hears the LFO position at its
        // end, as the bank does.
        routing.advanceLfos (kModSlice);
        routing.fillGlobalMod (values, false);
        // The voice gets the values before it renders, so the whole slice uses one set of
        // modulation values.
        voice.setLfoMod (values.data());
        voice.render (out.data() + i, kModSlice);
    }
    return out;
}

/** Cycles an LFO completes over n samples of slices. */
double lfoCycles (ModRouting& routing, LfoId id, int n)
{
    // A drop in phase means the LFO wrapped past 1. This only counts correctly while one slice
    // moves the phase by less than a full cycle.
    int wraps = 0;
    double previous = routing.getLfo (id).getPhase();
    const double start = previous;
    for (int i = 0; i < n; i += kModSlice)
    {
        routing.advanceLfos (kModSlice);
        const double phase = routing.getLfo (id).getPhase();
        if (phase < previous)
            ++wraps;
        previous = phase;
    }
    // Whole wraps plus the fractional distance travelled. For example, start 0.0, one wrap and end
    // at 0.5 gives 1.5 cycles.
    return wraps + previous - start;
}
} // namespace

// A route counts as live only if its value can actually change. An LFO with depth but no route, or
// a route from an LFO at zero depth, does not count.
TEST (ModRouting, LiveOnlyWithARouteThatCanMove)
{
    struct Case
    {
        float depthA, amountA, host, envRoute;
        bool partLive;
        bool live;
    };
    const Case cases[] = {
        { 1.0f, 0.0f, 0.0f, 0.0f, false, false }, // no route
        { 0.0f, 1.0f, 0.0f, 0.0f, false, false }, // a route from an LFO without depth
        { 0.5f, 0.3f, 0.0f, 0.0f, false, true },
        { 0.0f, 0.0f, 0.2f, 0.0f, false, true }, // host modulation
        { 0.0f, 0.0f, 0.0f, 1.0f, false, true }, // an envelope route
        { 0.0f, 0.0f, 0.0f, 0.0f, true, true },  // a part with live modulation
    };
    for (const auto& c : cases)
    {
        auto r = makeRouting();
        // Every case sets all four sources, so only the fields a case makes non-zero can make it
        // live.
        r->getLfo (LfoId::A).setDepth (c.depthA);
        r->setRouteAmount (LfoId::A, ModTarget::Cutoff, c.amountA);
        ModRouting::TargetValues host {};
        host[static_cast<size_t> (ModTarget::Drive)] = c.host;
        r->setHostMod (host.data());
        r->setEnvRouteAmount (1, ModTarget::ReverbMix, c.envRoute);
        // The argument adds the part's own live state. That is why the last case is live with
        // every route at zero.
        EXPECT_EQ (r->isModulating (c.partLive), c.live)
            << "depth " << c.depthA << " amount " << c.amountA << " host " << c.host << " env " << c.envRoute;
    }
}

TEST (ModRouting, RouteToPitchMovesTheVoiceBySemitones)
{
    // LFO A, a 1 Hz sine at depth 1, routed at 0.5 to pitch: up to one semitone either way.
    auto r = makeRouting();
    // A 1 Hz sine at depth 1 with a phase of 0 degrees. reset() follows so it starts at phase 0.
    r->setLfoParams (LfoId::A, LfoWaveform::Sine, 1.0f, false, LfoSyncDivision::Quarter, 1.0f, 0.0f, true, 0.0f);
    r->setRouteAmount (LfoId::A, ModTarget::Pitch, 0.5f);
    r->reset();
    auto v = makeRoutedVoice();
    v->noteOn (440.0f, 1.0f, true, 0.0f);
    const auto out = renderRouted (*r, *v, static_cast<int> (kRate));
    // Measures frequency over a 40 ms window centred on the given time in seconds.
    const auto window = [&] (double centre) {
        const auto from = static_cast<size_t> ((centre - 0.02) * kRate);
        const auto to = static_cast<size_t> ((centre + 0.02) * kRate);
        return test::zeroCrossingFrequency (std::vector<float> (out.begin() + static_cast<long> (from), out.begin() + static_cast<long> (to)), kRate);
    };
    // At 0.25 s the sine is at +1, and 1 x 0.5 gives one semitone up: 440 x 2^(1/12) is about
    // 466.16 Hz.
    EXPECT_NEAR (window (0.25), 440.0 * std::exp2 (1.0 / 12.0), 1.0);
    // At 0.75 s the sine is at -1: one semitone down, about 415.30 Hz.
    EXPECT_NEAR (window (0.75), 440.0 * std::exp2 (-1.0 / 12.0), 1.0);
    // At 0.5 s the sine crosses zero and the pitch changes fastest there, so the window smears
    // more and the tolerance is wider.
    EXPECT_NEAR (window (0.5), 440.0, 2.0);
}

TEST (ModRouting, GlobalValuesCombineHostAndBothLfos)
{
    auto r = makeRouting();
    // After reset both squares read their full level: A gives +1 and B gives -0.5, because B's
    // depth is negative.
    r->setLfoParams (LfoId::A, LfoWaveform::Square, 1.0f, false, LfoSyncDivision::Quarter, 1.0f, 0.0f, true, 0.0f);
    r->setLfoParams (LfoId::B, LfoWaveform::Square, 1.0f, false, LfoSyncDivision::Quarter, -0.5f, 0.0f, true, 0.0f);
    r->reset();
    r->setRouteAmount (LfoId::A, ModTarget::Osc1Level, 0.25f);
    r->setRouteAmount (LfoId::B, ModTarget::Osc1Level, 1.0f);
    ModRouting::TargetValues host {};
    host[static_cast<size_t> (ModTarget::Osc1Level)] = 0.1f;
    host[0] = 5.0f;
    r->setHostMod (host.data());
    ModRouting::TargetValues g {};
    r->fillGlobalMod (g, false);
    // The host value and each LFO value times its route amount add up: 0.1 + 0.25 - 0.5 = -0.15.
    EXPECT_FLOAT_EQ (g[static_cast<size_t> (ModTarget::Osc1Level)], 0.1f + 0.25f * 1.0f + 1.0f * -0.5f);
    EXPECT_EQ (g[0], 0.0f) << "target 0 is never modulated";
    // With the flag set, every target is filled with zero whatever the routes and the host values
    // are.
    r->fillGlobalMod (g, true);
    for (float value : g)
        EXPECT_EQ (value, 0.0f);

    // Ids and targets out of range are ignored.
    r->setRouteAmount (static_cast<LfoId> (2), ModTarget::Pitch, 1.0f);
    r->setRouteAmount (LfoId::A, ModTarget::None, 1.0f);
    r->setRouteAmount (LfoId::A, static_cast<ModTarget> (44), 1.0f);
    EXPECT_EQ (r->getRouteAmount (LfoId::A, ModTarget::None), 0.0f);
    // An LFO id of 3 changes nothing, so B keeps its 1 Hz rate.
    r->setLfoParams (static_cast<LfoId> (3), LfoWaveform::Saw, 9.0f, false, LfoSyncDivision::Quarter, 1.0f, 0.0f, true, 0.0f);
    EXPECT_EQ (r->getLfo (LfoId::B).getRateHz(), 1.0f);
}

TEST (ModRouting, LfosModulateEachOther)
{
    struct Case
    {
        ModTarget target;
        float amount;
        double expectedCyclesOfB; // in half a second, B at 1 Hz
    };
    // LFO A is a square at depth 1: +1 for its whole first cycle (0.1 Hz).
    for (const auto& c : { Case { ModTarget::LfoBRate, 1.0f, 2.0 }, Case { ModTarget::LfoBRate, -0.5f, 0.25 },
                           Case { ModTarget::LfoBRate, 0.0f, 0.5 } })
    {
        auto r = makeRouting();
        // At 0.1 Hz, A stays at +1 for the whole 0.5 s measured, so B's rate factor holds steady.
        r->setLfoParams (LfoId::A, LfoWaveform::Square, 0.1f, false, LfoSyncDivision::Quarter, 1.0f, 0.0f, true, 0.0f);
        r->setLfoParams (LfoId::B, LfoWaveform::Sine, 1.0f, false, LfoSyncDivision::Quarter, 1.0f, 0.0f, true, 0.0f);
        r->reset();
        r->setRouteAmount (LfoId::A, c.target, c.amount);
        EXPECT_NEAR (lfoCycles (*r, LfoId::B, 24000), c.expectedCyclesOfB, 0.01) << "amount " << c.amount;
    }

    // A square routed to its own phase at 1 shifts itself half a cycle: it reads inverted.
    auto r = makeRouting();
    r->setLfoParams (LfoId::A, LfoWaveform::Square, 0.1f, false, LfoSyncDivision::Quarter, 1.0f, 0.0f, true, 0.0f);
    r->reset();
    EXPECT_EQ (r->getLfo (LfoId::A).getValue(), 1.0f);
    // A phase offset of 1 x 0.5 cycle moves the square into its low half, so after one slice it
    // reads -1.
    r->setRouteAmount (LfoId::A, ModTarget::LfoAPhase, 1.0f);
    r->advanceLfos (kModSlice);
    EXPECT_EQ (r->getLfo (LfoId::A).getValue(), -1.0f);
}

TEST (ModRouting, EnvelopeRoutesDriveTheLfosFromTheNewestVoice)
{
    auto r = makeRouting();
    // Cutoff is a voice target, so the route is rejected and routing stays off.
    r->setEnvRouteAmount (2, ModTarget::Cutoff, 1.0f);
    EXPECT_FALSE (r->isEnvRouteOn()) << "voice targets take no envelope routes";
    // Source index 4 is rejected.
    r->setEnvRouteAmount (4, ModTarget::LfoARate, 1.0f);
    EXPECT_FALSE (r->isEnvRouteOn());
    r->setEnvRouteAmount (2, ModTarget::LfoARate, 1.0f);
    // A NaN amount is stored as 0, so source 0 gets no bit in the mask.
    r->setEnvRouteAmount (0, ModTarget::ReverbDecay, std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE (r->isEnvRouteOn());
    EXPECT_EQ (r->getEnvRouteSourceMask(), 0b0100);
    EXPECT_EQ (r->getEnvRouteAmount (0, ModTarget::ReverbDecay), 0.0f);
    r->setSourceTapRequest (0, true);
    // The tap mask joins the route sources (bit 2) with explicit tap requests (bit 0).
    EXPECT_EQ (r->sourceTapMask(), 0b0101);

    // Source 2 holds at 0.5 in the newest voice: LFO A runs 2^(2 x 0.5) = 2 times faster.
    auto v = makeRoutedVoice();
    // After 4800 samples with the note held, source 2 sits at its 0.5 level.
    v->setEnvelopeSource (2, 0.001f, 0.0f, 0.5f, 0.1f, 1.0f);
    // The voice is told which sources to tap before it renders, so the routing can read their
    // levels afterwards.
    v->setSourceTaps (r->sourceTapMask());
    v->noteOn (440.0f, 1.0f, true, 0.0f);
    std::vector<float> out (4800, 0.0f);
    v->render (out.data(), 4800);
    r->updateSourceLevels (v.get());
    EXPECT_NEAR (r->getSourceLevel (2), 0.5f, 1e-5f);
    // The route value is the level times the amount: 0.5 x 1 = 0.5.
    EXPECT_NEAR (r->envRouteMod (ModTarget::LfoARate), 0.5f, 1e-5f);
    r->advanceLfos (kModSlice);
    // The factor takes effect on the next advance: 2^(2 x 0.5) = 2.
    EXPECT_NEAR (r->getLfo (LfoId::A).getRateFactor(), 2.0f, 1e-4f);

    // Without a voice the levels fall to zero; clearing the route turns routing off.
    r->updateSourceLevels (nullptr);
    EXPECT_EQ (r->getSourceLevel (2), 0.0f);
    r->setEnvRouteAmount (2, ModTarget::LfoARate, 0.0f);
    EXPECT_FALSE (r->isEnvRouteOn());
}

TEST (ModRouting, ReverbModulationReachesOnlyAnAudibleReverb)
{
    auto r = makeRouting();
    // At 0.1 Hz and depth 1, A reads +1, so the offsets equal the route amounts.
    r->setLfoParams (LfoId::A, LfoWaveform::Square, 0.1f, false, LfoSyncDivision::Quarter, 1.0f, 0.0f, true, 0.0f);
    r->reset();
    r->setRouteAmount (LfoId::A, ModTarget::ReverbMix, 0.5f);
    r->setRouteAmount (LfoId::A, ModTarget::ReverbDecay, -0.25f);

    auto reverb = std::make_unique<Reverb>();
    reverb->setMix (0.25f);
    reverb->prepare (kRate);
    r->applyReverbMod (reverb.get());
    // The offsets are computed even while the reverb is disabled.
    EXPECT_FLOAT_EQ (r->getReverbMixOffset(), 0.5f);
    EXPECT_FLOAT_EQ (r->getReverbDecayOffset(), -0.25f);
    reverb->updateTargets();
    // A disabled reverb keeps the wet gain it gets from its own mix.
    EXPECT_FLOAT_EQ (reverb->getTargets().wetGain, 0.3f) << "off: unchanged";

    reverb->setEnabled (true);
    r->applyReverbMod (reverb.get());
    reverb->updateTargets();
    // Once enabled, the mix becomes 0.25 + 0.5 = 0.75 and the wet gain follows it.
    EXPECT_FLOAT_EQ (reverb->getTargets().wetGain, 0.6f) << "mix 0.25 + 0.5";
    // A null reverb is accepted.
    r->applyReverbMod (nullptr);
}

TEST (ModRouting, PublishesRoutedAndNewestVoiceLevels)
{
    auto r = makeRouting();
    // A phase of 90 degrees publishes as 0.25 of a cycle. The square still reads +1 there.
    r->setLfoParams (LfoId::A, LfoWaveform::Square, 0.1f, false, LfoSyncDivision::Quarter, 1.0f, 90.0f, true, 0.0f);
    r->reset();
    r->setRouteAmount (LfoId::A, ModTarget::Cutoff, 0.5f);

    auto v = makeRoutedVoice();
    // A modulation envelope on cutoff, held at 0.8 and scaled by the 0.5 depth, adds 0.4.
    v->setModEnvelope (ModTarget::Cutoff, 0.001f, 0.0f, 0.8f, 0.1f);
    v->setModDepth (ModTarget::Cutoff, 0.5f);
    v->noteOn (440.0f, 1.0f, true, 0.0f);
    std::vector<float> out (4800, 0.0f);
    v->render (out.data(), 4800);

    r->publishLfos();
    // When live, the LFO route (0.5 x 1) adds to the voice envelope (0.4), giving 0.9.
    r->publishMod (v.get(), true);
    EXPECT_FLOAT_EQ (r->getLfoLevel (LfoId::A), 1.0f);
    EXPECT_FLOAT_EQ (r->getLfoPhase (LfoId::A), 0.25f);
    EXPECT_NEAR (r->getModLevel (ModTarget::Cutoff), 0.5f + 0.8f * 0.5f, 1e-5f);
    EXPECT_EQ (r->getModLevel (ModTarget::Pitch), 0.0f);

    r->publishMod (v.get(), false);
    EXPECT_NEAR (r->getModLevel (ModTarget::Cutoff), 0.4f, 1e-5f) << "not live: the envelope alone";
    r->publishMod (nullptr, false);
    EXPECT_EQ (r->getModLevel (ModTarget::Cutoff), 0.0f);
    // An out-of-range target, LFO id or envelope source publishes 0.
    EXPECT_EQ (r->getModLevel (static_cast<ModTarget> (50)), 0.0f);
    EXPECT_EQ (r->getLfoLevel (static_cast<LfoId> (2)), 0.0f);
    EXPECT_EQ (r->getEnvSourceLevel (4), 0.0f);

    EXPECT_TRUE (r->isModulating (false));
    EXPECT_FALSE (r->panModulated());
    r->setRouteAmount (LfoId::B, ModTarget::Pan, 1.0f);
    // Pan counts as modulated only once some route targets it.
    EXPECT_TRUE (r->panModulated());
}

TEST (ModRouting, ResetClearsHostModulationAndRestartsTheLfos)
{
    auto r = makeRouting();
    ModRouting::TargetValues host {};
    // An infinite host value is stored as 0. The finite pitch value still turns host modulation
    // on.
    host[static_cast<size_t> (ModTarget::Pan)] = std::numeric_limits<float>::infinity();
    host[static_cast<size_t> (ModTarget::Pitch)] = 0.3f;
    r->setHostMod (host.data());
    EXPECT_EQ (r->getHostMod (ModTarget::Pan), 0.0f) << "non-finite counts as 0";
    EXPECT_TRUE (r->isHostModOn());
    r->getLfo (LfoId::A).setPhaseDegrees (180.0f);
    r->advanceLfos (1000);
    r->reset();
    EXPECT_FALSE (r->isHostModOn());
    // reset() returns the LFO to its 180-degree offset, 0.5 of a cycle, whatever it advanced to
    // before.
    EXPECT_EQ (r->getLfo (LfoId::A).getPhase(), 0.5);

    r->getLfo (LfoId::B).setRetrigger (false);
    r->advanceLfos (1000);
    const double phaseB = r->getLfo (LfoId::B).getPhase();
    // A note restarts A at its offset, while B, with retrigger off, keeps running from where it
    // was.
    r->noteOnLfos();
    EXPECT_EQ (r->getLfo (LfoId::A).getPhase(), 0.5);
    EXPECT_EQ (r->getLfo (LfoId::B).getPhase(), phaseB);
    // The tempo is passed on to the LFOs.
    r->setTempoBpm (60.0f);
    EXPECT_EQ (r->getLfo (LfoId::B).getTempoBpm(), 60.0f);
}

} // namespace mup::dsp
