// The what's-new page: its address with the channel from the registry (or "Unknown"), escaped as
// a query value, opened by the shell in a window the person sees; the Help menu's item opens it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/UpdateLink.h"

namespace {

// Set and Delete both use this key under HKEY_LOCAL_MACHINE, so it has to be the one GetChannel
// reads.
const char kKey[] = "Software\\Morvane\\Fennlight";
// Ends in "Pub=", so an expected address is this text with the escaped channel appended.
const char kPage[] = "http://www.fennlight.com/flnew.aspx?Ver=&Lang=1&Pub=";

// The "Channel" value as the setup would write it; none before Set and after the scope.
class ChannelValue {
public:
    ChannelValue() { Delete(); }
    ~ChannelValue() { Delete(); }
    static void Delete()
    {
        HKEY hKey = nullptr;
        // Opened, not created: where the key is missing there is no value to delete. The key
        // itself stays.
        if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_SET_VALUE, &hKey) == ERROR_SUCCESS) {
            ::RegDeleteValueA(hKey, "Channel");
            ::RegCloseKey(hKey);
        }
    }
    bool Set(DWORD type, const std::vector<unsigned char>& bytes)
    {
        HKEY hKey = nullptr;
        // Opens the key, or creates it where it is missing. Without the right to write there, Set
        // returns false and the caller's ASSERT_TRUE stops the test.
        if (::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &hKey, nullptr) != ERROR_SUCCESS)
            return false;
        // The bytes are stored exactly as given. The registry adds no closing zero to a REG_SZ, so
        // the rows can decide whether there is one.
        const LONG r = ::RegSetValueExA(hKey, "Channel", 0, type, bytes.data(), (DWORD)bytes.size());
        ::RegCloseKey(hKey);
        return r == ERROR_SUCCESS;
    }
};

std::vector<unsigned char> Bytes(const std::string& s, bool zero)
{
    std::vector<unsigned char> b(s.begin(), s.end());
    if (zero)
        b.push_back(0);
    return b;
}

TEST(UpdateLink, TheChannelIsTheRegistryValueOrUnknown)
{
    // 63 characters and a zero fill the 64-byte buffer exactly. With "d" in place of the zero, the
    // last byte has to give way to a terminator; with "dd" and a zero the value is 66 bytes and
    // does not fit.
    const std::string c63(63, 'c');
    struct Row {
        const char* what;
        bool present;
        DWORD type;
        std::vector<unsigned char> bytes;
        std::string channel;
    } rows[] = {
        {"no value", false, REG_SZ, {}, "Unknown"},
        {"a name", true, REG_SZ, Bytes("Shop A", true), "Shop A"},
        {"63 characters and the zero", true, REG_SZ, Bytes(c63, true), c63},
        {"64 characters without a zero", true, REG_BINARY, Bytes(c63 + "d", false), c63},
        {"longer than the buffer", true, REG_SZ, Bytes(c63 + "dd", true), "Unknown"},
        {"any type: four bytes", true, REG_DWORD, {'a', 'b', 'c', 'd'}, "abcd"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Made anew for each row, so a row never sees the value of the one before.
        ChannelValue value;
        if (r.present) {
            ASSERT_TRUE(value.Set(r.type, r.bytes));
        }
        char buffer[64];
        // With no zero in the buffer beforehand, the string made from it ends correctly only if
        // GetChannel terminates it, as after the four bytes "abcd".
        memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(r.channel, std::string(g_UpdateLink.GetChannel(buffer)));
    }
}

TEST(UpdateLink, TheChannelIsEscapedInTheAddress)
{
    struct Row {
        const char* channel;
        std::string address;
    } rows[] = {
        {"Unknown", std::string(kPage) + "Unknown"},
        {"a-b_c.d~9", std::string(kPage) + "a-b_c.d~9"},
        // nothing of the value can end it, add a parameter or a fragment
        {"x&Lang=2#top", std::string(kPage) + "x%26Lang%3D2%23top"},
        {"two words/\xB5\xEA", std::string(kPage) + "two%20words%2F%B5%EA"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.address, CUpdateLink::PageAddress(r.channel)) << r.channel;
}

struct Opened {
    std::string verb, file;
    int show;
};
// A global, because the replaced function pointer has no parameter through which a test could pass
// its own list.
std::vector<Opened> g_Opened;
HINSTANCE WINAPI RecordShell(HWND, LPCSTR verb, LPCSTR file, LPCSTR, LPCSTR, INT show)
{
    g_Opened.push_back({verb ? verb : "", file ? file : "", show});
    // ShellExecute reports success by a value above 32.
    return (HINSTANCE)42;
}

TEST(UpdateLink, ThePageOpensInAWindowThePersonSeesWhileEnabled)
{
    CUpdateLink::PFN_SHELL_EXECUTE old = CUpdateLink::s_pfnShellExecute;
    CUpdateLink::s_pfnShellExecute = RecordShell;
    g_Opened.clear();
    {
        ChannelValue value;
        ASSERT_TRUE(value.Set(REG_SZ, Bytes("Shop A", true)));
        EXPECT_TRUE(g_UpdateLink.m_bEnabled);
        g_UpdateLink.OpenUpdateHistoryPage();
        // The second call must record nothing, hence the one entry expected below. Enable(TRUE)
        // then restores the shared object for other tests.
        g_UpdateLink.Enable(FALSE);
        g_UpdateLink.OpenUpdateHistoryPage();
        g_UpdateLink.Enable(TRUE);
    }
    CUpdateLink::s_pfnShellExecute = old;
    ASSERT_EQ(1u, g_Opened.size());
    EXPECT_EQ("open", g_Opened[0].verb);
    EXPECT_EQ(std::string(kPage) + "Shop%20A", g_Opened[0].file);
    EXPECT_EQ(SW_SHOW, g_Opened[0].show);
}

}  // namespace
