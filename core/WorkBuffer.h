// Work buffers of the processors. Allocation failure is an answer (false), never an
// exception: a 32-bit process runs out of contiguous blocks on big photographs.
#pragma once

#include <cstddef>
#include <new>
#include <stdexcept>
#include <vector>

namespace engine {

template <class T>
bool TryResize(std::vector<T>& v, size_t n)
{
    try {
        v.resize(n);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

template <class T>
bool TryAssign(std::vector<T>& v, size_t n, const T& value)
{
    try {
        v.assign(n, value);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

}  // namespace engine
