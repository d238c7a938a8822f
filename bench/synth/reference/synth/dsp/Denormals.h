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

/** Sets FTZ/DAZ on construction and restores the previous mode on destruction (nests safely). */
class ScopedFlushDenormals
{
public:
    ScopedFlushDenormals() noexcept
    {
#if defined(MUP_DSP_DENORMALS_SSE)
        previous = _mm_getcsr();
        _mm_setcsr (previous | 0x8040u); // FTZ (bit 15) and DAZ (bit 6)
#elif defined(MUP_DSP_DENORMALS_ARM64)
        std::uint64_t fpcr = 0;
        asm volatile("mrs %0, fpcr"
                     : "=r"(fpcr));
        previous = fpcr;
        asm volatile("msr fpcr, %0"
                     :
                     : "r"(fpcr | (1ull << 24))); // FZ
#endif
    }

    ~ScopedFlushDenormals()
    {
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
};

} // namespace mup::dsp
