// What the tests of the desaturate, smart-adjust, clone stamp and inner-contour sampling tools
// share: the editor's documents and both histories in a scratch folder, a layer made from a
// function of its pixels, and the matte document of a layer with its two contours.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <new>

#include "ToolHarness.h"
#include "core/CompositeDoc.h"
#include "core/CutoutHistory.h"
#include "core/LayerHistory.h"
#include "core/MatteDoc.h"
#include "foundation/AppContext.h"
#include "tests/common/TestUtil.h"

namespace retouchtest {

inline CPixel Rgba(int r, int g, int b, int a = 255)
{
    return CPixel::FromBGRA((BYTE)b, (BYTE)g, (BYTE)r, (BYTE)a);
}

// The texts, both histories (on the scratch folder) and the worker, once for the program.
inline void EnsureEditor()
{
    g_AppContext.InitWorkDir();
    if (g_AppContext.FindText("injecterr") < 0)
        g_AppContext.LoadDefaultTexts();
    testutil::EnsureCutoutHistoryAndWorker();
    if (!g_AppContext.m_pLayerHistory) {
        CLayerHistory* history = new (std::nothrow) CLayerHistory;
        ASSERT_NE(nullptr, history);
        ASSERT_TRUE(history->InitInFolder(testutil::ScratchDir().c_str()));
        g_AppContext.m_pLayerHistory = history;
    }
}

// The edit document becomes one background layer of w x h with pixel(x, y); the layer history
// starts afresh with its snapshot, as after opening a picture.
inline void MakeDocument(int w, int h, const std::function<CPixel(int, int)>& pixel)
{
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    {
        CDocLockScope lock(&doc);
        doc.RemoveAll();
        ASSERT_TRUE(doc.CreateFilled(w, h, 0xFF000000));
        CLPImage& image = doc.GetCurLayer()->m_Image;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.PutPixel(x, y, pixel(x, y));
    }
    CLayerHistory* history = g_AppContext.m_pLayerHistory;
    ASSERT_TRUE(history->Reset());
    history->SetDocument(&doc);
    ASSERT_EQ(1, history->AddStep(&doc, HISTORY_SNAPSHOT, 0, "open"));
}

// Cutting out the edit document's current layer: the matte document's work image is a copy of
// it; the inner contour is the rectangle inner, the outer contour the rectangle outer (an empty
// rectangle: no such contour), the matte (with matte 0..255) that value everywhere and the work
// image's alpha with it, and the cut-out history starts with a snapshot.
inline void BeginCutout(RECT inner, RECT outer, int matte = -1)
{
    CMatteDoc& doc = g_AppContext.m_MatteDoc;
    CCompositeDoc& composite = g_AppContext.m_CompositeDoc;
    {
        CDocLockScope lock(&composite);
        ASSERT_TRUE(doc.BeginLayer(&composite));
    }
    const int w = (int)doc.m_WorkImage.m_nWidth, h = (int)doc.m_WorkImage.m_nHeight;
    const struct {
        CLPChannel* mask;
        RECT r;
    } masks[] = {{&doc.m_InnerMask, inner}, {&doc.m_OuterMask, outer}};
    for (const auto& m : masks) {
        m.mask->Free();
        if (m.r.right <= m.r.left)
            continue;
        ASSERT_EQ(0, m.mask->Create(w, h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                *m.mask->GetPixelPtr(x, y) = x >= m.r.left && x < m.r.right && y >= m.r.top && y < m.r.bottom ? 255 : 0;
    }
    if (matte >= 0) {
        ASSERT_EQ(0, doc.m_Matte.Create(w, h));
        memset(doc.m_Matte.m_pData, matte, doc.m_Matte.m_nSize);
        doc.m_WorkImage.ChannelFrom(&doc.m_Matte, 3);
    }
    CCutoutHistory* history = g_AppContext.m_pCutoutHistory;
    ASSERT_TRUE(history->Reset());
    history->SetDocument(&doc);
    ASSERT_EQ(1, history->AddStep(&doc, HISTORY_SNAPSHOT, 0, "start"));
}

// Both documents emptied again.
inline void EndDocuments()
{
    CMatteDoc& matte = g_AppContext.m_MatteDoc;
    matte.m_pView = nullptr;
    matte.Reset();
    matte.SetSourceImage(nullptr);
    CCompositeDoc& composite = g_AppContext.m_CompositeDoc;
    composite.m_pView = nullptr;
    CDocLockScope lock(&composite);
    composite.RemoveAll();
}

}  // namespace retouchtest
