// The shell's costs: a key press to the synthesizer and the MIDI send (strumming off and on), one
// dispatched chord, building the main content, and a theme switch with the whole content repainted.
#include "BenchKit.h"
#include "app/MainContent.h"
#include "midi/MidiLoopback.h"
#include "persistence/seams/MupUiSeams.h"
#include "synth/SynthCore.h"
#include "theme/MupDesign.h"
#include "theme/MupTheme.h"

#include <benchmark/benchmark.h>

#include <optional>

namespace
{
struct Shell
{
    std::optional<mup::bench::TemporaryHome> home;
    std::shared_ptr<mup_chords::LoopbackMidiPorts> ports = mup_chords::LoopbackMidiPorts::create();
    std::unique_ptr<mup_chords::MidiEngine> midi;
    std::unique_ptr<SynthCore> synth;
    std::unique_ptr<mup::app::MainContent> content;

    Shell()
    {
        mup::bench::needFramework();
        home.emplace(); // the preferences this shell writes go to a folder of its own
        mup::installMupUiSeams();
        synth = std::make_unique<SynthCore>();
        ports->addOutputDevice ("Out");
        ports->setRecording (false);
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
    shell.content->toolbar().setPlayModeId (mup::ui::AppToolbar::kPlayModeToggle, true);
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
