// The engine's few helper threads: a processor hands a row loop to Run, which cuts the rows
// into bands and runs them on the calling thread and the helpers at once. Each band must give
// the same bytes whichever thread runs it and in whatever order, so that a run on N threads
// is byte for byte a run on one.
//
// Progress and Esc stay with the calling thread: after the bands are done in row order, Run
// calls `done` there with the first row not yet done, in order, the way the one-thread loop
// reached its report points; `done` reports and looks at the abort flag, and a false answer
// stops every band before its next one starts. So progress reaches the callback from one
// thread and in order, and Esc stops the run within one band's time.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class CBandPool {
public:
    // One pool for the whole program, sized to the machine's cores.
    static CBandPool& Shared();

    // A band's work: rows [y0, y1) on the thread numbered `slot` (0 .. Threads() - 1, the
    // calling thread 0); false when it failed (no memory), which ends the run.
    typedef std::function<bool(int slot, int y0, int y1)> Work;
    // Called on the calling thread with the first row not yet done, rising; false stops.
    typedef std::function<bool(int rowsDone)> Done;

    // Runs work over rows [0, rows) in bands of at least minRows rows; true when every band
    // ran and no `done` said stop. Another run that is going on (on another thread, or the one
    // that called this from inside its band) makes this one run all its bands on the calling
    // thread, as slot 0 of its own. threads: at most this many threads (slots 0 ..
    // threads - 1), for work whose buffers for each thread are large; 0: all.
    bool Run(int rows, int minRows, const Work& work, const Done& done = Done(), int threads = 0);

    // Threads that run bands, the calling one among them: 0 is one per core. Not while a run
    // is going on.
    void SetThreads(int n);
    int Threads() const { return m_threads; }

    CBandPool(const CBandPool&) = delete;
    CBandPool& operator=(const CBandPool&) = delete;
    ~CBandPool();

private:
    CBandPool();
    struct Job;
    void Helper(int slot);
    void StopHelpers();
    bool RunHere(int rows, int bandRows, const Work& work, const Done& done);
    bool RunBands(int rows, int bandRows, int threads, const Work& work, const Done& done);

    int m_threads = 1;
    std::atomic<bool> m_busy{false};
    std::mutex m_lock;
    std::condition_variable m_wake;      // helpers wait here for a job
    std::condition_variable m_finished;  // the calling thread waits here for bands
    std::vector<std::thread> m_helpers;
    Job* m_job = nullptr;
    bool m_quit = false;
};

// The `done` of a row loop that reported after every `every`-th row (rows 0, every, ...):
// at(y) is called for each of them in turn once row y is done; false stops.
template <class At>
CBandPool::Done EveryRows(int every, At at)
{
    return [next = 0, every, at](int rowsDone) mutable {
        for (; next < rowsDone; ++next)
            if (next % every == 0 && !at(next)) {
                ++next;
                return false;
            }
        return true;
    };
}

}  // namespace engine
