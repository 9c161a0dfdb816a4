// The system's common dialogs, answered by the test: file names typed into the file dialog,
// the colour dialog's OK, and the print setup with and without a printer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogAnswerer.h"
#include "TestApp.h"
// after windows.h, which it builds on
#include <winspool.h>

namespace {

// Types the file name, if any, into the file dialog's name field before pressing the button.
class CommonDialogAnswerer : public DialogAnswerer {
public:
    CommonDialogAnswerer(std::string fileName, int button) : DialogAnswerer(button), m_fileName(std::move(fileName)) {}

protected:
    // Runs from the answerer's timer, after the dialog has set itself up and before the button's
    // command is posted, so the name is in the field by the time OK is handled.
    void Fill(HWND hWnd) override
    {
        // An empty name leaves the dialog untouched. The cancel, colour and print tests use this,
        // as they have no name to type.
        if (m_fileName.empty())
            return;
        // the name field: a combo box in the newer layout, an edit in the older
        HWND hName = ::GetDlgItem(hWnd, 0x47C);
        if (!hName)
            hName = ::GetDlgItem(hWnd, 0x480);
        ::SetWindowTextA(hName, m_fileName.c_str());
    }

private:
    std::string m_fileName;
};

// A scratch folder with the given files, removed again.
class ScratchFolder {
public:
    // Makes each file empty and closes its handle at once, so the dialog and the clean-up find it
    // unlocked.
    explicit ScratchFolder(const std::vector<std::string>& files)
    {
        char tmp[MAX_PATH];
        ::GetTempPathA(MAX_PATH, tmp);
        // The temporary path already ends in a backslash. The process id keeps parallel runs
        // apart, but two folders alive at once in one process would share this directory, and the
        // first to go would empty it for both.
        m_dir = std::string(tmp) + "fl_filedlg_" + std::to_string(::GetCurrentProcessId());
        ::CreateDirectoryA(m_dir.c_str(), nullptr);
        for (const std::string& f : files) {
            HANDLE h = ::CreateFileA((m_dir + "\\" + f).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            ::CloseHandle(h);
            // Full paths are kept in the order given, so a test can compare results index by
            // index.
            m_files.push_back(m_dir + "\\" + f);
        }
    }
    // Deletes whatever files are in the folder, not just those in m_files, because a directory can
    // be removed only when empty. The directory check skips the "." and ".." entries.
    ~ScratchFolder()
    {
        WIN32_FIND_DATAA fd;
        HANDLE h = ::FindFirstFileA((m_dir + "\\*").c_str(), &fd);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                    ::DeleteFileA((m_dir + "\\" + fd.cFileName).c_str());
            } while (::FindNextFileA(h, &fd));
            ::FindClose(h);
        }
        ::RemoveDirectoryA(m_dir.c_str());
    }
    std::string m_dir;
    std::vector<std::string> m_files;
};

// Paths are compared without regard to case, since the dialog may return a different spelling of
// the folder. The cast to unsigned char matters: tolower is undefined for negative char values.
std::string Lower(std::string s)
{
    for (char& c : s)
        c = (char)tolower((unsigned char)c);
    return s;
}

TEST(FileDialog, OpenReturnsTheChosenFileAndItsParts)
{
    ScratchFolder folder({"picture.jpg"});
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "Jpeg Files(*.jpg)|*.jpg||");
    // The dialog holds a bare pointer into m_dir, so the folder is declared first and outlives the
    // dialog. The typed name has no path and is resolved against this directory.
    dlg.m_ofn.lpstrInitialDir = folder.m_dir.c_str();
    // The answerer has to exist before DoModal, since its hook catches the dialog's initialisation
    // message.
    CommonDialogAnswerer answer("picture.jpg", IDOK);
    ASSERT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ(1, answer.m_nDialogs);
    EXPECT_EQ(Lower(folder.m_files[0]), Lower((LPCSTR)dlg.GetPathName()));
    EXPECT_STREQ("picture.jpg", dlg.GetFileName());
    EXPECT_STREQ("jpg", dlg.GetFileExt());
    EXPECT_STREQ("picture", dlg.GetFileTitle());
    // no parent: the main window owns it and is disabled while it is up
    EXPECT_EQ(MainWnd().m_hWnd, answer.m_hOwner);
    // This state was recorded while the dialog was up; the next check looks at the main window
    // after it has closed.
    EXPECT_FALSE(answer.m_bOwnerEnabled);
    EXPECT_TRUE(MainWnd().IsWindowEnabled());
}

TEST(FileDialog, CancelAnswersCancel)
{
    CFileDialog dlg(TRUE);
    CommonDialogAnswerer answer("", IDCANCEL);
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    EXPECT_EQ(1, answer.m_nDialogs);
}

TEST(FileDialog, SaveAddsTheDefaultExtension)
{
    // The folder is empty, so layer.png does not exist yet and OFN_OVERWRITEPROMPT has nothing to
    // ask about.
    ScratchFolder folder({});
    CFileDialog dlg(FALSE, "png", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "PNG File(*.png)|*.png||");
    dlg.m_ofn.lpstrInitialDir = folder.m_dir.c_str();
    CommonDialogAnswerer answer("layer", IDOK);
    ASSERT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ(Lower(folder.m_dir + "\\layer.png"), Lower((LPCSTR)dlg.GetPathName()));
}

