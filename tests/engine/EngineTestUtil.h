// Small helpers of the engine tests: rasters filled with a colour, a pattern or noise, and
// a recording progress callback.
#pragma once

#include "engine/ImageProcessor.h"
#include "imaging/LPChannel.h"
#include "imaging/LPImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace enginetest {

inline CPixel Bgra(int b, int g, int r, int a)
{
    return CPixel::FromBGRA((BYTE)b, (BYTE)g, (BYTE)r, (BYTE)a);
}

inline void FillImage(CLPImage* img, int w, int h, CPixel p)
{
    ASSERT_EQ(img->Create((UINT)w, (UINT)h), 0);
    for (size_t i = 0; i < (size_t)w * h; ++i)
        img->m_pData[i] = p;
}

inline void FillChannel(CLPChannel* ch, int w, int h, int v)
{
    ASSERT_EQ(ch->Create(w, h), 0);
    for (size_t i = 0; i < (size_t)w * h; ++i)
        ch->m_pData[i] = (BYTE)v;
}

inline void SetChannel(CLPChannel* ch, int w, int h, const std::vector<int>& values)
{
    ASSERT_EQ(values.size(), (size_t)w * h);
    ASSERT_EQ(ch->Create(w, h), 0);
    for (size_t i = 0; i < values.size(); ++i)
        ch->m_pData[i] = (BYTE)values[i];
}

inline std::vector<int> ChannelValues(const CLPChannel& ch)
{
    return std::vector<int>(ch.m_pData, ch.m_pData + (size_t)ch.m_nWidth * ch.m_nHeight);
}

// Deterministic noise in every byte.
inline void NoiseBytes(BYTE* p, size_t n, uint32_t seed)
{
    uint32_t s = seed * 2654435761u + 12345u;
    for (size_t i = 0; i < n; ++i) {
        s = s * 1664525u + 1013904223u;
        p[i] = (BYTE)(s >> 24);
    }
}

inline void NoiseImage(CLPImage* img, int w, int h, uint32_t seed)
{
    ASSERT_EQ(img->Create((UINT)w, (UINT)h), 0);
    NoiseBytes((BYTE*)img->m_pData, (size_t)w * h * 4, seed);
}

inline void NoiseChannel(CLPChannel* ch, int w, int h, uint32_t seed)
{
    ASSERT_EQ(ch->Create(w, h), 0);
    NoiseBytes(ch->m_pData, (size_t)w * h, seed);
}

inline bool SameBytes(const CLPImage& a, const CLPImage& b)
{
    return a.m_nWidth == b.m_nWidth && a.m_nHeight == b.m_nHeight &&
           memcmp(a.m_pData, b.m_pData, (size_t)a.m_nWidth * a.m_nHeight * 4) == 0;
}

inline bool SameBytes(const CLPChannel& a, const CLPChannel& b)
{
    return a.m_nWidth == b.m_nWidth && a.m_nHeight == b.m_nHeight &&
           memcmp(a.m_pData, b.m_pData, (size_t)a.m_nWidth * a.m_nHeight) == 0;
}

// Progress callback that records every (kind, value) it is called with.
struct ProgressLog {
    static std::vector<std::pair<int, int>>& Calls()
    {
        static std::vector<std::pair<int, int>> calls;
        return calls;
    }
    static int Record(int kind, int value)
    {
        Calls().push_back({kind, value});
        return 0;
    }
    static std::vector<int> Values()
    {
        std::vector<int> v;
        for (auto& c : Calls())
            v.push_back(c.second);
        return v;
    }
};

// Esc in the progress dialog, at a chosen progress report: hand Report to a processor as its
// callback, set target and the report number (counted from 1); reports counts them all.
namespace abortat {
inline CImageProcessor* target = nullptr;
inline int at = 0;
inline int reports = 0;
inline int Report(int kind, int)
{
    if (kind == 1 && ++reports == at && target)
        target->Abort();
    return 0;
}
}  // namespace abortat

}  // namespace enginetest
