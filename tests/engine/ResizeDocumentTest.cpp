// Scaling of pictures and of the whole layered document, behind the image size command.
#include "engine/ResizeDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A pixel that tells where it came from: x in blue, y in green, alpha 0x80.
DWORD ValueAt(int x, int y)
{
    return 0x80000000u | (DWORD)(y & 0xFF) << 8 | (DWORD)(x & 0xFF);
}

void MakeImage(CLPImage* image, int w, int h)
{
    ASSERT_EQ(0, image->Create((UINT)w, (UINT)h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->PutPixel(x, y, CPixel::FromValue(ValueAt(x, y)));
}

// A document that notes how deep its lock is held (the plain one's lock does nothing).
class CLockDepthDoc : public CLayerDoc {
public:
    void Lock(BOOL bLock) override { m_nDepth += bLock ? 1 : -1; }
    int m_nDepth = 0;
};

// Notes every value the resize reports while it lives, and how deep a document's lock was held
// at that moment.
class ProgressRecorder {
public:
    ProgressRecorder() { s_pThis = this; }
    ~ProgressRecorder() { s_pThis = nullptr; }
    static int Report(int kind, int value)
    {
        EXPECT_EQ(1, kind);
        if (s_pThis) {
            s_pThis->values.push_back(value);
            if (s_pThis->pDoc)
                s_pThis->depths.push_back(s_pThis->pDoc->m_nDepth);
        }
        return 0;
    }
    std::vector<int> values;
    const CLockDepthDoc* pDoc = nullptr;
    std::vector<int> depths;

private:
    static ProgressRecorder* s_pThis;
};
ProgressRecorder* ProgressRecorder::s_pThis = nullptr;

// ---- ResampleImage ----

TEST(ResampleImage, NearestTakesEveryOtherPixel)
{
    CLPImage src, dst;
    MakeImage(&src, 4, 4);
    ASSERT_TRUE(ResampleImage(&src, &dst, 2, 2, RESAMPLE_NEAREST));
    ASSERT_EQ(2u, dst.m_nWidth);
    ASSERT_EQ(2u, dst.m_nHeight);
    EXPECT_EQ(ValueAt(0, 0), dst.GetPixel(0, 0));
    EXPECT_EQ(ValueAt(2, 0), dst.GetPixel(1, 0));
    EXPECT_EQ(ValueAt(0, 2), dst.GetPixel(0, 1));
    EXPECT_EQ(ValueAt(2, 2), dst.GetPixel(1, 1));
}

// The filtered methods give the size asked for and carry the transparency over: a picture
// transparent on its left half and opaque on its right stays so at its outer columns (as
// opaque as the bilinear channel scaling leaves it: its fixed point takes 255 to 252).
TEST(ResampleImage, FilteredMethodsKeepTheTransparency)
{
    struct Case {
        int method, w, h;
    } cases[] = {
        {RESAMPLE_BILINEAR, 3, 5},
        {RESAMPLE_BILINEAR, 16, 12},
        {RESAMPLE_BICUBIC, 3, 5},
        {RESAMPLE_BICUBIC, 16, 12},
    };
    CLPImage src;
    MakeImage(&src, 8, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            src.GetBuffer(x, y)->alpha = x < 4 ? 0 : 255;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.method) + ": " + std::to_string(c.w) + "x" + std::to_string(c.h));
        CLPImage dst;
        ASSERT_TRUE(ResampleImage(&src, &dst, (UINT)c.w, (UINT)c.h, c.method));
        ASSERT_EQ((UINT)c.w, dst.m_nWidth);
        ASSERT_EQ((UINT)c.h, dst.m_nHeight);
        for (int y = 0; y < c.h; ++y) {
            EXPECT_EQ(0, dst.GetBuffer(0, y)->alpha);
            EXPECT_LE(252, dst.GetBuffer(c.w - 1, y)->alpha);
        }
    }
}

