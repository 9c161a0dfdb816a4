// The filter plug-ins run by our own host, with a stand-in editor registered where Fennlight
// registers itself: the picture handed over, the result put back, and every way the hand-over
// can fail leaving the host's picture as it was.
#include "FilterHost.h"

#include <gtest/gtest.h>

#include <stdio.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

using host::FilterHost;
using host::Picture;

namespace {

const char kAppKey[] = "SOFTWARE\\MORVANE\\Fennlight";
const char kOpenedName[] = "host-opened.txt";

std::string TempDir()
{
    char buf[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, buf);
    return buf;
}

std::string Exchange() { return TempDir() + "fennlight.tmp"; }
std::string Report() { return TempDir() + "stub-report.txt"; }

bool ReadFile(const std::string& path, std::string* data)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return false;
    std::stringstream s;
    s << f.rdbuf();
    *data = s.str();
    return true;
}

bool Exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void SetAppPath(const char* path)
{
    HKEY h = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyA(HKEY_LOCAL_MACHINE, kAppKey, &h));
    if (path)
        ::RegSetValueA(h, "ApplicationPath", REG_SZ, path, (DWORD)strlen(path) + 1);
    else
        ::RegDeleteKeyA(h, "ApplicationPath");
    ::RegCloseKey(h);
}

bool WaitFor(const std::function<bool()>& cond, DWORD ms)
{
    const DWORD start = ::GetTickCount();
    while (!cond()) {
        if (::GetTickCount() - start > ms)
            return false;
        ::Sleep(20);
    }
    return true;
}

// Answers the first message box with the given caption that this process shows, keeping its
// text: the plug-in shows it on the host's thread, which waits in it.
class MessageBoxWatcher {
public:
    explicit MessageBoxWatcher(const char* caption) : m_caption(caption)
    {
        m_thread = std::thread([this] {
            WaitFor([this] {
                if (m_stop)
                    return true;
                HWND box = ::FindWindowA("#32770", m_caption.c_str());
                DWORD pid = 0;
                if (!box || (::GetWindowThreadProcessId(box, &pid), pid != ::GetCurrentProcessId()))
                    return false;
                char text[512] = {};
                ::GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
                m_text = text;
                ::PostMessageA(box, WM_COMMAND, IDOK, 0);
                return true;
            }, 30000);
        });
    }
    ~MessageBoxWatcher() { Stop(); }
    std::string Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_text;
    }

private:
    std::string m_caption, m_text;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class PluginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const std::string& f : {Exchange(), Exchange() + ".24bit.psd", Report(), Report() + ".in",
                                     TempDir() + kOpenedName})
            ::DeleteFileA(f.c_str());
        SetAppPath(FL_STUB_EDITOR_EXE);
        ::SetEnvironmentVariableA("FL_STUB_REPORT", Report().c_str());
        ::SetEnvironmentVariableA("FL_STUB_EDITOR", "none");
    }

    static void Answer(const char* mode) { ::SetEnvironmentVariableA("FL_STUB_EDITOR", mode); }

    // The arguments the stand-in editor got; empty when it never ran.
    static std::string EditorArgs()
    {
        std::string r;
        if (!ReadFile(Report(), &r))
            return std::string();
        return r.substr(0, r.find('\n'));
    }
};

TEST_F(PluginTest, ResultComesBackPremultipliedInHostOrder)
{
    FilterHost fh;
    ASSERT_TRUE(fh.Load(FL_PLUGIN_BLUE));
    fh.m_nRowPadding = 12;  // the host's rows are longer than their pixels
    fh.m_nDataWord = 0x1234;
    Picture pic = host::Pattern(8, 6, 4);
    const Picture given = pic;
    Answer("bgra:200,100,50,128");

    ASSERT_EQ(0, fh.Run(pic));

    EXPECT_EQ("-i0 \"" + Exchange() + "\"", EditorArgs());
    // The editor got W, H and exactly W pixels a row, whatever the host's row length.
    std::string in;
    ASSERT_TRUE(ReadFile(Report() + ".in", &in));
    std::string expect("\x08\0\0\0\x06\0\0\0", 8);
    expect.append(given.pixels.begin(), given.pixels.end());
    EXPECT_EQ(expect, in);
    for (int y = 0; y < pic.h; ++y)
        for (int x = 0; x < pic.w; ++x) {
            const uint8_t* p = pic.At(x, y);
            ASSERT_EQ((std::vector<int>{25, 50, 100, 128}), (std::vector<int>{p[0], p[1], p[2], p[3]}))
                << "at " << x << "," << y;
        }
    // Every call gave the data word's handle back.
    EXPECT_EQ(4, fh.m_nUnlocks);
}

