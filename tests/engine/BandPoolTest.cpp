// The engine's band pool: every row once, `done` on the calling thread in order, a stop that
// no band outlives by more than its own time, and runs that meet (nested, or from two
// threads) that still do all their rows.
#include "engine/BandPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using engine::CBandPool;

namespace {

// Sets the shared pool's size for one test and puts back one per core.
class PoolThreads {
public:
    explicit PoolThreads(int n) { CBandPool::Shared().SetThreads(n); }
    ~PoolThreads() { CBandPool::Shared().SetThreads(0); }
};

struct Rows {
    explicit Rows(int n) : hits((size_t)n) {}
    std::vector<std::atomic<int>> hits;
    bool AllOnce() const
    {
        for (const auto& h : hits)
            if (h.load() != 1)
                return false;
        return true;
    }
};

}  // namespace

TEST(BandPool, EveryRowOnceAndDoneInOrderOnTheCallingThread)
{
    for (int threads : {1, 3, 8}) {
        PoolThreads set(threads);
        for (int rows : {1, 5, 97, 1000}) {
            Rows seen(rows);
            std::atomic<bool> badSlot{false};
            std::vector<int> dones;
            bool otherThread = false;
            const std::thread::id me = std::this_thread::get_id();
            const bool ok = CBandPool::Shared().Run(
                rows, 3,
                [&](int slot, int y0, int y1) {
                    if (slot < 0 || slot >= threads)
                        badSlot = true;
                    for (int y = y0; y < y1; ++y)
                        ++seen.hits[(size_t)y];
                    return true;
                },
                [&](int rowsDone) {
                    otherThread |= std::this_thread::get_id() != me;
                    dones.push_back(rowsDone);
                    return true;
                });
            EXPECT_TRUE(ok);
            EXPECT_TRUE(seen.AllOnce()) << threads << " threads, " << rows << " rows";
            EXPECT_FALSE(badSlot);
            EXPECT_FALSE(otherThread);
            ASSERT_FALSE(dones.empty());
            EXPECT_EQ(dones.back(), rows);
            for (size_t i = 1; i < dones.size(); ++i)
                EXPECT_LT(dones[i - 1], dones[i]);
        }
    }
}

TEST(BandPool, NoBandStartsAfterDoneSaysStopAndAFailedBandEndsTheRun)
{
    PoolThreads set(4);
    std::atomic<bool> stopped{false};
    std::atomic<int> startedAfter{0};
    std::atomic<unsigned> sink{0};
    const bool ok = CBandPool::Shared().Run(
        4000, 1,
        [&](int, int y0, int y1) {
            if (stopped.load())
                ++startedAfter;
            // some work, so that a band takes longer than the stop takes to be seen
            unsigned v = 0;
            for (int i = y0 * 1000; i < y1 * 1000; ++i)
                v = v * 31 + (unsigned)i;
            sink += v;
            return true;
        },
        [&](int) {
            stopped = true;
            return false;
        });
    EXPECT_FALSE(ok);
    // a helper may have taken its band just before: one each at most
    EXPECT_LE(startedAfter.load(), 3);

    Rows seen(4000);
    EXPECT_FALSE(CBandPool::Shared().Run(4000, 1, [&](int, int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            ++seen.hits[(size_t)y];
        return y0 != 0;
    }));
    // whatever ran, ran once, and every helper is out of the work before Run returned
    for (const auto& h : seen.hits)
        EXPECT_LE(h.load(), 1);
}

TEST(BandPool, RunsThatMeetStillDoEveryRow)
{
    PoolThreads set(4);
    // a run started from inside a band, as a processor that runs another does
    Rows outer(64), inner(64 * 50);
    EXPECT_TRUE(CBandPool::Shared().Run(64, 1, [&](int, int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            ++outer.hits[(size_t)y];
            CBandPool::Shared().Run(50, 1, [&](int, int i0, int i1) {
                for (int i = i0; i < i1; ++i)
                    ++inner.hits[(size_t)y * 50 + i];
                return true;
            });
        }
        return true;
    }));
    EXPECT_TRUE(outer.AllOnce());
    EXPECT_TRUE(inner.AllOnce());

    // two threads that run at the same time, each with its own rows
    Rows a(5000), b(5000);
    auto run = [](Rows& r) {
        for (int k = 0; k < 5; ++k)
            CBandPool::Shared().Run(1000, 1, [&](int, int y0, int y1) {
                for (int y = y0; y < y1; ++y)
                    ++r.hits[(size_t)k * 1000 + y];
                return true;
            });
    };
    std::thread other([&] { run(b); });
    run(a);
    other.join();
    EXPECT_TRUE(a.AllOnce());
    EXPECT_TRUE(b.AllOnce());
}

TEST(BandPool, OneThreadRunsEverythingOnTheCallingThread)
{
    PoolThreads set(1);
    EXPECT_EQ(CBandPool::Shared().Threads(), 1);
    const std::thread::id me = std::this_thread::get_id();
    bool elsewhere = false;
    CBandPool::Shared().Run(500, 1, [&](int slot, int, int) {
        elsewhere |= slot != 0 || std::this_thread::get_id() != me;
        return true;
    });
    EXPECT_FALSE(elsewhere);
}
