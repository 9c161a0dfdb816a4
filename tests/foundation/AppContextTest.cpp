// The application context: settings, the work folder, the photo program's flag file and the
// start-up initialisation.
#include "foundation/AppContext.h"

#include <gtest/gtest.h>

#include <direct.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ContextTestUtil.h"
#include "core/CutoutHistory.h"
#include "core/LayerHistory.h"
#include "foundation/ProcessThread.h"

using contexttest::ExeFolder;
using contexttest::FreshProfile;
using contexttest::UseProfile;
using testutil::FileExists;
using testutil::ScratchPath;
using testutil::WriteFileBytes;

namespace {

// What the context does as the program ends is seen only once the process has ended: such a
// test runs this test program again as a child, for itself alone, with the scenario named in
// this variable; the child plays the scenario and ends, the parent looks at what it left.
const char kChildVar[] = "FENNLIGHT_CONTEXT_CHILD";
const char kChildIniVar[] = "FENNLIGHT_CONTEXT_INI";

std::string ChildScenario()
{
    const char* s = getenv(kChildVar);
    return s ? s : "";
}

bool IsChild()
{
    return !ChildScenario().empty();
}

bool SameName(const std::string& entry, const std::string& name)
{
    // "=C:=C:\..." entries begin with the separator itself
    const size_t eq = entry.find('=', 1);
    return _stricmp(entry.substr(0, eq).c_str(), name.c_str()) == 0;
}

// Runs the current test again in a child process whose environment is ours with `vars` set;
// answers the child's exit code (0 when its test passed), or -1 when it could not start.
int RunChild(const std::vector<std::pair<std::string, std::string>>& vars)
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    char exe[MAX_PATH] = "";
    ::GetModuleFileNameA(nullptr, exe, sizeof(exe));
    std::string cmd = std::string("\"") + exe + "\" --gtest_brief=1 --gtest_filter=" + test->test_suite_name() + "." +
                      test->name();

    std::vector<std::string> entries;
    char* env = ::GetEnvironmentStringsA();
    for (const char* p = env; *p; p += strlen(p) + 1) {
        const bool replaced = std::any_of(vars.begin(), vars.end(), [&](const auto& v) { return SameName(p, v.first); });
        if (!replaced)
            entries.push_back(p);
    }
    ::FreeEnvironmentStringsA(env);
    for (const auto& v : vars)
        entries.push_back(v.first + "=" + v.second);
    // the block is kept sorted by name, without regard to case
    std::sort(entries.begin(), entries.end(),
              [](const std::string& a, const std::string& b) { return _stricmp(a.c_str(), b.c_str()) < 0; });
    std::string block;
    for (const std::string& e : entries)
        block.append(e).push_back('\0');
    block.push_back('\0');

    fflush(stdout);
    fflush(stderr);
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!::CreateProcessA(exe, &cmd[0], nullptr, nullptr, FALSE, 0, &block[0], nullptr, &si, &pi))
        return -1;
    ::WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = (DWORD)-1;
    ::GetExitCodeProcess(pi.hProcess, &code);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return (int)code;
}

// The global context writes its colour when the program ends: into a settings file of ours,
// never into one in the system's folders. A child sets its own.
class ScratchProfileEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!IsChild())
            UseProfile(ScratchPath("atexit.ini"));
    }
};
const bool registered = (::testing::AddGlobalTestEnvironment(new ScratchProfileEnvironment), true);

// ---- settings ----

TEST(AppContextSettings, IntegersRoundTripAndTheColourKeepsItsLow24Bits)
{
    FreshProfile("ints.ini");
    for (int v : {0, -5, 0x123456, INT_MAX, INT_MIN}) {
        ASSERT_TRUE(g_AppContext.WriteInt("value", v));
        EXPECT_EQ(v, g_AppContext.GetInt("value", 7)) << v;
    }
    EXPECT_EQ(7, g_AppContext.GetInt("absent", 7));

    const struct {
        int color;
        int stored;
    } colours[] = {{(int)0xFF123456, 0x123456}, {0x00ABCDEF, 0xABCDEF}, {(int)0x80000000, 0}};
    for (const auto& c : colours) {
        {
            CAppContext ending;  // a second context, ended as the program's is at exit
            ending.m_ForeColor = c.color;
        }
        EXPECT_EQ(c.stored, g_AppContext.GetInt("ForeColor", -1)) << std::hex << c.color;
    }
}

