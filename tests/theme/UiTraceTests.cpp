// The interface timing trace: the histogram buckets, the statistics under several recording
// threads, nesting, percentiles, the event capture and its Chrome trace file.
#include "ThemeSystemFixture.h"
#include "theme/MupUiTrace.h"

#include <atomic>
#include <random>
#include <regex>
#include <thread>

namespace trace = mup::ui::trace;

namespace
{

// Returns a pointer into rows, so it is valid only while that vector lives; nullptr means the site
// recorded nothing since the last reset.
const trace::ZoneStats* find (const std::vector<trace::ZoneStats>& rows, const std::string& name)
{
    for (const auto& row : rows)
        if (row.name == name)
            return &row;
    return nullptr;
}

/** Statistics on, capture off, counters zero; everything off again afterwards. */
class TraceTest : public ::testing::Test
{
protected:
    // Capture is stopped before reset so that no earlier buffer is still taking events when the
    // counters are cleared.
    void SetUp() override
    {
        trace::stopCapture();
        trace::setEnabled (true);
        trace::reset();
    }

    // Tracing is switched off and cleared again, so the process-wide trace state does not leak
    // into other tests.
    void TearDown() override
    {
        trace::stopCapture();
        trace::setEnabled (false);
        trace::reset();
    }
};

// Each call opens and closes one scope under a fixed name, which the tests then look up in the
// snapshot.
void tracedWork()
{
    MUP_TRACE_SCOPE ("UiTraceTests::tracedWork");
}

} // namespace

TEST (UiTrace, BucketsAreFourPerPowerOfTwoFrom64Nanoseconds)
{
    // Each octave from 64 ns is split into four equal widths; 64 to 128 gives bounds 64, 80, 96,
    // 112, so 80 falls in bucket 1 and 127 in bucket 3. For 1,000,000 the octave starts at 64·2^13
    // = 524288 (buckets 52 to 55), and quarters are 131072 wide, so it lands in 52 + 3 = 55.
    // Anything below 64 goes to bucket 0, and the top index 95 also takes everything from 2^30 up.
    const struct
    {
        std::uint64_t ns;
        int bucket;
    } cases[] = {
        { 0, 0 },
        { 63, 0 },
        { 64, 0 },
        { 79, 0 },
        { 80, 1 },
        { 127, 3 },
        { 128, 4 },
        { 1'000'000, 55 },
        { (1ull << 30) - 1, 95 },
        { 1ull << 30, 95 },
        { ~0ull, 95 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (trace::bucketIndex (c.ns), c.bucket) << c.ns;

    // Every duration from 64 ns lies within its bucket's bounds.
    for (std::uint64_t ns = 64; ns < (1ull << 30); ns = ns * 9 / 8 + 1)
    {
        // Each step grows the duration by about 12.5 %, which is less than a quarter octave, so
        // every bucket up to 2^30 is sampled.
        const int b = trace::bucketIndex (ns);
        EXPECT_LE (trace::bucketLowerBoundNs (b), (double) ns) << ns;
        if (b < trace::kBucketCount - 1)
        {
            EXPECT_GT (trace::bucketLowerBoundNs (b + 1), (double) ns) << ns;
        }
    }
    EXPECT_DOUBLE_EQ (trace::bucketLowerBoundNs (0), 64.0);
    // Bucket 5 is the second quarter of the octave from 128, at 128 + 32 = 160.
    EXPECT_DOUBLE_EQ (trace::bucketLowerBoundNs (5), 160.0);
}

TEST_F (TraceTest, InactiveScopesRecordNothing)
{
    // With statistics off, the scope adds no row at all, not even an empty one.
    trace::setEnabled (false);
    tracedWork();
    trace::setEnabled (true);
    EXPECT_EQ (find (trace::snapshot(), "UiTraceTests::tracedWork"), nullptr);

    tracedWork();
    tracedWork();
    const auto rows = trace::snapshot();
    const auto* row = find (rows, "UiTraceTests::tracedWork");
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->count, 2u);
}

TEST_F (TraceTest, NestedScopesCountOnlyOnceAtTheTop)
{
    static trace::Site outer ("UiTraceTests::outer");
    static trace::Site inner ("UiTraceTests::inner");

    // Each record here closes one enter, innermost first, as a scope would; so inner is recorded
    // while nested and outer is recorded at the top.
    trace::detail::enter();
    trace::detail::enter();
    inner.record (0, 100);
    outer.record (0, 300);

    const auto rows = trace::snapshot();
    const auto* in = find (rows, "UiTraceTests::inner");
    const auto* out = find (rows, "UiTraceTests::outer");
    ASSERT_TRUE (in && out);
    EXPECT_DOUBLE_EQ (in->totalUs, 0.1);
    // A nested time is counted in its own total but never in topLevelUs.
    EXPECT_DOUBLE_EQ (in->topLevelUs, 0.0);
    EXPECT_DOUBLE_EQ (out->totalUs, 0.3);
    EXPECT_DOUBLE_EQ (out->topLevelUs, 0.3);
    // totalRecordedNs adds only top-level times, here outer's 300 ns, so inner's time is not
    // counted twice.
    EXPECT_EQ (trace::totalRecordedNs(), 300u);
    // Snapshot rows are sorted by total time, largest first.
    EXPECT_EQ (rows.front().name, "UiTraceTests::outer") << "largest total first";
}

TEST_F (TraceTest, SitesOfOneNameShareARow)
{
    static const char nameA[] = "UiTraceTests::shared";
    // The two arrays have equal text at different addresses, so rows are keyed by the name's text,
    // not its pointer.
    static const char nameB[] = "UiTraceTests::shared"; // another pointer, the same text
    static trace::Site a (nameA);
    static trace::Site b (nameB);
    a.record (0, 1000);
    b.record (0, 3000);
    b.record (0, 2000);

    const auto rows = trace::snapshot();
    EXPECT_EQ (std::count_if (rows.begin(), rows.end(), [] (const auto& r) { return r.name == "UiTraceTests::shared"; }), 1);
    const auto* row = find (rows, "UiTraceTests::shared");
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->count, 3u);
    // The three records of 1, 3 and 2 µs merge into one row, with mean (1 + 3 + 2) / 3 = 2 µs.
    EXPECT_DOUBLE_EQ (row->minUs, 1.0);
    EXPECT_DOUBLE_EQ (row->maxUs, 3.0);
    EXPECT_DOUBLE_EQ (row->meanUs, 2.0);
}

