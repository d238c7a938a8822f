// The small per-sample helpers of the effects' render loops (a read of a run, a rotor step, the
// hiss's next value) sit in their own functions for clarity, but a call per sample costs more than
// their work: they are always inlined where they are used.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define MUP_DSP_INLINE [[gnu::always_inline]] inline
#define MUP_DSP_LAMBDA_INLINE __attribute__ ((always_inline))
#elif defined(_MSC_VER)
#define MUP_DSP_INLINE __forceinline
#define MUP_DSP_LAMBDA_INLINE
#else
#define MUP_DSP_INLINE inline
#define MUP_DSP_LAMBDA_INLINE
#endif

// The render loops of the effects that keep running while the application idles (the plate and the
// tape delay, whose hiss never stops) are also compiled for AVX2 where the processor has it, chosen
// once at load time: wider vectors for the same operations, so the same results to the bit (AVX2
// brings no fused multiply-add). The helpers they call must be inlined into them to share it.
// Not in sanitizer builds: the choice is made by a resolver that runs while the program is being
// loaded, before a sanitizer's runtime is ready for the instrumented code.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define MUP_DSP_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MUP_DSP_SANITIZED 1
#endif

#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__) && defined(__linux__) && ! defined(__AVX2__) \
    && ! defined(MUP_DSP_SANITIZED)
#define MUP_DSP_WIDE [[gnu::target_clones ("avx2", "default")]]
#else
#define MUP_DSP_WIDE
#endif
