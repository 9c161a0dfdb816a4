// The input box run as the slider and the other callers run it: what it shows, what it hands
// back, and the answers it refuses, driven by a user's keys and clicks.
#include <gtest/gtest.h>

#include <cstdlib>

#include <cstring>
#include <string>

#include "DialogScript.h"
#include "PanelTestUtil.h"
#include "foundation/ImgSliderCtrl.h"
#include "panels/InputBoxDlg.h"
#include "res/resource.h"

using namespace dlgscript;

namespace {

class InputBoxTest : public ::testing::Test {
protected:
    void SetUp() override { paneltest::EnsureSkin(); }
    void TearDown() override { PumpPending(); }
};

// Prefilled or not, what stands in the edit when OK is clicked is the answer.
TEST_F(InputBoxTest, ConfirmedTextIsTheAnswer)
{
    struct Case {
        BOOL prefill;
        const char* typed;  // nullptr: nothing typed
        const char* want;
    } cases[] = {
        {TRUE, nullptr, "12345"},
        {TRUE, "678", "678"},
        {FALSE, "abc", "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        char buffer[17] = "12345";
        std::string shownEdit, shownPrompt, shownTitle;
        LRESULT limit = 0;
        BOOL cancelEnabled = FALSE;
        DialogScript script({
            [&](CDialog* dlg) {
                shownTitle = TextOf(dlg->m_hWnd);
                shownPrompt = TextOf(Item(dlg, IDC_INPUT_PROMPT));
                shownEdit = TextOf(Item(dlg, IDC_INPUT_TEXT));
                limit = ::SendMessageA(Item(dlg, IDC_INPUT_TEXT), EM_GETLIMITTEXT, 0, 0);
                cancelEnabled = ::IsWindowEnabled(Item(dlg, IDCANCEL));
                if (c.typed)
                    Type(dlg, IDC_INPUT_TEXT, c.typed);
                else
                    EXPECT_TRUE(testutil::SaveGallery(paneltest::Shot(dlg), "input_box"));
                Click(dlg, IDOK);
            },
        });
        EXPECT_TRUE(RunInputBox(buffer, 16, "输入框", "请输入名称:", TRUE, c.prefill));
        EXPECT_EQ(1u, script.m_nDone);
        EXPECT_STREQ(c.want, buffer);
        EXPECT_EQ("输入框", shownTitle);
        EXPECT_EQ("请输入名称:", shownPrompt);
        EXPECT_EQ(c.prefill ? "12345" : "", shownEdit);
        EXPECT_EQ(16, limit);
        EXPECT_TRUE(cancelEnabled);
    }
}

// OK on an empty edit repeats the title as a message under the program's name and keeps
// asking. The title is cut to 127 characters.
TEST_F(InputBoxTest, EmptyAnswerShowsTheTitleAndStaysOpen)
{
    const std::string longTitle(200, 'T');
    struct Case {
        std::string title, shown;
    } cases[] = {
        {"请输入0-100的整数", "请输入0-100的整数"},
        {longTitle, longTitle.substr(0, 127)},
    };
    for (const Case& c : cases) {
        char buffer[33] = "old";
        MessageBoxAnswerer boxes;
        DialogScript script({
            [&](CDialog* dlg) {
                EXPECT_EQ(c.shown, TextOf(dlg->m_hWnd));
                Type(dlg, IDC_INPUT_TEXT, "");
                Click(dlg, IDOK);
            },
            [&](CDialog* dlg) {
                // still up; now an answer
                Type(dlg, IDC_INPUT_TEXT, "7");
                Click(dlg, IDOK);
            },
        });
        EXPECT_TRUE(RunInputBox(buffer, 32, c.title.c_str(), "prompt", TRUE, TRUE));
        EXPECT_EQ(2u, script.m_nDone);
        EXPECT_STREQ("7", buffer);
        ASSERT_EQ(1u, boxes.boxes.size());
        EXPECT_EQ(c.shown, boxes.boxes[0].text);
        EXPECT_EQ(std::string(AfxGetAppName()), boxes.boxes[0].caption);
    }
}

// Without leave to cancel, the button is disabled and neither Esc nor the close box ends the
// box; with it, Esc ends it and the buffer keeps its text.
TEST_F(InputBoxTest, CancelOnlyWhenAllowed)
{
    for (BOOL allow : {FALSE, TRUE}) {
        SCOPED_TRACE(allow);
        char buffer[17] = "keep";
        BOOL cancelEnabled = !allow;
        DialogScript script({
            [&](CDialog* dlg) {
                cancelEnabled = ::IsWindowEnabled(Item(dlg, IDCANCEL));
                Type(dlg, IDC_INPUT_TEXT, "typed");
                PressEscape();
            },
            [&](CDialog* dlg) { PressCloseBox(dlg); },
            [&](CDialog* dlg) { Click(dlg, IDOK); },
        });
        const BOOL answered = RunInputBox(buffer, 16, "title", "prompt", allow, TRUE);
        EXPECT_EQ(allow, cancelEnabled);
        if (allow) {
            EXPECT_FALSE(answered);
            EXPECT_EQ(1u, script.m_nDone);
            EXPECT_STREQ("keep", buffer);
        } else {
            EXPECT_TRUE(answered);
            EXPECT_EQ(3u, script.m_nDone);
            EXPECT_STREQ("typed", buffer);
        }
    }
}

// Typing stops at the limit; a longer text that gets in anyway (set from outside the keyboard)
// is refused with the class library's message, once, and the box stays open. Cancelled, the
// buffer is as it was.
TEST_F(InputBoxTest, TextOverTheLimitIsRefused)
{
    char buffer[5] = "ab";
    std::string typed;
    MessageBoxAnswerer boxes;
    size_t boxesAfterOk = 0;
    DialogScript script({
        [&](CDialog* dlg) {
            Type(dlg, IDC_INPUT_TEXT, "abcdefg");
            typed = TextOf(Item(dlg, IDC_INPUT_TEXT));
            ::SetWindowTextA(Item(dlg, IDC_INPUT_TEXT), "abcdefg");
            Click(dlg, IDOK);
            boxesAfterOk = boxes.boxes.size();
        },
        [&](CDialog* dlg) { Click(dlg, IDCANCEL); },
    });
    EXPECT_FALSE(RunInputBox(buffer, 4, "title", "prompt", TRUE, TRUE));
    EXPECT_EQ(2u, script.m_nDone) << "the refused text left the box open";
    EXPECT_EQ("abcd", typed);
    EXPECT_EQ(1u, boxesAfterOk);
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ("请输入不超过 4 个字符。", boxes.boxes[0].text);
    EXPECT_STREQ("ab", buffer);
}

// A buffer prefilled beyond its limit (no zero within nMaxChars + 1 bytes) is read only up to
// the limit.
TEST_F(InputBoxTest, PrefillReadsNoFurtherThanTheLimit)
{
    char buffer[8];
    memset(buffer, 'x', sizeof(buffer));
    std::string shown;
    DialogScript script({
        [&](CDialog* dlg) {
            shown = TextOf(Item(dlg, IDC_INPUT_TEXT));
            Click(dlg, IDOK);
        },
    });
    EXPECT_TRUE(RunInputBox(buffer, 3, "title", "prompt", TRUE, TRUE));
    EXPECT_EQ("xxx", shown);
    EXPECT_STREQ("xxx", buffer);
}

// A limit of 0 (or less) would make a box whose every answer is refused; none is shown.
TEST_F(InputBoxTest, NoLimitNoBox)
{
    char buffer[4] = "ab";
    int shown = 0;
    DialogScript script({
        [&](CDialog* dlg) {
            ++shown;
            Click(dlg, IDCANCEL);
        },
    });
    EXPECT_FALSE(RunInputBox(buffer, 0, "title", "prompt", FALSE, TRUE));
    EXPECT_FALSE(RunInputBox(buffer, -5, "title", "prompt", TRUE, TRUE));
    EXPECT_EQ(0, shown);
    EXPECT_STREQ("ab", buffer);
}

// Counts the slider's drag-end notifications.
class NotifyParent : public CWnd {
public:
    int m_nReleased = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == (UINT)NM_RELEASEDCAPTURE)
            ++m_nReleased;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// A click on the slider's value opens this input box (set up when the program starts, with no
// call of the test's), asking with the "inputnum" text; the number typed becomes the position.
TEST_F(InputBoxTest, SliderValueClickOpensTheInputBox)
{
    EXPECT_EQ(&RunInputBox, g_pfnRunInputBox);

    NotifyParent parent;
    CImgSliderCtrl slider;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 100), &MainWnd(), 77));
    ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE | TBS_HORZ, CRect(10, 10, 134, 40), &parent, 1234));
    slider.SetRange(0, 100, FALSE);
    slider.SetPosRedraw(40);
    ASSERT_FALSE(slider.m_rcValue.IsRectEmpty());

    std::string title, prompt, edit;
    LRESULT limit = 0;
    DialogScript script({
        [&](CDialog* dlg) {
            title = TextOf(dlg->m_hWnd);
            prompt = TextOf(Item(dlg, IDC_INPUT_PROMPT));
            edit = TextOf(Item(dlg, IDC_INPUT_TEXT));
            limit = ::SendMessageA(Item(dlg, IDC_INPUT_TEXT), EM_GETLIMITTEXT, 0, 0);
            EXPECT_TRUE(testutil::SaveGallery(paneltest::Shot(dlg), "input_box_slider"));
            Type(dlg, IDC_INPUT_TEXT, "75");
            Click(dlg, IDOK);
        },
    });
    const CPoint c = slider.m_rcValue.CenterPoint();
    slider.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, c.y));
    slider.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(c.x, c.y));
    EXPECT_EQ(1u, script.m_nDone);
    EXPECT_EQ("请输入0-100的整数", title);
    EXPECT_EQ(title, prompt);
    EXPECT_EQ("40", edit);
    EXPECT_EQ(16, limit);
    EXPECT_EQ(75, slider.GetPos());
    EXPECT_EQ(1, parent.m_nReleased);

    // What is not a whole number, or lies outside the range, changes nothing.
    for (const char* typed : {"abc", "7.5", "", "1000"}) {
        SCOPED_TRACE(typed);
        DialogScript again({
            [&](CDialog* dlg) {
                Type(dlg, IDC_INPUT_TEXT, typed);
                Click(dlg, *typed ? IDOK : IDCANCEL);
            },
        });
        // the value is drawn beside the thumb, which has moved
        slider.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        const CPoint v = slider.m_rcValue.CenterPoint();
        slider.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(v.x, v.y));
        slider.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(v.x, v.y));
        EXPECT_EQ(1u, again.m_nDone);
        EXPECT_EQ(*typed && atoi(typed) == 1000 ? 100 : 75, slider.GetPos());
    }

    slider.DestroyWindow();
    parent.DestroyWindow();
}

}  // namespace
