// The magic wand's area without a window: the tolerance, which pixels the fill admits and
// reaches, the transparent click, and how the area is combined into the selection.
#include "core/MagicWand.h"

#include "DocTestUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

using doctest::Bgra;
using doctest::CountingDoc;
using doctest::MakeLayer;

namespace {

// A picture drawn from rows of letters, one letter a pixel; each letter names a colour.
void Draw(CLPImage& img, const std::vector<std::string>& rows, DWORD (*colour)(char))
{
    ASSERT_EQ(0, img.Create((UINT)rows[0].size(), (UINT)rows.size()));
    for (size_t y = 0; y < rows.size(); y++)
        for (size_t x = 0; x < rows[y].size(); x++)
            img.m_pData[y * rows[0].size() + x] = CPixel::FromValue(colour(rows[y][x]));
}

// The channel as rows of '#' (255), '.' (0) and '?' (anything else).
std::vector<std::string> Rows(const CLPChannel& ch)
{
    std::vector<std::string> out;
    for (UINT y = 0; y < ch.m_nHeight; y++) {
        std::string row;
        for (UINT x = 0; x < ch.m_nWidth; x++) {
            const BYTE b = *ch.GetPixelPtr((int)x, (int)y);
            row += b == 255 ? '#' : b == 0 ? '.' : '?';
        }
        out.push_back(row);
    }
    return out;
}

void Canvas(CLPChannel& area, int w, int h)
{
    ASSERT_EQ(0, area.Create(w, h));
    memset(area.m_pData, 0, area.m_nSize);
}

// 'a' the seed's grey 100; 'b' distance 43 from it; 'c' distance 44; 'w' a wall far away;
// 'z' the seed's colour fully transparent; 'x' far away and transparent.
DWORD Palette(char c)
{
    switch (c) {
    case 'a': return Bgra(100, 100, 100, 255);
    case 'b': return Bgra(120, 100, 77, 255);   // 20 + 0 + 23
    case 'c': return Bgra(100, 144, 100, 255);  // 44
    case 'z': return Bgra(100, 100, 100, 0);
    case 'x': return Bgra(0, 0, 0, 0);
    default: return Bgra(255, 0, 255, 255);
    }
}

TEST(MagicWand, ToleranceTextBecomesTheThreshold)
{
    struct Row {
        const char* text;
        int threshold;
    } rows[] = {
        {"0", 0}, {"1", 4}, {"10", 44}, {"50", 223}, {"99", 442}, {"", 0}, {"ab", 0}, {"7x", 31}, {nullptr, 0},
        {"-5", 0},  // the field takes 0 to 99
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.threshold, MagicWandThreshold(r.text)) << (r.text ? r.text : "(null)");
    // floor(442 * t / 99) for every tolerance the field takes
    for (int t = 0; t <= 99; t++)
        EXPECT_EQ(442 * t / 99, MagicWandThreshold(std::to_string(t).c_str())) << t;
}

TEST(MagicWand, FillAdmitsByDistanceAndConnection)
{
    struct Row {
        const char* what;
        int threshold;
        std::vector<std::string> picture;
        POINT seed;
        std::vector<std::string> expect;
    } rows[] = {
        {"threshold 44 takes distance 43 and stops at 44", 44, {"abacab"}, {0, 0}, {"###..."}},
        {"threshold 0 takes the seed's colour only", 0, {"aabaa", "aaaab"}, {0, 0}, {"##.##", "####."}},
        {"the same colour beyond a wall is not reached", 44, {"aawaa", "aawaa"}, {1, 1}, {"##...", "##..."}},
        {"neighbours are taken by colour alone: transparent pixels of the seed's colour too", 44, {"azax"}, {0, 0},
         {"###."}},
        {"four-connected: a diagonal does not connect", 44, {"aw", "wa"}, {0, 0}, {"#.", ".."}},
        {"reaches the first and last rows and columns", 0,
         {"aaaaa", "awwwa", "aawaa", "awwwa", "aaaaa"}, {2, 0},
         {"#####", "#...#", "##.##", "#...#", "#####"}},
        {"a seed inside a ring fills only the ring's inside", 0,
         {"aaaaa", "awwwa", "awaaw", "awwwa", "aaaaa"}, {3, 2},
         {".....", ".....", "..##.", ".....", "....."}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CLPImage img;
        Draw(img, r.picture, Palette);
        CLPChannel area;
        Canvas(area, (int)img.m_nWidth, (int)img.m_nHeight);
        EXPECT_TRUE(MagicWandFill(img, 0, 0, r.seed, r.threshold, area));
        EXPECT_EQ(r.expect, Rows(area));
    }
}

TEST(MagicWand, ALayerOffTheCanvasIsFilledOnlyWhereItLiesOnTheCanvas)
{
    // A 6 x 6 layer at (-2, -2) on a 5 x 5 canvas: layer (x, y) lies at canvas (x - 2, y - 2),
    // and the canvas's last column lies beyond the layer. The 'a' pixels form a ring whose
    // upper and left parts lie off the canvas: the arms on the canvas connect only there, so
    // the fill must not reach from one to the other.
    CLPImage img;
    Draw(img,
         {"aaaaaw",
          "awwwaw",
          "aawwaw",   // canvas row 0 from layer column 2: "wwaw"
          "wwwwaw",   // canvas row 1: "wwaw"
          "aaaaaw",   // canvas row 2: "aaaw", its arm going on off the canvas to the left
          "wwwwwa"},  // canvas row 3: "wwwa"
         Palette);
    struct Row {
        POINT seed;  // layer coordinates
        std::vector<std::string> expect;
    } rows[] = {
        {{4, 2}, {"..#..", "..#..", "###..", ".....", "....."}},
        {{5, 5}, {".....", ".....", ".....", "...#.", "....."}},  // the layer's last pixel
    };
    for (const Row& r : rows) {
        CLPChannel area;
        Canvas(area, 5, 5);
        EXPECT_TRUE(MagicWandFill(img, -2, -2, r.seed, 0, area));
        EXPECT_EQ(r.expect, Rows(area)) << r.seed.x << "," << r.seed.y;
    }
}

// The fill as the plain breadth-first search it stands for, one pixel at a time.
std::vector<BYTE> ReferenceFill(const CLPImage& img, int ox, int oy, POINT seed, int t, int cw, int ch)
{
    std::vector<BYTE> out((size_t)cw * ch, 0);
    const int w = (int)img.m_nWidth, h = (int)img.m_nHeight;
    auto px = [&](int x, int y) { return img.m_pData[(size_t)y * w + x]; };
    const CPixel s = px(seed.x, seed.y);
    auto inside = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h && x + ox >= 0 && y + oy >= 0 && x + ox < cw && y + oy < ch;
    };
    std::deque<POINT> q{seed};
    out[(size_t)(seed.y + oy) * cw + seed.x + ox] = 255;
    while (!q.empty()) {
        const POINT p = q.front();
        q.pop_front();
        const POINT n[4] = {{p.x - 1, p.y}, {p.x, p.y - 1}, {p.x + 1, p.y}, {p.x, p.y + 1}};
        for (const POINT& m : n) {
            if (!inside(m.x, m.y) || out[(size_t)(m.y + oy) * cw + m.x + ox])
                continue;
            const CPixel c = px(m.x, m.y);
            const int d = abs(c.red - s.red) + abs(c.green - s.green) + abs(c.blue - s.blue);
            if (d < t || d == 0) {
                out[(size_t)(m.y + oy) * cw + m.x + ox] = 255;
                q.push_back(m);
            }
        }
    }
    return out;
}

TEST(MagicWand, ScanLineFillSelectsWhatThePixelByPixelSearchSelects)
{
    // Mazes of a few colours at random, so that the runs turn back on themselves in every
    // direction; layers placed across the canvas's edges.
    srand(7);
    struct Row {
        int w, h, ox, oy, cw, ch, threshold;
    } rows[] = {
        {40, 30, 0, 0, 40, 30, 44}, {40, 30, -7, 5, 35, 30, 44}, {64, 48, 3, -9, 50, 50, 100}, {33, 65, -4, -4, 20, 70, 0},
    };
    for (const Row& r : rows) {
        for (int round = 0; round < 20; round++) {
            CLPImage img;
            ASSERT_EQ(0, img.Create((UINT)r.w, (UINT)r.h));
            for (int i = 0; i < r.w * r.h; i++) {
                const int k = rand() % 3;
                img.m_pData[i] = CPixel::FromBGRA((BYTE)(k == 0 ? 90 : k == 1 ? 110 : 200), 100, 100, 255);
            }
            POINT seed;
            do {
                seed = POINT{rand() % r.w, rand() % r.h};
            } while (seed.x + r.ox < 0 || seed.y + r.oy < 0 || seed.x + r.ox >= r.cw || seed.y + r.oy >= r.ch);
            CLPChannel area;
            Canvas(area, r.cw, r.ch);
            ASSERT_TRUE(MagicWandFill(img, r.ox, r.oy, seed, r.threshold, area));
            EXPECT_EQ(ReferenceFill(img, r.ox, r.oy, seed, r.threshold, r.cw, r.ch),
                      std::vector<BYTE>(area.m_pData, area.m_pData + area.m_nSize))
                << r.w << "x" << r.h << " at " << r.ox << "," << r.oy << " round " << round;
        }
    }
}

TEST(MagicWand, TransparentAreaTakesEveryUncoveredPlace)
{
    // A 3 x 2 layer at (1, 1) on a 5 x 4 canvas, one of its pixels transparent: the canvas
    // around it and that pixel are selected, connected to each other or not.
    CLPImage img;
    Draw(img, {"aza", "aaa"}, Palette);
    CLPChannel area;
    ASSERT_EQ(0, area.Create(5, 4));
    SelectTransparentArea(img, 1, 1, area);
    EXPECT_EQ((std::vector<std::string>{"#####", "#.#.#", "#...#", "#####"}), Rows(area));
    // A layer reaching over the canvas's edges covers only what lies on it.
    SelectTransparentArea(img, -2, 3, area);
    EXPECT_EQ((std::vector<std::string>{"#####", "#####", "#####", ".####"}), Rows(area));
}

// A 6 x 4 canvas: an opaque background of two colours, left half 'a', right half 'w', and a
// 2 x 2 upper layer at (1, 1) with one transparent pixel, current.
struct WandDoc {
    CountingDoc doc;
    WandDoc()
    {
        doc.CreateFilled(6, 4, Palette('a'));
        CLPImage& bg = doc.GetLayer(0)->m_Image;
        for (int y = 0; y < 4; y++)
            for (int x = 3; x < 6; x++)
                bg.m_pData[y * 6 + x] = CPixel::FromValue(Palette('w'));
        CLayer* top = MakeLayer(1, 1, 2, 2, Palette('a'));
        top->m_Image.m_pData[3] = CPixel::FromValue(Palette('x'));  // layer (1, 1) = canvas (2, 2)
        doc.InsertLayer(top, 1);
        doc.SetCurLayerIndex(1);
    }
};

TEST(MagicWand, AreaOfAClickDependsOnWhatIsHit)
{
    struct Row {
        const char* what;
        int layer;
        POINT seed;
        bool ok, offCanvas;
        std::vector<std::string> expect;
    } rows[] = {
        {"an opaque pixel of the background", 0, {0, 0}, true, false, {"###...", "###...", "###...", "###..."}},
        {"an opaque pixel of the upper layer: only the layer's own pixels", 1, {1, 1}, true, false,
         {"......", ".##...", ".#....", "......"}},
        {"the upper layer's transparent pixel", 1, {2, 2}, true, false, {"######", "#..###", "#.####", "######"}},
        {"the canvas outside the upper layer", 1, {5, 0}, true, false, {"######", "#..###", "#.####", "######"}},
        {"off the canvas", 1, {6, 0}, false, true, {}},
        {"off the canvas above", 0, {0, -1}, false, true, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        WandDoc d;
        d.doc.SetCurLayerIndex(r.layer);
        CLPChannel area;
        BOOL off = -1;
        EXPECT_EQ(r.ok, MagicWandArea(&d.doc, r.seed, 44, area, &off) != FALSE);
        EXPECT_EQ(r.offCanvas, off != FALSE);
        if (r.ok) {
            EXPECT_EQ(r.expect, Rows(area));
        }
    }
    CountingDoc empty;
    CLPChannel area;
    BOOL off = -1;
    EXPECT_FALSE(MagicWandArea(&empty, POINT{0, 0}, 44, area, &off)) << "no layer";
    EXPECT_FALSE(off);
}

TEST(MagicWand, AreaCombinesIntoTheSelectionByMode)
{
    // area: the left two columns; the selection before: nothing, or the middle two columns at
    // 255 and the last at 128.
    struct Row {
        const char* what;
        int mode;
        bool selected;
        std::string expect;  // one row of the 4 x 2 selection; empty: no selection
    } rows[] = {
        {"new with none", WAND_NEW, false, "##.."},
        {"new replaces", WAND_NEW, true, "##.."},
        {"add with none becomes the area", WAND_ADD, false, "##.."},
        {"add keeps what was selected", WAND_ADD, true, "###?"},
        {"subtract with none leaves none", WAND_SUBTRACT, false, ""},
        {"subtract takes the area away", WAND_SUBTRACT, true, "..#?"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CountingDoc doc;
        doc.CreateFilled(4, 2, Palette('a'));
        if (r.selected) {
            ASSERT_EQ(0, doc.m_SelMask.Create(4, 2));
            const BYTE before[4] = {0, 255, 255, 128};
            for (int i = 0; i < 8; i++)
                doc.m_SelMask.m_pData[i] = before[i % 4];
        }
        CLPChannel area;
        ASSERT_EQ(0, area.Create(4, 2));
        for (int i = 0; i < 8; i++)
            area.m_pData[i] = i % 4 < 2 ? 255 : 0;
        EXPECT_TRUE(CombineWandArea(&doc, area, r.mode));
        if (r.expect.empty())
            EXPECT_EQ(nullptr, doc.m_SelMask.m_pData);
        else
            EXPECT_EQ((std::vector<std::string>{r.expect, r.expect}), Rows(doc.m_SelMask));
        EXPECT_GE(doc.m_nTakes, 1) << "the selection changes under the lock";
    }
}

}  // namespace