TEST_F (TraceTest, PercentilesInterpolateWithinBucketsAndStayWithinTheRange)
{
    static trace::Site tiny ("UiTraceTests::tiny");
    // All three durations are below 64 ns and fall into bucket 0.
    for (const std::uint64_t ns : { 5, 20, 40 })
        tiny.record (0, ns);

    static trace::Site spread ("UiTraceTests::spread");
    for (int i = 1; i <= 100; ++i)
        spread.record (0, (std::uint64_t) i * 1000);

    const auto rows = trace::snapshot();
    const auto* t = find (rows, "UiTraceTests::tiny");
    ASSERT_NE (t, nullptr);
    // When every sample sits in one bucket, the estimates are held at the largest recorded value,
    // here 0.04 µs, rather than the bucket's upper bound.
    EXPECT_DOUBLE_EQ (t->p50Us, t->maxUs);
    EXPECT_DOUBLE_EQ (t->p95Us, t->maxUs);
    EXPECT_DOUBLE_EQ (t->p99Us, t->maxUs);

    // Buckets are a quarter octave wide: the estimates land within 20 % of the exact ranks.
    const auto* s = find (rows, "UiTraceTests::spread");
    ASSERT_NE (s, nullptr);
    // Samples of 1 to 100 µs make the exact 50th and 95th ranks 50 and 95 µs, and the allowed
    // errors are 20 % of those.
    EXPECT_NEAR (s->p50Us, 50.0, 10.0);
    EXPECT_NEAR (s->p95Us, 95.0, 19.0);
    EXPECT_LE (s->p99Us, 100.0);
    EXPECT_LE (s->p50Us, s->p95Us);
    EXPECT_LE (s->p95Us, s->p99Us);
}

TEST_F (TraceTest, ResetKeepsTheSites)
{
    static trace::Site site ("UiTraceTests::kept");
    site.record (0, 500);
    // reset clears counters but leaves every Site registered, so static sites keep working after
    // it.
    const int sites = trace::siteCount();
    trace::reset();
    EXPECT_EQ (trace::siteCount(), sites);
    EXPECT_EQ (trace::totalRecordedNs(), 0u);
    EXPECT_EQ (find (trace::snapshot(), "UiTraceTests::kept"), nullptr);
    site.record (0, 700);
    const auto rows = trace::snapshot();
    ASSERT_NE (find (rows, "UiTraceTests::kept"), nullptr);
    // The minimum starts again after reset: it is 0.7 µs, not the 0.5 µs recorded before.
    EXPECT_DOUBLE_EQ (find (rows, "UiTraceTests::kept")->minUs, 0.7);
}

