// The shell's recurring costs: one settings poll with nothing changed (it runs four times a second
// for as long as the application does), the toolbar's paint, and a layout pass of the Settings page.
#include "BenchKit.h"
#include "app/AppToolbar.h"
#include "app/SettingsPane.h"
#include "app/SettingsUndo.h"
#include "app/SoundStateAccess.h"
#include "persistence/UndoManager.h"
#include "synth/SynthCore.h"

#include <benchmark/benchmark.h>

using mup::SynthCore;

namespace
{

// Keeps the preset in one field: capture returns what the last apply stored, starting from the
// init preset.
class SoundPage final : public mup::ui::SoundStateAccess
{
public:
    mup::SynthPreset capturePresetState() const override { return sound; }
    void applyPresetState (const mup::SynthPreset& preset) override { sound = preset; }
    mup::SynthPreset sound = mup::makeInitPreset();
};

// Reports fixed values (default strum settings, velocity centre 80, range 15, no bass velocity)
// and drops every setter's input, so nothing here changes between polls.
class Humanize final : public mup::ui::HumanizeAccess
{
public:
    mup::StrumSettings strumSettings() const override { return {}; }
    void restoreStrumSettings (const mup::StrumSettings&) override {}
    int velocityCentre() const override { return 80; }
    int velocityRange() const override { return 15; }
    std::optional<int> bassVelocity() const override { return {}; }
    void setVelocityCentre (int) override {}
    void setVelocityRange (int) override {}
    void setBassVelocity (std::optional<int>) override {}
};

void BM_SettingsPollUnchanged (benchmark::State& state)
{
    mup::bench::needInterface();
    mup::UndoManager undo;
    auto synth = std::make_unique<SynthCore>();
    mup::ui::AppToolbar toolbar;
    SoundPage sound;
    Humanize humanize;
    mup::ui::SettingsUndo settings (undo, toolbar, *synth, sound, humanize);
    // Starts the loop with an empty history, so a step found by canUndo afterwards can only have
    // come from the polls.
    settings.resetUndoHistory();
    for (auto _ : state)
        settings.pollSettingsEdit (false);
    // Checked once, after every timed poll: any recorded step marks the whole run as an error
    // rather than a result.
    if (undo.canUndo())
        state.SkipWithError ("an unchanged poll recorded a step");
}
BENCHMARK (BM_SettingsPollUnchanged)->Unit (benchmark::kMicrosecond);

void BM_ToolbarPaint (benchmark::State& state)
{
    mup::bench::needInterface();
    mup::ui::AppToolbar toolbar;
    toolbar.setTabs ({ "Scale", "Palette", "Sound", "FX", "Humanize", "MIDI", "Settings", "About" });
    toolbar.setSize (1400, toolbar.naturalHeight());
    // Cleared once and reused: each iteration paints the whole toolbar over the same pixels, so
    // only the paint is timed, not an allocation.
    juce::Image image (juce::Image::ARGB, 1400, toolbar.naturalHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        toolbar.paintEntireComponent (g, false);
    }
}
BENCHMARK (BM_ToolbarPaint)->Unit (benchmark::kMicrosecond);

void BM_SettingsPageLayout (benchmark::State& state)
{
    mup::bench::needInterface();
    auto synth = std::make_unique<SynthCore>();
    mup::ui::SettingsPane pane (*synth);
    int width = 1000;
    for (auto _ : state)
    {
        // In JUCE, setSize with unchanged bounds does not call resized, so alternating 1000 and
        // 1001 forces a layout pass on every iteration.
        width = width == 1000 ? 1001 : 1000; // a real change each time
        pane.setSize (width, 800);
    }
}
BENCHMARK (BM_SettingsPageLayout)->Unit (benchmark::kMicrosecond);

} // namespace
