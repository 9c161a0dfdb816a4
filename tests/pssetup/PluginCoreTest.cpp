// The plug-ins' host-free steps: the error text in the host's buffer, the check of the
// editor's answer and the conversion of its pixels.
#include "pssetup/plugins/PluginCore.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>

namespace {

// The length sits in the first byte, so 255 characters is the most it can count and a text of 300
// is cut there.
TEST(PluginCore, ErrorTextStaysInsideTheHostsBuffer)
{
    const struct {
        size_t length;
        size_t kept;
    } cases[] = {{0, 0}, {22, 22}, {254, 254}, {255, 255}, {300, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        // The 8 extra bytes keep their fill value unless the copy runs over the end.
        unsigned char buf[plugin::kErrorStringSize + 8];
        memset(buf, 0xA5, sizeof buf);
        const std::string text(c.length, 'e');
        plugin::CopyErrorText(buf, text.c_str());
        EXPECT_EQ(c.kept, buf[0]);
        EXPECT_EQ(std::string(c.kept, 'e'), std::string((const char*)buf + 1, c.kept));
        // A shorter text must also end in a zero: with 254 characters that is index 255, which 255
        // characters already fill.
        if (c.kept < 255) {
            EXPECT_EQ(0, buf[c.kept + 1]);
        }
        for (size_t i = plugin::kErrorStringSize; i < sizeof buf; ++i)
            ASSERT_EQ(0xA5, buf[i]) << "byte " << i << " beyond the buffer";
    }
}

TEST(PluginCore, ResultPixelsArePremultipliedInHostOrder)
{
    const unsigned char bgra[] = {200, 100, 50, 128, 255, 255, 255, 255, 255, 255, 255, 0, 1, 2, 3, 127};
    unsigned char rgba[sizeof bgra];
    plugin::PremultiplyRow(bgra, rgba, 4);
    // Red 50 at alpha 128 is 25.1, giving 25. Blue 1 at alpha 127 is just under a half yet must
    // give 1, so rounding to nearest would fail; (v * a + 128) / 255 in integers meets every value
    // here.
    const unsigned char expect[] = {25, 50, 100, 128, 255, 255, 255, 255, 0, 0, 0, 0, 1, 1, 1, 127};
    EXPECT_EQ(0, memcmp(expect, rgba, sizeof expect));
}

TEST(PluginCore, ResultMustBeExactlyThePicturesSize)
{
    // An 8 by 6 picture needs the 8-byte header plus 8 * 6 * 4 = 192 bytes, exactly 200.
    const struct {
        uint64_t fileSize;
        int32_t fw, fh;
        bool fits;
    } cases[] = {
        {8 + 8 * 6 * 4, 8, 6, true},
        {8 + 8 * 6 * 4 - 1, 8, 6, false},  // short
        {8 + 8 * 6 * 4 + 4, 8, 6, false},  // longer
        {8 + 9 * 6 * 4, 9, 6, false},      // another width
        {8 + 8 * 6 * 3, 8, 6, false},      // three bytes a pixel
        {8, -8, -6, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.fits, plugin::ResultFits(c.fileSize, c.fw, c.fh, 8, 6)) << c.fileSize << " " << c.fw;
    // Four different bytes show the order, lowest first, and -2 shows that the sign survives the
    // round trip.
    unsigned char header[8];
    plugin::PutExchangeHeader(header, 0x01020304, -2);
    EXPECT_EQ(0, memcmp("\x04\x03\x02\x01\xFE\xFF\xFF\xFF", header, 8));
    int32_t w = 0, h = 0;
    plugin::GetExchangeHeader(header, &w, &h);
    EXPECT_EQ(0x01020304, w);
    EXPECT_EQ(-2, h);
}

}  // namespace
