// The HTML tip: a help page beside the program in a modal dialog, and the setting that
// switches it off for good. The test prefix has no HTML engine, so the page may stay blank;
// the dialog must still open, lay itself out and close cleanly.
#include <gtest/gtest.h>

#include <string>

#include "DialogScript.h"
#include "PanelTestUtil.h"
#include "panels/HtmlTipDlg.h"
#include "res/resource.h"
#include "tests/foundation/ContextTestUtil.h"

using namespace dlgscript;

namespace {

const char kKey[] = "TestHtmlTip";

std::string Str(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + " - " + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

class HtmlTipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        paneltest::EnsureSkin();
        if (!g_AppContext.m_szWorkDir[0])
            g_AppContext.InitWorkDir();
        AfxEnableControlContainer();
        contexttest::FreshProfile("htmltip.ini");
    }
    void TearDown() override { PumpPending(); }
};

TEST_F(HtmlTipTest, ASwitchedOffTipAnswers0AndShowsNothing)
{
    ASSERT_TRUE(g_AppContext.WriteInt(kKey, 0));
    bool shown = false;
    DialogScript script({[&](CDialog* d) {
        shown = true;
        d->EndDialog(IDCANCEL);
    }});
    EXPECT_EQ(0, ShowHtmlTip("PureBk.htm", kKey));
    PumpPending();
    EXPECT_FALSE(shown);
    EXPECT_EQ(0u, script.m_nDone);
}

// The page is the help folder's, beside the program, where the build puts the pages.
TEST_F(HtmlTipTest, ShowsThePageOfTheHelpFolderAndLaysItselfOut)
{
    std::string caption, path, key;
    RECT browser = {}, ok = {}, check = {};
    int cx = 0, cy = 0;
    DialogScript script({
        [&](CDialog* d) {
            caption = TextOf(d->m_hWnd);
            CHtmlTipDlg* dlg = dynamic_cast<CHtmlTipDlg*>(d);
            ASSERT_NE(nullptr, dlg);
            path = dlg->m_szPath;
            key = dlg->m_szKey;
            // centred on the small test window, part of it is off the screen: the picture is
            // taken where all of it shows
            d->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            EXPECT_TRUE(testutil::SaveGallery(paneltest::Shot(d), "html_tip"));
            EXPECT_EQ("下此不再显示此提示", TextOf(Item(d, IDC_HTMLTIP_NOMORE)));
            EXPECT_EQ("确认", TextOf(Item(d, IDOK)));
            // sized by the user: the browser fills the top, the check and OK sit below it
            d->SetWindowPos(nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);
            RECT rc;
            ::GetClientRect(d->m_hWnd, &rc);
            cx = rc.right;
            cy = rc.bottom;
            auto placeOf = [&](int id, RECT* r) {
                ::GetWindowRect(Item(d, id), r);
                ::MapWindowPoints(nullptr, d->m_hWnd, (POINT*)r, 2);
            };
            placeOf(IDC_HTMLTIP_BROWSER, &browser);
            placeOf(IDOK, &ok);
            placeOf(IDC_HTMLTIP_NOMORE, &check);
            PressCloseBox(d);
        },
    });
    EXPECT_EQ(1, ShowHtmlTip("PureBk.htm", kKey));
    EXPECT_EQ(1u, script.m_nDone);
    EXPECT_EQ("动态提示", caption);
    EXPECT_EQ(contexttest::ExeFolder() + "help\\PureBk.htm", path);
    EXPECT_TRUE(testutil::FileExists(path));
    EXPECT_EQ(kKey, key);
    EXPECT_EQ(Str(RECT{5, 5, cx - 5, cy - 40}), Str(browser));
    EXPECT_EQ(Str(RECT{cx - 120, cy - 35, cx - 25, cy - 10}), Str(ok));
    EXPECT_EQ(Str(RECT{5, cy - 35, 205, cy - 5}), Str(check));
    // the close box stores nothing
    EXPECT_EQ(7, g_AppContext.GetInt(kKey, 7));
}

TEST_F(HtmlTipTest, OkStoresTheCheckAndOtherWaysOutStoreNothing)
{
    struct Case {
        const char* what;
        bool check;
        bool ok;  // else Esc
        int stored;
    } cases[] = {
        {"checked, OK", true, true, 0},
        {"unchecked, OK", false, true, 1},
        {"checked, Esc", true, false, 7},
    };
    for (const Case& c : cases) {
        contexttest::FreshProfile("htmltip.ini");
        DialogScript script({[&](CDialog* d) {
            if (c.check)
                Click(d, IDC_HTMLTIP_NOMORE);
            if (c.ok) {
                Click(d, IDOK);
            } else {
                ::SetFocus(Item(d, IDOK));
                PressEscape();
            }
        }});
        EXPECT_EQ(1, ShowHtmlTip("checkresult.htm", kKey)) << c.what;
        EXPECT_EQ(c.stored, g_AppContext.GetInt(kKey, 7)) << c.what;
    }
    // switched off, the next call shows nothing
    contexttest::FreshProfile("htmltip.ini");
    {
        DialogScript script({[&](CDialog* d) {
            Click(d, IDC_HTMLTIP_NOMORE);
            Click(d, IDOK);
        }});
        EXPECT_EQ(1, ShowHtmlTip("DoubleSel.htm", kKey));
    }
    EXPECT_EQ(0, ShowHtmlTip("DoubleSel.htm", kKey));
}

TEST_F(HtmlTipTest, AKeyTooLongToKeepIsRefused)
{
    const std::string key(64, 'k');
    bool shown = false;
    DialogScript script({[&](CDialog* d) {
        shown = true;
        d->EndDialog(IDCANCEL);
    }});
    EXPECT_EQ(0, ShowHtmlTip("PureBk.htm", key.c_str()));
    EXPECT_EQ(1, ShowHtmlTip("PureBk.htm", key.substr(0, 63).c_str()));
    EXPECT_TRUE(shown);
}

}  // namespace
