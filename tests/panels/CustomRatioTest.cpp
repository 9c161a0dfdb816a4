// The custom ratio dialog: the two numbers it shows and takes, and the ones it refuses.
#include <gtest/gtest.h>

#include <string>

#include "DialogScript.h"
#include "PanelTestUtil.h"
#include "panels/CustomRatioDlg.h"
#include "res/resource.h"

using namespace dlgscript;

namespace {

class CustomRatioTest : public ::testing::Test {
protected:
    void SetUp() override { paneltest::EnsureSkin(); }
    void TearDown() override { PumpPending(); }
};

// The opener's preset stands in the edits; confirmed unchanged, it comes back as it was.
TEST_F(CustomRatioTest, ShowsThePresetRatio)
{
    CCustomRatioDlg dlg(&MainWnd());
    EXPECT_EQ(0.0, dlg.m_dWidth);
    EXPECT_EQ(0.0, dlg.m_dHeight);
    dlg.m_dWidth = 1.5;
    dlg.m_dHeight = 1.0;
    std::string width, height, caption;
    DialogScript script({
        [&](CDialog* d) {
            caption = TextOf(d->m_hWnd);
            width = TextOf(Item(d, IDC_RATIO_WIDTH));
            height = TextOf(Item(d, IDC_RATIO_HEIGHT));
            EXPECT_TRUE(testutil::SaveGallery(paneltest::Shot(d), "custom_ratio"));
            Click(d, IDOK);
        },
    });
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ("自定义比例", caption);
    EXPECT_EQ("1.5", width);
    EXPECT_EQ("1", height);
    EXPECT_EQ(1.5, dlg.m_dWidth);
    EXPECT_EQ(1.0, dlg.m_dHeight);
}

// Numbers from 0.1 to 10000 are taken; anything else is refused with the class library's
// message, and the dialog stays open with the focus on the wrong number.
TEST_F(CustomRatioTest, TakesRatiosWithinTheirRangeOnly)
{
    struct Case {
        const char* width;
        const char* height;
        bool accepted;
        const char* message;  // the refusal shown
        int focus;            // where the refusal puts the focus
    } cases[] = {
        {"16", "9", true, "", 0},
        {"0.1", "10000", true, "", 0},
        {"0.05", "1", false, "请输入 0.1 到 10000 之间的数。", IDC_RATIO_WIDTH},
        {"4", "10000.5", false, "请输入 0.1 到 10000 之间的数。", IDC_RATIO_HEIGHT},
        {"-3", "2", false, "请输入 0.1 到 10000 之间的数。", IDC_RATIO_WIDTH},
        {"4", "abc", false, "请输入一个数。", IDC_RATIO_HEIGHT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.width) + ":" + c.height);
        CCustomRatioDlg dlg(&MainWnd());
        dlg.m_dWidth = 1.0;
        dlg.m_dHeight = 1.0;
        MessageBoxAnswerer boxes;
        HWND focus = nullptr, wantFocus = nullptr;
        std::vector<DialogScript::Step> steps = {
            [&](CDialog* d) {
                Type(d, IDC_RATIO_WIDTH, c.width);
                Type(d, IDC_RATIO_HEIGHT, c.height);
                Click(d, IDOK);
            },
        };
        if (!c.accepted)
            steps.push_back([&](CDialog* d) {
                focus = ::GetFocus();
                wantFocus = Item(d, c.focus);
                Click(d, IDCANCEL);
            });
        DialogScript script(steps);
        const INT_PTR result = dlg.DoModal();
        EXPECT_EQ(steps.size(), script.m_nDone);
        if (c.accepted) {
            EXPECT_EQ(IDOK, result);
            EXPECT_EQ(atof(c.width), dlg.m_dWidth);
            EXPECT_EQ(atof(c.height), dlg.m_dHeight);
            EXPECT_TRUE(boxes.boxes.empty());
        } else {
            EXPECT_EQ(IDCANCEL, result);
            ASSERT_EQ(1u, boxes.boxes.size());
            EXPECT_EQ(c.message, boxes.boxes[0].text);
            EXPECT_EQ(wantFocus, focus);
        }
    }
}

}  // namespace
