#include "Cpu.h"

#include <atomic>

namespace imaging {

namespace {

bool ProcessorHasAvx2()
{
#ifdef FL_HAVE_AVX2
    // The run-time library's answer covers the system too: it looks at whether the system
    // saves the wide registers on a thread switch.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
#else
    return false;
#endif
}

std::atomic<bool> g_allowed{true};

}  // namespace

bool UseAvx2()
{
    static const bool has = ProcessorHasAvx2();
    return has && g_allowed.load(std::memory_order_relaxed);
}

void AllowAvx2(bool allow)
{
    g_allowed.store(allow, std::memory_order_relaxed);
}

}  // namespace imaging