TEST(AppContextSettings, TheGlobalContextWritesItsColourAsTheProgramEnds)
{
    if (ChildScenario() == "colour") {
        const char* ini = getenv(kChildIniVar);
        ASSERT_NE(nullptr, ini);
        UseProfile(ini);
        g_AppContext.m_ForeColor = (int)0xFF123456;
        return;  // the rest is the program's end
    }
    const std::string ini = ScratchPath("at-exit.ini");
    remove(ini.c_str());
    ASSERT_EQ(0, RunChild({{kChildVar, "colour"}, {kChildIniVar, ini}}));
    EXPECT_EQ(0x123456, (int)::GetPrivateProfileIntA("Int", "ForeColor", -1, ini.c_str()));
    remove(ini.c_str());
}

TEST(AppContextSettings, OddSettingsFilesAreReadAsTheProfileFunctionsReadThem)
{
    const std::string ini = FreshProfile("odd.ini");
    const std::string longText(5000, 'q');
    const std::string text = "[Int]\r\nword=abc\r\nhuge=99999999999999999999\r\nneg=-12\r\nhex=0x10\r\nempty=\r\n"
                             "spaced=  42  \r\nmixed=12abc\r\n[Str]\r\nlong=" + longText + "\r\n";
    ASSERT_TRUE(WriteFileBytes(ini, std::vector<unsigned char>(text.begin(), text.end())));
    for (const char* key : {"word", "huge", "neg", "hex", "empty", "spaced", "mixed", "absent"}) {
        EXPECT_EQ((int)::GetPrivateProfileIntA("Int", key, 7, ini.c_str()), g_AppContext.GetInt(key, 7)) << key;
    }
    EXPECT_EQ(-12, g_AppContext.GetInt("neg", 7));
    EXPECT_EQ(7, g_AppContext.GetInt("absent", 7));
    EXPECT_EQ(longText, (LPCSTR)g_AppContext.GetText("long"));
    EXPECT_EQ(longText.substr(0, 511), g_AppContext.GetTextBuf("long"));

    // a file without the sections, and no file at all
    const std::string bare = "just some words\r\n[Other]\r\nForeColor=5\r\n";
    ASSERT_TRUE(WriteFileBytes(ini, std::vector<unsigned char>(bare.begin(), bare.end())));
    EXPECT_EQ(7, g_AppContext.GetInt("ForeColor", 7));
    EXPECT_EQ("", std::string(g_AppContext.GetText("nowhere")));
    FreshProfile("missing.ini");
    EXPECT_EQ(7, g_AppContext.GetInt("ForeColor", 7));
    EXPECT_EQ("", std::string(g_AppContext.GetText("nowhere")));
}

// ---- work folder ----

TEST(AppContextWorkDir, IsTheExecutablesDriveAndFolder)
{
    const struct {
        const char* exe;
        const char* dir;
    } cases[] = {
        {"C:\\a\\b.exe", "C:\\a\\"},
        {"C:\\b.exe", "C:\\"},
        {"\\\\server\\share\\b.exe", "\\\\server\\share\\"},
        // the second byte of this double-byte character is a backslash
        {"C:\\a\\淺.exe", "C:\\a\\"},
    };
    CAppContext& ctx = g_AppContext;
    for (const auto& c : cases) {
        ctx.InitWorkDirFrom(c.exe);
        EXPECT_STREQ(c.dir, ctx.m_szWorkDir) << c.exe;
    }
    ctx.InitWorkDir();
    EXPECT_EQ(ExeFolder(), ctx.m_szWorkDir);
}

