#include "FrameTestUtil.h"

#include <gtest/gtest.h>

#include <new>

#include "core/CutoutHistory.h"
#include "core/LayerHistory.h"
#include "tests/common/TestUtil.h"

namespace frametest {

void EnsureContext()
{
    if (g_AppContext.FindText("His_open") < 0)
        g_AppContext.LoadDefaultTexts();
    if (!g_AppContext.m_Skin.m_PatternBrush.GetSafeHandle())
        g_AppContext.m_Skin.LoadColors();
    if (!g_AppContext.m_pLayerHistory) {
        CLayerHistory* history = new (std::nothrow) CLayerHistory;
        ASSERT_NE(nullptr, history);
        ASSERT_TRUE(history->InitInFolder(testutil::ScratchDir().c_str()));
        g_AppContext.m_pLayerHistory = history;
    }
    if (!g_AppContext.m_pCutoutHistory) {
        CCutoutHistory* history = new (std::nothrow) CCutoutHistory;
        ASSERT_NE(nullptr, history);
        ASSERT_TRUE(history->InitInFolder(testutil::ScratchDir().c_str()));
        g_AppContext.m_pCutoutHistory = history;
    }
}

void ResetDocument(int w, int h, DWORD fill)
{
    EnsureContext();
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    {
        CDocLockScope lock(&doc);
        doc.RemoveAll();
        doc.m_SelMask.Free();
        ASSERT_TRUE(doc.CreateFilled(w, h, fill));
    }
    g_AppContext.m_szDocPath[0] = 0;
    ASSERT_TRUE(g_AppContext.m_pLayerHistory->Reset());
    ASSERT_GT(g_AppContext.m_pLayerHistory->AddStep(&doc, 255, 0, "open"), 0);
    doc.OnLayersChanged();
}

}  // namespace frametest
