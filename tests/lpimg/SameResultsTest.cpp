// The native and the Windows builds must compute the same bytes: every conversion, the
// resampler and our own encoders are fingerprinted here against one set of constants, which
// both builds check.
#include "lpimg/LPImageCodec.h"
#include "tests/common/TestUtil.h"
#include "tests/common/Fingerprint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using testutil::ExpectFingerprint;
using testutil::Fnv;

namespace {

uint64_t FnvImage(const CLPImage& img)
{
    return testutil::FnvRaster(img, 4);
}

uint64_t FnvFile(const std::string& path)
{
    std::vector<unsigned char> bytes;
    EXPECT_TRUE(testutil::ReadFileBytes(path, &bytes)) << path;
    return Fnv(bytes.data(), bytes.size());
}

// A photograph-like pattern: smooth gradients with deterministic noise and an alpha ramp.
void MakePattern(CLPImage* img, UINT w, UINT h)
{
    ASSERT_EQ(0, img->Create(w, h));
    uint32_t seed = 12345;
    for (UINT y = 0; y < h; ++y) {
        for (UINT x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            int noise = (int)((seed >> 16) & 31) - 16;
            auto clamp = [](int v) { return (BYTE)(v < 0 ? 0 : (v > 255 ? 255 : v)); };
            img->PutPixel((int)x, (int)y,
                          CPixel::FromBGRA(clamp((int)(x * 255 / w) + noise), clamp((int)(y * 255 / h) - noise),
                                           clamp((int)((x + y) * 127 / (w + h)) + noise / 2),
                                           (BYTE)((x * 7 + y * 3) & 255)));
        }
    }
}

}  // namespace

TEST(SameResults, PixelForms)
{
    std::vector<CPixel> sweep;
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 15)
            for (int b = 0; b < 256; b += 15)
                sweep.push_back(CPixel::FromBGRA((BYTE)b, (BYTE)g, (BYTE)r, (BYTE)(r ^ g)));
    std::vector<CPixel> hsb = sweep;
    CLPImageCodec::RGB2HSB(hsb.data(), (int)hsb.size());
    ExpectFingerprint("RGB2HSB", Fnv(hsb.data(), hsb.size() * 4), 0x6211718be99b0a5eull);
    CLPImageCodec::HSB2RGB(hsb.data(), (int)hsb.size());
    ExpectFingerprint("HSB2RGB", Fnv(hsb.data(), hsb.size() * 4), 0x3aa4d22d27834cc3ull);
    std::vector<CPixel> yuv = sweep;
    CLPImageCodec::RGB2YUV(yuv.data(), (int)yuv.size());
    ExpectFingerprint("RGB2YUV", Fnv(yuv.data(), yuv.size() * 4), 0x80c124d3d8ce97cull);
    CLPImageCodec::YUV2RGB(yuv.data(), (int)yuv.size());
    ExpectFingerprint("YUV2RGB", Fnv(yuv.data(), yuv.size() * 4), 0xb5cf62b37938553bull);
}

TEST(SameResults, ResampleAndEncoders)
{
    CLPImage src;
    MakePattern(&src, 37, 23);
    CLPImageCodec codec;
    CLPImage small, large;
    ASSERT_EQ(1, codec.Resample(&src, &small, 16, 11, 1));
    ASSERT_EQ(1, codec.Resample(&src, &large, 80, 50, 1));
    ExpectFingerprint("resample down", FnvImage(small), 0x65f32d16fca09f41ull);
    ExpectFingerprint("resample up", FnvImage(large), 0xfd6d72a9d5c53032ull);

    // The outside libraries' encoders: what they write may change with a new version of the
    // library without any fault of ours, so their files are checked by decoding them again.
    // The lossless ones give back every colour; PNG with alpha keeps the alpha too.
    struct Lossless {
        const char* file;
        bool withAlpha;
    };
    for (const Lossless& c : {Lossless{"same.png", true}, Lossless{"same.tif", false}}) {
        std::string path = testutil::ScratchPath(c.file);
        const int ok = c.withAlpha ? codec.SaveFileWithAlpha(path.c_str(), &src) : codec.SaveFile(path.c_str(), &src);
        ASSERT_EQ(1, ok) << c.file;
        CLPImage back;
        ASSERT_EQ(1, codec.LoadFile(path.c_str(), &back)) << c.file;
        ASSERT_EQ(src.m_nWidth, back.m_nWidth) << c.file;
        ASSERT_EQ(src.m_nHeight, back.m_nHeight) << c.file;
        for (size_t i = 0; i < (size_t)src.m_nWidth * src.m_nHeight; ++i) {
            const CPixel a = src.m_pData[i], b = back.m_pData[i];
            ASSERT_TRUE(a == b && (!c.withAlpha || a.alpha == b.alpha)) << c.file << " pixel " << i;
        }
    }
    // JPEG comes back close, and closer at the higher quality (above 100 counts as 100); the
    // noise of the pattern and the halved colour resolution keep it a few levels off.
    struct Jpeg {
        const char* file;
        int quality;
        double maxMeanError;
    };
    double lastError = 1e9;
    for (const Jpeg& c : {Jpeg{"same75.jpg", 75, 8.0}, Jpeg{"same150.jpg", 150, 7.0}}) {
        std::string path = testutil::ScratchPath(c.file);
        ASSERT_EQ(1, codec.SaveJpegFile(path.c_str(), &src, c.quality, 72)) << c.file;
        EXPECT_EQ((UINT)LPKIND_JPEG, CLPImageCodec::GetFileType(path.c_str())) << c.file;
        CLPImage back;
        ASSERT_EQ(1, codec.LoadFile(path.c_str(), &back)) << c.file;
        ASSERT_EQ(src.m_nWidth, back.m_nWidth) << c.file;
        ASSERT_EQ(src.m_nHeight, back.m_nHeight) << c.file;
        double sum = 0;
        for (size_t i = 0; i < (size_t)src.m_nWidth * src.m_nHeight; ++i) {
            const CPixel a = src.m_pData[i], b = back.m_pData[i];
            sum += std::abs(a.blue - b.blue) + std::abs(a.green - b.green) + std::abs(a.red - b.red);
            EXPECT_EQ(255, b.alpha) << c.file << " pixel " << i;
        }
        const double error = sum / (3.0 * src.m_nWidth * src.m_nHeight);
        EXPECT_LT(error, c.maxMeanError) << c.file;
        EXPECT_LT(error, lastError) << c.file;
        lastError = error;
    }

    // Our own encoders: their bytes are ours to keep.
    const char* own[] = {"same.tga", "same.bmp"};
    const uint64_t hashes[] = {0xfc8e600e63ecfbd3ull, 0xfbc6c3b22a913803ull};
    for (int i = 0; i < 2; ++i) {
        std::string path = testutil::ScratchPath(own[i]);
        ASSERT_EQ(1, codec.SaveFile(path.c_str(), &src)) << own[i];
        ExpectFingerprint(own[i], FnvFile(path), hashes[i]);
    }
}
