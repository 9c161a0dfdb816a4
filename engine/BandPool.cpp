#include "BandPool.h"

#include "imaging/BandRunner.h"

#include <algorithm>

namespace engine {

namespace {

// More bands than threads, so that a thread that a shared machine slows holds up little;
// at least this many even on one thread, so that Esc is looked at often enough.
const int kBandsPerThread = 4;
const int kLeastBands = 16;
// The editor is a 32-bit process: a few helpers are plenty, and each costs its stack.
const int kMostThreads = 16;

int MachineThreads()
{
    const unsigned n = std::thread::hardware_concurrency();
    if (n == 0)
        return 1;
    return n > (unsigned)kMostThreads ? kMostThreads : (int)n;
}

// The row loops below the engine (the resizes, merging the layers) on the pool, in bands of
// at least minRows rows.
bool RunImagingBands(size_t rows, size_t minRows, imaging::BandWork work, void* ctx)
{
    return CBandPool::Shared().Run((int)rows, (int)minRows,
                                   [&](int, int y0, int y1) { return work(ctx, (size_t)y0, (size_t)y1); });
}

// Wherever the engine is linked, they run on its threads.
const bool kImagingOnThePool = (imaging::SetBandRunner(&RunImagingBands), true);

}  // namespace

struct CBandPool::Job {
    const Work* work;
    int rows;
    int bandRows;
    int bands;
    int threads;  // helpers of slots from this on stay out
    int next = 0;     // the next band to hand out
    int running = 0;  // bands being worked on by helpers
    bool stop = false;
    bool failed = false;
    std::vector<char> finished;
};

CBandPool& CBandPool::Shared()
{
    static CBandPool pool;
    return pool;
}

CBandPool::CBandPool() : m_threads(MachineThreads()) {}

CBandPool::~CBandPool()
{
    StopHelpers();
}

void CBandPool::SetThreads(int n)
{
    if (n <= 0)
        n = MachineThreads();
    if (n > kMostThreads)
        n = kMostThreads;
    if (n == m_threads)
        return;
    StopHelpers();
    m_threads = n;
}

void CBandPool::StopHelpers()
{
    {
        std::lock_guard<std::mutex> lk(m_lock);
        m_quit = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_helpers)
        t.join();
    m_helpers.clear();
    std::lock_guard<std::mutex> lk(m_lock);
    m_quit = false;
}

void CBandPool::Helper(int slot)
{
    std::unique_lock<std::mutex> lk(m_lock);
    for (;;) {
        m_wake.wait(lk, [&] { return m_quit || (m_job && slot < m_job->threads && !m_job->stop && m_job->next < m_job->bands); });
        if (m_quit)
            return;
        Job& job = *m_job;
        const int b = job.next++;
        ++job.running;
        lk.unlock();
        const int y0 = b * job.bandRows;
        const int y1 = y0 + job.bandRows < job.rows ? y0 + job.bandRows : job.rows;
        const bool ok = (*job.work)(slot, y0, y1);
        lk.lock();
        --job.running;
        job.finished[(size_t)b] = 1;
        if (!ok)
            job.failed = job.stop = true;
        m_finished.notify_one();
    }
}

bool CBandPool::RunHere(int rows, int bandRows, const Work& work, const Done& done)
{
    for (int y0 = 0; y0 < rows; y0 += bandRows) {
        const int y1 = y0 + bandRows < rows ? y0 + bandRows : rows;
        if (!work(0, y0, y1))
            return false;
        if (done && !done(y1))
            return false;
    }
    return true;
}

bool CBandPool::Run(int rows, int minRows, const Work& work, const Done& done, int threads)
{
    if (rows <= 0)
        return true;
    if (minRows < 1)
        minRows = 1;
    if (threads <= 0 || threads > m_threads)
        threads = m_threads;
    int bands = threads * kBandsPerThread;
    if (bands < kLeastBands)
        bands = kLeastBands;
    int bandRows = (rows + bands - 1) / bands;
    if (bandRows < minRows)
        bandRows = minRows;
    return RunBands(rows, bandRows, threads, work, done);
}

bool CBandPool::RunBands(int rows, int bandRows, int threads, const Work& work, const Done& done)
{
    const int bands = (rows + bandRows - 1) / bandRows;

    bool expected = false;
    if (threads <= 1 || bands < 2 || !m_busy.compare_exchange_strong(expected, true))
        return RunHere(rows, bandRows, work, done);

    Job job;
    job.work = &work;
    job.rows = rows;
    job.bandRows = bandRows;
    job.bands = bands;
    job.threads = threads;
    job.finished.assign((size_t)bands, 0);

    std::unique_lock<std::mutex> lk(m_lock);
    // Helpers start with the first run that wants them.
    while ((int)m_helpers.size() < m_threads - 1) {
        const int slot = (int)m_helpers.size() + 1;
        m_helpers.emplace_back([this, slot] { Helper(slot); });
    }
    m_job = &job;
    m_wake.notify_all();

    bool ok = true;
    int reported = 0;  // bands handed to `done`, in order
    for (;;) {
        while (ok && reported < bands && job.finished[(size_t)reported]) {
            ++reported;
            if (done) {
                const int rowsDone = reported * bandRows < rows ? reported * bandRows : rows;
                lk.unlock();
                const bool go = done(rowsDone);
                lk.lock();
                if (!go)
                    ok = false;
            }
        }
        if (!ok || job.failed || reported == bands)
            break;
        if (job.next < bands) {
            const int b = job.next++;
            lk.unlock();
            const int y0 = b * bandRows;
            const int y1 = y0 + bandRows < rows ? y0 + bandRows : rows;
            const bool bandOk = work(0, y0, y1);
            lk.lock();
            job.finished[(size_t)b] = 1;
            if (!bandOk)
                job.failed = true;
            continue;
        }
        m_finished.wait(lk);
    }
    // The work refers to the caller's frame: no helper may still be in it on return.
    job.stop = true;
    m_finished.wait(lk, [&] { return job.running == 0; });
    m_job = nullptr;
    lk.unlock();
    m_busy.store(false);
    return ok && !job.failed;
}

}  // namespace engine