TEST_F (TraceTest, SeveralWritersWhileCapturesStartAndTraceFilesAreWritten)
{
    static trace::Site shared ("UiTraceTests::threaded");
    static trace::Site nested ("UiTraceTests::threadedNested");
    constexpr int kThreads = 4;
    constexpr int kRecordsPerThread = 20000;

    // The writers spin on go so that all of them start recording together while captures are being
    // restarted.
    std::atomic<bool> go { false };
    std::atomic<int> finished { 0 };
    // Each thread writes only its own slot, so the expected sums, minima and maxima need no
    // locking.
    std::vector<std::uint64_t> sums (kThreads, 0), minima (kThreads, ~0ull), maxima (kThreads, 0);
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back ([&, t] {
            // A fixed seed per thread makes each run record the same durations.
            std::mt19937_64 random (1234 + (unsigned) t);
            std::uniform_int_distribution<std::uint64_t> duration (10, 2'000'000);
            while (! go.load())
                std::this_thread::yield();
            for (int i = 0; i < kRecordsPerThread; ++i)
            {
                const auto d = duration (random);
                // Every fourth pass opens a second scope, so the nested site records 20000 / 4 =
                // 5000 times per thread and the shared site stays at the top.
                trace::detail::enter();
                if (i % 4 == 0)
                {
                    trace::detail::enter();
                    nested.record (0, d / 2);
                }
                shared.record (0, d);
                sums[(size_t) t] += d;
                minima[(size_t) t] = std::min (minima[(size_t) t], d);
                maxima[(size_t) t] = std::max (maxima[(size_t) t], d);
                // That is 20 instant marks per thread, mixed into the captured events.
                if (i % 1000 == 0)
                    trace::mark ("UiTraceTests::mark");
            }
            ++finished;
        });

    // Meanwhile captures of changing sizes start and trace files are written: a writer that
    // claimed a slot in an old buffer must never write into freed memory.
    const auto path = juce::File (mup::test::makeScratchDir ("trace").string()).getChildFile ("ui.json").getFullPathName().toStdString();
    go = true;
    int rounds = 0;
    // At least four rounds run even when the writers finish first, so a capture restart and a file
    // write always overlap the test.
    while (finished.load() < kThreads || rounds < 4)
    {
        // Buffer sizes cycle through 16, 1016, 2016, 3016 and 4016 events, so both larger and
        // smaller buffers replace the one in use.
        trace::startCapture ((size_t) (16 + (rounds % 5) * 1000));
        std::this_thread::yield();
        EXPECT_TRUE (trace::writeChromeTrace (path));
        ++rounds;
    }
    for (auto& w : writers)
        w.join();

    std::uint64_t total = 0, low = ~0ull, high = 0;
    for (int t = 0; t < kThreads; ++t)
    {
        total += sums[(size_t) t];
        low = std::min (low, minima[(size_t) t]);
        high = std::max (high, maxima[(size_t) t]);
    }

    const auto rows = trace::snapshot();
    const auto* row = find (rows, "UiTraceTests::threaded");
    ASSERT_NE (row, nullptr);
    // No record is lost under contention: 4 × 20000 = 80000.
    EXPECT_EQ (row->count, (std::uint64_t) kThreads * kRecordsPerThread);
    EXPECT_DOUBLE_EQ (row->totalUs, (double) total / 1000.0);
    EXPECT_DOUBLE_EQ (row->topLevelUs, row->totalUs);
    EXPECT_DOUBLE_EQ (row->minUs, (double) low / 1000.0);
    EXPECT_DOUBLE_EQ (row->maxUs, (double) high / 1000.0);
    // Only the shared site's durations reach totalRecordedNs; the nested halves add nothing.
    EXPECT_EQ (trace::totalRecordedNs(), total) << "nested scopes add nothing at the top";
    // Durations are drawn evenly from 10 ns to 2 ms, so the median is about 1000 µs.
    EXPECT_NEAR (row->p50Us, 1000.0, 200.0) << "uniform from 0 to 2 ms";

    const auto* inner = find (rows, "UiTraceTests::threadedNested");
    ASSERT_NE (inner, nullptr);
    EXPECT_EQ (inner->count, (std::uint64_t) kThreads * kRecordsPerThread / 4);
    EXPECT_DOUBLE_EQ (inner->topLevelUs, 0.0);

    // The last file is whole and well-formed.
    const auto parsed = juce::JSON::parse (juce::File (path).loadFileAsString());
    ASSERT_TRUE (parsed.isObject());
    EXPECT_GE (parsed["traceEvents"].size(), 1);
}

