// The font cache: one font per face and height, the character set from the face name, the
// shadowed text, and nothing done before a font exists.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "TestApp.h"
#include "WindowPixels.h"
#include "foundation/FontCache.h"

namespace {

// A white bitmap to draw on, with the wrapper the cache draws through.
class MemoryCanvas : public testutil::DibCanvas {
public:
    CDC dc;

    MemoryCanvas() : DibCanvas(80, 60)
    {
        dc.Attach(Hdc());
        dc.FillSolidRect(0, 0, Width(), Height(), RGB(255, 255, 255));
    }
    ~MemoryCanvas() { dc.Detach(); }
    // The smallest rectangle holding every pixel that is not white (inclusive edges).
    CRect Inked() const
    {
        ::GdiFlush();
        CRect r(Width(), Height(), -1, -1);
        for (int y = 0; y < Height(); ++y)
            for (int x = 0; x < Width(); ++x)
                if (At(x, y) != 0xFFFFFF) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x);
                    r.bottom = std::max<LONG>(r.bottom, y);
                }
        return r;
    }
};

TEST(FontCache, OneFontPerFaceWithoutCaseAndHeight)
{
    CFontCache cache;
    struct Step {
        const char* face;
        int height;
        int entries, current;
    } steps[] = {
        {"Arial", 12, 1, 0},
        {"ARIAL", 12, 1, 0},
        {"Arial", 14, 2, 1},
        {"arial", 12, 2, 0},
        {"宋体", 12, 3, 2},
        {"宋体", 14, 4, 3},
    };
    for (const Step& s : steps) {
        ASSERT_EQ(1, cache.SelectFont(s.face, s.height)) << s.face << " " << s.height;
        EXPECT_EQ(s.entries, (int)cache.m_Fonts.size()) << s.face << " " << s.height;
        EXPECT_EQ(s.current, cache.m_nCurrent) << s.face << " " << s.height;
    }
    EXPECT_EQ(ANSI_CHARSET, cache.m_Fonts[0].charset);
    EXPECT_EQ(134, cache.m_Fonts[2].charset);
    EXPECT_EQ(1, cache.FindFont("ARIAL", 14));
    EXPECT_EQ(-1, cache.FindFont("Arial", 13));
    EXPECT_EQ(-1, cache.FindFont("Arial Black", 12));
}

TEST(FontCache, AFaceNameLongerThanItKeepsIsCachedOnce)
{
    CFontCache cache;
    const std::string face = "A face name well beyond thirty-one bytes";
    ASSERT_EQ(1, cache.SelectFont(face.c_str(), 12));
    ASSERT_EQ(1, cache.SelectFont(face.c_str(), 12));
    EXPECT_EQ(1u, cache.m_Fonts.size());
    EXPECT_EQ(face.substr(0, 31), cache.m_Fonts[0].face);
    EXPECT_EQ(0, cache.FindFont(face.c_str(), 12));
}

TEST(FontCache, ShadowIsBlackOnePixelRightAndDownUnderTheText)
{
    CFontCache cache;
    ASSERT_EQ(1, cache.SelectFont("Arial", 40));
    const COLORREF red = RGB(255, 0, 0);

    MemoryCanvas plain;
    cache.DrawString(&plain.dc, 10, 5, red, "I", FALSE);
    MemoryCanvas shadowed;
    cache.DrawString(&shadowed.dc, 10, 5, red, "I", TRUE);

    CRect text = plain.Inked();
    ASSERT_LE(text.left, text.right);
    CRect both = shadowed.Inked();
    EXPECT_EQ(text.left, both.left);
    EXPECT_EQ(text.top, both.top);
    EXPECT_EQ(text.right + 1, both.right);
    EXPECT_EQ(text.bottom + 1, both.bottom);
    // Where the red text covers a pixel fully and the next one down and right not at all, the
    // black copy shows there in full; wherever the red covers fully, it lies over the black.
    int nShadow = 0, nRed = 0;
    for (int y = text.top; y <= text.bottom; ++y)
        for (int x = text.left; x <= text.right; ++x) {
            if (plain.At(x, y) != 0xFF0000)
                continue;
            ++nRed;
            EXPECT_EQ(0xFF0000u, shadowed.At(x, y)) << x << "," << y;
            if (plain.At(x + 1, y + 1) == 0xFFFFFF) {
                ++nShadow;
                EXPECT_EQ(0u, shadowed.At(x + 1, y + 1)) << x + 1 << "," << y + 1;
            }
        }
    EXPECT_GT(nRed, 0);
    EXPECT_GT(nShadow, 0);

    // the context's own font is selected back
    EXPECT_EQ(::GetStockObject(SYSTEM_FONT), ::GetCurrentObject(shadowed.dc, OBJ_FONT));
}

TEST(FontCache, WithoutAFontNothingIsDrawnOrMeasured)
{
    CFontCache cache;
    ASSERT_EQ(-1, cache.m_nCurrent);
    MemoryCanvas canvas;
    cache.DrawString(&canvas.dc, 10, 5, RGB(0, 0, 0), "text", TRUE);
    CRect inked = canvas.Inked();
    EXPECT_GT(inked.left, inked.right) << "drew something";
    CSize size = cache.MeasureString(&canvas.dc, "text");
    EXPECT_EQ(0, size.cx);
    EXPECT_EQ(0, size.cy);

    ASSERT_EQ(1, cache.SelectFont("Arial", 12));
    size = cache.MeasureString(&canvas.dc, "text");
    EXPECT_GT(size.cx, 0);
    EXPECT_GT(size.cy, 0);
}

}  // namespace
