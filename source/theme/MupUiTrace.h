// Timing trace for interface code: per-function statistics with a logarithmic histogram and an
// optional event capture written as a Chrome trace file. Inactive, a traced function costs one flag test.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mup::ui::trace
{

inline constexpr int kMaxSites = 1024;
inline constexpr int kBucketCount = 96;

namespace detail
{
/** Statistics or capture is on: the only flag a traced function tests. */
extern std::atomic<bool> gActive;

/** Opens a traced scope on the calling thread. */
void enter() noexcept;
} // namespace detail

/** A traced function's entry in the site table; held as a function-local static. */
struct Site
{
    explicit Site (const char* siteName) noexcept;

    /** Closes the calling thread's innermost scope and adds its duration to the statistics and
        the capture. */
    void record (std::uint64_t startNs, std::uint64_t durationNs) noexcept;

    const char* name;
    int index; // −1 once the table is full: such a site never records
};

/** Times one call of a traced function while tracing is active at its entry. */
struct Scope
{
    explicit Scope (Site& traced) noexcept
    {
        if (detail::gActive.load (std::memory_order_relaxed))
        {
            site = &traced;
            startNs = nowNs();
            detail::enter();
        }
    }

    ~Scope()
    {
        if (site != nullptr)
            site->record (startNs, nowNs() - startNs);
    }

    Scope (const Scope&) = delete;
    Scope& operator= (const Scope&) = delete;

    static std::uint64_t nowNs() noexcept;

    Site* site = nullptr;
    std::uint64_t startNs = 0;
};

/** One row of a snapshot: the sites of one name, times in microseconds. */
struct ZoneStats
{
    std::string name;
    std::uint64_t count = 0;
    double totalUs = 0.0;
    double topLevelUs = 0.0;
    double meanUs = 0.0;
    double minUs = 0.0;
    double maxUs = 0.0;
    double p50Us = 0.0;
    double p95Us = 0.0;
    double p99Us = 0.0;
};

void setEnabled (bool on);
bool isEnabled();

/** Zeroes every counter and histogram; registered sites keep their slots. */
void reset();

int siteCount();
std::uint64_t totalRecordedNs();

/** The statistics by name, largest total first. */
std::vector<ZoneStats> snapshot();

/** Starts a fresh capture of at most max(maxEvents, 1) events. */
void startCapture (std::size_t maxEvents);
void stopCapture();
bool isCapturing();
std::size_t capturedEvents();

/** An instant event; the name is stored, not copied, so it must outlive the capture. */
void mark (const char* name);

/** Writes the captured events as Chrome trace-event JSON. */
bool writeChromeTrace (const std::string& path);

/** The histogram bucket of a duration: four per power of two from 64 ns, the last open-ended. */
int bucketIndex (std::uint64_t durationNs) noexcept;

/** The lowest duration that falls into a bucket, in nanoseconds. */
double bucketLowerBoundNs (int bucket) noexcept;

} // namespace mup::ui::trace

#define MUP_TRACE_JOIN_INNER(a, b) a##b
#define MUP_TRACE_JOIN(a, b) MUP_TRACE_JOIN_INNER (a, b)

/** Opens a timing scope for the rest of the enclosing block; the name must be a string literal
    such as "Class::method". */
#define MUP_TRACE_SCOPE(siteName)                                                        \
    static ::mup::ui::trace::Site MUP_TRACE_JOIN (mupTraceSite_, __LINE__) { siteName }; \
    const ::mup::ui::trace::Scope MUP_TRACE_JOIN (mupTraceScope_, __LINE__) { MUP_TRACE_JOIN (mupTraceSite_, __LINE__) }
