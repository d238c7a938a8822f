// Timing trace: a fixed table of atomic per-site counters and a capture buffer of events. Recording
// never locks or allocates; only starting a capture and writing the trace file serialise.
#include "theme/MupUiTrace.h"

#include "persistence/AtomicFile.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

namespace mup::ui::trace
{

namespace detail
{
// Set only by refreshActive, under gFlagsMutex, to "statistics on or capture on"; Scope reads it
// with one relaxed load and does nothing else while it is false.
std::atomic<bool> gActive { false };
} // namespace detail

namespace
{

// The largest 64-bit value: minNs reads it while minBelowMax is still zero, and snapshot starts
// each row's minimum here so that any real slot minimum replaces it.
constexpr std::uint64_t kNoMinimum = std::numeric_limits<std::uint64_t>::max();

// One per registered site, addressed by Site::index; every field is atomic so recorders on any
// thread can update it without a lock.
struct SiteSlot
{
    std::atomic<const char*> name { nullptr };
    std::atomic<std::uint64_t> count { 0 };
    std::atomic<std::uint64_t> totalNs { 0 };
    std::atomic<std::uint64_t> topLevelNs { 0 };
    // The minimum is kept as its distance below the largest value, so an all-zero table (static
    // storage, nothing to initialise) already reads "no minimum yet".
    std::atomic<std::uint64_t> minBelowMax { 0 };
    std::atomic<std::uint64_t> maxNs { 0 };
    // Counts per histogram bucket, indexed by bucketIndex; snapshot derives the percentiles from
    // these counts alone.
    std::atomic<std::uint32_t> buckets[kBucketCount] {};

