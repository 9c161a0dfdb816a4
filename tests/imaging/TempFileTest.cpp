/*
 * Checks that CreateUniqueTempFile makes a new, distinct file in the temp folder on each call and
 * steps over a name already taken, working out the next name from the number between the last
 * underscore and the extension.
 */
#include "imaging/TempFile.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

TEST(TempFile, EveryCallGetsANewFileOfItsOwn)
{
    const std::string folder = GetTempFolder();
    ASSERT_FALSE(folder.empty());
    const char last = folder[folder.size() - 1];
    EXPECT_TRUE(last == '/' || last == '\\');

    // A set drops duplicates, so a repeated path would leave fewer than three entries.
    std::set<std::string> paths;
    for (int i = 0; i < 3; ++i) {
        std::string path;
        ASSERT_TRUE(CreateUniqueTempFile("FlTempTest", ".tmp", &path));
        EXPECT_EQ(path.compare(0, folder.size(), folder), 0) << path;
        EXPECT_EQ(path.compare(path.size() - 4, 4, ".tmp"), 0) << path;
        EXPECT_TRUE(testutil::FileExists(path)) << path;
        paths.insert(path);
    }
    EXPECT_EQ(paths.size(), 3u);
    for (const std::string& p : paths)
        remove(p.c_str());
}

// A file already holding the name that would come next is passed over and left as it was.
TEST(TempFile, NeverOpensAFileThatAlreadyExists)
{
    std::string first;
    ASSERT_TRUE(CreateUniqueTempFile("FlTempSkip", ".tmp", &first));
    const size_t underscore = first.rfind('_');
    const size_t dot = first.rfind('.');
    ASSERT_NE(underscore, std::string::npos);
    ASSERT_LT(underscore, dot);
    // For a name ending in _41.tmp this takes the two characters between underscore and dot and
    // returns 41.
    const auto numberOf = [](const std::string& path) {
        const size_t u = path.rfind('_');
        return strtoul(path.substr(u + 1, path.rfind('.') - u - 1).c_str(), nullptr, 10);
    };
    const unsigned long n = numberOf(first);

    // Relies on the number rising by one per call: if first got 41, the file planted here holds
    // 42.
    const std::string taken = first.substr(0, underscore + 1) + std::to_string(n + 1) + ".tmp";
    const std::vector<unsigned char> keep = {'k', 'e', 'e', 'p'};
    ASSERT_TRUE(testutil::WriteFileBytes(taken, keep));

    std::string second;
    ASSERT_TRUE(CreateUniqueTempFile("FlTempSkip", ".tmp", &second));
    // The numbers compare meaningfully only if everything up to the underscore matches.
    EXPECT_EQ(second.compare(0, underscore + 1, first, 0, underscore + 1), 0) << second;
    // Greater, not exactly n + 2, since later numbers may be taken too.
    EXPECT_GT(numberOf(second), n + 1) << second;
    std::vector<unsigned char> after;
    ASSERT_TRUE(testutil::ReadFileBytes(taken, &after));
    EXPECT_EQ(after, keep);

    remove(first.c_str());
    remove(taken.c_str());
    remove(second.c_str());
}

}  // namespace
