// The flat library's random source: a generator function behind a pointer, so callers can plug in
// their own, with a built-in xorshift32 generator for repeatable sequences from a seed.
#pragma once

#include "core/mup_types.h"

struct mup_rng_t
{
    std::uint32_t (*next) (void* user); // may be null: the source then yields 0
    void* user;                         // handed to `next` on every call
    std::uint32_t state;                // the built-in generator's state
};

extern "C"
{
    // Plugs in the built-in generator with `rng` as its user pointer; seed 0 stands for 0x9E3779B9.
    void mup_rng_seed (mup_rng_t* rng, std::uint32_t seed);
    // The next value of the plugged-in generator; 0 without a record or generator.
    std::uint32_t mup_rng_next_u32 (mup_rng_t* rng);
    // The low eight bits of (next value mod bound); 0 without a record or for bound 0.
    std::uint8_t mup_rng_bounded (mup_rng_t* rng, std::uint32_t bound);

} // extern "C"