// ---- the photo program's flag file ----

// A flag file: 96 bytes that are not read, the folder field, the version; cut to `size`.
std::vector<unsigned char> FlagFile(const std::string& folder, int version, size_t size = 612, bool terminated = true)
{
    std::vector<unsigned char> bytes(612, 'z');
    std::fill(bytes.begin() + 96, bytes.begin() + 608, terminated ? 0 : 'f');
    std::copy(folder.begin(), folder.end(), bytes.begin() + 96);
    for (int i = 0; i < 4; ++i)
        bytes[608 + i] = (unsigned char)((unsigned)version >> (8 * i));
    bytes.resize(size);
    return bytes;
}

TEST(PhotoProgramFlag, OnlyAWholeFileWithARecentVersionAndABoundedFolderNamesTheProgram)
{
    const std::string lp = "D:\\Lumenpad\\";
    const std::string longest = "D:\\" + std::string(496, 'd');  // with the program's name: 511 characters
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
        std::string path;
    } cases[] = {
        {"empty", {}, ""},
        {"79 bytes", FlagFile(lp, 46, 79), ""},
        {"80 bytes", FlagFile(lp, 46, 80), ""},
        {"200 bytes", FlagFile(lp, 46, 200), ""},
        {"611 bytes", FlagFile(lp, 46, 611), ""},
        {"version 4.5", FlagFile(lp, 45), ""},
        {"version 4.6", FlagFile(lp, 46), lp + "Lumenpad.exe"},
        {"negative version", FlagFile(lp, -46), ""},
        {"unterminated folder", FlagFile("D:\\" + std::string(509, 'f'), 46, 612, false), ""},
        {"longest folder", FlagFile(longest, 46), longest + "Lumenpad.exe"},
        {"folder too long", FlagFile(longest + "d", 46), ""},
        // the folder must say where it is whatever folder is current
        {"lower-case drive", FlagFile("d:\\Lumenpad\\", 46), "d:\\Lumenpad\\Lumenpad.exe"},
        {"network share", FlagFile("\\\\server\\share\\", 46), "\\\\server\\share\\Lumenpad.exe"},
        {"empty folder", FlagFile("", 46), ""},
        {"drive alone", FlagFile("D:", 46), ""},
        {"folder on the drive's current folder", FlagFile("D:Lumenpad\\", 46), ""},
        {"folder from the drive's root", FlagFile("\\Lumenpad\\", 46), ""},
        {"relative folder", FlagFile("Lumenpad\\", 46), ""},
        {"no drive letter", FlagFile("1:\\Lumenpad\\", 46), ""},
    };
    for (const auto& c : cases) {
        char path[512];
        memset(path, 'x', sizeof(path));
        const BOOL found = PhotoProgramFlagFile::GetProgramPath(c.bytes.data(), c.bytes.size(), path);
        EXPECT_EQ(!c.path.empty(), !!found) << c.name;
        EXPECT_EQ(c.path, path) << c.name;
    }
}

// Scratch files and folders made by a test, removed when it ends however it ends: the files,
// then the folders innermost first; the current folder is given back before that.
class ScratchTree {
public:
    ScratchTree() { ::GetCurrentDirectoryA(sizeof(m_szCurrent), m_szCurrent); }
    ~ScratchTree()
    {
        ::SetCurrentDirectoryA(m_szCurrent);
        for (const std::string& f : m_Files)
            remove(f.c_str());
        for (auto it = m_Folders.rbegin(); it != m_Folders.rend(); ++it)
            ::RemoveDirectoryA(it->c_str());
    }
    std::string Folder(const std::string& name)
    {
        m_Folders.push_back(ScratchPath(name));
        _mkdir(m_Folders.back().c_str());
        return m_Folders.back() + "\\";
    }
    std::string File(const std::string& path)
    {
        m_Files.push_back(path);
        return path;
    }

private:
    char m_szCurrent[MAX_PATH] = "";
    std::vector<std::string> m_Files;
    std::vector<std::string> m_Folders;
};

