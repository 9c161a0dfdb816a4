#include "imaging/LeadByte.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(LeadByte, OnlyBytes0x81To0xFEStartACharacter)
{
    EXPECT_FALSE(IsLeadByte(0x5C));
    EXPECT_FALSE(IsLeadByte(0x80));
    EXPECT_TRUE(IsLeadByte(0x81));
    EXPECT_TRUE(IsLeadByte(0xFE));
    EXPECT_FALSE(IsLeadByte(0xFF));
}

TEST(LeadByte, TrailingBackslashIsAWholeCharacter)
{
    // 0x95 0x5C is one double-byte character whose second byte is the backslash.
    const struct {
        const char* text;
        bool ends;
    } cases[] = {
        {"C:\\photos\\", true},
        {"C:\\photos", false},
        {"C:\\\x95\x5C", false},         // a double-byte character ending in 0x5C
        {"C:\\\x95\x5C\\", true},
        {"C:\\\x80\\", true},             // 0x80 stands alone: the backslash after it counts
        {"", false},
        {"\\", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.ends, EndsWithBackslash(c.text, strlen(c.text))) << c.text;
}

TEST(LeadByte, CharBytesStopsAtTheEnd)
{
    const char text[] = "a\xB1\xED\xB1";
    EXPECT_EQ(1u, CharBytes(text));
    EXPECT_EQ(2u, CharBytes(text + 1));
    EXPECT_EQ(1u, CharBytes(text + 3)) << "a lead byte before the zero stands alone";
    EXPECT_EQ(1u, CharBytes(text + 1, text + 2)) << "nor before the given end";
}
