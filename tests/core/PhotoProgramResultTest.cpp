// The photo program's picture taken into the layer it was made from: every colour without a
// selection, blended by the selection's value with one, the layer's transparency never touched.
#include "core/PhotoProgramResult.h"

#include <gtest/gtest.h>

namespace {

// A 4 x 3 layer at (ox, oy) of one colour, its alpha different in each pixel.
void MakeLayer(CLayer* layer, int ox, int oy)
{
    ASSERT_EQ(0, layer->m_Image.Create(4, 3));
    layer->m_x = ox;
    layer->m_y = oy;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            layer->m_Image.PutPixel(x, y, CPixel::FromBGRA(100, 50, 10, (BYTE)(20 * (y * 4 + x) + 5)));
}

void MakeResult(CLPImage* result, UINT w, UINT h)
{
    ASSERT_EQ(0, result->Create(w, h));
    for (UINT i = 0; i < w * h; ++i)
        result->m_pData[i] = CPixel::FromBGRA(200, 250, 0, 0);
}

TEST(PhotoProgramResult, WithoutASelectionEveryColourIsTakenAndTheAlphaKept)
{
    CLayer layer;
    MakeLayer(&layer, 0, 0);
    CLPImage result;
    MakeResult(&result, 4, 3);
    CLPChannel none;
    ASSERT_TRUE(ApplyPhotoProgramResult(&layer, &result, &none));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(CPixel::FromBGRA(200, 250, 0, (BYTE)(20 * (y * 4 + x) + 5)).Value(), layer.m_Image.GetPixel(x, y))
                << x << "," << y;
}

// The layer lies at (-1, 1) on a 5 x 3 canvas: its first column and its last row are off the
// canvas and keep their colour; inside, each pixel blends by the selection's value there.
TEST(PhotoProgramResult, ASoftSelectionBlendsByItsValueAtTheCanvasPlace)
{
    CLayer layer;
    MakeLayer(&layer, -1, 1);
    CLPImage result;
    MakeResult(&result, 4, 3);
    CLPChannel sel;
    ASSERT_EQ(0, sel.Create(5, 3));
    const BYTE values[3][5] = {{255, 255, 255, 255, 255}, {9, 0, 128, 255, 1}, {77, 255, 51, 0, 200}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            *sel.GetPixelPtr(x, y) = values[y][x];
    ASSERT_TRUE(ApplyPhotoProgramResult(&layer, &result, &sel));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const int cx = x - 1, cy = y + 1;
            const int m = (cx >= 0 && cy < 3) ? values[cy][cx] : 0;
            const BYTE alpha = (BYTE)(20 * (y * 4 + x) + 5);
            const CPixel want = CPixel::FromBGRA((BYTE)((200 * m + 100 * (255 - m)) / 255), (BYTE)((250 * m + 50 * (255 - m)) / 255),
                                                 (BYTE)((0 * m + 10 * (255 - m)) / 255), alpha);
            EXPECT_EQ(want.Value(), layer.m_Image.GetPixel(x, y)) << x << "," << y << " m " << m;
        }
    // one value worked out by hand: 128 between 100 and 200 truncates to 150
    EXPECT_EQ(150, layer.m_Image.GetPixel2(3, 0).blue);
}

TEST(PhotoProgramResult, AResultOfAnotherSizeChangesNothing)
{
    for (UINT w : {3u, 5u}) {
        CLayer layer;
        MakeLayer(&layer, 0, 0);
        const CPixel before = layer.m_Image.GetPixel2(1, 1);
        CLPImage result;
        MakeResult(&result, w, 3);
        EXPECT_FALSE(ApplyPhotoProgramResult(&layer, &result, nullptr));
        EXPECT_EQ(before.Value(), layer.m_Image.GetPixel(1, 1));
    }
}

}  // namespace
