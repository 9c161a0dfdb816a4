// Writers: lossless round trips, JPEG quality, chroma sampling and resolution, and failures
// that must leave no file behind.
#include "tests/lpimg/CodecTestUtil.h"

#include <algorithm>
#include <cstring>
#include <functional>

using namespace codectest;

namespace {

using SaveFn = std::function<int(CLPImageCodec&, const std::string&, const CLPImage*)>;

// Both wrappers have the SaveFn signature, so one table can hold either entry point and a loop can
// call them alike.
int ViaSaveFile(CLPImageCodec& c, const std::string& p, const CLPImage* img) { return c.SaveFile(p.c_str(), img); }
int ViaSaveWithAlpha(CLPImageCodec& c, const std::string& p, const CLPImage* img)
{
    return c.SaveFileWithAlpha(p.c_str(), img);
}

// One writer under test; the extension in name picks the format when save goes through SaveFile.
struct RoundTrip {
    const char* name;
    SaveFn save;
    // When false, the picture is expected to read back with alpha 255 everywhere, whatever was
    // written.
    bool keepsAlpha;
    UINT kind;
};

// The mixed-case extensions check that the format is chosen without regard to case.
const RoundTrip kRoundTrips[] = {
    {"rt.bmp", ViaSaveFile, false, LPKIND_BMP},
    {"rt.tif", ViaSaveFile, true, LPKIND_TIFF},
    {"rt2.TIFF", ViaSaveFile, true, LPKIND_TIFF},
    {"rt.Tga", ViaSaveFile, true, LPKIND_TGA},
    {"rt.png", ViaSaveWithAlpha, true, LPKIND_PNG},
    {"rt2.png", ViaSaveFile, true, LPKIND_PNG},
};

TEST(RoundTrip, LosslessWritersGiveBackEveryPixel)
{
    // MakeNoise steps alpha by one per pixel, so 61x53 (3233 pixels) and 3x200 (600) both run
    // through all 256 values, while 1x1 holds only alpha 0.
    const struct {
        int w, h;
    } sizes[] = {{1, 1}, {61, 53}, {3, 200}};
    for (const RoundTrip& rt : kRoundTrips) {
        for (const auto& sz : sizes) {
            SCOPED_TRACE(std::string(rt.name) + " " + std::to_string(sz.w) + "x" + std::to_string(sz.h));
            CLPImage src, back;
            MakeNoise(&src, sz.w, sz.h, (uint32_t)(sz.w * 7 + sz.h));
            const std::string path = testutil::ScratchPath(rt.name);
            CLPImageCodec codec;
            ASSERT_NE(rt.save(codec, path, &src), 0);
            EXPECT_EQ(CLPImageCodec::GetFileType(path.c_str()), rt.kind);
            ASSERT_TRUE(Load(path, &back));
            ASSERT_EQ(back.m_nWidth, src.m_nWidth);
            ASSERT_EQ(back.m_nHeight, src.m_nHeight);
            int bad = 0;
            for (int y = 0; y < sz.h; ++y) {
                for (int x = 0; x < sz.w; ++x) {
                    const CPixel a = src.GetPixel2(x, y), b = back.GetPixel2(x, y);
                    const int wantAlpha = rt.keepsAlpha ? a.alpha : 255;
                    // Alpha has its own test because the BMP entry loses it: its row can pass only
                    // if != leaves alpha out. The counter restarts for each picture and silences
                    // reports after the third bad pixel.
                    if ((a != b || b.alpha != wantAlpha) && ++bad <= 3)
                        ADD_FAILURE() << "at " << x << "," << y << " wrote " << std::hex << a.Value() << " read "
                                      << b.Value();
                }
            }
        }
    }
}

// The PNG writer deflates pieces of rows apart and joins them: pictures of many pieces (more
// than it holds at once), of rows longer than a piece, and rows that repeat two rows
// later, so that a piece's deflate refers back into the rows of the piece before it.
TEST(RoundTrip, PngInPiecesGivesBackEveryPixel)
{
    // In bytes of raster these are 8.4 million in all, then 262,140 in a single row, then 9000
    // rows of only 20 each.
    const struct {
        int w, h;
    } sizes[] = {{3000, 700}, {65535, 3}, {5, 9000}};
    for (const auto& sz : sizes) {
        SCOPED_TRACE(std::to_string(sz.w) + "x" + std::to_string(sz.h));
        CLPImage src, back;
        MakeNoise(&src, sz.w, sz.h, (uint32_t)sz.w);
        // Rows must be copied in ascending order, since copies feed later copies: rows 2, 4, 6 and
        // 8 all become row 0, row 9 keeps its own noise, and row 11 then repeats row 9.
        for (int y = 2; y < sz.h; ++y)
            if (y % 9 != 0)
                memcpy(src.GetBuffer(0, y), src.GetBuffer(0, y - 2), (size_t)sz.w * 4);
        const std::string path = testutil::ScratchPath("pieces.png");
        CLPImageCodec codec;
        ASSERT_NE(codec.SaveFileWithAlpha(path.c_str(), &src), 0);
        ASSERT_TRUE(Load(path, &back));
        ASSERT_EQ(back.m_nWidth, src.m_nWidth);
        ASSERT_EQ(back.m_nHeight, src.m_nHeight);
        // Compares all four bytes of each pixel, so colour under alpha 0 must survive too. The
        // rows are taken to lie back to back, w * 4 bytes each.
        EXPECT_EQ(memcmp(back.m_pData, src.m_pData, (size_t)sz.w * sz.h * 4), 0);
    }
}

// The colour under every alpha value survives, down to alpha 0 and 1, and on the fixture's
// own pattern too.
TEST(RoundTrip, PartialAlphaPatternSurvivesExactly)
{
    CLPImage pattern;
    ASSERT_TRUE(Load(testutil::FixturePath("png_rgba.png"), &pattern));
    for (const RoundTrip& rt : kRoundTrips) {
        if (!rt.keepsAlpha)
            continue;
        CLPImage back;
        const std::string path = testutil::ScratchPath(rt.name);
        CLPImageCodec codec;
        ASSERT_NE(rt.save(codec, path, &pattern), 0) << rt.name;
        ASSERT_TRUE(Load(path, &back)) << rt.name;
        // Tolerance 0 and the default colourFromAlpha of 0 make this compare colour even at (4,0),
        // whose alpha is 0, and at (4,1), whose alpha is 1.
        EXPECT_TRUE(PixelsMatch(back, 5, 4, Pattern, 0)) << rt.name;
    }
}

// ---- JPEG ----

// Smooth colour ramps over a partly transparent picture.
void MakeRamp(CLPImage* img, int w, int h)
{
    ASSERT_EQ(img->Create((UINT)w, (UINT)h), 0);
    // The ramps stay smooth only while no channel wraps its byte: alpha reaches 255 at x = 51,
    // green at y = 51, and blue falls to 3 at x = 63. At 48x40 red peaks at 40 + 2 * 86 = 212.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img->PutPixel(x, y, CPixel::FromBGRA((BYTE)(255 - 4 * x), (BYTE)(5 * y), (BYTE)(40 + 2 * (x + y)),
                                                 (BYTE)(x * 5)));
}

