/*
 * Creates several temporary files from one prefix and extension and checks that each exists inside
 * the temp folder under a path of its own, then deletes them.
 */
#include "lpimg/TempFile.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

namespace {

TEST(TempFile, EveryCallGetsANewFileOfItsOwn)
{
    const std::string folder = GetTempFolder();
    ASSERT_FALSE(folder.empty());
    const char last = folder[folder.size() - 1];
    EXPECT_TRUE(last == '/' || last == '\\');

    std::set<std::string> paths;
    for (int i = 0; i < 3; ++i) {
        std::string path;
        ASSERT_TRUE(CreateUniqueTempFile("FlTempTest", ".tmp", &path));
        EXPECT_EQ(path.compare(0, folder.size(), folder), 0) << path;
        EXPECT_EQ(path.compare(path.size() - 4, 4, ".tmp"), 0) << path;
        EXPECT_TRUE(testutil::FileExists(path)) << path;
        paths.insert(path);
    }
    // The set drops repeats, so a path handed out twice would leave fewer than three.
    EXPECT_EQ(paths.size(), 3u);
    for (const std::string& p : paths)
        remove(p.c_str());
}

}  // namespace
