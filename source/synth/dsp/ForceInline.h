// The small per-sample helpers of the effects' render loops (a read of a run, a rotor step, the
// hiss's next value) sit in their own functions for clarity, but a call per sample costs more than
// their work: they are always inlined where they are used.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define MUP_DSP_INLINE [[gnu::always_inline]] inline
#elif defined(_MSC_VER)
#define MUP_DSP_INLINE __forceinline
#else
#define MUP_DSP_INLINE inline
#endif