// Returns the file's bytes rather than its path, because the next call with the same name
// overwrites the file. The checks are EXPECT since gtest's ASSERT macros need a void function.
Bytes SaveJpeg(const CLPImage& img, int quality, int dpi, const char* name = "q.jpg")
{
    const std::string path = testutil::ScratchPath(name);
    CLPImageCodec codec;
    EXPECT_NE(codec.SaveJpegFile(path.c_str(), &img, quality, dpi), 0) << "quality " << quality;
    Bytes b;
    EXPECT_TRUE(testutil::ReadFileBytes(path, &b));
    return b;
}

TEST(Jpeg, RoundTripStaysCloseAndOpaque)
{
    CLPImage src, back;
    MakeRamp(&src, 48, 40);
    SaveJpeg(src, 95, 72, "ramp.jpg");
    ASSERT_TRUE(Load(testutil::ScratchPath("ramp.jpg"), &back));
    ASSERT_EQ(back.m_nWidth, 48u);
    ASSERT_EQ(back.m_nHeight, 40u);
    int worst = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 48; ++x) {
            const CPixel a = src.GetPixel2(x, y), b = back.GetPixel2(x, y);
            worst = std::max({worst, std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
            // JPEG stores no alpha, so the source's 0 to 235 must come back as 255.
            ASSERT_EQ(b.alpha, 255) << x << "," << y;
        }
    }
    EXPECT_LE(worst, 8);
}