TEST(PhotoProgramFlag, FoundOnlyWhenTheNamedProgramIsAFile)
{
    ScratchTree tree;
    const std::string sys = tree.Folder("system");
    const std::string lp = tree.Folder("lumenpad");
    const std::string dirLp = tree.Folder("lumenpad-dir");
    tree.Folder("lumenpad-dir\\Lumenpad.exe");
    ASSERT_TRUE(WriteFileBytes(tree.File(lp + "Lumenpad.exe"), {'M', 'Z'}));
    const std::string flag = tree.File(sys + "lpflag.rg");
    // From the program's own folder a relative name would find it, but it is started later
    // from another current folder.
    ASSERT_TRUE(::SetCurrentDirectoryA(lp.c_str()));
    const std::string drive = lp.substr(0, 2);

    const struct {
        const char* name;
        const char* folder;  // null: no flag file
        std::string path;
    } cases[] = {
        {"installed", lp.c_str(), lp + "Lumenpad.exe"},
        {"a folder by the program's name", dirLp.c_str(), ""},
        {"not installed", "C:\\no such folder\\", ""},
        {"no flag file", nullptr, ""},
        {"empty folder, the current one", "", ""},
        {"the drive's current folder", drive.c_str(), ""},
    };
    for (const auto& c : cases) {
        remove(flag.c_str());
        if (c.folder) {
            ASSERT_TRUE(WriteFileBytes(flag, FlagFile(c.folder, 46)));
        }
        strcpy(g_AppContext.m_szPhotoProgram, "stale");
        g_AppContext.FindPhotoProgramIn(sys.substr(0, sys.size() - 1).c_str());
        EXPECT_EQ(c.path, g_AppContext.m_szPhotoProgram) << c.name;
    }
}

// ---- start-up ----

// Init runs beside the test program (in a folder of its own): the settings file and the skin
// folder go there, and are removed again. A child run leaves them to its parent, which
// prepares them before and looks at them after.
class AppContextInit : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (IsChild())
            return;
        m_Dir = ExeFolder();
        m_Ini = m_Dir + "Fennlight.ini";
        m_Skin = m_Dir + "skin";
        m_Strip = m_Skin + "\\btnst.bmp";
        remove(m_Ini.c_str());
        remove(m_Strip.c_str());
        ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Trimwell");
    }
    void TearDown() override
    {
        if (IsChild())
            return;
        g_pButtonSkin = nullptr;
        g_ButtonSkin.Free();
        remove(m_Strip.c_str());
        ::RemoveDirectoryA(m_Skin.c_str());
        ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Trimwell");
        FreshProfile("after-init.ini");
        remove(m_Ini.c_str());
    }

    static std::string RegisteredPath()
    {
        HKEY hKey;
        if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Trimwell", 0, KEY_READ, &hKey) != ERROR_SUCCESS)
            return "(no key)";
        char value[1024] = "";
        DWORD type = 0, size = sizeof(value) - 1;
        LONG r = ::RegQueryValueExA(hKey, nullptr, nullptr, &type, (BYTE*)value, &size);
        ::RegCloseKey(hKey);
        return r == ERROR_SUCCESS && type == REG_SZ ? value : "(no value)";
    }

    // A 12 x 9 button strip in the skin folder beside the program.
    void WriteStrip(CLPImage* strip)
    {
        ASSERT_TRUE(::CreateDirectoryA(m_Skin.c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS);
        ASSERT_EQ(0, strip->Create(12, 9));
        for (UINT y = 0; y < 9; ++y)
            for (UINT x = 0; x < 12; ++x)
                strip->PutPixel(x, y, CPixel::FromBGRA((BYTE)(x * 20), (BYTE)(y * 25), 200, 255));
        ASSERT_EQ(0, strip->SaveToFile(m_Strip.c_str()));
    }

    std::string m_Dir, m_Ini, m_Skin, m_Strip;
};

