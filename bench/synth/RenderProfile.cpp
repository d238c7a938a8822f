// A fixed amount of rendering for instruction-counting profilers (valgrind --tool=callgrind), which
// stay repeatable on a loaded machine where wall-clock timings do not:
//   synth_render_profile <voices> <effects 0|1> <blocks> [<tail seconds>]
// renders that many 512-sample blocks of the default sound after the setup's one second; with a
// tail, the notes are released first and the tail rendered before the measured blocks (the
// silence after a chord). Only `renderMeasured` needs counting:
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*renderMeasured*' ...
#include "DefaultSoundRender.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
constexpr int kBlock = 512;

[[gnu::noinline]] double renderMeasured (DefaultSoundRender& render, int blocks, std::vector<float>& left, std::vector<float>& right)
{
    double sum = 0.0;
    for (int b = 0; b < blocks; ++b)
    {
        render.process (left.data(), right.data(), kBlock);
        sum += static_cast<double> (left[kBlock - 1]) + right[kBlock - 1];
    }
    return sum;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 4)
    {
        std::fprintf (stderr, "usage: %s <voices> <effects 0|1> <blocks> [<tail seconds>]\n", argv[0]);
        return 2;
    }
    const int voices = std::atoi (argv[1]);
    const bool effects = std::atoi (argv[2]) != 0;
    const int blocks = std::atoi (argv[3]);
    const double tailSeconds = argc > 4 ? std::atof (argv[4]) : -1.0;
    constexpr float kRate = 48000.0f;

    std::vector<float> left (kBlock), right (kBlock);
    auto render = std::make_unique<DefaultSoundRender> (voices, effects, kRate);
    if (tailSeconds >= 0.0)
    {
        render->release();
        for (int b = 0; b < static_cast<int> (tailSeconds * kRate / kBlock); ++b)
            render->process (left.data(), right.data(), kBlock);
    }
    std::printf ("%g\n", renderMeasured (*render, blocks, left, right));
    return 0;
}