TEST(Jpeg, HigherQualityMakesLargerFiles)
{
    CLPImage img;
    ASSERT_EQ(img.Create(64, 64), 0);
    // Noise of 0 to 63 on red gives fine detail for coarse quantisation to discard; smooth ramps
    // alone would separate the file sizes less.
    Lcg rnd(99);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            img.PutPixel(x, y, CPixel::FromBGRA((BYTE)(x * 4), (BYTE)(y * 4), (BYTE)(128 + rnd.Next() / 4), 255));
    const size_t q10 = SaveJpeg(img, 10, 72).size(), q50 = SaveJpeg(img, 50, 72).size(),
                 q95 = SaveJpeg(img, 95, 72).size();
    EXPECT_LT(q10, q50);
    EXPECT_LT(q50, q95);
}

// Sampling factors of the frame's three components, as stored in SOF0.
std::vector<int> Sampling(const Bytes& b)
{
    // From the 0xFF byte, the component count is at +9, followed by three bytes per component: id,
    // sampling, table number. Sampling packs horizontal and vertical factors into one byte, so
    // 0x22 is 2x2. A missing SOF0 or another component count gives an empty list.
    const size_t sof = FindJpegMarker(b, 0xC0);
    if (!sof || b[sof + 9] != 3)
        return {};
    return {b[sof + 11], b[sof + 14], b[sof + 17]};
}

// All quantisation table segments, in file order.
Bytes QuantTables(const Bytes& b)
{
    Bytes out;
    // A segment's length counts its own two bytes but not the marker, hence the extra 2: a length
    // of 67 means 69 bytes copied. The walk stops at 0xDA, where the scan begins.
    for (size_t p = 2; p + 4 <= b.size() && b[p] == 0xFF && b[p + 1] != 0xDA; p += 2 + Be16(b, p + 2))
        if (b[p + 1] == 0xDB)
            out.insert(out.end(), b.begin() + (ptrdiff_t)p, b.begin() + (ptrdiff_t)(p + 2 + Be16(b, p + 2)));
    return out;
}

TEST(Jpeg, QualityAbove100MeansFullChromaAtQualityLess100)
{
    CLPImage img;
    MakeRamp(&img, 32, 24);
    const std::vector<int> subsampled = {0x22, 0x11, 0x11}, full = {0x11, 0x11, 0x11};
    // The quality for sameTablesAs is the case's own minus 100, so 190 must quantise exactly as 90
    // does. The sampling references point at the two vectors above.
    const struct {
        int quality;
        const std::vector<int>& sampling;
        int sameTablesAs;  // 0: nothing to compare
    } cases[] = {{1, subsampled, 0},   {90, subsampled, 0}, {100, subsampled, 0},
                 {101, full, 1},       {190, full, 90},     {200, full, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quality);
        const Bytes b = SaveJpeg(img, c.quality, 72);
        EXPECT_EQ(Sampling(b), c.sampling);
        if (c.sameTablesAs) {
            EXPECT_EQ(QuantTables(b), QuantTables(SaveJpeg(img, c.sameTablesAs, 72, "ref.jpg")));
        }
    }
}

