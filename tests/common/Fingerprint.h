// Fingerprints of computed bytes, for tests that hold every build to one set of results.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

namespace testutil {

// 64-bit FNV-1a.
inline uint64_t Fnv(const void* data, size_t n, uint64_t h = 1469598103934665603ull)
{
    const unsigned char* p = (const unsigned char*)data;
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

// An image's or a channel's size and bytes.
template <class Raster>
uint64_t FnvRaster(const Raster& r, size_t bytesPerPixel)
{
    uint32_t dims[2] = {r.m_nWidth, r.m_nHeight};
    return Fnv(r.m_pData, (size_t)r.m_nWidth * r.m_nHeight * bytesPerPixel, Fnv(dims, sizeof(dims)));
}

inline void ExpectFingerprint(const char* what, uint64_t got, uint64_t want)
{
    EXPECT_EQ(want, got) << what << ": 0x" << std::hex << got;
}

}  // namespace testutil
