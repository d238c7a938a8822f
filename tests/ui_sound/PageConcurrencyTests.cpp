// The page while a real render thread plays: card edits, whole presets, read-backs and the scope's
// pulls happen on the message thread while blocks render, and what the page last set is what the
// voices hold once the thread stops. Meant to run under ThreadSanitizer as well; the seed is fixed.
#include "SoundTestSupport.h"

#include <atomic>
#include <random>
#include <thread>

namespace mup::test
{
namespace
{

using dsp::OscId;

/** Renders blocks on its own thread, as a device callback would, until stopped. */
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

    int blocks() const { return rendered.load(); }

private:
    void run()
    {
        std::vector<float> l ((size_t) kBlock), r ((size_t) kBlock);
        float* channels[] { l.data(), r.data() };
        while (! done.load())
        {
            synth.renderBlock (channels, 2, kBlock);
            rendered.fetch_add (1);
        }
    }

    SynthCore& synth;
    std::atomic<bool> done { false };
    std::atomic<int> rendered { 0 };
    std::thread thread;
};

using PageConcurrency = SoundTest;

TEST_F (PageConcurrency, EditsWhileBlocksRenderLandInTheVoices)
{
    auto& pane = makePage();
    pane.loadSynthPrefs();
    pane.setSize (1100, pane.heightForWidth (1100));
    synth.playChord ({ 48, 60, 64, 67 });

    std::mt19937 random (2024);
    std::uniform_int_distribution<int> pick (0, 9);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    {
        RenderThread renderer (core());
        for (int i = 0; i < 3000; ++i)
        {
            switch (pick (random))
            {
                case 0: pane.oscillators.osc1.shape.setValue (unit (random), juce::sendNotificationSync); break;
                case 1: pane.oscillators.osc2.octave.setValue (std::round (4.0 * unit (random)) - 2.0, juce::sendNotificationSync); break;
                case 2: pane.filter.cutoffKnob.setValue (20.0 + 19980.0 * unit (random), juce::sendNotificationSync); break;
                case 3: pane.distortion.driveKnob.setValue (5.0 * unit (random), juce::sendNotificationSync); break;
                case 4:
                    pane.volumeEnvelope.setParams ({ 1.0 + 500.0 * unit (random), 30.0, 100.0 * unit (random), 200.0 },
                                                   juce::sendNotification);
                    break;
                case 5: pane.showFxOrder (unit (random) < 0.5 ? std::array { 0, 1, 2 } : std::array { 1, 0, 2 }, false); break;
                case 6: pane.applyPresetState (pane.capturePresetState()); break;
                case 7: pane.syncFromAudioEngine(); break;
                case 8: pane.scope.refresh(); break;
                default: synth.playChord ({ 50 + pick (random), 62, 65 }); break;
            }
            if (i % 200 == 0)
                core().serviceCommandQueue(); // as the audio engine's timer does
        }
        // Let the thread take what is still in the ring before it stops.
        const int seen = renderer.blocks();
        while (renderer.blocks() < seen + 4)
            std::this_thread::yield();
    }

    // One more offline block applies anything left; then the voices hold the page's last word.
    synth.render();
    const auto& preset = pane.getPreset();
    EXPECT_FLOAT_EQ (synth.voice().getFilterCutoff(), preset.filter_cutoff);
    EXPECT_FLOAT_EQ (core().distortionDrive, preset.dist_drive);
    EXPECT_EQ (core().getOscFoot (OscId::Osc2), static_cast<dsp::OscFoot> (preset.osc[1].foot));
    EXPECT_FLOAT_EQ (core().getOscShape (OscId::Osc1), preset.osc[0].shape);
    EXPECT_FLOAT_EQ (core().envSustain, preset.adsr[0].sustain);
    EXPECT_FLOAT_EQ (synth.voice().getOscillator (OscId::Osc1).getTargetShape(), preset.osc[0].shape);
}

} // namespace
} // namespace mup::test
