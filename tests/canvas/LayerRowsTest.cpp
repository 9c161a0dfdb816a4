// The layer pane's rows without a window: where rows and their parts lie and what a click hits,
// where a dragged row lands, the texts of a row, the thumbnails, and which thumbnails a change
// makes again.
#include "canvas/LayerRows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/Layer.h"
#include "core/LayerDoc.h"

namespace {

LayerListGeometry Geometry(int count, int current, int scroll, int width = 200)
{
    LayerListGeometry g;
    g.count = count;
    g.current = current;
    g.scroll = scroll;
    g.width = width;
    return g;
}

TEST(LayerRowsGeometry, ClickHitsTheRowAndPartUnderIt)
{
    // Four layers in a pane 200 wide; row 3 is the top row at content y 2, row 0 at 137. Row 2
    // is current: its origin moves by (-1, -2) and its rectangle starts 3 more to the left.
    struct Case {
        const char* what;
        int scroll;
        POINT p;
        int row, part;
    } cases[] = {
        {"top row's thumbnail", 0, {22 + 10, 2 + 10}, 3, LRP_ROW},
        {"top row has no move-up arrow", 0, {22 + 200 - 54 + 2, 2 + 6}, 3, LRP_ROW},
        {"top row's move-down arrow", 0, {22 + 200 - 38 + 2, 2 + 6}, 3, LRP_MOVE_DOWN},
        {"top row's eye", 0, {22 + 45, 2 + 30}, 3, LRP_EYE},
        {"top row's blend arrow", 0, {22 + 92, 2 + 30}, 3, LRP_BLEND_ARROW},
        {"top row's blend box is no button", 0, {22 + 60, 2 + 30}, 3, LRP_ROW},
        {"top row's opacity arrow", 0, {22 + 140, 2 + 30}, 3, LRP_OPACITY_ARROW},
        {"current row, moved up by 2", 0, {21 + 45, 45 + 2 - 2 + 26}, 2, LRP_EYE},
        {"current row's rectangle starts further left", 0, {19, 45 + 10}, 2, LRP_ROW},
        {"left of every row", 0, {18, 2 + 10}, -1, -1},
        {"row 1 has no move-down arrow", 0, {22 + 200 - 38 + 2, 90 + 2 + 6}, 1, LRP_ROW},
        {"row 1's move-up arrow", 0, {22 + 200 - 54 + 2, 90 + 2 + 6}, 1, LRP_MOVE_UP},
        {"the background has no eye", 0, {22 + 45, 135 + 2 + 30}, 0, LRP_ROW},
        {"the background's name text", 0, {22 + 46, 135 + 2 + 8}, 0, LRP_NAME},
        {"past the name's text", 0, {22 + 44 + 31, 135 + 2 + 8}, 0, LRP_ROW},
        {"below the list", 0, {60, 4 * 45 + 2}, -1, -1},
        {"scrolled by 45: row 2 at the top", 45, {22 + 45, 2 - 2 + 26}, 2, LRP_EYE},
        {"scrolled by 45: the background moves up", 45, {22 + 10, 90 + 2 + 10}, 0, LRP_ROW},
    };
    for (const Case& c : cases) {
        const LayerListGeometry g = Geometry(4, 2, c.scroll);
        const int row = g.RowAt(c.p);
        EXPECT_EQ(c.row, row) << c.what;
        // the name's text is 30 pixels wide
        EXPECT_EQ(c.part, row < 0 ? -1 : g.HitPart(c.p, row, 30)) << c.what;
    }
}

TEST(LayerRowsGeometry, PartsFollowThePaneWidthAndRowsOutsideHaveNone)
{
    const LayerListGeometry g = Geometry(2, 0, 0, 250);
    RECT r;
    ASSERT_TRUE(g.PartRect(LRP_NAME, 1, FALSE, &r));
    EXPECT_EQ(22 + 44, r.left);
    EXPECT_EQ(22 + 250 - 64, r.right);
    ASSERT_TRUE(g.PartRect(LRP_ROW, 1, FALSE, &r));
    EXPECT_EQ(250, r.right);
    EXPECT_EQ(2, r.top);
    EXPECT_FALSE(g.PartRect(LRP_ROW, 2, FALSE, &r));
    EXPECT_FALSE(g.PartRect(LRP_ROW, -1, FALSE, &r));
    EXPECT_FALSE(g.PartRect(LRP_MOVE_UP, 1, FALSE, &r));  // the top row
    // 2 rows: 92 pixels; a pane 60 high scrolls at most 32
    EXPECT_EQ(32, g.ClampScroll(100, 60));
    EXPECT_EQ(0, g.ClampScroll(-5, 60));
    EXPECT_EQ(0, g.ClampScroll(10, 200));
}

TEST(LayerRowsDrag, DropTargetsWithFourLayers)
{
    // Gap k lies between row k - 1 and row k; with four rows gap 4 is above the top row
    // (content y 0) and gap 0 below the background (content y 180).
    struct GapCase {
        int y, gap;
    } gaps[] = {{-40, 4}, {0, 4}, {22, 4}, {23, 3}, {45, 3}, {67, 3}, {68, 2}, {135, 1}, {158, 0}, {400, 0}};
    for (const GapCase& c : gaps)
        EXPECT_EQ(c.gap, LayerGapFromY(4, c.y)) << "y " << c.y;

    struct DropCase {
        int dragged, gap, target;
    } drops[] = {
        {3, 4, -1},  // the top row to the gap above itself
        {3, 3, -1},  // ... or below itself
        {2, 4, 3},   // moving up past itself lands one lower than the gap
        {3, 1, 1},   // just above the background
        {3, 0, -1},  // never below the background
        {1, 0, -1},
        {1, 2, -1},  // its own upper gap
        {1, 3, 2},
        {0, 3, -1},  // the background never moves
        {4, 2, -1},  // no such row
    };
    for (const DropCase& c : drops)
        EXPECT_EQ(c.target, LayerDropTarget(4, c.dragged, c.gap)) << c.dragged << " to gap " << c.gap;
}

int ByteWidth(const char*, int n, void*)
{
    return 10 * n;
}

TEST(LayerRowsText, OpacityBlendNamesAndNameCut)
{
    const int opacity[][2] = {{255, 100}, {128, 50}, {127, 49}, {1, 0}, {0, 0}};
    for (const auto& o : opacity)
        EXPECT_EQ(o[1], OpacityPercent(o[0])) << o[0];
    const char* keys[] = {"bm_normal", "bm_darken", "bm_lighten", "bm_normal", "bm_normal", "bm_mul",
                          "bm_screen", "bm_normal", "bm_normal", "bm_normal", "bm_dif", "bm_normal"};
    for (int mode = 0; mode < 12; mode++)
        EXPECT_STREQ(keys[mode], BlendModeKey(mode)) << mode;

    // ten pixels a byte; the name box 40 wide takes what is narrower than 40
    struct Cut {
        const char* name;
        int fit;
    } cuts[] = {
        {"abc", 3},
        {"abcd", 3},
        {"\xD6\xD0" "a", 3},                  // "中a" is 30 wide: whole
        {"a\xD6\xD0" "b", 3},                 // the last character goes, not the trail byte
        {"ab\xD6\xD0", 2},                    // the double-byte character goes whole
        {"a\x81\x40\x81\x40", 3},             // a lead byte below 0xA1 is one too
        {"", 0},
    };
    for (const Cut& c : cuts)
        EXPECT_EQ(c.fit, FitNameBytes(c.name, 40, ByteWidth, nullptr)) << c.name;
}

// A background of w x h in four quarters: red, green above; blue, yellow below.
void FillQuarters(CLPImage* img, int w, int h)
{
    ASSERT_EQ(0, img->Create((UINT)w, (UINT)h));
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const DWORD c = y < h / 2 ? (x < w / 2 ? 0xFFFF0000 : 0xFF00FF00) : (x < w / 2 ? 0xFF0000FF : 0xFFFFFF00);
            img->PutPixel(x, y, CPixel::FromValue(c));
        }
}

