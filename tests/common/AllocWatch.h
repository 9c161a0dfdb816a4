// The largest single allocation made while a watch is alive, in any thread: a test shows with
// it that a file declaring a huge picture is refused before the picture is allocated, without
// the test itself allocating gigabytes on a reader that is wrong.
#pragma once

#include <cstddef>

namespace testutil {

class AllocWatch {
public:
    AllocWatch();
    ~AllocWatch();
    AllocWatch(const AllocWatch&) = delete;
    AllocWatch& operator=(const AllocWatch&) = delete;

    // Bytes of the largest allocation since this watch began (0 where Available() is false).
    size_t Largest() const;
    // Whether this build can see allocations: natively, with or without the sanitizers; not in
    // the Windows build, where the checks that use it only see the reader's answer.
    static bool Available();
};

}  // namespace testutil
