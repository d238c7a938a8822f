// A bounded lock-free ring of fixed-size records from one producer thread to one consumer thread:
// the voice bank's command queue.
//
// Why it works this way: the producer owns the write index and the consumer the read index, each
// on its own cache line. A record is written into its slot before the write index is released, and
// a slot is handed back (read index released) as soon as its record has been applied, so neither
// side ever waits for the other. One slot always stays empty to tell a full ring from an empty one:
// N slots hold N - 1 waiting records. A record that finds the ring full is dropped and counted.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <type_traits>

namespace mup::dsp
{

template <typename T, std::uint32_t N>
class SpscRing
{
public:
    static_assert (N >= 2, "a ring needs one free slot besides the records it holds");
    static_assert (std::is_trivially_copyable_v<T>, "records are copied into slots without allocation");

    /** Records that can wait at once. */
    static constexpr std::uint32_t kCapacity = N - 1;

    SpscRing() = default;
    SpscRing (const SpscRing&) = delete;
    SpscRing& operator= (const SpscRing&) = delete;

    //==============================================================================
    // Producer thread
    /** Lets `fill` write a record straight into the free slot, then publishes it. False (and the
        drop counted) when the ring is full; `fill` is then not called. */
    template <typename Fill>
    bool publish (Fill&& fill) noexcept
    {
        const std::uint32_t w = writeIndex.load (std::memory_order_relaxed);
        const std::uint32_t next = (w + 1) % N;
        if (next == readIndex.load (std::memory_order_acquire))
        {
            droppedCount.fetch_add (1, std::memory_order_relaxed);
            return false;
        }
        fill (slots[w]);
        writeIndex.store (next, std::memory_order_release);
        return true;
    }

    /** Publishes a copy of a finished record. */
    bool push (const T& record) noexcept
    {
        return publish ([&record] (T& slot) { slot = record; });
    }

    //==============================================================================
    // Consumer thread
    /** Hands every record published before the call to `apply`, in publishing order; each slot is
        released as soon as its record was applied. Records published meanwhile wait for the next drain. */
    template <typename Apply>
    void drain (Apply&& apply) noexcept
    {
        std::uint32_t r = readIndex.load (std::memory_order_relaxed);
        const std::uint32_t w = writeIndex.load (std::memory_order_acquire);
        while (r != w)
        {
            apply (static_cast<const T&> (slots[r]));
            r = (r + 1) % N;
            readIndex.store (r, std::memory_order_release);
        }
    }

    //==============================================================================
    // Any thread
    /** Records refused because the ring was full, since construction. */
    std::uint32_t dropped() const noexcept { return droppedCount.load (std::memory_order_relaxed); }

private:
    std::array<T, N> slots {};
    alignas (64) std::atomic<std::uint32_t> writeIndex { 0 };
    alignas (64) std::atomic<std::uint32_t> readIndex { 0 };
    alignas (64) std::atomic<std::uint32_t> droppedCount { 0 };
};

} // namespace mup::dsp