// Each plug-in starts the editor with its own method; a user who leaves without applying the
// cut-out leaves the picture as it was.
TEST_F(PluginTest, EditorEndedWithoutResultLeavesPicture)
{
    const struct {
        const char* plugin;
        const char* method;
    } cases[] = {{FL_PLUGIN_BLUE, "-i0"}, {FL_PLUGIN_INOUT, "-i1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plugin);
        ::DeleteFileA(Report().c_str());
        FilterHost fh;
        ASSERT_TRUE(fh.Load(c.plugin));
        Picture pic = host::Pattern(16, 9, 4);
        const Picture given = pic;
        ASSERT_EQ(0, fh.Run(pic));
        EXPECT_EQ(std::string(c.method) + " \"" + Exchange() + "\"", EditorArgs());
        EXPECT_EQ(given.pixels, pic.pixels);
    }
}

// A flat picture is never changed in place: the editor's PSD opens as a new document of the
// host (this program, started again with the PSD's path), and the PSD of an earlier run is gone
// before the editor starts.
TEST_F(PluginTest, FlatPictureResultOpensAsNewDocument)
{
    const std::string psd = Exchange() + ".24bit.psd";
    {
        std::ofstream stale(psd, std::ios::binary);
        stale << "from an earlier run";
    }
    FilterHost fh;
    ASSERT_TRUE(fh.Load(FL_PLUGIN_BLUE));
    Picture pic = host::Pattern(10, 7, 3);
    const Picture given = pic;
    Answer("psd");

    ASSERT_EQ(0, fh.Run(pic));

    std::string report;
    ASSERT_TRUE(ReadFile(Report(), &report));
    EXPECT_NE(std::string::npos, report.find("\nnopsd\n")) << report;
    EXPECT_FALSE(fh.m_bOutputAsked);
    EXPECT_EQ(given.pixels, pic.pixels);
    std::string opened;
    ASSERT_TRUE(WaitFor([&] { return ReadFile(TempDir() + kOpenedName, &opened) && !opened.empty(); }, 30000));
    EXPECT_EQ(psd, opened);
}

// What stops the hand-over before the editor starts: the host shows the text, its picture
// stays, the editor never runs.
TEST_F(PluginTest, RefusedBeforeTheEditorStarts)
{
    FilterHost fh;
    ASSERT_TRUE(fh.Load(FL_PLUGIN_BLUE));

    Picture narrow = host::Pattern(3, 100, 4);
    const Picture narrowGiven = narrow;
    EXPECT_EQ(kErrReportString, fh.Run(narrow));
    EXPECT_EQ("Unexpected data format", fh.ErrorText());
    EXPECT_EQ(narrowGiven.pixels, narrow.pixels);
    EXPECT_EQ("", EditorArgs());

    // Fennlight never ran on this machine: no path in the registry.
    SetAppPath(nullptr);
    Picture pic = host::Pattern(8, 8, 4);
    const Picture given = pic;
    MessageBoxWatcher box("Fennlight");
    EXPECT_EQ(kErrReportString, fh.Run(pic));
    EXPECT_EQ("Can not find Fennlight, Please reinstall and run it before run as plugin", box.Stop());
    EXPECT_EQ("Can not find Fennlight", fh.ErrorText());
    EXPECT_EQ(given.pixels, pic.pixels);
    EXPECT_EQ("", EditorArgs());
}

// An answer that does not fit the picture is refused with a text, and the picture stays.
TEST_F(PluginTest, ResultOfWrongSizeLeavesPicture)
{
    for (const char* mode : {"wrongsize", "short"}) {
        SCOPED_TRACE(mode);
        FilterHost fh;
        ASSERT_TRUE(fh.Load(FL_PLUGIN_BLUE));
        Picture pic = host::Pattern(8, 8, 4);
        const Picture given = pic;
        Answer(mode);
        EXPECT_EQ(kErrReportString, fh.Run(pic));
        EXPECT_EQ("The picture Fennlight gave back does not fit the image", fh.ErrorText());
        EXPECT_EQ(given.pixels, pic.pixels);
    }
}

// An editor that cannot take the picture leaves the handed-over file behind, which must not be
// read back as its answer (it would come back with red and blue swapped).
TEST_F(PluginTest, EditorThatNeverTookThePictureLeavesIt)
{
    const struct {
        const char* appPath;
        const char* mode;
        const char* error;
    } cases[] = {
        {"C:\\nowhere\\Fennlight.exe", "none", "Can not start Fennlight"},  // moved or removed
        {FL_STUB_EDITOR_EXE, "fail", ""},                                     // ended with an error
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.appPath);
        SetAppPath(c.appPath);
        Answer(c.mode);
        FilterHost fh;
        ASSERT_TRUE(fh.Load(FL_PLUGIN_BLUE));
        Picture pic = host::Pattern(8, 8, 4);
        const Picture given = pic;
        EXPECT_EQ(*c.error ? kErrReportString : 0, fh.Run(pic));
        EXPECT_EQ(c.error, fh.ErrorText());
        EXPECT_EQ(given.pixels, pic.pixels);
        EXPECT_FALSE(Exists(Exchange()));
    }
}

