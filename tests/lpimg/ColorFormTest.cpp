// The HSB and YUV pixel forms.
#include "lpimg/Hue.h"
#include "tests/lpimg/CodecTestUtil.h"

#include <algorithm>

using namespace codectest;

namespace {

CPixel Px(int r, int g, int b, int a = 255) { return CPixel::FromBGRA((BYTE)b, (BYTE)g, (BYTE)r, (BYTE)a); }

// Largest channel difference after going to a form and back, over a sweep of the cube.
template <typename To, typename Back>
int WorstRoundTrip(To to, Back back, int step)
{
    int worst = 0;
    for (int r = 0; r < 256; r += step) {
        for (int g = 0; g < 256; g += step) {
            std::vector<CPixel> row;
            for (int b = 0; b < 256; b += step)
                row.push_back(Px(r, g, b, (r + b) & 255));
            std::vector<CPixel> conv = row;
            to(conv.data(), (int)conv.size());
            back(conv.data(), (int)conv.size());
            for (size_t i = 0; i < row.size(); ++i) {
                EXPECT_EQ(conv[i].alpha, row[i].alpha);
                worst = std::max({worst, std::abs(conv[i].red - row[i].red), std::abs(conv[i].green - row[i].green),
                                  std::abs(conv[i].blue - row[i].blue)});
            }
        }
    }
    return worst;
}

TEST(Hsb, KeyColoursGiveTheirHueSaturationAndBrightness)
{
    const struct {
        int r, g, b;
        int bri, sat, hue;  // hue -1: not defined for greys
    } cases[] = {
        // pure colours sit at mid brightness with full saturation; saturation is the spread
        {255, 0, 0, 128, 255, 0},   {0, 255, 0, 128, 255, 85},  {0, 0, 255, 128, 255, 170},
        {128, 0, 0, 64, 128, 0},    {0, 60, 0, 30, 60, 85},     {100, 100, 100, 100, 0, -1},
        {255, 255, 255, 255, 0, -1}, {0, 0, 0, 0, 0, -1},
        {255, 128, 128, 192, 127, 0}, {40, 40, 80, 60, 40, 170},
        {213, 215, 218, 216, 5, -1},  // off-white with a cool cast: barely saturated
    };
    for (const auto& c : cases) {
        CPixel p = Px(c.r, c.g, c.b, 33);
        CLPImageCodec::RGB2HSB(&p, 1);
        SCOPED_TRACE(::testing::Message() << c.r << "," << c.g << "," << c.b);
        EXPECT_EQ(p.blue, c.bri);  // byte 0
        EXPECT_EQ(p.green, c.sat); // byte 1
        if (c.hue >= 0) {
            EXPECT_EQ(p.red, c.hue);  // byte 2
        }
        EXPECT_EQ(p.alpha, 33);
    }
}

// The hue's division is a multiply: the same quotient as dividing, for every colour.
TEST(Hsb, HueOfEveryColourAsByDivision)
{
    for (int r = 0; r < 256; ++r)
        for (int g = 0; g < 256; ++g)
            for (int b = 0; b < 256; ++b) {
                const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
                int want = 0;
                if (mx != mn) {
                    const int d = 6 * (mx - mn);
                    want = r == mx ? (g - b) * 255 / d : g == mx ? (b - r) * 255 / d + 85 : (r - g) * 255 / d - 86;
                }
                ASSERT_EQ(want & 255, lpimg::HueByte(r, g, b)) << r << "," << g << "," << b;
            }
}

TEST(Hsb, HueBytesOfManyPixelsAsOneAtATime)
{
    // every colour, each slice from a different start and with a different count
    std::vector<CPixel> in(65536 + 16);
    std::vector<BYTE> hues(in.size());
    for (int hi = 0; hi < 256; ++hi) {
        for (int i = 0; i < 65536; ++i)
            in[i] = CPixel::FromBGRA((BYTE)i, (BYTE)(i >> 8), (BYTE)hi, (BYTE)(i * 5));
        const int start = hi % 8, count = 65536 - (hi % 11);
        std::fill(hues.begin(), hues.end(), (BYTE)0x5a);
        lpimg::HueBytes(in.data() + start, count, hues.data() + start);
        for (int i = 0; i < (int)in.size(); ++i) {
            const bool done = i >= start && i < start + count;
            ASSERT_EQ(hues[i], done ? lpimg::HueByte(in[i].red, in[i].green, in[i].blue) : 0x5a) << "slice " << hi << " pixel " << i;
        }
    }
}

TEST(Hsb, BackToRgbComesClose)
{
    // The hue byte is truncated and the brightness byte stands for two sums, so a step of
    // each is lost; the inverse aims at the middle of those steps, which keeps every channel
    // within 3 levels.
    EXPECT_LE(WorstRoundTrip(CLPImageCodec::RGB2HSB, CLPImageCodec::HSB2RGB, 3), 3);
    // Primaries and greys need no hue in between: they come back exactly.
    std::vector<CPixel> exact = {Px(255, 0, 0), Px(0, 255, 0), Px(0, 0, 255), Px(0, 0, 0), Px(77, 77, 77),
                                 Px(255, 255, 255), Px(90, 0, 0)};
    std::vector<CPixel> conv = exact;
    CLPImageCodec::RGB2HSB(conv.data(), (int)conv.size());
    CLPImageCodec::HSB2RGB(conv.data(), (int)conv.size());
    for (size_t i = 0; i < exact.size(); ++i)
        EXPECT_EQ(conv[i].Value(), exact[i].Value()) << i;
}

TEST(Yuv, LumaAndColourDifferencesLandInTheirBytes)
{
    std::vector<CPixel> p = {Px(255, 255, 255, 5), Px(0, 0, 0, 6), Px(128, 128, 128, 7), Px(255, 0, 0), Px(0, 0, 255)};
    CLPImageCodec::RGB2YUV(p.data(), (int)p.size());
    EXPECT_EQ(p[0].red, 255);  // byte 2: luma
    EXPECT_EQ(p[1].red, 0);
    for (int i = 0; i < 3; ++i) {  // greys carry no colour difference
        EXPECT_EQ(p[i].blue, 128) << i;
        EXPECT_EQ(p[i].green, 128) << i;
        EXPECT_EQ(p[i].alpha, 5 + i);
    }
    EXPECT_EQ(p[2].red, 128);
    // red drives V (byte 1) up and U (byte 0) down; blue the other way round
    EXPECT_GT(p[3].green, 200);
    EXPECT_LT(p[3].blue, 128);
    EXPECT_GT(p[4].blue, 200);
    EXPECT_LT(p[4].green, 128);
}

TEST(Yuv, BackToRgbIsNearlyExact)
{
    EXPECT_LE(WorstRoundTrip(CLPImageCodec::RGB2YUV, CLPImageCodec::YUV2RGB, 3), 2);
}

// The integer forms one pixel at a time, as first written: the conversions must give
// exactly these bytes for every colour, however many pixels they take at once.
CPixel YuvOf(CPixel p)
{
    const int r = p.red, g = p.green, b = p.blue;
    const int u = (-43 * r - 85 * g + 128 * b + 32768 + 128) >> 8;
    const int v = (128 * r - 107 * g - 21 * b + 32768 + 128) >> 8;
    auto clamp = [](int x) { return (BYTE)(x < 0 ? 0 : (x > 255 ? 255 : x)); };
    return CPixel::FromBGRA(clamp(u), clamp(v), (BYTE)((77 * r + 150 * g + 29 * b + 128) >> 8), p.alpha);
}

CPixel RgbOf(CPixel p)
{
    const int y = p.red, u = p.blue - 128, v = p.green - 128;
    auto clamp = [](int x) { return (BYTE)(x < 0 ? 0 : (x > 255 ? 255 : x)); };
    return CPixel::FromBGRA(clamp(y + ((454 * u + 128) >> 8)), clamp(y - ((88 * u + 183 * v - 128) >> 8)),
                            clamp(y + ((359 * v + 128) >> 8)), p.alpha);
}

TEST(Yuv, EveryColourBothWaysAsOnePixelAtATime)
{
    // All 256 x 256 values of bytes 0 and 1 for each value of byte 2, the alpha varying; each
    // slice converted from a different start and with a different count, so that the pixels
    // meet every position in a group of several and the last ones a shorter group.
    std::vector<CPixel> in(65536 + 16), out;
    for (int hi = 0; hi < 256; ++hi) {
        for (int i = 0; i < 65536; ++i)
            in[i] = CPixel::FromBGRA((BYTE)i, (BYTE)(i >> 8), (BYTE)hi, (BYTE)(i * 7 + hi));
        const int start = hi % 8, count = 65536 - (hi % 13);
        out.assign(in.begin(), in.end());
        CLPImageCodec::RGB2YUV(out.data() + start, count);
        for (int i = 0; i < (int)in.size(); ++i) {
            const bool converted = i >= start && i < start + count;
            ASSERT_EQ(out[i].Value(), converted ? YuvOf(in[i]).Value() : in[i].Value()) << "to YUV, slice " << hi << " pixel " << i;
        }
        out.assign(in.begin(), in.end());
        CLPImageCodec::YUV2RGB(out.data() + start, count);
        for (int i = 0; i < (int)in.size(); ++i) {
            const bool converted = i >= start && i < start + count;
            ASSERT_EQ(out[i].Value(), converted ? RgbOf(in[i]).Value() : in[i].Value()) << "to RGB, slice " << hi << " pixel " << i;
        }
    }
}

TEST(Yuv, WholeImageFormsConvertEveryPixel)
{
    CLPImage img, ref;
    MakeNoise(&img, 5, 3, 11);
    ASSERT_TRUE(ref.DuplicateFrom(&img));
    CLPImageCodec::RGBToYUV(&img);
    std::vector<CPixel> expect(ref.m_pData, ref.m_pData + 15);
    CLPImageCodec::RGB2YUV(expect.data(), 15);
    for (int i = 0; i < 15; ++i)
        ASSERT_EQ(img.m_pData[i].Value(), expect[i].Value()) << i;
    CLPImageCodec::YUVToRGB(&img);
    for (int i = 0; i < 15; ++i) {
        EXPECT_LE(img.m_pData[i] - ref.m_pData[i], 6) << i;
        EXPECT_EQ(img.m_pData[i].alpha, ref.m_pData[i].alpha);
    }
    // nothing to convert: no crash
    CLPImage none;
    CLPImageCodec::RGBToYUV(&none);
    CLPImageCodec::YUVToRGB(nullptr);
}

}  // namespace
