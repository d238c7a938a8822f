// The facade with a real render thread: the message thread changes settings, plays chords, reads
// the scopes and live values while blocks render, and nothing it set is lost in the end. Meant to
// run under ThreadSanitizer as well; the seed is fixed.
#include "EngineTestSupport.h"
#include "synth/FxChain.h"

#include "TimeLimits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

using mup::SynthCore;

namespace mup::test
{
using mup::dsp::LfoId;
using mup::dsp::ModTarget;
using mup::dsp::OscId;
using mup::dsp::WaveformType;

namespace
{
class RenderThread
{
public:
    explicit RenderThread (SynthCore& s)
        : synth (s)
    {
        thread = std::thread ([this] { run(); });
    }
    ~RenderThread() { stop(); }

    void stop()
    {
        done.store (true);
        if (thread.joinable())
            thread.join();
    }

    /** Blocks rendered so far. */
    long blocks() const { return rendered.load(); }

private:
    void run()
    {
        std::vector<float> l (256), r (256);
        float* channels[] { l.data(), r.data() };
        while (! done.load())
        {
            synth.renderBlock (channels, 2, 256);
            rendered.fetch_add (1);
        }
    }

    SynthCore& synth;
    std::atomic<bool> done { false };
    std::atomic<long> rendered { 0 };
    std::thread thread;
};
} // namespace

TEST (FacadeConcurrency, MessageThreadDrivesTheFacadeWhileBlocksRender)
{
    auto s = makeSynth();
    auto preset = mup::makeInitPreset();
    mup::chords::setDefaultFx (preset);
    mup::chords::applyFxChain (*s, preset);
    s->setLimitPolyphony (false);

    std::mt19937 random (1234);
    std::uniform_int_distribution<int> pick (0, 11);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    std::vector<float> scopeL (1024), scopeR (1024);
    {
        RenderThread renderer (*s);
        for (int i = 0; i < 20000; ++i)
        {
            switch (pick (random))
            {
                case 0: s->setOscShape (OscId::Osc2, unit (random)); break;
                case 1: s->setEnvelope (0.01f, unit (random), unit (random), 0.1f); break;
                case 2: s->setSlop (50.0f * unit (random)); break;
                case 3: s->setLfoRoute (LfoId::B, ModTarget::Pan, unit (random) > 0.5f); break;
                case 4: s->setModDepth (ModTarget::Cutoff, unit (random) - 0.5f); break;
                case 5: s->setTempoBpm (60.0f + 200.0f * unit (random)); break;
                case 6: s->setVolume (unit (random)); break;
                case 7:
                {
                    const int root = 48 + pick (random);
                    const std::vector<int> chord { root, root + 4, root + 7 };
                    s->playChordExplicit (chord, { 0.8f, 0.8f, 0.8f }, chord, unit (random) > 0.5f, true);
                    break;
                }
                case 8: s->copyOutput (scopeL.data(), scopeR.data(), 1024, unit (random) > 0.5f); break;
                case 9: (void) s->bank.hasActiveVoices(); break;
                case 10:
                    preset.fx_rack = { pick (random) % 4, pick (random) % 4 };
                    mup::chords::applyFxChain (*s, preset);
                    break;
                default: s->serviceCommandQueue(); break;
            }
            if (i % 1000 == 0)
                std::this_thread::yield();
        }
        s->setOscWaveform (OscId::Osc1, WaveformType::Square);
        s->setSlop (13.0f);
        s->setModDepth (ModTarget::Cutoff, 0.125f);
        s->setLfoRoute (LfoId::B, ModTarget::Pan, true);
        // The ring may have overflowed in a burst; the resend settles it once the renderer drained,
        // however long a busy machine keeps the renderer from running.
        constexpr std::chrono::milliseconds kLookEvery { 1 };
        ASSERT_TRUE (waitUntil ([&s] { return ! s->serviceCommandQueue(); }, std::chrono::seconds (30), kLookEvery))
            << "the renderer never drained the ring";
        // Everything is in the ring now. A block that starts after this point applies all of it:
        // the second block from now started after the one that may be under way.
        const long seen = renderer.blocks();
        ASSERT_TRUE (waitUntil ([&renderer, seen] { return renderer.blocks() >= seen + 2; }, std::chrono::seconds (30), kLookEvery))
            << "the renderer stopped rendering";
    }

    const auto& v = VoiceBankProbe::getVoice (s->bank, 5);
    EXPECT_EQ (v.getOscillator (OscId::Osc1).getWaveform(), WaveformType::Square);
    EXPECT_FLOAT_EQ (v.getSlop(), 13.0f);
    EXPECT_FLOAT_EQ (v.getModDepth (ModTarget::Cutoff), 0.125f);
    EXPECT_FLOAT_EQ (VoiceBankProbe::getRouting (s->bank).getRouteAmount (LfoId::B, ModTarget::Pan), 1.0f);
    EXPECT_FLOAT_EQ (s->bank.getTargetGain(), s->volume);
}

} // namespace mup::test
