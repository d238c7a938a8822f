// Flush-to-zero and denormals-are-zero for the duration of an audio call. Without it a decaying
// smoother never reaches exactly zero, so bypasses that wait for zero never engage, and feedback
// tails fall into slow denormal arithmetic.
#pragma once

#include <cstdint>

#if defined(__SSE__) || defined(_M_X64) || defined(__x86_64__)
#include <xmmintrin.h>
#define MUP_DSP_DENORMALS_SSE 1
#elif defined(__aarch64__)
#define MUP_DSP_DENORMALS_ARM64 1
#endif

namespace mup::dsp
{

/** Sets FTZ/DAZ on construction and restores the previous mode on destruction. Nested guards (the
    facade's, then the bank's and the rack's inside it) find the mode set and leave the control
    register alone: writing it stalls the pipeline, reading it does not. */
class ScopedFlushDenormals
{
public:
    ScopedFlushDenormals() noexcept
    {
#if defined(MUP_DSP_DENORMALS_SSE)
        constexpr unsigned int flush = 0x8040u; // FTZ (bit 15) and DAZ (bit 6)
        previous = _mm_getcsr();
        changed = (previous & flush) != flush;
        if (changed)
            _mm_setcsr (static_cast<unsigned int> (previous) | flush);
#elif defined(MUP_DSP_DENORMALS_ARM64)
        constexpr std::uint64_t flush = 1ull << 24; // FZ
        std::uint64_t fpcr = 0;
        asm volatile("mrs %0, fpcr"
                     : "=r"(fpcr));
        previous = fpcr;
        changed = (fpcr & flush) == 0;
        if (changed)
            asm volatile("msr fpcr, %0"
                         :
                         : "r"(fpcr | flush));
#endif
    }

    ~ScopedFlushDenormals()
    {
        if (! changed)
            return;
#if defined(MUP_DSP_DENORMALS_SSE)
        _mm_setcsr (static_cast<unsigned int> (previous));
#elif defined(MUP_DSP_DENORMALS_ARM64)
        asm volatile("msr fpcr, %0"
                     :
                     : "r"(previous));
#endif
    }

    ScopedFlushDenormals (const ScopedFlushDenormals&) = delete;
    ScopedFlushDenormals& operator= (const ScopedFlushDenormals&) = delete;

private:
    std::uint64_t previous = 0;
    bool changed = false;
};

} // namespace mup::dsp