    // Example: after a single 500 ns call, lowerTo stored kNoMinimum − 500, so this returns 500.
    std::uint64_t minNs() const noexcept { return kNoMinimum - minBelowMax.load (std::memory_order_relaxed); }
};

// One captured entry. siteIndex −1 marks an instant from mark(), which writeChromeTrace emits as
// phase "i" with no duration; any other index becomes a complete "X" event.
struct Event
{
    std::uint64_t startNs;
    std::uint64_t durationNs;
    const char* name;
    std::uint32_t threadNumber;
    std::int32_t siteIndex;
};
static_assert (sizeof (Event) == 32);

// gSiteCount can briefly run past kMaxSites before a Site clamps it back, so readers go through
// siteCount(). gRecordedNs sums only outermost scopes, so nested time is not counted twice.
SiteSlot gSlots[kMaxSites];
std::atomic<int> gSiteCount { 0 };
std::atomic<std::uint64_t> gRecordedNs { 0 };

std::atomic<bool> gEnabled { false };
std::atomic<bool> gCapturing { false };
// Serialises changes to the two flags together with refreshActive, so two racing setters cannot
// leave gActive matching neither flag.
std::mutex gFlagsMutex;

// The capture buffer. Writers announce themselves in gWriters before they test gCapturing, so once
// capturing is off and gWriters has drained, no thread can touch the buffer: only then is it read
// for the trace file, or freed when a capture of another size starts.
std::mutex gCaptureMutex;
std::unique_ptr<Event[]> gBufferOwner;
std::atomic<Event*> gBuffer { nullptr };
std::atomic<std::size_t> gCapacity { 0 };
std::atomic<std::size_t> gClaimed { 0 };
std::atomic<std::uint64_t> gCaptureStartNs { 0 };
std::atomic<int> gWriters { 0 };

std::atomic<std::uint32_t> gNextThreadNumber { 1 };
// tDepth counts the scopes this thread has open. tThreadNumber 0 means "not numbered yet";
// threadNumber hands out numbers from 1.
thread_local int tDepth = 0;
thread_local std::uint32_t tThreadNumber = 0;

void refreshActive()
{
    detail::gActive.store (gEnabled.load() || gCapturing.load());
}

void setCapturing (bool on)
{
    const std::lock_guard lock (gFlagsMutex);
    gCapturing.store (on);
    refreshActive();
}

/** Switches capturing off and waits until every writer that saw it on has finished. */
void quiesceWriters()
{
    setCapturing (false);
    // Any writer that slipped past the flag test has already raised gWriters, so once the count
    // reaches zero nobody can touch the buffer.
    while (gWriters.load() != 0)
        std::this_thread::yield();
}

std::uint32_t threadNumber() noexcept
{
    if (tThreadNumber == 0)
        tThreadNumber = gNextThreadNumber.fetch_add (1, std::memory_order_relaxed);
    return tThreadNumber;
}

void captureEvent (std::uint64_t startNs, std::uint64_t durationNs, const char* name, std::int32_t siteIndex) noexcept
{
    // The announcement must come before the flag test. Testing first would let a writer pass the
    // test, go unseen by quiesceWriters and then write into a buffer that is being read or freed.
    gWriters.fetch_add (1);
    if (gCapturing.load())
    {
        // Each writer claims its own slot. Claims past the capacity still advance gClaimed but
        // store nothing, so capturedEvents clamps: with capacity 4 and six events, gClaimed is 6
        // and four are kept.
        const auto slot = gClaimed.fetch_add (1, std::memory_order_relaxed);
        auto* buffer = gBuffer.load (std::memory_order_acquire);
        if (buffer != nullptr && slot < gCapacity.load (std::memory_order_relaxed))
            buffer[slot] = { startNs, durationNs, name, threadNumber(), siteIndex };
    }
    // Release ordering makes the event write visible to a reader that sees gWriters reach zero.
    gWriters.fetch_sub (1, std::memory_order_release);
}

// A smaller duration means a larger distance below the maximum. The CAS loop stores that distance
// only while the current one is smaller, and retries if another thread changed it first.
void lowerTo (std::atomic<std::uint64_t>& minBelowMax, std::uint64_t value) noexcept
{
    const auto wanted = kNoMinimum - value;
    auto current = minBelowMax.load (std::memory_order_relaxed);
    while (current < wanted && ! minBelowMax.compare_exchange_weak (current, wanted, std::memory_order_relaxed))
    {
    }
}

void raiseTo (std::atomic<std::uint64_t>& maximum, std::uint64_t value) noexcept
{
    auto current = maximum.load (std::memory_order_relaxed);
    while (current < value && ! maximum.compare_exchange_weak (current, value, std::memory_order_relaxed))
    {
    }
}

// A bucket ends where the next one begins. The last bucket has no upper end, so a fixed multiple
// of its lower bound gives percentile interpolation a finite upper limit.
double bucketUpperBoundNs (int bucket) noexcept
{
    return bucket < kBucketCount - 1 ? bucketLowerBoundNs (bucket + 1) : 1.19 * bucketLowerBoundNs (bucket);
}

// Drops control characters and backslash-escapes quotes and backslashes so the name stays a valid
// JSON string; a null name becomes empty.
std::string escapedName (const char* name)
{
    std::string out;
    for (const char* p = name != nullptr ? name : ""; *p != '\0'; ++p)
    {
        const auto c = (unsigned char) *p;
        if (c < 32)
            continue;
        if (c == '"' || c == '\\')
            out += '\\';
        out += (char) c;
    }
    return out;
}

// Chrome trace times are in microseconds; three decimals keep whole nanoseconds.
std::string microseconds (double ns)
{
    char buffer[64];
    std::snprintf (buffer, sizeof (buffer), "%.3f", ns / 1000.0);
    return buffer;
}

} // namespace

//==============================================================================
namespace detail
{
void enter() noexcept
{
    ++tDepth;
}
} // namespace detail

Site::Site (const char* siteName) noexcept
    : name (siteName)
    , index (-1)
{
    // Each Site takes the next slot. Through MUP_TRACE_SCOPE's function-local static this happens
    // once per traced block. Past the table, the counter is clamped back and index stays −1.
    const int slot = gSiteCount.fetch_add (1);
    if (slot >= kMaxSites)
    {
        gSiteCount.store (kMaxSites);
        return;
    }
    index = slot;
    // Release pairs with snapshot's acquire load, so a reader that sees the name also sees the
    // slot as registered.
    gSlots[slot].name.store (siteName, std::memory_order_release);
}

void Site::record (std::uint64_t startNs, std::uint64_t durationNs) noexcept
{
    // The depth is read before it is lowered. A value of 1 means this is the thread's outermost
    // scope, whose time also goes into topLevelNs and gRecordedNs.
    const int depth = tDepth;
    // The depth is lowered before the index check, so a site without a slot still closes its
    // scope.
    tDepth = depth <= 1 ? 0 : depth - 1;

    if (index < 0)
        return;

    // Statistics and capture are tested separately: with only capture on, events are stored but
    // the counters stay untouched.
    if (gEnabled.load (std::memory_order_relaxed))
    {
        auto& slot = gSlots[index];
        if (depth <= 1)
        {
            gRecordedNs.fetch_add (durationNs, std::memory_order_relaxed);
            slot.topLevelNs.fetch_add (durationNs, std::memory_order_relaxed);
        }
        slot.count.fetch_add (1, std::memory_order_relaxed);
        slot.totalNs.fetch_add (durationNs, std::memory_order_relaxed);
        lowerTo (slot.minBelowMax, durationNs);
        raiseTo (slot.maxNs, durationNs);
        slot.buckets[bucketIndex (durationNs)].fetch_add (1, std::memory_order_relaxed);
    }

    if (gCapturing.load (std::memory_order_relaxed))
        captureEvent (startNs, durationNs, name, index);
}

std::uint64_t Scope::nowNs() noexcept
{
    return (std::uint64_t) std::chrono::duration_cast<std::chrono::nanoseconds> (
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

//==============================================================================
int bucketIndex (std::uint64_t durationNs) noexcept
{
    if (durationNs < 64)
        return 0;
    // m is the position of the highest set bit and s the two bits below it. Example: 100 ns gives
    // m = 6 and s = (100 >> 4) & 3 = 2, so bucket 2. Anything under 64 ns lands in bucket 0.
    const int m = std::bit_width (durationNs) - 1;
    const int s = (int) ((durationNs >> (m - 2)) & 3u);
    return std::min (4 * (m - 6) + s, kBucketCount - 1);
}

double bucketLowerBoundNs (int bucket) noexcept
{
    // The inverse of bucketIndex: bucket / 4 picks the power of two and bucket % 4 the quarter
    // step. Example: bucket 2 gives 64 × 1 × 1.5 = 96 ns, and bucket 5 gives 64 × 2 × 1.25 = 160
    // ns.
    return 64.0 * std::ldexp (1.0, bucket / 4) * (1.0 + (bucket % 4) / 4.0);
}

void setEnabled (bool on)
{
    const std::lock_guard lock (gFlagsMutex);
    gEnabled.store (on);
    refreshActive();
}

bool isEnabled()
{
    return gEnabled.load();
}

// Only slots below siteCount are cleared. Setting minBelowMax back to zero restores "no minimum
// yet".
void reset()
{
    gRecordedNs.store (0);
    for (int i = 0; i < siteCount(); ++i)
    {
        auto& slot = gSlots[i];
        slot.count.store (0, std::memory_order_relaxed);
        slot.totalNs.store (0, std::memory_order_relaxed);
        slot.topLevelNs.store (0, std::memory_order_relaxed);
        slot.minBelowMax.store (0, std::memory_order_relaxed);
        slot.maxNs.store (0, std::memory_order_relaxed);
        for (auto& bucket : slot.buckets)
            bucket.store (0, std::memory_order_relaxed);
    }
}

int siteCount()
{
    return std::min (gSiteCount.load(), kMaxSites);
}

std::uint64_t totalRecordedNs()
{
    return gRecordedNs.load();
}

// Slots that share one name string are merged into a single row, and slots with no calls are
// skipped.
std::vector<ZoneStats> snapshot()
{
    struct Row
    {
        std::string name;
        std::uint64_t count = 0, totalNs = 0, topLevelNs = 0, minNs = kNoMinimum, maxNs = 0;
        std::uint64_t buckets[kBucketCount] {};
    };

    std::vector<Row> rows;
    for (int i = 0; i < siteCount(); ++i)
    {
        const auto& slot = gSlots[i];
        const char* name = slot.name.load (std::memory_order_acquire);
        const auto count = slot.count.load (std::memory_order_relaxed);
        if (name == nullptr || count == 0)
            continue;

        auto it = std::find_if (rows.begin(), rows.end(), [name] (const Row& r) { return r.name == name; });
        if (it == rows.end())
        {
            rows.emplace_back();
            rows.back().name = name;
            it = rows.end() - 1;
        }

        it->count += count;
        it->totalNs += slot.totalNs.load (std::memory_order_relaxed);
        it->topLevelNs += slot.topLevelNs.load (std::memory_order_relaxed);
        it->minNs = std::min (it->minNs, slot.minNs());
        it->maxNs = std::max (it->maxNs, slot.maxNs.load (std::memory_order_relaxed));
        for (int b = 0; b < kBucketCount; ++b)
            it->buckets[b] += slot.buckets[b].load (std::memory_order_relaxed);
    }

    std::vector<ZoneStats> result;
    result.reserve (rows.size());
    for (const auto& row : rows)
    {
        ZoneStats stats;
        stats.name = row.name;
        stats.count = row.count;
        stats.totalUs = (double) row.totalNs / 1000.0;
        stats.topLevelUs = (double) row.topLevelNs / 1000.0;
        // count is never zero here, because zero-count slots were skipped, so the mean never
        // divides by zero.
        stats.meanUs = stats.totalUs / (double) row.count;
        stats.minUs = (double) row.minNs / 1000.0;
        stats.maxUs = (double) row.maxNs / 1000.0;

        std::uint64_t n = 0;
        for (const auto c : row.buckets)
            n += c;

        // Walks the buckets until the running count reaches q × n, then interpolates linearly
        // inside that bucket and clamps the result to the observed min and max. Example: n = 100,
        // q = 0.5, with 30 calls in bucket 0 and 40 in bucket 2: the target of 50 falls in bucket
        // 2, giving 96 + 16 × 20/40 = 104 ns. If the walk never reaches the target, the maximum is
        // returned.
        const auto percentile = [&row, &stats, n] (double q) {
            if (n == 0)
                return 0.0;
            const double target = q * (double) n;
            double sum = 0.0;
            for (int i = 0; i < kBucketCount; ++i)
            {
                const auto c = (double) row.buckets[i];
                if (c > 0.0 && sum + c >= target)
                {
                    const double lower = bucketLowerBoundNs (i);
                    const double value = lower + (bucketUpperBoundNs (i) - lower) * (target - sum) / c;
                    return std::clamp (value, (double) row.minNs, (double) row.maxNs) / 1000.0;
                }
                sum += c;
            }
            return stats.maxUs;
        };

        stats.p50Us = percentile (0.5);
        stats.p95Us = percentile (0.95);
        stats.p99Us = percentile (0.99);
        result.push_back (std::move (stats));
    }

    // A stable sort keeps rows with equal totals in the order their slots were first met.
    std::stable_sort (result.begin(), result.end(),
                      [] (const ZoneStats& a, const ZoneStats& b) { return a.totalUs > b.totalUs; });
    return result;
}

//==============================================================================
void startCapture (std::size_t maxEvents)
{
    // The mutex serialises this with writeChromeTrace. Writers are drained before the buffer may
    // be freed.
    const std::lock_guard lock (gCaptureMutex);
    quiesceWriters();

    const auto capacity = std::max<std::size_t> (maxEvents, 1);
    // A buffer of the same capacity is reused; resetting gClaimed alone lets new events overwrite
    // old ones. A request for zero events still gets one slot.
    if (gBufferOwner == nullptr || capacity != gCapacity.load())
    {
        // gBuffer is cleared before the old array is freed, so it never points at released memory.
        gBuffer.store (nullptr);
        gBufferOwner = std::make_unique<Event[]> (capacity); // value-initialised: all zero
        gCapacity.store (capacity);
        gBuffer.store (gBufferOwner.get(), std::memory_order_release);
    }

    gClaimed.store (0);
    // The start time is stored before capturing turns on, so every event's offset is taken from
    // it.
    gCaptureStartNs.store (Scope::nowNs());
    setCapturing (true);
}

void stopCapture()
{
    // Does not wait for writers; the buffer stays in place for writeChromeTrace, which drains
    // writers itself.
    setCapturing (false);
}

bool isCapturing()
{
    return gCapturing.load();
}

std::size_t capturedEvents()
{
    return std::min (gClaimed.load(), gCapacity.load());
}

void mark (const char* name)
{
    // A cheap relaxed test first; captureEvent tests the flag again after announcing itself.
    if (gCapturing.load (std::memory_order_relaxed))
        captureEvent (Scope::nowNs(), 0, name, -1);
}

bool writeChromeTrace (const std::string& path)
{
    const std::lock_guard lock (gCaptureMutex);

    // Pause the capture while the buffer is read, so no writer changes an event under the reader.
    const bool wasCapturing = gCapturing.load();
    quiesceWriters();

    std::string text = "{\"displayTimeUnit\":\"ns\",\"traceEvents\":[\n"
                       "{\"name\":\"process_name\",\"ph\":\"M\",\"pid\":1,\"args\":{\"name\":\"MUP UI\"}}";

    const auto* events = gBuffer.load (std::memory_order_acquire);
    // capturedEvents clamps the count to the capacity.
    const auto count = events != nullptr ? capturedEvents() : 0;
    const auto captureStart = gCaptureStartNs.load();
    for (std::size_t i = 0; i < count; ++i)
    {
        const auto& e = events[i];
        // A scope that opened before the capture started has a start before it: keep it negative.
        const auto start = (double) (std::int64_t) (e.startNs - captureStart);
        text += ",\n{\"name\":\"" + escapedName (e.name) + "\"";
        if (e.siteIndex >= 0)
            text += ",\"cat\":\"mup_ui\",\"ph\":\"X\",\"pid\":1,\"tid\":" + std::to_string (e.threadNumber)
                    + ",\"ts\":" + microseconds (start) + ",\"dur\":" + microseconds ((double) e.durationNs) + "}";
        else
            text += ",\"ph\":\"i\",\"s\":\"g\",\"pid\":1,\"tid\":" + std::to_string (e.threadNumber)
                    + ",\"ts\":" + microseconds (start) + "}";
    }
    text += "\n]}\n";

    // A resumed capture keeps claiming slots after the ones already written, because gClaimed is
    // not reset.
    if (wasCapturing)
        setCapturing (true);

    // The whole text is built before any file access; the result of the write is returned.
    return mup::writeFileAtomically (path, text);
}

} // namespace mup::ui::trace
