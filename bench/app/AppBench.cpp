// The shell's costs: a key press to the synthesizer and the MIDI send (strumming off and on), a key
// press on each tab until its chord has been handed to the synthesizer and the MIDI output (median
// and 99th percentile in microseconds; "sound_" until the first note-on leaves, which follows the
// synthesizer's play call, the others to the end of the press), one dispatched chord, building the
// main content, and a theme switch with the whole content repainted.
#include "BenchKit.h"
#include "app/MainContent.h"
#include "app/PalettePage.h"
#include "app/ScalePage.h"
#include "midi/MidiLoopback.h"
#include "persistence/seams/MupUiSeams.h"
#include "synth/SynthCore.h"
#include "theme/MupDesign.h"
#include "theme/MupTheme.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <optional>

using mup::SynthCore;

namespace
{
using Clock = std::chrono::steady_clock;

/** One output, "Out", that notes when the first note-on of a chord leaves: the moment the shell
    has handed the chord to the synthesizer (which it plays first) and to MIDI. */
class StampingPorts final : public mup_chords::MidiPorts
{
public:
    std::optional<Clock::time_point> firstNoteOn;

    juce::Array<juce::MidiDeviceInfo> getInputDevices() override { return {}; }
    juce::Array<juce::MidiDeviceInfo> getOutputDevices() override { return { juce::MidiDeviceInfo ("Out", "out") }; }
    std::unique_ptr<mup_chords::MidiInputPort> openInput (const juce::String&, juce::MidiInputCallback&) override
    {
        return nullptr;
    }
    std::unique_ptr<mup_chords::MidiOutputPort> openOutput (const juce::String&) override
    {
        return std::make_unique<Output> (*this);
    }
    std::unique_ptr<mup_chords::MidiOutputPort> createVirtualOutput (const juce::String&) override
    {
        return std::make_unique<Output> (*this);
    }

private:
    struct Output final : mup_chords::MidiOutputPort
    {
        explicit Output (StampingPorts& p)
            : ports (p)
        {
        }
        void sendMessageNow (const juce::MidiMessage& message) override
        {
            if (message.isNoteOn() && ! ports.firstNoteOn)
                ports.firstNoteOn = Clock::now();
        }
        StampingPorts& ports;
    };
};

struct Shell
{
    std::optional<mup::bench::TemporaryHome> home;
    std::shared_ptr<mup_chords::LoopbackMidiPorts> ports = mup_chords::LoopbackMidiPorts::create();
    std::shared_ptr<StampingPorts> stamping = std::make_shared<StampingPorts>();
    std::unique_ptr<mup_chords::MidiEngine> midi;
    std::unique_ptr<SynthCore> synth;
    std::unique_ptr<mup::app::MainContent> content;

    explicit Shell (bool stampNotes = false)
    {
        mup::bench::needFramework();
        home.emplace(); // the preferences this shell writes go to a folder of its own
        mup::installMupUiSeams();
        synth = std::make_unique<SynthCore>();
        ports->addOutputDevice ("Out");
        ports->setRecording (false);
        if (stampNotes)
            midi = std::make_unique<mup_chords::MidiEngine> (stamping);
        else
            midi = std::make_unique<mup_chords::MidiEngine> (ports);
        midi->initialise();
        content = make();
        midi->openOutputPort ("Out");
    }

    ~Shell()
    {
        content.reset();
        midi->shutdown();
    }

    std::unique_ptr<mup::app::MainContent> make()
    {
        return std::make_unique<mup::app::MainContent> (*synth, *midi, [] (mup::update::Updater::Options& o) {
            o.transport = [] (const juce::String&, const juce::String&, const juce::var&, mup::update::Cancellation&) {
                return mup::update::HttpResponse {};
            };
        });
    }