// A side of 0 counts as 1, with every method.
TEST(ResampleImage, ZeroSideCountsAsOne)
{
    CLPImage src;
    MakeImage(&src, 8, 6);
    for (int method : {RESAMPLE_NEAREST, RESAMPLE_BILINEAR, RESAMPLE_BICUBIC}) {
        SCOPED_TRACE(method);
        CLPImage wide, tall;
        ASSERT_TRUE(ResampleImage(&src, &wide, 5, 0, method));
        EXPECT_EQ(5u, wide.m_nWidth);
        EXPECT_EQ(1u, wide.m_nHeight);
        ASSERT_TRUE(ResampleImage(&src, &tall, 0, 5, method));
        EXPECT_EQ(1u, tall.m_nWidth);
        EXPECT_EQ(5u, tall.m_nHeight);
    }
}

// An unknown method does nothing and says so; sizes whose bytes do not fit and sources without
// pixels are refused. Either way the destination is as it was.
TEST(ResampleImage, UnknownMethodsAndImpossibleSizesLeaveTheDestination)
{
    struct Case {
        const char* what;
        bool emptySource;
        UINT w, h;
        int method;
        BOOL result;
    } cases[] = {
        {"method 3", false, 2, 2, 3, TRUE},
        {"method -1", false, 2, 2, -1, TRUE},
        {"method 7", false, 2, 2, 7, TRUE},
        {"no source pixels", true, 2, 2, RESAMPLE_NEAREST, FALSE},
        // width x height x 4 is exactly 2^32: a 32-bit product wraps to 0
        {"65536 x 16384", false, 65536, 16384, RESAMPLE_NEAREST, FALSE},
        {"40000 x 40000 filtered", false, 40000, 40000, RESAMPLE_BILINEAR, FALSE},
        {"40000 x 40000 cubic", false, 40000, 40000, RESAMPLE_BICUBIC, FALSE},
    };
    CLPImage src;
    MakeImage(&src, 4, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLPImage empty, dst;
        MakeImage(&dst, 3, 3);
        EXPECT_EQ(c.result, ResampleImage(c.emptySource ? &empty : &src, &dst, c.w, c.h, c.method));
        ASSERT_EQ(3u, dst.m_nWidth);
        ASSERT_EQ(3u, dst.m_nHeight);
        EXPECT_EQ(ValueAt(2, 2), dst.GetPixel(2, 2));
    }
}

// ---- ResizeDocument ----

// At half size every layer's offset and size are halved, truncated toward zero; the selection
// is gone, the canvas is the background's size and progress is reported layer by layer. The
// document stays locked all through, so the merge thread never sees it half scaled.
TEST(ResizeDocument, ScalesEveryLayerByTheBackgroundsRatio)
{
    for (int method : {RESAMPLE_NEAREST, RESAMPLE_BILINEAR, RESAMPLE_BICUBIC}) {
        SCOPED_TRACE(method);
        CLockDepthDoc doc;
        ASSERT_TRUE(doc.CreateFilled(202, 102, 0xFF808080));
        CLayer* a = doc.InsertNewLayer(0, LAYER_KIND_IMAGE);
        ASSERT_NE(nullptr, a);
        MakeImage(&a->m_Image, 101, 51);
        a->m_x = 101;
        a->m_y = 51;
        CLayer* b = doc.InsertNewLayer(1, LAYER_KIND_IMAGE);
        ASSERT_NE(nullptr, b);
        MakeImage(&b->m_Image, 3, 3);
        b->m_x = -101;
        b->m_y = -51;
        ASSERT_EQ(0, doc.m_SelMask.Create(202, 102));
        ProgressRecorder bar;
        bar.pDoc = &doc;

        ASSERT_TRUE(ResizeDocument(&doc, 101, 51, method, ProgressRecorder::Report));
        EXPECT_EQ(0, doc.m_nDepth);
        ASSERT_EQ(4u, bar.depths.size());
        for (int depth : bar.depths)
            EXPECT_LT(0, depth);
        EXPECT_EQ(101u, doc.GetLayer(0)->m_Image.m_nWidth);
        EXPECT_EQ(51u, doc.GetLayer(0)->m_Image.m_nHeight);
        EXPECT_EQ(50, a->m_x);
        EXPECT_EQ(25, a->m_y);
        EXPECT_EQ(50u, a->m_Image.m_nWidth);
        EXPECT_EQ(25u, a->m_Image.m_nHeight);
        EXPECT_EQ(-50, b->m_x);
        EXPECT_EQ(-25, b->m_y);
        EXPECT_EQ(1u, b->m_Image.m_nWidth);
        EXPECT_EQ(1u, b->m_Image.m_nHeight);
        EXPECT_EQ(101, doc.m_nWidth);
        EXPECT_EQ(51, doc.m_nHeight);
        EXPECT_EQ(nullptr, doc.m_SelMask.m_pData);
        EXPECT_EQ((std::vector<int>{33, 66, 100, 0}), bar.values);
    }
}

