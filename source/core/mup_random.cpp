// The built-in xorshift32 generator and the two ways of drawing from any plugged-in generator.
#include "core/mup_random.h"

namespace
{

// xorshift32 never leaves the zero state, so zero is replaced by a fixed odd constant.
constexpr std::uint32_t kZeroSeed = 0x9E3779B9u;

std::uint32_t xorshift_next (void* user)
{
    if (user == nullptr)
        return 0;
    auto* rng = static_cast<mup_rng_t*> (user);
    std::uint32_t x = rng->state != 0 ? rng->state : kZeroSeed;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    rng->state = x;
    return x;
}

} // namespace

extern "C"
{
    void mup_rng_seed (mup_rng_t* rng, std::uint32_t seed)
    {
        if (rng == nullptr)
            return;
        rng->next = xorshift_next;
        rng->user = rng;
        rng->state = seed != 0 ? seed : kZeroSeed;
    }

    std::uint32_t mup_rng_next_u32 (mup_rng_t* rng)
    {
        if (rng == nullptr || rng->next == nullptr)
            return 0;
        return rng->next (rng->user);
    }

    std::uint8_t mup_rng_bounded (mup_rng_t* rng, std::uint32_t bound)
    {
        if (rng == nullptr || bound == 0)
            return 0;
        const std::uint32_t v = rng->next != nullptr ? rng->next (rng->user) : 0;
        return static_cast<std::uint8_t> ((v % bound) & 0xFFu);
    }

} // extern "C"