    void strum (bool on)
    {
        auto s = content->strummer().settings;
        s.enabled = on;
        s.spreadMs = on ? 40 : 0;
        content->strummer().settings = s;
        content->humanizePage().strumCard.settings = s;
    }
};

void KeyToDispatch (benchmark::State& state)
{
    Shell shell;
    shell.strum (state.range (0) != 0);
    shell.content->toolbar().setPlayMode (SynthCore::PlaybackMode::Toggle, true);
    int degree = 0;
    for (auto _ : state)
    {
        const auto key = juce::KeyPress ('1' + degree, {}, 0);
        degree = (degree + 1) % 7;
        benchmark::DoNotOptimize (shell.content->keyPressed (key));
        shell.content->strummer().cancelPending();
    }
}
BENCHMARK (KeyToDispatch)->Arg (0)->Arg (1)->ArgName ("strum")->Unit (benchmark::kMicrosecond);

double percentile (std::vector<double>& values, int percent)
{
    if (values.empty())
        return 0.0;
    std::sort (values.begin(), values.end());
    return values[std::min (values.size() - 1, values.size() * (size_t) percent / 100)];
}

/** Digits on the Scale tab (0), palette keys on the Palette tab (1), digits on the Palette tab,
    whose strip then shows the Scale tab's chord (2), and digits on the Sound tab (3), in Toggle
    mode with every key pressed anew. */
void KeyToSound (benchmark::State& state)
{
    using TabID = mup::ui::MupTabbedComponent::TabID;
    Shell shell (true);
    auto& c = *shell.content;
    c.setSize (c.naturalWidth(), c.naturalHeight());
    c.toolbar().setPlayMode (SynthCore::PlaybackMode::Toggle, true);
    const int surface = (int) state.range (0);
    const TabID tabs[] { TabID::Scale, TabID::Palette, TabID::Palette, TabID::Sound };
    c.tabs().setCurrentTab (tabs[surface]);

    auto& reached = shell.stamping->firstNoteOn;
    // No key is ever down between presses.
    auto& scalePane = dynamic_cast<mup::app::ScalePage&> (c.scalePage()).pane();
    auto& palettePane = dynamic_cast<mup::app::PalettePage&> (c.palettePage()).pane();
    scalePane.setKeyDownQuery ([] (int) { return false; });
    palettePane.isKeyDown = [] (int) { return false; };

    const std::vector<int> keys = surface == 1 ? std::vector<int> { 'a', 'd', 'g', 's', 'h', 'f', 'j' }
                                               : std::vector<int> { '1', '4', '7', '3', '6', '2', '5' };
    size_t next = 0;
    std::vector<double> whole, toSound;
    for (auto _ : state)
    {
        const auto key = juce::KeyPress (keys[next++ % keys.size()], {}, 0);
        reached.reset();
        const auto start = Clock::now();
        benchmark::DoNotOptimize (c.keyPressed (key));
        const auto end = Clock::now();
        state.SetIterationTime (std::chrono::duration<double> (end - start).count());
        whole.push_back (std::chrono::duration<double, std::micro> (end - start).count());
        if (reached)
            toSound.push_back (std::chrono::duration<double, std::micro> (*reached - start).count());
        // The key goes up before the next press.
        if (scalePane.isHoldPollRunning())
            scalePane.pollHeldKeys();
        if (palettePane.isHoldPollRunning())
            palettePane.pollHeldKeys();
    }
    state.counters["median_us"] = percentile (whole, 50);
    state.counters["p99_us"] = percentile (whole, 99);
    state.counters["sound_median_us"] = percentile (toSound, 50);
    state.counters["sound_p99_us"] = percentile (toSound, 99);
    state.counters["sounded"] = (double) toSound.size();
}
BENCHMARK (KeyToSound)
    ->Arg (0)
    ->Arg (1)
    ->Arg (2)
    ->Arg (3)
    ->ArgName ("tab")
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond);

void DispatchChord (benchmark::State& state)
{
    Shell shell;
    const std::vector<int> chords[] { { 48, 60, 64, 67 }, { 50, 62, 65, 69 } };
    int i = 0;
    for (auto _ : state)
        shell.content->dispatchChord (chords[i++ & 1], false);
}
BENCHMARK (DispatchChord)->Unit (benchmark::kMicrosecond);

void BuildMainContent (benchmark::State& state)
{
    Shell shell;
    shell.content.reset();
    for (auto _ : state)
    {
        auto content = shell.make();
        benchmark::DoNotOptimize (content.get());
    }
}
BENCHMARK (BuildMainContent)->Unit (benchmark::kMillisecond);

void ThemeSwitchAndRepaint (benchmark::State& state)
{
    Shell shell;
    MupLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    auto& c = *shell.content;
    c.setSize (c.naturalWidth(), c.naturalHeight());
    c.tabs().setCurrentTab (mup::ui::MupTabbedComponent::Humanize);
    for (auto _ : state)
    {
        MupDesign::cycleActiveTheme (1, &lookAndFeel);
        refreshThemedControls (c);
        auto image = c.createComponentSnapshot (c.getLocalBounds());
        benchmark::DoNotOptimize (image.getWidth());
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}
BENCHMARK (ThemeSwitchAndRepaint)->Unit (benchmark::kMillisecond);
} // namespace
