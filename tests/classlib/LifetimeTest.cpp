// Window lifetime: a main window that goes away, an object that deletes itself with its
// window, and a dialog template's initial list data.
#include <gtest/gtest.h>

#include <string>

#include "TestApp.h"
#include "TestResource.h"

namespace {

// Lives on the heap and ends with its window: PostNcDestroy is the last call a window's object
// gets, so deleting there is the proper place.
class CSelfDeletingWnd : public CWnd {
public:
    bool* pDeleted = nullptr;
    // Writes without a null check, so pDeleted must be set before the window is destroyed.
    ~CSelfDeletingWnd() override { *pDeleted = true; }
    void PostNcDestroy() override { delete this; }
};

TEST(WindowLifetime, MainWindowGoneEndsTheLoopAndIsForgotten)
{
    CWnd* saved = theApp.m_pMainWnd;
    bool deleted = false;
    CSelfDeletingWnd* wnd = new CSelfDeletingWnd;
    wnd->pDeleted = &deleted;
    ASSERT_TRUE(wnd->CreateEx(0, nullptr, "main", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    theApp.m_pMainWnd = wnd;
    HWND h = wnd->m_hWnd;
    // the object is gone by the time DestroyWindow returns; nothing may touch it after
    EXPECT_TRUE(wnd->DestroyWindow());
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(::IsWindow(h));
    EXPECT_EQ(nullptr, theApp.m_pMainWnd);
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(h));
    MSG msg;
    // Taken out of the queue, or the quit message would end the loop of a later test.
    EXPECT_TRUE(::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "no quit posted";
    theApp.m_pMainWnd = saved;
}

// Copies what its two list controls hold into vectors, which outlive the dialog's window, and
// closes at once.
class CListsDlg : public CDialog {
public:
    CListsDlg() : CDialog(IDD_LISTS) {}
    std::vector<std::string> combo, list;

    BOOL OnInitDialog() override
    {
        // The base class loads the template's list data into the controls, so it must run before
        // they are read.
        CDialog::OnInitDialog();
        char buf[64];
        for (int i = 0; i < (int)SendDlgItemMessage(IDC_COMBO, CB_GETCOUNT, 0, 0); i++) {
            SendDlgItemMessage(IDC_COMBO, CB_GETLBTEXT, (WPARAM)i, (LPARAM)buf);
            combo.push_back(buf);
        }
        for (int i = 0; i < (int)SendDlgItemMessage(IDC_LIST, LB_GETCOUNT, 0, 0); i++) {
            SendDlgItemMessage(IDC_LIST, LB_GETTEXT, (WPARAM)i, (LPARAM)buf);
            list.push_back(buf);
        }
        // Ending the dialog during initialisation makes DoModal return IDOK without any user
        // input.
        EndDialog(IDOK);
        return TRUE;
    }
};

TEST(DialogTemplate, InitialListDataFillsCombosAndLists)
{
    CListsDlg dlg;
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ((std::vector<std::string>{"Alpha", "Beta"}), dlg.combo);
    EXPECT_EQ((std::vector<std::string>{"Gamma"}), dlg.list);
}

}  // namespace
