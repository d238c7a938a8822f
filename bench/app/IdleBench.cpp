// MUP Chords left alone with no chord sounding: what share of a processor core it still takes.
// First on its first tab (the Scale tab); then on the two tabs that draw while they show: the FX tab
// (the chorus and the tape delay at 60 Hz, the page's live feed at 30 Hz) and the Sound tab (its
// output scope). Those run on a private display of a laptop's size and of a large screen's, silent,
// with no audio device and the chord header's animation off, so that what is measured is the page's
// own painting. Only one instance runs on a machine: each launch waits its turn. The tab rows need
// Xvfb, xauth and xdotool (scripts/setup installs them).
#include "BenchKit.h"
#include "IdleMeasurement.h"

#include <string>
#include <unistd.h>

namespace
{

std::filesystem::path application()
{
    return mup::bench::programPath ("MUP_CHORDS_APP", MUP_CHORDS_APP_PATH);
}

void AppIdleProcessorLoad (benchmark::State& state)
{
    mup::bench::measureIdle (state, application(), "MUP Chords");
}
BENCHMARK (AppIdleProcessorLoad)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);

/** A tab showing on a screen of width × height, reached with the tab's own shortcut as a user would,
    since the application always starts on the Scale tab. */
void measureIdleOnTab (benchmark::State& state, const char* shortcut)
{
    mup::bench::IdleSetup setup;
    setup.preferences = R"({"animate_laser_graphs": false})";
    // A JACK server that does not run, and none started: no audio device, as on a machine without
    // a sound card.
    setup.environment = { "JACK_DEFAULT_SERVER=mup-bench-no-server-" + std::to_string (::getpid()), "JACK_NO_START_SERVER=1" };
    setup.screenWidth = (int) state.range (0);
    setup.screenHeight = (int) state.range (1);
    setup.windowName = "MUP Chords";
    setup.keys = { shortcut };
    mup::bench::measureIdle (state, application(), "MUP Chords", setup);
}

void AppIdleOnTheFxPage (benchmark::State& state) { measureIdleOnTab (state, "ctrl+8"); }

/** The Sound tab, whose output scope keeps drawing while it shows. */
void AppIdleOnTheSoundPage (benchmark::State& state) { measureIdleOnTab (state, "ctrl+3"); }

// A laptop's screen and a large one.
void onTwoScreens (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "screen_w", "screen_h" })->Args ({ 1280, 800 })->Args ({ 2560, 1600 })->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
}
BENCHMARK (AppIdleOnTheFxPage)->Apply (onTwoScreens);
BENCHMARK (AppIdleOnTheSoundPage)->Apply (onTwoScreens);

} // namespace
