// A save goes to a new file beside the old one and is moved over it only when it is whole: a
// writer that fails, a folder that takes no new file and a full disk all leave the old file
// byte for byte and answer FALSE, with nothing left beside it.
#include "imaging/SafeSave.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#ifndef _WIN32
#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

const std::vector<unsigned char> kOld = {'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e', 0, 1, 2, 3};

// Writes count bytes of 'n' to path with the C runtime, as the codecs do.
BOOL WriteBytes(const char* path, size_t count)
{
    FILE* f = fopen(path, "wb");
    if (!f)
        return FALSE;
    std::vector<char> data(count, 'n');
    BOOL ok = fwrite(data.data(), 1, count, f) == count;
    if (fclose(f) != 0)
        ok = FALSE;
    return ok;
}

TEST(SafeSave, ReplacesTheOldFileWithWhatWasWritten)
{
    struct Case {
        const char* name;
        const char* extension;  // what the writer's path ends with after the number
    } cases[] = {
        {"safe_save.tga", ".tga"},
        {"safe_save_none", ""},  // no extension is made up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = testutil::ScratchPath(c.name);
        ASSERT_TRUE(testutil::WriteFileBytes(path, kOld));
        std::string seen;
        EXPECT_TRUE(SaveReplacing(path.c_str(), [&](const char* newPath) {
            seen = newPath;
            return WriteBytes(newPath, 100);
        }));
        std::vector<unsigned char> now;
        ASSERT_TRUE(testutil::ReadFileBytes(path, &now));
        EXPECT_EQ(std::vector<unsigned char>(100, 'n'), now);
        EXPECT_NE(path, seen);
        EXPECT_EQ(0u, seen.compare(0, path.size() + 1, path + "."));
        const size_t number = seen.size() - strlen(c.extension);
        EXPECT_EQ(c.extension, seen.substr(number));
        EXPECT_TRUE(number > 0 && isdigit((unsigned char)seen[number - 1])) << seen;
        EXPECT_FALSE(testutil::FileExists(seen));
        remove(path.c_str());
    }
}

TEST(SafeSave, AFailedWriterLeavesTheOldFileAndNothingBesideIt)
{
    const std::string path = testutil::ScratchPath("safe_save_fail.png");
    ASSERT_TRUE(testutil::WriteFileBytes(path, kOld));
    std::string seen;
    EXPECT_FALSE(SaveReplacing(path.c_str(), [&](const char* newPath) {
        seen = newPath;
        WriteBytes(newPath, 50);  // half a picture, then the writer gives up
        return FALSE;
    }));
    std::vector<unsigned char> now;
    ASSERT_TRUE(testutil::ReadFileBytes(path, &now));
    EXPECT_EQ(kOld, now);
    EXPECT_FALSE(seen.empty());
    EXPECT_FALSE(testutil::FileExists(seen));
    remove(path.c_str());
}

#ifndef _WIN32

std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, ".."))
                names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

// The system refuses the save in a child process, so that the limits it sets there stay there.
// A folder without write permission refuses a new file (the child gives up the super-user's
// rights, which would pass over the permission); a file-size limit stands for a full disk: the
// writer's data stops part-way. The child's exit code is SaveReplacing's answer.
TEST(SafeSave, ARefusingSystemLeavesTheOldFileByteForByte)
{
    enum Refusal { kReadOnlyFolder, kFullDisk };
    for (Refusal refusal : {kReadOnlyFolder, kFullDisk}) {
        SCOPED_TRACE(refusal == kReadOnlyFolder ? "read-only folder" : "full disk");
        char folderTemplate[] = "/tmp/fl_safe_save_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(folderTemplate));
        const std::string folder = folderTemplate;
        const std::string path = folder + "/picture.tif";
        ASSERT_TRUE(testutil::WriteFileBytes(path, kOld));
        ASSERT_EQ(0, chmod(path.c_str(), 0644));
        if (refusal == kReadOnlyFolder) {
            ASSERT_EQ(0, chmod(folder.c_str(), 0555));
        }

        fflush(nullptr);
        const pid_t child = fork();
        ASSERT_NE(-1, child);
        if (child == 0) {
            if (refusal == kReadOnlyFolder && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                _exit(3);
            if (refusal == kFullDisk) {
                signal(SIGXFSZ, SIG_IGN);
                const rlimit small = {4096, 4096};
                if (setrlimit(RLIMIT_FSIZE, &small) != 0)
                    _exit(3);
            }
            const BOOL saved = SaveReplacing(path.c_str(), [](const char* newPath) {
                return WriteBytes(newPath, 64 * 1024);
            });
            _exit(saved ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(0, WEXITSTATUS(status)) << "1: reported as saved; 3: the refusal could not be set up";

        chmod(folder.c_str(), 0755);
        std::vector<unsigned char> now;
        ASSERT_TRUE(testutil::ReadFileBytes(path, &now));
        EXPECT_EQ(kOld, now);
        EXPECT_EQ(std::vector<std::string>{"picture.tif"}, FolderNames(folder));
        remove(path.c_str());
        rmdir(folder.c_str());
    }
}

#endif

}  // namespace
