// The smart adjust's panel as a window: its five buttons bound, the reference colours shown on
// their buttons (grey with "?" until picked), the mode's button drawn pressed, a click on a mode
// button choosing it, and the temporary mode of a held key.
#include <gtest/gtest.h>

#include <string>

#include "RetouchTestDocs.h"
#include "TestApp.h"
#include "canvas/PropSmartAdj.h"
#include "canvas/SmartAdjustTool.h"
#include "res/resource.h"
#include "tests/foundation/WindowPixels.h"

using namespace retouchtest;

namespace {

std::string Caption(CWnd& w)
{
    char text[16] = "";
    w.GetWindowText(text, sizeof text);
    return text;
}

TEST(SmartAdjustPanel, ButtonsShowTheColoursAndTheMode)
{
    EnsureEditor();
    CSmartAdjustTool tool;  // the panel builds the tool's brush
    CPropSmartAdj& panel = tool.m_Panel;
    ASSERT_TRUE(panel.Create("", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 60), &MainWnd(), 20480));
    for (CButtonST* b : {&panel.m_btnFore, &panel.m_btnBack, &panel.m_btnMode0, &panel.m_btnMode1, &panel.m_btnMode2})
        ASSERT_NE(nullptr, b->m_hWnd);
    panel.UpdateWindow();  // the first paint sets the buttons up
    EXPECT_EQ(1, panel.m_bInitDone);
    EXPECT_EQ("?", Caption(panel.m_btnFore));
    EXPECT_EQ("?", Caption(panel.m_btnBack));
    EXPECT_EQ(RGB(128, 128, 128), panel.m_btnFore.GetNormalBkColor());
    EXPECT_TRUE(panel.m_btnMode0.m_bPressed);
    EXPECT_FALSE(panel.m_btnMode1.m_bPressed);

    // a picked colour (pixel value: blue in the low byte) shows as itself
    panel.SetPickedColour(0x00102030, TRUE);
    EXPECT_EQ(0xFF102030u, panel.m_clrFore);
    EXPECT_EQ("", Caption(panel.m_btnFore));
    EXPECT_EQ(RGB(0x10, 0x20, 0x30), panel.m_btnFore.GetNormalBkColor());
    EXPECT_EQ("?", Caption(panel.m_btnBack));
    EXPECT_FALSE(panel.HasColours());
    panel.SetPickedColour(0x00C08040, FALSE);
    EXPECT_TRUE(panel.HasColours());

    // a held key's mode, drawn pressed, and the mode before it back afterwards
    panel.SetTempMode(2);
    EXPECT_EQ(2, panel.GetMode());
    EXPECT_TRUE(panel.m_btnMode2.m_bPressed);
    EXPECT_FALSE(panel.m_btnMode0.m_bPressed);
    panel.SetTempMode(1);
    EXPECT_EQ(2, panel.GetMode()) << "the keys change nothing but mode 0";
    panel.RestoreMode();
    EXPECT_EQ(0, panel.GetMode());

    // a click on a mode's button chooses it for good: the keys leave it alone
    panel.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SMARTADJ_MODE1, BN_CLICKED), (LPARAM)panel.m_btnMode1.m_hWnd);
    EXPECT_EQ(1, panel.GetMode());
    EXPECT_TRUE(panel.m_btnMode1.m_bPressed);
    panel.SetTempMode(2);
    panel.RestoreMode();
    EXPECT_EQ(1, panel.GetMode());

    testutil::Pixels shot = testutil::CaptureClient(panel.m_hWnd, false);
    EXPECT_TRUE(testutil::SaveGallery(shot, "smartadj-panel"));
    panel.DestroyWindow();
}

}  // namespace