TEST_F (TraceTest, CaptureOfNoEventsKeepsOneAndCountsTheRest)
{
    static trace::Site site ("UiTraceTests::captured");
    trace::setEnabled (false);
    // A capture asked for zero events still holds one, and it runs even while statistics are off.
    trace::startCapture (0);
    EXPECT_TRUE (trace::isCapturing());
    site.record (100, 10);
    site.record (200, 20);
    trace::mark ("UiTraceTests::late");
    // Once the single slot is taken, the second record and the mark are not kept.
    EXPECT_EQ (trace::capturedEvents(), 1u);

    trace::stopCapture();
    site.record (300, 30);
    EXPECT_FALSE (trace::isCapturing());
    // After stopCapture, further records add no captured events.
    EXPECT_EQ (trace::capturedEvents(), 1u);
    EXPECT_EQ (find (trace::snapshot(), "UiTraceTests::captured"), nullptr) << "statistics were off";
}

TEST_F (TraceTest, ChromeTraceFileLayout)
{
    // The name holds quotes, a tab and a backslash to check how the file escapes them.
    static trace::Site site ("UiTraceTests::\"quoted\"\tand\\slashed");
    trace::startCapture (8);
    const auto start = trace::Scope::nowNs();
    // The first argument is the start time in nanoseconds and the second the duration, so dur must
    // read 2250.500 µs.
    site.record (start + 1'500'000, 2'250'500);
    trace::mark ("mark \"one\"");
    trace::stopCapture();

    const auto file = juce::File (mup::test::makeScratchDir ("trace").string()).getChildFile ("ui.json");
    ASSERT_TRUE (trace::writeChromeTrace (file.getFullPathName().toStdString()));
    const auto text = file.loadFileAsString().toStdString();

    // The expected text has a process_name metadata event first, then one complete event ("X") and
    // one global instant event ("i"). Quotes and backslashes are escaped and the tab is dropped,
    // and times are microseconds with three decimals.
    const std::regex layout (
        "\\{\"displayTimeUnit\":\"ns\",\"traceEvents\":\\[\n"
        "\\{\"name\":\"process_name\",\"ph\":\"M\",\"pid\":1,\"args\":\\{\"name\":\"MUP UI\"\\}\\},\n"
        "\\{\"name\":\"UiTraceTests::\\\\\"quoted\\\\\"and\\\\\\\\slashed\",\"cat\":\"mup_ui\",\"ph\":\"X\",\"pid\":1,"
        "\"tid\":([0-9]+),\"ts\":([0-9]+\\.[0-9]{3}),\"dur\":2250\\.500\\},\n"
        "\\{\"name\":\"mark \\\\\"one\\\\\"\",\"ph\":\"i\",\"s\":\"g\",\"pid\":1,\"tid\":([0-9]+),\"ts\":[0-9]+\\.[0-9]{3}\\}\n"
        "\\]\\}\n");
    std::smatch match;
    EXPECT_TRUE (std::regex_match (text, match, layout)) << text;
    if (! match.empty())
    {
        // Both events came from this thread, so their tid fields must match.
        EXPECT_EQ (match[1].str(), match[3].str()) << "one thread, one number";
        // Microseconds from the capture's start, which came before the event's start plus 1.5 ms.
        EXPECT_GE (std::stod (match[2].str()), 1500.0);
    }

    // A folder that cannot be opened makes the write fail and return false.
    EXPECT_FALSE (trace::writeChromeTrace ("/nonexistent-folder/ui.json"));
}

TEST (UiTrace, SiteTableHoldsAtMost1024Sites)
{
    // The table lives once per process and sites never leave it: fill it in a process of its own.
    MUP_EXPECT_IN_FRESH_PROCESS ({
        static std::vector<std::string> names;
        names.reserve (trace::kMaxSites + 1);
        std::vector<std::unique_ptr<trace::Site>> sites;
        trace::setEnabled (true);
        while (trace::siteCount() < trace::kMaxSites)
        {
            names.push_back ("UiTraceTests::site" + std::to_string (names.size()));
            sites.push_back (std::make_unique<trace::Site> (names.back().c_str()));
            EXPECT_GE (sites.back()->index, 0);
        }
        names.push_back ("UiTraceTests::overflow");
        trace::Site overflow (names.back().c_str());
        EXPECT_EQ (overflow.index, -1);
        EXPECT_EQ (trace::siteCount(), 1024);

        overflow.record (0, 1000);
        EXPECT_EQ (find (trace::snapshot(), "UiTraceTests::overflow"), nullptr);
        sites.front()->record (0, 1000);
        EXPECT_NE (find (trace::snapshot(), "UiTraceTests::site0"), nullptr);
    });
}
