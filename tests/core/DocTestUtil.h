// Shared pieces of the document tests: a document that checks its lock is balanced, and
// quick ways to build layers with known pixels.
#pragma once

#include "core/LayerDoc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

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

// The index of the mask channel a layer links, or -1.
inline int LinkedMaskIndex(const CLayerDoc& doc, const CLayer* layer)
{
    for (int i = 0; i < doc.GetMaskCount(); i++)
        if (layer->m_pMask == doc.GetMask(i))
            return i;
    return -1;
}

inline void ExpectSameChannel(const CLPChannel& a, const CLPChannel& b, const std::string& what)
{
    ASSERT_EQ(a.m_pData == nullptr, b.m_pData == nullptr) << what << ": buffer";
    if (!a.m_pData)
        return;
    ASSERT_EQ(a.m_nWidth, b.m_nWidth) << what;
    ASSERT_EQ(a.m_nHeight, b.m_nHeight) << what;
    EXPECT_EQ(0, memcmp(a.m_pData, b.m_pData, (size_t)a.m_nWidth * a.m_nHeight)) << what << ": bytes";
}

// Two documents hold the same picture: canvas, current layer, every layer's attributes,
// pixels, text and style and linked channel, the channels and the selection.
inline void ExpectSameDocument(const CLayerDoc& a, const CLayerDoc& b)
{
    EXPECT_EQ(a.m_nWidth, b.m_nWidth);
    EXPECT_EQ(a.m_nHeight, b.m_nHeight);
    EXPECT_EQ(a.m_nCurLayer, b.m_nCurLayer);
    ASSERT_EQ(a.GetLayerCount(), b.GetLayerCount());
    for (int i = 0; i < a.GetLayerCount(); i++) {
        const CLayer* la = a.GetLayer(i);
        const CLayer* lb = b.GetLayer(i);
        const std::string what = "layer " + std::to_string(i);
        EXPECT_EQ(la->m_nKind, lb->m_nKind) << what;
        EXPECT_EQ(la->m_x, lb->m_x) << what;
        EXPECT_EQ(la->m_y, lb->m_y) << what;
        EXPECT_STREQ(la->m_szName, lb->m_szName) << what;
        EXPECT_EQ(la->m_nOpacity, lb->m_nOpacity) << what;
        EXPECT_EQ(la->m_nBlendMode, lb->m_nBlendMode) << what;
        EXPECT_EQ(la->m_bVisible, lb->m_bVisible) << what;
        EXPECT_EQ(LinkedMaskIndex(a, la), LinkedMaskIndex(b, lb)) << what << ": linked mask";
        ASSERT_EQ(la->m_Image.m_pData == nullptr, lb->m_Image.m_pData == nullptr) << what;
        if (la->m_Image.m_pData) {
            ASSERT_EQ(la->m_Image.m_nWidth, lb->m_Image.m_nWidth) << what;
            ASSERT_EQ(la->m_Image.m_nHeight, lb->m_Image.m_nHeight) << what;
            EXPECT_EQ(0, memcmp(la->m_Image.m_pData, lb->m_Image.m_pData, la->m_Image.m_nSize))
                << what << ": pixels";
        }
        const CTextLayer* ta = dynamic_cast<const CTextLayer*>(la);
        const CTextLayer* tb = dynamic_cast<const CTextLayer*>(lb);
        ASSERT_EQ(ta == nullptr, tb == nullptr) << what << ": text layer";
        if (ta) {
            EXPECT_STREQ(ta->m_szText, tb->m_szText) << what;
            BYTE sa[TEXT_STYLE_BYTES], sb[TEXT_STYLE_BYTES];
            TextStyleToBytes(ta->m_Style, sa);
            TextStyleToBytes(tb->m_Style, sb);
            EXPECT_EQ(0, memcmp(sa, sb, sizeof(sa))) << what << ": style";
        }
    }
    ASSERT_EQ(a.GetMaskCount(), b.GetMaskCount());
    for (int i = 0; i < a.GetMaskCount(); i++)
        ExpectSameChannel(*a.GetMask(i), *b.GetMask(i), "mask " + std::to_string(i));
    ExpectSameChannel(a.m_SelMask, b.m_SelMask, "selection");
}

// Streams the writer never makes, built field by field.
struct StreamBuilder {
    std::vector<unsigned char> b;
    StreamBuilder& U8(int v)
    {
        b.push_back((unsigned char)v);
        return *this;
    }
    StreamBuilder& U16(int v) { return U8(v).U8(v >> 8); }
    StreamBuilder& U32(uint32_t v) { return U16((int)(v & 0xFFFF)).U16((int)(v >> 16)); }
    StreamBuilder& Zeros(size_t n)
    {
        b.insert(b.end(), n, 0);
        return *this;
    }
    StreamBuilder& Header(uint32_t w, uint32_t h, int layers = 0, uint32_t size = 20)
    {
        U32(size).U8(10).U8(layers).U8(0).U8(0).U8(0).Zeros(3).U32(w).U32(h);
        return Zeros(size > 20 ? size - 20 : 0);
    }
    StreamBuilder& Chunk(int type, uint32_t length) { return U8(type).Zeros(3).U32(length); }
    // A layer record and the kind that starts its extra block.
    StreamBuilder& Record(uint32_t w, uint32_t h, uint32_t extra, uint32_t kind)
    {
        return U32(0).U32(0).U8(1).Zeros(32).U8(255).U8(0).U8(0).U32(w).U32(h).U32(extra).U32(kind);
    }
    // A layer chunk with the given stated length, record sizes and kind; zero extra and pixels
    // up to what the length states.
    StreamBuilder& Layer(uint32_t length, uint32_t w, uint32_t h, uint32_t extra, uint32_t kind)
    {
        size_t start = b.size() + 8;
        Chunk(1, length).Record(w, h, extra, kind);
        return Zeros(length - (b.size() - start));
    }
    StreamBuilder& Layer(uint32_t w, uint32_t h, uint32_t kind = 0)
    {
        uint32_t extra = kind == 1 ? 1100 : 4;
        return Layer(56 + extra + w * h * 4, w, h, extra, kind);
    }
    StreamBuilder& Channel(int type, uint32_t w, uint32_t h)
    {
        return Chunk(type, 8 + w * h).U32(w).U32(h).Zeros(w * h);
    }
};

}  // namespace doctest
