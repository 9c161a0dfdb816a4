// What the selection tools' tests share: the editor's documents with a small picture, a fresh
// layer history whose first step holds it, and the stand-in canvas showing it at zoom 1 with
// the picture's top-left pixel at client (1, 1), so that client point (x, y) is image point
// (x - 1, y - 1).
#pragma once

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "ToolHarness.h"
#include "core/CompositeDoc.h"
#include "core/LayerHistory.h"
#include "foundation/AppContext.h"
#include "tests/common/TestUtil.h"

namespace seltest {

inline CCompositeDoc& Doc()
{
    return g_AppContext.m_CompositeDoc;
}

inline CLayerHistory& History()
{
    return *g_AppContext.m_pLayerHistory;
}

inline void EnsureContext()
{
    if (g_AppContext.FindText("His_open") < 0)
        g_AppContext.LoadDefaultTexts();
    if (!g_AppContext.m_pLayerHistory) {
        CLayerHistory* history = new (std::nothrow) CLayerHistory;
        ASSERT_NE(nullptr, history);
        ASSERT_TRUE(history->InitInFolder(testutil::ScratchDir().c_str()));
        g_AppContext.m_pLayerHistory = history;
    }
}

// The selection's bytes, empty without one.
inline std::vector<BYTE> Selection()
{
    const CLPChannel& sel = Doc().m_SelMask;
    return sel.m_pData ? std::vector<BYTE>(sel.m_pData, sel.m_pData + sel.m_nSize) : std::vector<BYTE>();
}

// A canvas-sized mask with 255 where inside(x, y) holds.
template <class Inside>
std::vector<BYTE> MaskOf(int w, int h, Inside inside)
{
    std::vector<BYTE> m((size_t)w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            m[(size_t)y * w + x] = inside(x, y) ? 255 : 0;
    return m;
}

// The selection made from bytes (none when empty).
inline void SetSelection(const std::vector<BYTE>& bytes)
{
    CCompositeDoc& doc = Doc();
    CDocLockScope lock(&doc);
    if (bytes.empty()) {
        doc.m_SelMask.Free();
        return;
    }
    ASSERT_EQ(0, doc.m_SelMask.Create(doc.m_nWidth, doc.m_nHeight));
    ASSERT_EQ(bytes.size(), (size_t)doc.m_SelMask.m_nSize);
    std::copy(bytes.begin(), bytes.end(), doc.m_SelMask.m_pData);
}

inline std::string LastStepName()
{
    const int n = History().GetStepCount();
    return n ? std::string(History().GetStep(n - 1).szName) : std::string();
}

// The selection as rows of '#' (255), '.' (0) and digits for what lies between (value / 26),
// for messages that show where two masks differ.
inline std::string Picture(const std::vector<BYTE>& m, int w)
{
    std::string s;
    if (m.empty())
        return "(no selection)";
    for (size_t i = 0; i < m.size(); ++i) {
        if (i % w == 0)
            s += '\n';
        s += m[i] == 255 ? '#' : m[i] == 0 ? '.' : (char)('0' + m[i] / 26);
    }
    return s;
}

class SelToolTest : public ::testing::Test {
public:
    enum { W = 40, H = 30 };

protected:
    void SetUp() override
    {
        EnsureContext();
        CCompositeDoc& doc = Doc();
        {
            CDocLockScope lock(&doc);
            doc.RemoveAll();
            doc.m_SelMask.Free();
            ASSERT_TRUE(doc.CreateFilled(W, H, 0xFF808080));
        }
        ASSERT_TRUE(History().Reset());
        ASSERT_EQ(1, History().AddStep(&doc, HIS_FULL_SNAPSHOT, 0, "open"));
        view.SetLayout(RECT{1, 1, 199, 149}, RECT{1, 1, 1 + W, 1 + H});
        view.SetSource(&doc);
    }

    void TearDown() override { Doc().SetView(nullptr); }

    // Client point of image point (x, y).
    static int CX(int x) { return x + 1; }
    static int CY(int y) { return y + 1; }

    testutil::FakeToolPlatform platform;
    testutil::FakeToolView view{200, 150};
};

}  // namespace seltest