// A layer without pixels (which a stored document may hold) only moves with the scale; the
// layers above it are scaled all the same.
TEST(ResizeDocument, ALayerWithoutPixelsOnlyMoves)
{
    CLayerDoc doc;
    ASSERT_TRUE(doc.CreateFilled(202, 102, 0xFF808080));
    CLayer* empty = doc.InsertNewLayer(0, LAYER_KIND_IMAGE);
    ASSERT_NE(nullptr, empty);
    empty->m_Image.Free();
    empty->m_x = 101;
    empty->m_y = -51;
    CLayer* top = doc.InsertNewLayer(1, LAYER_KIND_IMAGE);
    ASSERT_NE(nullptr, top);
    MakeImage(&top->m_Image, 101, 51);
    top->m_x = 11;
    top->m_y = 21;
    ProgressRecorder bar;

    ASSERT_TRUE(ResizeDocument(&doc, 101, 51, RESAMPLE_NEAREST, ProgressRecorder::Report));
    EXPECT_EQ(50, empty->m_x);
    EXPECT_EQ(-25, empty->m_y);
    EXPECT_EQ(nullptr, empty->m_Image.m_pData);
    EXPECT_EQ(50u, top->m_Image.m_nWidth);
    EXPECT_EQ(25u, top->m_Image.m_nHeight);
    EXPECT_EQ(5, top->m_x);
    EXPECT_EQ(10, top->m_y);
    EXPECT_EQ(101, doc.m_nWidth);
    EXPECT_EQ((std::vector<int>{33, 66, 100, 0}), bar.values);
}

// A resize that stops at a layer after the background leaves the layers before it scaled and
// the canvas following the background (not at the old size over a smaller background); one
// that stops at the background changes nothing.
TEST(ResizeDocument, StoppedHalfWayTheCanvasStillFollowsTheBackground)
{
    struct Case {
        const char* what;
        int layerWidth;  // of a layer above a 1 x 1 background; 0: none
        int width, method;
        int canvasWidth;  // afterwards
        bool selectionKept;
    } cases[] = {
        {"unknown method", 0, 4, 7, 1, true},
        // 200000 x 20000 pixels wide: no picture can be that long
        {"a layer too long to scale", 200000, 20000, RESAMPLE_NEAREST, 20000, false},
        // 300000 x 20000: not even a 32-bit number
        {"a layer far too long to scale", 300000, 20000, RESAMPLE_BICUBIC, 20000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLayerDoc doc;
        ASSERT_TRUE(doc.CreateFilled(1, 1, 0xFF808080));
        CLayer* layer = nullptr;
        if (c.layerWidth) {
            layer = doc.InsertNewLayer(0, LAYER_KIND_IMAGE);
            ASSERT_NE(nullptr, layer);
            MakeImage(&layer->m_Image, c.layerWidth, 1);
            layer->m_x = 3;
        }
        ASSERT_EQ(0, doc.m_SelMask.Create(1, 1));
        ProgressRecorder bar;

        EXPECT_FALSE(ResizeDocument(&doc, c.width, 1, c.method, ProgressRecorder::Report));
        EXPECT_EQ((UINT)c.canvasWidth, doc.GetLayer(0)->m_Image.m_nWidth);
        EXPECT_EQ(c.canvasWidth, doc.m_nWidth);
        EXPECT_EQ(1, doc.m_nHeight);
        EXPECT_EQ(c.selectionKept, doc.m_SelMask.m_pData != nullptr);
        if (layer) {
            EXPECT_EQ((UINT)c.layerWidth, layer->m_Image.m_nWidth);
            EXPECT_EQ(3, layer->m_x);
        }
        if (!bar.values.empty()) {
            EXPECT_EQ(0, bar.values.back()) << "the progress ends at 0";
        }
    }
}

}  // namespace
