// Work buffers of the processors. Allocation failure is an answer (false), never an
// exception: a 32-bit process runs out of contiguous blocks on big photographs.
#pragma once

#include <cstddef>
#include <new>
#include <stdexcept>
#include <vector>

namespace engine {

// Runs a step that allocates; false when memory (or a size limit) ran out.
template <class Step>
bool TryAlloc(Step step)
{
    try {
        step();
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

template <class T>
bool TryResize(std::vector<T>& v, size_t n)
{
    return TryAlloc([&] { v.resize(n); });
}

template <class T>
bool TryAssign(std::vector<T>& v, size_t n, const T& value)
{
    return TryAlloc([&] { v.assign(n, value); });
}

template <class T>
bool TryPush(std::vector<T>& v, const T& value)
{
    return TryAlloc([&] { v.push_back(value); });
}

}  // namespace engine