// Without a filter record nothing is touched, not even the handle procedures it would hold.
TEST_F(PluginTest, NoFilterRecord)
{
    FilterHost fh;
    ASSERT_TRUE(fh.Load(FL_PLUGIN_BLUE));
    for (int16_t selector : {kFilterSelectorPrepare, kFilterSelectorStart, kFilterSelectorContinue}) {
        intptr_t data = 0x1234;
        int16_t result = 0;
        fh.Entry()(selector, nullptr, &data, &result);
        EXPECT_EQ(kErrReportString, result) << selector;
    }
}

// What the host reads from the file before loading it: the property list with its entry point
// and name, and the version the editor checks.
TEST(PluginResources, PropertyListAndVersion)
{
    const struct {
        const char* path;
        const char* name;
        const char* product;
    } cases[] = {{FL_PLUGIN_BLUE, "Blue screen matting", "Fennlight Bluescreen Matte Plugin"},
                 {FL_PLUGIN_INOUT, "Inside/Outside matting", "Fennlight in-out matte plugin"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        HMODULE h = ::LoadLibraryExA(c.path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_TRUE(h);
        HRSRC res = ::FindResourceA(h, MAKEINTRESOURCEA(16000), "PiPL");
        ASSERT_TRUE(res);
        const unsigned char* p = (const unsigned char*)::LockResource(::LoadResource(h, res));
        const DWORD size = ::SizeofResource(h, res);
        auto u32 = [&](size_t at) { return (uint32_t)p[at] | p[at + 1] << 8 | p[at + 2] << 16 | (uint32_t)p[at + 3] << 24; };
        auto code = [&](size_t at) {
            const uint32_t v = u32(at);
            return std::string{(char)(v >> 24), (char)(v >> 16), (char)(v >> 8), (char)v};
        };
        ASSERT_GE(size, 10u);
        EXPECT_EQ(1, p[0] | p[1] << 8);
        EXPECT_EQ(0u, u32(2));
        const uint32_t count = u32(6);
        std::vector<std::string> keys;
        std::map<std::string, std::string> values;
        size_t at = 10;
        for (uint32_t i = 0; i < count; ++i) {
            ASSERT_LE(at + 16, size);
            EXPECT_EQ("8BIM", code(at));
            const std::string key = code(at + 4);
            const uint32_t len = u32(at + 12);
            ASSERT_LE(at + 16 + len, size);
            keys.push_back(key);
            values[key] = std::string((const char*)p + at + 16, len);
            at += 16 + (len + 3) / 4 * 4;
        }
        EXPECT_EQ(size, at);
        EXPECT_EQ((std::vector<std::string>{"kind", "name", "catg", "vers", "wx86", "mode", "enbl", "fici"}), keys);
        EXPECT_EQ(std::string("MFB8"), values["kind"]);  // "8BFM" as a little-endian number
        EXPECT_EQ(std::string(1, (char)strlen(c.name)) + c.name, values["name"]);
        EXPECT_EQ(std::string("\x09") + "Fennlight", values["catg"]);
        EXPECT_EQ(std::string("\0\0\x04\0", 4), values["vers"]);
        EXPECT_EQ(std::string("PluginMain", 11), values["wx86"]);
        EXPECT_EQ(std::string("in (PSHOP_ImageMode, RGBMode)", 30), values["enbl"]);
        EXPECT_EQ(std::string("\1\1\0\0\1\1\0\0", 8) + std::string("\1\2\x08\0", 4) + std::string("\1\2\x08\0", 4) +
                      std::string("\1\2\x08\0", 4) + std::string("\1\2\x08\0", 4) + std::string("\1\2\x08\0", 4),
                  values["fici"]);
        ::FreeLibrary(h);

        // The editor takes a plug-in of product version 1.6 or later as current.
        std::vector<char> info(::GetFileVersionInfoSizeA(c.path, nullptr));
        ASSERT_FALSE(info.empty());
        ASSERT_TRUE(::GetFileVersionInfoA(c.path, 0, (DWORD)info.size(), info.data()));
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT n = 0;
        ASSERT_TRUE(::VerQueryValueA(info.data(), "\\", (void**)&fixed, &n));
        EXPECT_EQ(0x00010006u, fixed->dwProductVersionMS);
        EXPECT_EQ(0x00000001u, fixed->dwProductVersionLS);
        EXPECT_EQ(0x00010006u, fixed->dwFileVersionMS);
        EXPECT_EQ(0x00010000u, fixed->dwFileVersionLS);
        char* product = nullptr;
        ASSERT_TRUE(::VerQueryValueA(info.data(), "\\StringFileInfo\\040904b0\\ProductName", (void**)&product, &n));
        EXPECT_STREQ(c.product, product);
    }
}

}  // namespace

// Started with a document's path, this program plays the host opening it as a new document:
// it notes the path where the test looks for it.
int main(int argc, char** argv)
{
    if (argc == 2 && strlen(argv[1]) > 4 && _stricmp(argv[1] + strlen(argv[1]) - 4, ".psd") == 0) {
        std::ofstream((TempDir() + kOpenedName).c_str(), std::ios::binary) << argv[1];
        return 0;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