CLayerDoc* NewDoc(int w, int h)
{
    CLayerDoc* doc = new CLayerDoc;
    EXPECT_TRUE(doc->CreateFilled(w, h, 0xFFFFFFFF));
    FillQuarters(&doc->GetLayer(0)->m_Image, w, h);
    return doc;
}

// The thumbnail's pixel at (x, y) with y from the top (it is stored bottom-up).
DWORD ThumbAt(const CLPImage& t, int x, int y)
{
    return t.GetPixel(x, LAYER_THUMB_SIZE - 1 - y) & 0xFFFFFF;
}

bool Near(DWORD a, DWORD b, int tol = 24)
{
    for (int s = 0; s < 24; s += 8)
        if (abs((int)((a >> s) & 0xFF) - (int)((b >> s) & 0xFF)) > tol)
            return false;
    return true;
}

TEST(LayerRowsThumbnail, ShowsTheWholeCanvasWhateverItsSize)
{
    struct Case {
        int w, h;
        int bandTop;  // thumbnail rows of white above the picture
    } cases[] = {
        {1000, 500, 8}, {500, 1000, 0}, {64, 64, 0}, {127, 127, 0}, {200, 100, 8}, {20, 10, 8}, {1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        std::unique_ptr<CLayerDoc> doc(NewDoc(c.w, c.h));
        CLPImage thumb;
        ASSERT_TRUE(MakeLayerThumbnail(doc.get(), 0, &thumb));
        ASSERT_EQ((UINT)LAYER_THUMB_SIZE, thumb.m_nWidth);
        if (c.w == 1 && c.h == 1) {
            EXPECT_TRUE(Near(0xFFFF00, ThumbAt(thumb, 16, 16)));  // its one pixel
            continue;
        }
        const int top = c.bandTop, bottom = LAYER_THUMB_SIZE - 1 - c.bandTop;
        const int left = c.w < c.h ? 8 : 0, right = LAYER_THUMB_SIZE - 1 - left;
        if (top > 0) {
            EXPECT_TRUE(Near(0xFFFFFF, ThumbAt(thumb, 16, 1), 6));  // the background's bands are white
        }
        // every quarter shows, the bottom-right one included
        EXPECT_TRUE(Near(0xFF0000, ThumbAt(thumb, left + 2, top + 2)));
        EXPECT_TRUE(Near(0x00FF00, ThumbAt(thumb, right - 2, top + 2)));
        EXPECT_TRUE(Near(0x0000FF, ThumbAt(thumb, left + 2, bottom - 2)));
        EXPECT_TRUE(Near(0xFFFF00, ThumbAt(thumb, right - 2, bottom - 2))) << std::hex << ThumbAt(thumb, right - 2, bottom - 2);
    }
}

TEST(LayerRowsThumbnail, UpperLayerOverCheckerboardWithItsOpacity)
{
    std::unique_ptr<CLayerDoc> doc(NewDoc(640, 640));
    CLayer* layer = doc->InsertNewLayer(0, LAYER_KIND_IMAGE);
    ASSERT_TRUE(layer);
    // a black square over the left half, half opaque; the rest of the canvas is not covered
    ASSERT_EQ(0, layer->m_Image.Create(320, 640));
    for (UINT i = 0; i < 320u * 640u; i++)
        layer->m_Image.m_pData[i] = CPixel::FromValue(0xFF000000);
    layer->m_nOpacity = 128;
    CLPImage thumb;
    ASSERT_TRUE(MakeLayerThumbnail(doc.get(), 1, &thumb));
    // uncovered: the checkerboard's squares of 8 work pixels, 4 thumbnail pixels (the halving
    // loses a few levels)
    EXPECT_TRUE(Near(0xFFFFFF, ThumbAt(thumb, 17, 1), 6));
    EXPECT_TRUE(Near(0xCCCCCC, ThumbAt(thumb, 21, 1), 6));
    // covered: half way to black
    EXPECT_TRUE(Near(0x7F7F7F, ThumbAt(thumb, 1, 1), 6)) << std::hex << ThumbAt(thumb, 1, 1);
    EXPECT_TRUE(Near(0x666666, ThumbAt(thumb, 5, 1), 6)) << std::hex << ThumbAt(thumb, 5, 1);
}

TEST(LayerRowsList, RebuildsOnlyTheThumbnailsOfLayersThatChanged)
{
    std::unique_ptr<CLayerDoc> doc(NewDoc(640, 480));
    for (int i = 0; i < 3; i++) {
        CLayer* layer = doc->InsertNewLayer(i, LAYER_KIND_IMAGE);
        ASSERT_TRUE(layer);
        ASSERT_EQ(0, layer->m_Image.Create(640, 480));
        memset(layer->m_Image.m_pData, 0, layer->m_Image.m_nSize);
    }
    doc->SetCurLayerIndex(2);
    CLayerRowList rows;
    ASSERT_EQ(1, rows.Refresh(doc.get()));
    EXPECT_EQ(4, rows.GetCount());
    EXPECT_EQ(4, rows.GetThumbnailsMade());
    EXPECT_EQ(2, rows.GetCurrent());

    // nothing moved: no rebuild at all
    EXPECT_EQ(0, rows.Refresh(doc.get()));

    struct Change {
        const char* what;
        void (*apply)(CLayerDoc*);
        int made;
    } changes[] = {
        {"the selection only", [](CLayerDoc*) {}, 0},
        {"a pixel the thumbnail shows, in layer 2",
         [](CLayerDoc* d) { d->GetLayer(2)->m_Image.PutPixel(0, 0, CPixel::FromValue(0xFFFFFFFF)); }, 1},
        {"layer 1's opacity", [](CLayerDoc* d) { d->GetLayer(1)->m_nOpacity = 10; }, 1},
        {"layer 3's place", [](CLayerDoc* d) { d->GetLayer(3)->m_x = 100; }, 1},
        {"layer 3 and the background's names", [](CLayerDoc* d) { d->GetLayer(3)->SetName("x"); d->GetLayer(0)->SetName("y"); }, 0},
        {"two layers swapped", [](CLayerDoc* d) { d->MoveLayer(1, 2); }, 2},
    };
    for (const Change& c : changes) {
        c.apply(doc.get());
        doc->m_nChangeCount++;
        ASSERT_EQ(1, rows.Refresh(doc.get())) << c.what;
        EXPECT_EQ(c.made, rows.GetThumbnailsMade()) << c.what;
    }
    EXPECT_STREQ("x", rows.GetRow(3)->name);
    EXPECT_EQ(10, rows.GetRow(2)->opacity);

    // a layer deleted takes its row; a current index outside the list is set to 0
    doc->DeleteLayer(3);
    doc->SetCurLayerIndex(7);
    doc->m_nChangeCount++;
    ASSERT_EQ(1, rows.Refresh(doc.get()));
    EXPECT_EQ(3, rows.GetCount());
    EXPECT_EQ(0, doc->GetCurLayerIndex());
    EXPECT_EQ(0, rows.GetCurrent());
}

}  // namespace