TEST(Jpeg, ResolutionIsTheJfifDensityInDotsPerInch)
{
    CLPImage img;
    MakeRamp(&img, 8, 8);
    for (int dpi : {72, 300, 1200}) {
        const Bytes b = SaveJpeg(img, 80, dpi);
        const size_t app0 = FindJpegMarker(b, 0xE0);
        ASSERT_NE(app0, 0u);
        // The explicit length 5 keeps the terminating zero, which is part of the identifier.
        ASSERT_EQ(std::string(b.begin() + (ptrdiff_t)app0 + 4, b.begin() + (ptrdiff_t)app0 + 9), std::string("JFIF\0", 5));
        EXPECT_EQ(b[app0 + 11], 1) << "units: dots per inch";
        // The two bytes between identifier and unit are the version. Densities are big-endian, and
        // 300 (0x012C) and 1200 need both bytes, so swapped order would show.
        EXPECT_EQ((int)Be16(b, app0 + 12), dpi);
        EXPECT_EQ((int)Be16(b, app0 + 14), dpi);
    }
}

// ---- failures ----

struct Writer {
    const char* name;
    SaveFn save;
};

// The last two entries take SaveJpegFile through both chroma modes, 80 subsampled and 180 full.
const Writer kWriters[] = {
    {"w.bmp", ViaSaveFile},
    {"w.tif", ViaSaveFile},
    {"w.tga", ViaSaveFile},
    {"w.png", ViaSaveFile},
    {"w.jpg", ViaSaveFile},
    {"wa.png", ViaSaveWithAlpha},
    {"wj.jpg", [](CLPImageCodec& c, const std::string& p, const CLPImage* img) { return c.SaveJpegFile(p.c_str(), img, 80, 96); }},
    {"wk.jpg", [](CLPImageCodec& c, const std::string& p, const CLPImage* img) { return c.SaveJpegFile(p.c_str(), img, 180, 96); }},
};

TEST(Save, FailuresReturnZeroAndLeaveNoFile)
{
    // img is valid, so a failed save with it must come from the path or the name; none has no
    // pixels.
    CLPImage img, none;
    MakeNoise(&img, 7, 5, 3);
    const int openFiles = testutil::OpenFileCount();
    for (const Writer& w : kWriters) {
        CLPImageCodec codec;
        const std::string missing = testutil::ScratchPath("no-such-folder/") + w.name;
        EXPECT_EQ(w.save(codec, missing, &img), 0) << missing;
        EXPECT_FALSE(testutil::FileExists(missing)) << missing;

        const std::string path = testutil::ScratchPath(std::string("empty-") + w.name);
        EXPECT_EQ(w.save(codec, path, &none), 0) << "image without pixels, " << w.name;
        EXPECT_EQ(w.save(codec, path, nullptr), 0) << "no image, " << w.name;
        EXPECT_FALSE(testutil::FileExists(path)) << path;
    }
    CLPImageCodec codec;
    // An unknown extension, no extension and an empty one: SaveFile has no format to choose.
    for (const char* name : {"picture.xyz", "picture", "picture."}) {
        const std::string path = testutil::ScratchPath(name);
        EXPECT_EQ(codec.SaveFile(path.c_str(), &img), 0) << name;
        EXPECT_FALSE(testutil::FileExists(path)) << name;
    }
    EXPECT_EQ(codec.SaveFile(nullptr, &img), 0);
    EXPECT_EQ(codec.SaveFileWithAlpha(nullptr, &img), 0);
    EXPECT_EQ(codec.SaveJpegFile(nullptr, &img, 80, 72), 0);
    // A negative count means the number of open files could not be had, so the handle leak check
    // is skipped.
    if (openFiles >= 0) {
        EXPECT_EQ(testutil::OpenFileCount(), openFiles);
    }
}

}  // namespace
