// The FX page's editor of the mix-bus reverb, spanning two rack columns: a power switch, the view
// selector (Waterfall, Bloom, Room), six knobs and a plot. The Waterfall and Bloom views draw
// measurements of the impulse response of the card's own reverb instance, studied on a worker
// thread while the card is showing (at once when it is not, for the first picture, or when the
// worker cannot be started); requests made during a study collapse into the newest one.
#pragma once

#include "synth/dsp/Reverb.h"
#include "ui/controls/FramePacer.h"
#include "ui/controls/RingKnob.h"
#include "ui/controls/SegmentedControl.h"
#include "ui/sound/EffectCard.h"
#include "ui/sound/detail/FrameBeat.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace mup::ui
{

class ReverbCard : public EffectCard
{
public:
    enum class View
    {
        Waterfall = 0,
        Bloom = 1,
        Room = 2
    };

    /** The knobs a study depends on, in the units they show. */
    struct Settings
    {
        double sizePercent = 0.0;
        double decaySeconds = 0.0;
        double preDelayMs = 0.0;
        double dampingHz = 0.0;
        double lowCutHz = 0.0;
        bool operator== (const Settings& other) const = default;
    };

    /** The input of one study: the settings and the span studied. */
    struct Request
    {
        Settings settings {};
        float seconds = 0.0f;
        bool operator== (const Request& other) const { return settings == other.settings && seconds == other.seconds; }
    };

    struct Analysis
    {
        Settings settings {};
        float seconds = 0.0f;
        std::vector<float> envelopeLeft, envelopeRight; // 240 windows over `seconds`, dB below the loudest
        std::vector<float> brightness;                  // 240 values, share of energy above ~1.7 kHz
        std::vector<std::vector<float>> slices;         // 24 spectra of 56 bands, dB below the loudest band
        /** Samples rendered through the reverb. */
        int renderedSamples = 0;
    };

    static constexpr float kAnalysisRate = 24000.0f;
    static constexpr int kEnvelopePoints = 240;
    static constexpr int kBands = 56;
    static constexpr int kFftSize = 2048;

    ReverbCard();
    ~ReverbCard() override;

    juce::String busTag;
    SegmentedControl viewSelector;
    RingKnob sizeKnob, decayKnob, preDelayKnob, dampingKnob, lowCutKnob, mixKnob;

    View view() const;
    void setView (View v, juce::NotificationType notification);
    void setBusTag (const juce::String& text);
    void setModulationTag (const juce::String& text);
    /** Marks the analysis dirty, repaints and tells the owner. */
    void settingsChanged();
    Settings settings() const;
    float graphSeconds() const;
    std::array<float, 3> roomMetres() const;
    /** "12 x 8 x 4.5 m" for the current Size. */
    juce::String roomText() const;
    static float targetScale (double size);
    juce::Rectangle<float> plotArea() const;
    float xForSeconds (float t) const;
    juce::Point<float> decayHandle() const;
    juce::Rectangle<int> getPlotBounds() const { return plotBounds; }
    bool isDragging() const { return dragging; }
    bool isAnimating() const { return frames.isRunning(); }

    //==============================================================================
    // Analysis.
    static Analysis computeAnalysis (dsp::Reverb& reverb, const Settings& settings, float seconds);
    static constexpr float waterfallSeconds() { return 20.0f; }
    static constexpr int waterfallSlices() { return 24; }
    static float waterfallSliceSeconds (int i);
    /** Studies now, on the calling (message) thread. */
    void analyse();
    /** Brings the results up to date: at once, or later through the worker. */
    void refreshAnalysis();
    void apply (Analysis result);
    float tailDb (float seconds);
    const std::vector<std::vector<float>>& waterfall();
    bool isStale() const;
    bool hasResults() const { return hasAnalysis; }
    const std::vector<float>& getEnvelopeLeft() const { return envelopeLeft; }
    const std::vector<float>& getEnvelopeRight() const { return envelopeRight; }
    const std::vector<float>& getBrightness() const { return brightness; }
    float getAnalysedSeconds() const { return analysedSeconds; }
    const Settings& getAnalysedSettings() const { return analysedSettings; }
    bool isWorkerRunning() const { return worker.joinable(); }
    /** Studies run on the message thread and on the worker since construction. */
    int synchronousStudies() const { return syncStudies; }
    int workerStudies() const { return asyncStudies.load(); }
    /** A result is on its way (asked of the worker and not yet answered). */
    bool isWaitingForResult() const { return lastRequestValid; }

    /** Test seam: while set, starting a worker fails as a thread creation would on a starved system. */
    static std::atomic<bool> failWorkerStartForTesting;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void visibilityChanged() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    void nextFrame();
    void updateTimer();
    void knobEdited();
    void dragTo (float x);
    bool startWorker();
    void workerLoop();
    void resultArrived (Analysis result);
    void paintWaterfall (juce::Graphics& g, juce::Rectangle<float> area);
    void paintBloom (juce::Graphics& g, juce::Rectangle<float> area);
    void paintRoom (juce::Graphics& g, juce::Rectangle<float> area);

    juce::String modulationTag;
    float roomScale = 1.0f;
    double roomPhase = 0.0;
    double lastTickMs = 0.0;
    controls::FramePacer pacer { 30 };
    sound::detail::FrameTimer frames { [this] { nextFrame(); } };
    bool dragging = false;
    float dragSeconds = 0.0f;
    float dragStartX = 0.0f;
    float dragStartDecay = 0.0f;
    juce::Rectangle<int> plotBounds;

    // Results shown, and the message thread's own study instance.
    std::unique_ptr<dsp::Reverb> previewReverb;
    std::vector<float> envelopeLeft, envelopeRight, brightness;
    std::vector<std::vector<float>> slices;
    float analysedSeconds = 0.0f;
    Settings analysedSettings {};
    bool analysisDirty = true;
    bool hasAnalysis = false;
    int syncStudies = 0;
    std::atomic<int> asyncStudies { 0 };

    // The worker: `workerMutex` guards the pending request and the stop flag only.
    std::unique_ptr<dsp::Reverb> workerReverb;
    std::mutex workerMutex;
    std::condition_variable workerWake;
    Request pendingRequest;
    bool requestPending = false;
    bool stopWorker = false;
    Request lastRequest;
    bool lastRequestValid = false;
    bool workerFailed = false;
    std::thread worker;
    const juce::Component::SafePointer<ReverbCard> selfRef;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReverbCard)
};

} // namespace mup::ui