TEST_F(AppContextInit, WithoutTheButtonStripEveryOtherStepIsDoneAndTheAnswerIsZero)
{
    ASSERT_TRUE(::WritePrivateProfileStringA("Int", "ForeColor", "1193046", m_Ini.c_str()));  // 0x123456
    strcpy(g_AppContext.m_szPhotoProgram, "stale");

    MessageBoxAnswerer boxes;
    EXPECT_EQ(0, g_AppContext.Init());
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes[0].text;

    EXPECT_EQ(m_Dir, g_AppContext.m_szWorkDir);
    EXPECT_EQ(m_Ini, g_AppContext.m_szProfile);
    EXPECT_EQ(m_Ini, theApp.m_pszProfileName);
    EXPECT_NE((void*)g_AppContext.m_szProfile, (void*)theApp.m_pszProfileName);
    EXPECT_EQ(167u, g_AppContext.m_Texts.size());

    EXPECT_EQ(&g_ProcessThread, g_AppContext.m_pProcessThread);
    ASSERT_NE(nullptr, g_ProcessThread.m_hThread);
    EXPECT_EQ((DWORD)WAIT_TIMEOUT, ::WaitForSingleObject(g_ProcessThread.m_hThread, 0)) << "the worker is not running";

    EXPECT_EQ(0x123456, g_AppContext.m_ForeColor);
    ASSERT_NE(nullptr, g_AppContext.m_pLayerHistory);
    ASSERT_NE(nullptr, g_AppContext.m_pCutoutHistory);
    EXPECT_TRUE(FileExists(g_AppContext.m_pLayerHistory->m_szPath));
    EXPECT_TRUE(FileExists(g_AppContext.m_pCutoutHistory->m_szPath));

    EXPECT_STREQ("", g_AppContext.m_szPhotoProgram);
    char exe[512] = "";
    ::GetModuleFileNameA(nullptr, exe, sizeof(exe));
    EXPECT_EQ(exe, RegisteredPath());

    EXPECT_EQ(nullptr, g_pButtonSkin);
}

TEST_F(AppContextInit, WithTheButtonStripTheAnswerIsOne)
{
    CLPImage strip;
    ASSERT_NO_FATAL_FAILURE(WriteStrip(&strip));

    MessageBoxAnswerer boxes;
    {
        CAppContext second;  // its histories go with it
        EXPECT_EQ(1, second.Init());
        EXPECT_EQ(&g_ButtonSkin, g_pButtonSkin);
        EXPECT_EQ(12u, g_ButtonSkin.m_nWidth);
        EXPECT_EQ(9u, g_ButtonSkin.m_nHeight);
        EXPECT_EQ(strip.GetPixel(5, 4) & 0xFFFFFF, g_ButtonSkin.GetPixel(5, 4) & 0xFFFFFF);
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

// The temporary folder does not exist: the first history cannot make its file, and start-up
// ends there, though the strip is in place and the key could be written.
TEST_F(AppContextInit, AHistoryWithoutItsFileEndsStartUpBeforeTheProgramSearchTheKeyAndTheStrip)
{
    if (ChildScenario() == "no temporary folder") {
        strcpy(g_AppContext.m_szPhotoProgram, "stale");
        MessageBoxAnswerer boxes;
        EXPECT_EQ(0, g_AppContext.Init());
        EXPECT_TRUE(boxes.boxes.empty());
        ASSERT_NE(nullptr, g_AppContext.m_pLayerHistory);
        EXPECT_EQ(nullptr, g_AppContext.m_pCutoutHistory);
        EXPECT_STREQ("stale", g_AppContext.m_szPhotoProgram);
        EXPECT_EQ(nullptr, g_pButtonSkin);
        return;
    }
    CLPImage strip;
    ASSERT_NO_FATAL_FAILURE(WriteStrip(&strip));
    const std::string missing = ScratchPath("no such folder");
    ASSERT_EQ(0, RunChild({{kChildVar, "no temporary folder"}, {"TMP", missing}, {"TEMP", missing}}));
    EXPECT_EQ("(no key)", RegisteredPath());
}

}  // namespace
