// Deep copies of documents made by hand, so that tests of the histories and the project file
// compare against states that do not pass through the code under test.
#pragma once

#include "tests/core/DocTestUtil.h"

#include <cstring>
#include <memory>

namespace doctest {

// src and dst must be different documents, because dst is emptied before src is read. A failed
// pixel copy is recorded as a test failure and the copying goes on.
inline void CopyDocument(const CLayerDoc& src, CLayerDoc* dst)
{
    dst->RemoveAll();
    for (int i = 0; i < src.GetLayerCount(); i++) {
        const CLayer* from = src.GetLayer(i);
        const CTextLayer* text = dynamic_cast<const CTextLayer*>(from);
        CLayer* to = text ? new CTextLayer : new CLayer;
        if (text) {
            CTextLayer* t = static_cast<CTextLayer*>(to);
            memcpy(t->m_szText, text->m_szText, sizeof t->m_szText);
            t->m_Style = text->m_Style;
            // The style assignment brought the source's text member along; it is set to the copy's
            // own buffer so that the copy does not depend on the source layer.
            t->m_Style.text = t->m_szText;
        }
        to->m_x = from->m_x;
        to->m_y = from->m_y;
        memcpy(to->m_szName, from->m_szName, sizeof to->m_szName);
        to->m_nOpacity = from->m_nOpacity;
        to->m_nBlendMode = from->m_nBlendMode;
        to->m_bVisible = from->m_bVisible;
        to->m_nKind = from->m_nKind;
        if (from->m_Image.m_pData) {
            EXPECT_TRUE(to->m_Image.DuplicateFrom(&from->m_Image));
        }
        dst->m_Layers.push_back(to);
    }
    for (int i = 0; i < src.GetMaskCount(); i++) {
        CLPChannel* mask = new CLPChannel;
        if (src.GetMask(i)->m_pData) {
            EXPECT_TRUE(mask->CopyFrom(src.GetMask(i)));
        }
        // Masks without a buffer are added too, which keeps the indices equal in both documents.
        dst->m_Masks.push_back(mask);
    }
    // Links are pointers to the source's own masks, so each is translated through its index: a
    // layer linked to source mask 1 gets dst's mask 1, and -1 becomes null. All masks must exist
    // by now.
    for (int i = 0; i < src.GetLayerCount(); i++) {
        const int link = LinkedMaskIndex(src, src.GetLayer(i));
        dst->m_Layers[i]->m_pMask = link >= 0 ? dst->m_Masks[link] : nullptr;
    }
    dst->m_SelMask.Free();
    if (src.m_SelMask.m_pData) {
        EXPECT_TRUE(dst->m_SelMask.CopyFrom(&src.m_SelMask));
    }
    dst->m_nWidth = src.m_nWidth;
    dst->m_nHeight = src.m_nHeight;
    dst->m_nCurLayer = src.m_nCurLayer;
}

inline std::unique_ptr<CLayerDoc> CopyOf(const CLayerDoc& src)
{
    std::unique_ptr<CLayerDoc> copy(new CLayerDoc);
    CopyDocument(src, copy.get());
    return copy;
}

// Every pixel of an image to one value, or a pattern in which no two pixels are alike.
inline void FillImage(CLPImage& image, DWORD value)
{
    for (UINT i = 0; i < image.m_nWidth * image.m_nHeight; i++)
        image.m_pData[i] = CPixel::FromValue(value);
}

inline void FillPattern(CLPImage& image, int seed)
{
    // Blue repeats after 256 pixels, but green, which steps once in three, then differs: pixels 0
    // and 256 have green 0 and 85 for seed 0. This keeps the first 768 pixels distinct.
    for (UINT i = 0; i < image.m_nWidth * image.m_nHeight; i++)
        image.m_pData[i] = CPixel::FromBGRA((BYTE)(i * 7 + seed), (BYTE)(i / 3 + seed), (BYTE)(i * 13), 255);
}

inline void FillChannel(CLPChannel& channel, int seed)
{
    for (UINT i = 0; i < channel.m_nWidth * channel.m_nHeight; i++)
        channel.m_pData[i] = (BYTE)(i * 11 + seed);
}

}  // namespace doctest
