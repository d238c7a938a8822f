// Counts heap allocations made by the calling thread, to prove real-time paths allocate nothing.
#pragma once

namespace mup::test
{

/** While alive, counts every operator new on the thread that created it. */
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();
    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

    long count() const noexcept { return allocations; }

private:
    long allocations = 0;
    long* previous = nullptr;
};

} // namespace mup::test
