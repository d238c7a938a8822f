// A fixed amount of rendering for instruction-counting profilers (valgrind --tool=callgrind), which
// stay repeatable on a loaded machine where wall-clock timings do not:
//   synth_render_profile <voices> <effects 0|1> <blocks>
// renders that many 512-sample blocks of the default sound after the setup's one second.
#include "DefaultSoundRender.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

int main (int argc, char** argv)
{
    if (argc < 4)
    {
        std::fprintf (stderr, "usage: %s <voices> <effects 0|1> <blocks>\n", argv[0]);
        return 2;
    }
    const int voices = std::atoi (argv[1]);
    const bool effects = std::atoi (argv[2]) != 0;
    const int blocks = std::atoi (argv[3]);
    constexpr int kBlock = 512;
    constexpr float kRate = 48000.0f;

    std::vector<float> left (kBlock), right (kBlock);
    double sum = 0.0;
    auto render = std::make_unique<DefaultSoundRender> (voices, effects, kRate);
    for (int b = 0; b < blocks; ++b)
    {
        render->process (left.data(), right.data(), kBlock);
        sum += static_cast<double> (left[kBlock - 1]) + right[kBlock - 1];
    }
    std::printf ("%g\n", sum);
    return 0;
}