TEST(FileDialog, ALongMultiSelectionComesBackWholeInOrder)
{
    // far more than a path's worth of names
    std::vector<std::string> names;
    std::string typed;
    // Each name is 41 characters, 44 with its quotes and space, so 1760 are typed in all against a
    // MAX_PATH of 260. The quotes are needed because the names contain spaces. Numbers 100 to 139
    // have equal width, so alphabetical order matches creation order.
    for (int i = 0; i < 40; ++i) {
        names.push_back("a rather long picture name number " + std::to_string(100 + i) + ".jpg");
        typed += "\"" + names.back() + "\" ";
    }
    ScratchFolder folder(names);
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                    "All|*.*||");
    dlg.m_ofn.lpstrInitialDir = folder.m_dir.c_str();
    {
        CommonDialogAnswerer answer(typed, IDOK);
        ASSERT_EQ(IDOK, dlg.DoModal());
    }
    std::vector<std::string> got;
    // GetNextPathName moves pos on and leaves it null after the last name, which ends the loop.
    for (POSITION pos = dlg.GetStartPosition(); pos;)
        got.push_back(Lower((LPCSTR)dlg.GetNextPathName(pos)));
    ASSERT_EQ(names.size(), got.size());
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(Lower(folder.m_files[i]), got[i]);

}

TEST(FileDialog, OneFileOfAMultiSelectionIsItsFullPath)
{
    ScratchFolder folder({"one.bmp"});
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY, nullptr);
    dlg.m_ofn.lpstrInitialDir = folder.m_dir.c_str();
    CommonDialogAnswerer answer("one.bmp", IDOK);
    ASSERT_EQ(IDOK, dlg.DoModal());
    // With a single file there is one position, and reading it must leave pos null.
    POSITION pos = dlg.GetStartPosition();
    ASSERT_NE(nullptr, pos);
    EXPECT_EQ(Lower(folder.m_files[0]), Lower((LPCSTR)dlg.GetNextPathName(pos)));
    EXPECT_EQ(nullptr, pos);
}

TEST(FileDialog, FilterPartsSplitAtBarsButNotInsideDoubleByteCharacters)
{
    struct Case {
        const char* filter;
        std::vector<std::string> parts;
    } cases[] = {
        {"All Image Files|*.bmp;*.jpg|PNG|*.png||", {"All Image Files", "*.bmp;*.jpg", "PNG", "*.png"}},
        // the second byte of this character is the bar's code
        {"\xD3\x7C\xCE\xC4|*.x||", {"\xD3\x7C\xCE\xC4", "*.x"}},
        {"所有支持格式|*.bmp;*.jpg;||", {"所有支持格式", "*.bmp;*.jpg;"}},
    };
    for (const Case& c : cases) {
        // The dialog is never shown; the constructor alone prepares the filter.
        CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, c.filter);
        std::vector<std::string> parts;
        // The parts lie one after another, each ended by a zero, with an empty string closing the
        // list. From "PNG" the step is 3 + 1, which lands on "*.png".
        for (const char* p = dlg.m_ofn.lpstrFilter; p && *p; p += strlen(p) + 1)
            parts.push_back(p);
        EXPECT_EQ(c.parts, parts) << c.filter;
    }
}

TEST(ColorDialog, OkGivesTheColourItStartedWith)
{
    // CC_RGBINIT makes the dialog start from the given colour, so pressing OK with nothing changed
    // must return the same one.
    CColorDialog dlg(RGB(10, 20, 30), CC_RGBINIT | CC_FULLOPEN);
    CommonDialogAnswerer answer("", IDOK);
    ASSERT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ(RGB(10, 20, 30), dlg.GetColor());
    EXPECT_EQ(MainWnd().m_hWnd, answer.m_hOwner);
    EXPECT_FALSE(answer.m_bOwnerEnabled);
}

bool AnyPrinter()
{
    // A call with no buffer reports the bytes it would need. That stays 0 when there is nothing to
    // list, so the size alone answers the question and the call's own result can be ignored.
    DWORD needed = 0, count = 0;
    ::EnumPrintersA(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, nullptr, 0, &needed, &count);
    return needed > 0;
}

TEST(PrintDialog, SetupWithoutAPrinterIsACancelThatLeavesNothing)
{
    if (AnyPrinter())
        GTEST_SKIP() << "a printer is installed";
    CPrintDialog dlg(TRUE, PD_NOSELECTION | PD_NOPAGENUMS | PD_USEDEVMODECOPIESANDCOLLATE | PD_HIDEPRINTTOFILE |
                               PD_RETURNDC);
    // whatever the system shows to say so is answered
    MessageBoxAnswerer boxes;
    // How many dialogs appear is not checked, since the system may show a box, the dialog or
    // neither. The result must be a cancel in each case.
    CommonDialogAnswerer answer("", IDCANCEL);
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    EXPECT_EQ(nullptr, dlg.GetPrinterDC());
    EXPECT_EQ(nullptr, dlg.m_pd.hDevMode);
    EXPECT_EQ(nullptr, dlg.m_pd.hDevNames);
}

TEST(PrintDialog, SetupWithAPrinterGivesItsDeviceContext)
{
    if (!AnyPrinter())
        GTEST_SKIP() << "no printer is installed";
    CPrintDialog dlg(TRUE, PD_NOSELECTION | PD_NOPAGENUMS | PD_USEDEVMODECOPIESANDCOLLATE | PD_HIDEPRINTTOFILE |
                               PD_RETURNDC);
    CommonDialogAnswerer answer("", IDOK);
    ASSERT_EQ(IDOK, dlg.DoModal());
    // PD_RETURNDC asks for this context. It belongs to the caller, who deletes it at the end.
    HDC hDC = dlg.GetPrinterDC();
    ASSERT_NE(nullptr, hDC);
    EXPECT_GT(::GetDeviceCaps(hDC, HORZRES), 0);
    EXPECT_NE(nullptr, dlg.m_pd.hDevMode) << "freed by the dialog as it goes";
    ::DeleteDC(hDC);
}

}  // namespace
