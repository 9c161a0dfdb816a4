// Shared pieces of the document tests: a document that checks its lock is balanced, and
// quick ways to build layers with known pixels.
#pragma once

#include "core/LayerDoc.h"

#include <gtest/gtest.h>

#include <string>

namespace doctest {

// Counts lock calls; a release without a take, or a take left open when the test ends,
// fails the test.
class CountingDoc : public CLayerDoc {
public:
    int m_nDepth = 0;
    int m_nTakes = 0;
    void Lock(BOOL bLock) override
    {
        if (bLock) {
            m_nDepth++;
            m_nTakes++;
        } else {
            EXPECT_GT(m_nDepth, 0) << "lock released without being taken";
            m_nDepth--;
        }
    }
    ~CountingDoc() override { EXPECT_EQ(0, m_nDepth) << "lock left held"; }
};

inline DWORD Bgra(int b, int g, int r, int a)
{
    return CPixel::FromBGRA((BYTE)b, (BYTE)g, (BYTE)r, (BYTE)a).Value();
}

// A w x h layer at (x, y) filled with one pixel value.
inline CLayer* MakeLayer(int x, int y, int w, int h, DWORD fill, const char* name = "L")
{
    CLayer* layer = new CLayer;
    EXPECT_EQ(0, layer->m_Image.Create((UINT)w, (UINT)h));
    for (int i = 0; i < w * h; i++)
        layer->m_Image.m_pData[i] = CPixel::FromValue(fill);
    layer->m_x = x;
    layer->m_y = y;
    layer->SetName(name);
    return layer;
}

// A document whose background is w x h of one colour.
inline void MakeBackground(CLayerDoc& doc, int w, int h, DWORD fill)
{
    ASSERT_TRUE(doc.CreateFilled(w, h, fill));
}

inline std::string Name(const CLayer* layer)
{
    return std::string(layer->m_szName);
}

}  // namespace doctest
