// The command ring on its own: capacity, dropping when full, order across the wrap, and a real
// second thread that must see every record it was sent, in order (run under ThreadSanitizer too).
#include "synth/dsp/SpscRing.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using mup::dsp::SpscRing;

// With 4 slots the test expects only three records to be accepted: the fourth push and the publish
// after it are both refused, so dropped() reads 2, and drain returns 1, 2, 3 in push order.
TEST (SpscRing, HoldsOneRecordLessThanItsSlotsAndCountsWhatItDrops)
{
    SpscRing<int, 4> ring;
    EXPECT_TRUE (ring.push (1));
    EXPECT_TRUE (ring.push (2));
    EXPECT_TRUE (ring.push (3));
    EXPECT_FALSE (ring.push (4));
    bool filled = false;
    // publish hands its callback a slot only when there is room, so a refused publish must leave
    // filled false.
    EXPECT_FALSE (ring.publish ([&] (int&) { filled = true; }));
    EXPECT_FALSE (filled) << "a refused record is never written";
    EXPECT_EQ (ring.dropped(), 2u);

    std::vector<int> seen;
    ring.drain ([&] (const int& v) { seen.push_back (v); });
    EXPECT_EQ (seen, (std::vector<int> { 1, 2, 3 }));
}

TEST (SpscRing, KeepsPublishingOrderAcrossTheWrap)
{
    SpscRing<int, 4> ring;
    std::vector<int> seen;
    // Two records in and one drain per round walk the read and write positions round the 4 slots;
    // five rounds write 10 records, e.g. round 3 writes 30 and 31.
    for (int round = 0; round < 5; ++round)
    {
        for (int k = 0; k < 2; ++k)
            EXPECT_TRUE (ring.publish ([&] (int& slot) { slot = round * 10 + k; }));
        ring.drain ([&] (const int& v) { seen.push_back (v); });
    }
    std::vector<int> expected;
    for (int round = 0; round < 5; ++round)
        expected.insert (expected.end(), { round * 10, round * 10 + 1 });
    EXPECT_EQ (seen, expected);
    EXPECT_EQ (ring.dropped(), 0u);
}

TEST (SpscRing, AConsumerThreadSeesEveryAcceptedRecordInOrder)
{
    struct Record
    {
        int sequence;
        int check;
    };
    SpscRing<Record, 16> ring;
    // 20000 pushes through 16 slots: whenever the consumer lags, some pushes fail, so only the
    // accepted ones go into sent.
    constexpr int kRecords = 20000;
    std::atomic<bool> producerDone { false };
    std::vector<int> accepted;
    accepted.reserve (kRecords);

    std::thread consumer ([&] {
        std::vector<int> seen;
        seen.reserve (kRecords);
        bool corrupt = false;
        const auto take = [&] (const Record& r) {
            corrupt = corrupt || r.check != r.sequence * 7;
            seen.push_back (r.sequence);
        };
        while (! producerDone.load())
            ring.drain (take);
        // This last drain catches records pushed between the consumer's final loop drain and the
        // producer's store of the flag.
        ring.drain (take);
        EXPECT_FALSE (corrupt);
        accepted.swap (seen);
    });

    std::vector<int> sent;
    for (int i = 0; i < kRecords; ++i)
        if (ring.push ({ i, i * 7 }))
            sent.push_back (i);
    producerDone.store (true);
    consumer.join();

    EXPECT_EQ (accepted, sent);
    EXPECT_EQ (static_cast<int> (sent.size() + ring.dropped()), kRecords);
}
