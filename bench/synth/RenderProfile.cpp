// A fixed amount of rendering for instruction-counting profilers (valgrind --tool=callgrind), which
// stay repeatable on a loaded machine where wall-clock timings do not:
//   synth_render_profile <voices> <effects 0|1> <blocks> [current|reference|both]
// renders that many 512-sample blocks of the default sound after the setup's one second, with
// today's render path, the one from before it was optimised, or both (one after the other).
#include "BankRender.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main (int argc, char** argv)
{
    if (argc < 4)
    {
        std::fprintf (stderr, "usage: %s <voices> <effects 0|1> <blocks> [current|reference|both]\n", argv[0]);
        return 2;
    }
    const int voices = std::atoi (argv[1]);
    const bool effects = std::atoi (argv[2]) != 0;
    const int blocks = std::atoi (argv[3]);
    const char* which = argc > 4 ? argv[4] : "both";
    constexpr int kBlock = 512;
    constexpr float kRate = 48000.0f;

    std::vector<float> left (kBlock), right (kBlock);
    double sum = 0.0;
    const auto run = [&] (BankRender& render) {
        for (int b = 0; b < blocks; ++b)
        {
            render.process (left.data(), right.data(), kBlock);
            sum += static_cast<double> (left[kBlock - 1]) + right[kBlock - 1];
        }
    };
    if (std::strcmp (which, "reference") != 0)
    {
        auto current = makeCurrentRender (voices, effects, kRate);
        run (*current);
    }
    if (std::strcmp (which, "current") != 0)
    {
        auto reference = makeReferenceRender (voices, effects, kRate);
        run (*reference);
    }
    std::printf ("%g\n", sum);
    return 0;
}
