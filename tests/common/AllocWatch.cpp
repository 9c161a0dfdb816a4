#include "AllocWatch.h"

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<int> g_watches{0};
std::atomic<size_t> g_largest{0};

// Called from the allocation hooks below, where the build has them.
[[maybe_unused]] void Note(size_t bytes)
{
    if (g_watches.load(std::memory_order_relaxed) == 0)
        return;
    size_t seen = g_largest.load(std::memory_order_relaxed);
    while (bytes > seen && !g_largest.compare_exchange_weak(seen, bytes, std::memory_order_relaxed)) {
    }
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)

// The sanitizers own malloc; they tell hooks about every allocation. Declared here as the
// sanitizer runtimes define it, since not every compiler installs its interface headers.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                                         void (*freeHook)(const volatile void*));

namespace {

void OnMalloc(const volatile void*, size_t bytes)
{
    Note(bytes);
}

void OnFree(const volatile void*) {}

bool InstallHooks()
{
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
    return installed;
}

}  // namespace

#define FL_ALLOC_WATCH 1

#elif defined(__GLIBC__)

// A test program's own malloc comes before the C library's for the whole process (operator new
// included); it notes the size and hands the call on. free and the aligned forms stay the
// library's, which take these blocks as their own.
extern "C" {
void* __libc_malloc(size_t bytes);
void* __libc_calloc(size_t count, size_t bytes);
void* __libc_realloc(void* block, size_t bytes);

void* malloc(size_t bytes) noexcept
{
    Note(bytes);
    return __libc_malloc(bytes);
}

void* calloc(size_t count, size_t bytes) noexcept
{
    Note(bytes != 0 && count > (size_t)-1 / bytes ? (size_t)-1 : count * bytes);
    return __libc_calloc(count, bytes);
}

void* realloc(void* block, size_t bytes) noexcept
{
    Note(bytes);
    return __libc_realloc(block, bytes);
}
}

namespace {

bool InstallHooks()
{
    return true;
}

}  // namespace

#define FL_ALLOC_WATCH 1

#endif

namespace testutil {

AllocWatch::AllocWatch()
{
#ifdef FL_ALLOC_WATCH
    InstallHooks();
#endif
    g_largest.store(0);
    g_watches.fetch_add(1);
}

AllocWatch::~AllocWatch()
{
    g_watches.fetch_sub(1);
}

size_t AllocWatch::Largest() const
{
    return g_largest.load();
}

bool AllocWatch::Available()
{
#ifdef FL_ALLOC_WATCH
    return InstallHooks();
#else
    return false;
#endif
}

}  // namespace testutil
