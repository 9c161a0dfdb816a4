/*
 * Pins down the arithmetic between client pixels and image pixels, calling the geometry functions
 * with plain numbers and no window. The image rectangle says where the picture is drawn, the
 * origin which image point lies at its top-left corner, and the zoom how many client pixels one
 * image pixel takes. The cases fix how fractions are cut, what a small zoom may lose on the way
 * there and back, and where the visible part ends.
 */
#include "core/ViewGeometry.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(ViewGeometry, ClientToImageAtAndJustOutsideTheImageRectangle)
{
    // The corner and the origin differ from zero and from each other on both axes, so a forgotten
    // offset or swapped axes would change the results.
    const RECT imageRect = {10, 20, 410, 320};
    const POINT origin = {7, 5};
    struct Case {
        double zoom;
        int dx, dy;  // client offset from the image rectangle's top-left
        int ix, iy;  // expected image point
    } cases[] = {
        {1.0, 0, 0, 7, 5},         // the corner is exactly the origin
        {2.0, 0, 0, 7, 5},
        {0.5, 0, 0, 7, 5},
        {0.3333333, 0, 0, 7, 5},
        {1.0, -1, -1, 7, 5},       // trunc(-1 + 0.5) = 0
        {2.0, -1, -1, 7, 5},
        {4.0, -1, -1, 7, 5},
        {1.0, -2, -2, 6, 4},       // trunc(-1.5) = -1
        {2.0, 5, 3, 10, 7},        // 5 / 2 + 0.5 = 3; 3 / 2 + 0.5 = 2
        {0.5, 5, 3, 17, 11},       // 10.5 -> 10; 6.5 -> 6
        {0.3333333, 100, 1, 307, 8},
    };
    for (const Case& c : cases) {
        const POINT p = ClientToImagePoint(imageRect.left + c.dx, imageRect.top + c.dy, imageRect, c.zoom, origin);
        EXPECT_EQ(c.ix, p.x) << c.zoom << " " << c.dx;
        EXPECT_EQ(c.iy, p.y) << c.zoom << " " << c.dy;
    }
}

TEST(ViewGeometry, ImageToClientAndBackStaysWithinHalfAScreenPixel)
{
    const RECT imageRect = {3, 4, 603, 404};
    const POINT origin = {120, 80};
    for (double zoom : {1.0, 0.5, 2.0, 0.3333333, 3.7}) {
        for (int x = 120; x < 400; x += 13) {
            const int y = 80 + x / 3;
            const POINT c = ImageToClientPoint(x, y, imageRect, zoom, origin);
            const POINT back = ClientToImagePoint(c.x, c.y, imageRect, zoom, origin);
            // at zoom 1 or more every image pixel has its own client pixel
            const int slack = zoom >= 1 ? 0 : (int)(1 / zoom);
            // Below zoom 1 several image pixels share a client pixel: the slack is 2 at zoom 0.5
            // and 3 at 0.3333333.
            EXPECT_LE(std::abs(back.x - x), slack) << zoom << " " << x;
            EXPECT_LE(std::abs(back.y - y), slack) << zoom << " " << x;
        }
    }
    // The origin lands on the rectangle's left edge, 3, since its offset of 0 stays 0 at this
    // zoom.
    EXPECT_EQ(3, ImageToClientPoint(120, 80, imageRect, 2.5, origin).x);
    EXPECT_EQ(ZoomedLength(333, 0.5), 167);  // trunc(166.5 + 0.5)
    EXPECT_EQ(ZoomedLength(0, 3.0), 0);
}

TEST(ViewGeometry, VisibleRectangleIsClippedToThePicture)
{
    struct Case {
        POINT origin;
        // A zoom of 0 is expected to give an all-zero rectangle.
        double zoom;
        int bw, bh;
        // Right and bottom are exclusive: 50 pixels from 0 end at 50.
        RECT want;
    } cases[] = {
        {{0, 0}, 1.0, 50, 40, {0, 0, 50, 40}},
        {{90, 70}, 1.0, 50, 40, {90, 70, 100, 80}},  // clipped to a 100 x 80 picture
        {{10, 10}, 2.0, 51, 41, {10, 10, 35, 30}},   // 51 / 2 = 25, 41 / 2 = 20
        {{0, 0}, 0.25, 10, 10, {0, 0, 40, 40}},
        {{5, 5}, 32.0, 16, 16, {5, 5, 6, 6}},        // less than a pixel still shows one
        {{100, 0}, 1.0, 10, 10, {100, 0, 100, 10}},  // outside: empty
        {{0, 0}, 0.0, 10, 10, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const RECT r = VisibleImageRect(c.origin, c.zoom, c.bw, c.bh, 100, 80);
        EXPECT_EQ(c.want.left, r.left);
        EXPECT_EQ(c.want.top, r.top);
        EXPECT_EQ(c.want.right, r.right) << c.zoom;
        EXPECT_EQ(c.want.bottom, r.bottom) << c.zoom;
    }
}
