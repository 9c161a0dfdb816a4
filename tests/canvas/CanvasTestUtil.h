// A real canvas on the test's main window, showing a document of coloured 16-pixel blocks
// (each block one flat colour, so that what the canvas shows at any zoom can be told apart),
// and a tool that writes down every event it is given.
#pragma once

#include "TestApp.h"
#include "canvas/ImageView.h"
#include "canvas/ToolBase.h"
#include "core/CompositeDoc.h"
#include "core/LayerMerge.h"
#include "tests/foundation/WindowPixels.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace canvastest {

const int kBlock = 16;

// Pixel value of the block under image point (x, y): never black, white or the background.
inline DWORD BlockColour(int x, int y)
{
    const int bx = x / kBlock, by = y / kBlock;
    const DWORD r = 40 + (bx * 67) % 180, g = 40 + (by * 89) % 180, b = 40 + ((bx + by) * 43) % 180;
    return 0xFF000000u | r << 16 | g << 8 | b;
}

// The resampler's fixed-point arithmetic moves a flat colour by a few levels.
inline bool NearColour(DWORD a, DWORD b)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs((int)((a >> shift) & 0xFF) - (int)((b >> shift) & 0xFF)) > 6)
            return false;
    return true;
}

// Far enough inside its block that resampling at this zoom mixes in no neighbour.
inline bool DeepInBlock(POINT p, double zoom)
{
    const int margin = 1 + (int)(1.5 / zoom);
    const int ix = p.x % kBlock, iy = p.y % kBlock;
    return p.x >= 0 && p.y >= 0 && ix >= margin && ix < kBlock - margin && iy >= margin && iy < kBlock - margin;
}

inline bool WaitFor(const std::function<bool()>& done, DWORD ms = 5000)
{
    return PumpUntil(done, ms);
}

class RecordingTool : public CToolBase {
public:
    RecordingTool() : CToolBase(nullptr, "", 0) {}
    std::vector<std::string> events;
    BOOL takeWheel = FALSE;
    BOOL takeCursor = FALSE;
    int viewChanges = 0;

    int OnMouseMove(UINT, int x, int y) override { return Add("move", x, y); }
    int OnLButtonDown(UINT, int x, int y) override { return Add("down", x, y); }
    int OnLButtonUp(UINT, int x, int y) override { return Add("up", x, y); }
    int OnRButtonDown(UINT, int x, int y) override { return Add("rdown", x, y); }
    int OnRButtonUp(UINT, int x, int y) override { return Add("rup", x, y); }
    int OnLButtonDblClk(UINT, int x, int y) override { return Add("dblclk", x, y); }
    int OnKeyDown(UINT nChar, UINT nFlags) override { return Add2("keydown", nChar, nFlags); }
    int OnKeyUp(UINT nChar, UINT nFlags) override { return Add2("keyup", nChar, nFlags); }
    BOOL OnMouseWheel(UINT, short zDelta, int, int) override
    {
        events.push_back("wheel " + std::to_string(zDelta));
        return takeWheel;
    }
    BOOL OnSetCursor(RECT, int x, int y) override
    {
        Add("cursor", x, y);
        return takeCursor;
    }
    // The canvas's own ticks arrive whenever a test pumps messages: counted, not listed.
    int ticks = 0;
    int OnTimer() override { return ++ticks; }
    int OnViewChanged() override { return ++viewChanges; }

private:
    int Add(const char* what, int x, int y)
    {
        events.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y));
        return 0;
    }
    int Add2(const char* what, UINT a, UINT b)
    {
        events.push_back(std::string(what) + " " + std::to_string(a) + " " + std::to_string(b));
        return 0;
    }
};

class CanvasFixture : public ::testing::Test {
protected:
    CCompositeDoc doc{FALSE};
    CImageView view;

    void SetUp() override
    {
        MainWnd().MoveWindow(0, 0, 640, 480, TRUE);
        MainWnd().ShowWindow(SW_SHOW);
        ASSERT_TRUE(view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 402, 302), &MainWnd(), 20483));
        PumpPending();
    }
    void TearDown() override
    {
        view.SetTool(nullptr);
        view.SetOverlay(nullptr);
        view.SetSource(nullptr);
        view.DestroyWindow();
        PumpPending();
    }

    RECT Client()
    {
        RECT rc;
        view.GetClientRect(&rc);
        return rc;
    }

    // The document becomes a picture of blocks, shown on the canvas.
    void MakeBlocks(int w, int h)
    {
        while (doc.GetLayerCount() > 0)
            doc.DeleteLayer(0);
        ASSERT_TRUE(doc.CreateFilled(w, h, 0xFF000000));
        ASSERT_EQ(1, doc.GetLayerCount());
        CLPImage& img = doc.GetLayer(0)->m_Image;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.m_pData[(size_t)y * w + x] = CPixel::FromValue(BlockColour(x, y));
        doc.m_SelMask.Free();
        Merge();
        view.SetSource(&doc);
        PumpPaint();
    }

    // Selects the rectangle [x0, x1) x [y0, y1).
    void Select(int x0, int y0, int x1, int y1)
    {
        doc.m_SelMask.Create(doc.m_nWidth, doc.m_nHeight);
        for (int y = 0; y < doc.m_nHeight; ++y)
            for (int x = 0; x < doc.m_nWidth; ++x)
                doc.m_SelMask.m_pData[(size_t)y * doc.m_nWidth + x] = (x >= x0 && x < x1 && y >= y0 && y < y1) ? 255 : 0;
        Merge();
        view.Refresh();
        PumpPaint();
    }

    void Merge() { ASSERT_TRUE(MergeLayers(&doc, &doc.m_Composite, TRUE)); }

    void PumpPaint()
    {
        view.UpdateWindow();
        PumpPending();
    }

    bool SaveGalleryShot(const char* name)
    {
        return testutil::SaveGallery(testutil::CaptureClient(view.m_hWnd, false), name);
    }
};

}  // namespace canvastest
