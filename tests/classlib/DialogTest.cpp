// Dialogs: the modal loop, data exchange, WM_CREATE on dialog classes, message boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TestApp.h"
#include "TestResource.h"

namespace {

// Events are appended as they happen, so one comparison checks both what occurred and in which
// order.
typedef std::vector<std::string> Log;

// Dialogs post this to themselves from OnInitDialog. It is handled once the modal loop runs, not
// during initialisation.
const UINT WM_STEP = WM_USER + 60;

// ---- a modal dialog ended from a handler that then runs another modal dialog ----

class CInnerDlg : public CDialog {
public:
    CInnerDlg() : CDialog(IDD_PLAIN) {}
    // The outer dialog sets pLog and hOuter before DoModal; OnStep uses pLog without a null check.
    Log* pLog = nullptr;
    HWND hOuter = nullptr;

    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        PostMessage(WM_STEP);  // its loop has to run for the dialog to end
        return TRUE;
    }

protected:
    // Runs while both dialogs exist, the one moment when the disabled state of the outer dialog
    // and the main window can be seen together.
    LRESULT OnStep(WPARAM, LPARAM)
    {
        pLog->push_back("inner step");
        if (!::IsWindowEnabled(hOuter))
            pLog->push_back("outer disabled");
        if (!MainWnd().IsWindowEnabled())
            pLog->push_back("main disabled");
        // The 7 becomes the result of DoModal, which the outer dialog writes to its log.
        EndDialog(7);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CInnerDlg, CDialog)
    ON_MESSAGE(WM_STEP, OnStep)
END_MESSAGE_MAP()

class COuterDlg : public CDialog {
public:
    COuterDlg() : CDialog(IDD_PLAIN) {}
    Log log;

    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        PostMessage(WM_STEP);
        return TRUE;
    }

protected:
    LRESULT OnStep(WPARAM, LPARAM)
    {
        // EndDialog asks the modal loop to finish but does not destroy the window. The handler
        // carries on, m_hWnd stays valid for the inner dialog, and the outer one goes away after
        // this handler returns.
        EndDialog(IDOK);
        CInnerDlg inner;
        inner.pLog = &log;
        inner.hOuter = m_hWnd;
        // Starts a second modal loop inside the handler. Its end must not take the outer window
        // with it, which the IsWindow check below records.
        INT_PTR r = inner.DoModal();
        log.push_back("inner returned " + std::to_string((int)r));
        if (IsWindow())
            log.push_back("outer still up");
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(COuterDlg, CDialog)
    ON_MESSAGE(WM_STEP, OnStep)
END_MESSAGE_MAP()

TEST(ModalDialog, EndDialogLetsTheHandlerRunAnotherModalDialogFirst)
{
    COuterDlg outer;
    EXPECT_EQ(IDOK, outer.DoModal());
    // "inner returned 7" comes before "outer still up", so the outer window outlasted the whole
    // inner loop although its own end was requested first.
    EXPECT_EQ((Log{"inner step", "outer disabled", "main disabled", "inner returned 7", "outer still up"}), outer.log);
    EXPECT_TRUE(MainWnd().IsWindowEnabled());
    EXPECT_EQ(nullptr, outer.m_hWnd);
}

// ---- a modal dialog's own loop runs PreTranslateMessage of its controls ----

class CKeyFilterEdit : public CEdit {
public:
    // TRUE swallows the message before it is dispatched, FALSE lets it through. Of the posted
    // "1a2", '1' and '2' pass and 'a' is dropped.
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        // only digits may be typed
        if (pMsg->message == WM_CHAR && (pMsg->wParam < '0' || pMsg->wParam > '9'))
            return TRUE;
        return FALSE;
    }
};

class CTypingDlg : public CDialog {
public:
    CTypingDlg() : CDialog(IDD_DDX) {}
    CKeyFilterEdit m_edit;
    CString m_typed;

    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        m_edit.SetFocus();
        // The characters are posted before WM_STEP, and posted messages arrive in order, so all
        // three have been filtered and typed when OnStep reads the text.
        for (char c : std::string("1a2"))
            m_edit.PostMessage(WM_CHAR, (WPARAM)c, 1);
        PostMessage(WM_STEP);
        // FALSE keeps the focus set above; TRUE would let the dialog manager move it to its
        // default control.
        return FALSE;
    }

protected:
    // Binding the control to the object is what makes the loop find CKeyFilterEdit's
    // PreTranslateMessage for messages sent to that edit.
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, IDC_INT, m_edit); }
    LRESULT OnStep(WPARAM, LPARAM)
    {
        // The text is copied into a member while the edit still exists, since the test reads it
        // after the dialog has gone.
        m_edit.GetWindowText(m_typed);
        EndDialog(IDCANCEL);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTypingDlg, CDialog)
    ON_MESSAGE(WM_STEP, OnStep)
END_MESSAGE_MAP()

TEST(ModalDialog, ItsLoopWalksThePreTranslateChain)
{
    CTypingDlg dlg;
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    EXPECT_STREQ("12", dlg.m_typed);
}

// ---- WM_CREATE on a dialog class ----

class CCreateDlg : public CDialog {
public:
    CCreateDlg() : CDialog(IDD_CREATE) {}
    Log log;
    // A member, so that the control object lives as long as the child window made in OnCreate.
    CStatic m_extra;

    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        // Looks for one child from OnCreate (2000) and one from the template (IDC_LABEL). Both
        // must exist by now.
        log.push_back(GetDlgItem(2000) && GetDlgItem(IDC_LABEL) ? "init sees both" : "init misses a child");
        PostMessage(WM_KEYDOWN, VK_RETURN, 0);  // no OK button: Enter still ends it with IDOK
        return TRUE;
    }

protected:
    int OnCreate(LPCREATESTRUCT)
    {
        log.push_back("create");
        // If the extra child cannot be made, -1 refuses the dialog's creation and DoModal cannot
        // return the expected IDOK.
        return m_extra.Create("extra", WS_CHILD | WS_VISIBLE, CRect(0, 30, 60, 45), this, 2000) ? 0 : -1;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCreateDlg, CDialog)
    ON_WM_CREATE()
END_MESSAGE_MAP()

TEST(ModalDialog, CreateReachesTheDialogClassBeforeInit)
{
    CCreateDlg dlg;
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ((Log{"create", "init sees both"}), dlg.log);
}

// ---- a dialog that cannot set itself up: WM_CREATE refuses, or OnInitDialog gives up ----

class CRefusingDlg : public CDialog {
public:
    // The flag picks where set-up fails: true refuses in OnCreate, false lets the window be made
    // and gives up in OnInitDialog.
    explicit CRefusingDlg(bool bRefuseCreate) : CDialog(IDD_PLAIN), m_bRefuseCreate(bRefuseCreate) {}
    bool bOwnerDisabledDuringRun = false;

    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        bOwnerDisabledDuringRun = !MainWnd().IsWindowEnabled();
        // Called before the modal loop has begun, so DoModal has to notice the request and return
        // -1 without waiting for a message.
        EndDialog(-1);
        return TRUE;
    }

protected:
    int OnCreate(LPCREATESTRUCT)
    {
        // Recorded here as well because OnInitDialog is not reached when creation is refused. The
        // owner is already disabled at this point, so the failure path has to enable it again too.
        bOwnerDisabledDuringRun = !MainWnd().IsWindowEnabled();
        return m_bRefuseCreate ? -1 : 0;
    }
    DECLARE_MESSAGE_MAP()

private:
    bool m_bRefuseCreate;
};

BEGIN_MESSAGE_MAP(CRefusingDlg, CDialog)
    ON_WM_CREATE()
END_MESSAGE_MAP()

TEST(ModalDialog, OneThatCannotSetItselfUpAnswersMinusOneAndFreesTheOwner)
{
    // Both ways of failing must look alike to the caller: -1, an enabled owner and no window
    // handle left.
    for (bool bRefuseCreate : {true, false}) {
        CRefusingDlg dlg(bRefuseCreate);
        EXPECT_EQ(-1, dlg.DoModal()) << bRefuseCreate;
        EXPECT_TRUE(dlg.bOwnerDisabledDuringRun) << bRefuseCreate;
        EXPECT_TRUE(MainWnd().IsWindowEnabled()) << bRefuseCreate;
        EXPECT_EQ(nullptr, dlg.m_hWnd) << bRefuseCreate;
    }
}

// ---- Esc in a modal dialog ----

class CEscapeDlg : public CDialog {
public:
    CEscapeDlg() : CDialog(IDD_DDX) {}
    Log log;

    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        // Esc is to be tried from inside an edit control, which receives the key itself unless the
        // dialog's loop takes it first.
        GotoDlgCtrl(GetDlgItem(IDC_TEXT));
        // what the user's Esc puts in the queue of the window with the focus
        HWND hFocus = ::GetFocus();
        log.push_back(hFocus == ::GetDlgItem(m_hWnd, IDC_TEXT) ? "edit has the focus" : "focus elsewhere");
        ::PostMessageA(hFocus, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
        ::PostMessageA(hFocus, WM_KEYUP, VK_ESCAPE, (LPARAM)0xC0010001);
        PostMessage(WM_STEP);  // still up by then: the key did nothing
        return FALSE;
    }
    // Logs before calling the base, which ends the dialog with IDCANCEL. The entry proves that the
    // key came through this override.
    void OnCancel() override
    {
        log.push_back("cancel");
        CDialog::OnCancel();
    }

protected:
    // A way out if Esc has no effect: the dialog then ends with IDABORT and a "still up" entry, so
    // the test fails instead of hanging.
    LRESULT OnStep(WPARAM, LPARAM)
    {
        log.push_back("still up");
        EndDialog(IDABORT);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CEscapeDlg, CDialog)
    ON_MESSAGE(WM_STEP, OnStep)
END_MESSAGE_MAP()

TEST(ModalDialog, EscapeEndsItThroughOnCancel)
{
    CEscapeDlg dlg;
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    EXPECT_EQ((Log{"edit has the focus", "cancel"}), dlg.log);
}

// ---- reflection when the parent is a dialog ----

class CCustomDrawnSlider : public CSliderCtrl {
public:
    // Draw stages in the order the control reported them.
    std::vector<DWORD> stages;

protected:
    // The slider's parent gets this notification and hands it back to the control. The answer in
    // pResult must travel back the same way; if the dialog lost it, no item stages would follow.
    void OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult)
    {
        DWORD stage = reinterpret_cast<NMCUSTOMDRAW*>(pNMHDR)->dwDrawStage;
        stages.push_back(stage);
        // only this answer brings the per-part notifications
        *pResult = stage == CDDS_PREPAINT ? CDRF_NOTIFYITEMDRAW : CDRF_DODEFAULT;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCustomDrawnSlider, CSliderCtrl)
    ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, OnCustomDraw)
END_MESSAGE_MAP()

class CColouredEdit : public CEdit {
public:
    // A member because the system paints with the brush after CtlColor has returned, so the handle
    // must stay valid.
    CBrush m_brush{RGB(4, 5, 6)};
    int m_nAsked = 0;

protected:
    HBRUSH CtlColor(CDC*, UINT)
    {
        ++m_nAsked;
        return m_brush;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CColouredEdit, CEdit)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

class CReflectingDlg : public CDialog {
public:
    CReflectingDlg() : CDialog(IDD_DDX) {}
    CCustomDrawnSlider m_slider;
    CColouredEdit m_edit;

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        // Binding both controls to their objects lets the dialog's reflected messages find these
        // handlers.
        DDX_Control(pDX, IDC_SLIDER, m_slider);
        DDX_Control(pDX, IDC_TEXT, m_edit);
    }
};

TEST(DialogReflection, TheControlsAnswerGetsBackToIt)
{
    CReflectingDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_DDX));
    dlg.ShowWindow(SW_SHOW);
    PumpPending();

    // Showing the dialog has already recorded stages, so the list is cleared to hold just the
    // redraw below.
    dlg.m_slider.stages.clear();
    // RDW_UPDATENOW paints before the call returns, so the stages can be checked without pumping
    // messages.
    dlg.m_slider.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    const std::vector<DWORD>& stages = dlg.m_slider.stages;
    ASSERT_FALSE(stages.empty());
    EXPECT_EQ((DWORD)CDDS_PREPAINT, stages.front());
    // Item stages appear only if the CDRF_NOTIFYITEMDRAW answer reached the slider.
    EXPECT_NE(0, std::count(stages.begin(), stages.end(), (DWORD)CDDS_ITEMPREPAINT));

    CClientDC dc(&dlg.m_edit);
    // For the colour messages the brush handle is itself the value returned by SendMessage, unlike
    // the slider's answer, which goes through pResult.
    EXPECT_EQ((LRESULT)(HBRUSH)dlg.m_edit.m_brush,
              dlg.SendMessage(WM_CTLCOLOREDIT, (WPARAM)dc.m_hDC, (LPARAM)dlg.m_edit.m_hWnd));
    // and the edit, asking for itself, paints its background with it
    dlg.m_edit.m_nAsked = 0;
    dlg.m_edit.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    EXPECT_GE(dlg.m_edit.m_nAsked, 1);
    CRect rc;
    dlg.m_edit.GetClientRect(&rc);
    // The right edge of the rectangle is exclusive, so this is the second column from the right at
    // mid height, where the background shows.
    EXPECT_EQ(RGB(4, 5, 6), dc.GetPixel(rc.right - 2, rc.bottom / 2));
    dlg.DestroyWindow();
}

// ---- a modeless dialog takes its keys in the application's loop ----

TEST(ModelessDialog, EscapeHidesItAndKeepsTheWindow)
{
    CDialog dlg(IDD_PLAIN);
    ASSERT_TRUE(dlg.Create(IDD_PLAIN));
    dlg.ShowWindow(SW_SHOW);
    PumpPending();
    CWnd* pButton = dlg.GetDlgItem(IDOK);
    ASSERT_NE(nullptr, pButton);
    // The key goes to a child button, not to the dialog, so the application's loop has to
    // recognise that it belongs to the dialog around it.
    pButton->PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    PumpPending();
    // Esc ends a modal dialog, but here the window must survive, hidden, so that it could be shown
    // again.
    EXPECT_TRUE(dlg.IsWindow());
    EXPECT_FALSE(dlg.IsWindowVisible());
}

// ---- data exchange ----

class CCountingEdit : public CEdit {
public:
    int m_nSetText = 0;

protected:
    // Counts the write and then passes it on through Default, without which the edit's text would
    // never change.
    LRESULT OnSetText(WPARAM, LPARAM)
    {
        ++m_nSetText;
        return Default();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCountingEdit, CEdit)
    ON_MESSAGE(WM_SETTEXT, OnSetText)
END_MESSAGE_MAP()

class CExchangeDlg : public CDialog {
public:
    CExchangeDlg() : CDialog(IDD_DDX) {}
    int m_nInt = 42;
    double m_dValue = 2.5;
    CString m_text = "abc";
    int m_bCheck = 1;
    int m_nIndex = 2;
    int m_nSlider = 30;
    CString m_counted = "same";
    CCountingEdit m_countedEdit;
    BOOL m_bLinked = FALSE;  // the change handlers below work only when set
    int m_nIntChanges = 0;
    int m_nDoubleChanges = 0;

    BOOL OnInitDialog() override
    {
        // The list must be filled before the base OnInitDialog, which performs the first exchange:
        // index 2 cannot be selected in an empty combo box.
        for (const char* item : {"zero", "one", "two"})
            SendDlgItemMessage(IDC_COMBO, CB_ADDSTRING, 0, (LPARAM)item);
        SendDlgItemMessage(IDC_SLIDER, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
        return CDialog::OnInitDialog();
    }

protected:
    // Each DDV check directly follows the DDX call for its control, as a refusal refers to the
    // control exchanged last. A refusal also ends the exchange, so members further down keep their
    // values.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, IDC_INT, m_nInt);
        DDV_MinMaxInt(pDX, m_nInt, 1, 100);
        DDX_Text(pDX, IDC_DOUBLE, m_dValue);
        DDV_MinMaxDouble(pDX, m_dValue, 0.0, 10.0);
        DDX_Text(pDX, IDC_TEXT, m_text);
        DDV_MaxChars(pDX, m_text, 5);
        DDX_Check(pDX, IDC_CHECK, m_bCheck);
        DDX_CBIndex(pDX, IDC_COMBO, m_nIndex);
        DDX_Slider(pDX, IDC_SLIDER, m_nSlider);
        // Bound before its text is exchanged, so that writes to this control pass through the
        // counting handler.
        DDX_Control(pDX, IDC_COUNTED, m_countedEdit);
        DDX_Text(pDX, IDC_COUNTED, m_counted);
    }
    // the two edits feed each other, as the size fields of a dialog do
    void OnIntChange()
    {
        // Edits report changes during the first exchange too; the flag keeps the handlers out of
        // that.
        if (!m_bLinked)
            return;
        ++m_nIntChanges;
        // Reads the dialog first and writes back only if every field was accepted. With 50 typed,
        // m_dValue becomes 5.0 and the other edit shows "5".
        if (UpdateData(TRUE)) {
            m_dValue = m_nInt / 10.0;
            UpdateData(FALSE);
        }
    }
    void OnDoubleChange()
    {
        if (!m_bLinked)
            return;
        ++m_nDoubleChanges;
        if (UpdateData(TRUE)) {
            // The extra 1 makes any feedback visible: 5.0 would come back as 51, not as the 50
            // that was typed.
            m_nInt = (int)(m_dValue * 10) + 1;
            UpdateData(FALSE);
        }
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CExchangeDlg, CDialog)
    ON_EN_CHANGE(IDC_INT, OnIntChange)
    ON_EN_CHANGE(IDC_DOUBLE, OnDoubleChange)
END_MESSAGE_MAP()

class DataExchange : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Creating the dialog runs OnInitDialog and its first exchange, so every test starts with
        // the members' initial values in the controls.
        ASSERT_TRUE(dlg.Create(IDD_DDX));
        dlg.ShowWindow(SW_SHOW);
    }
    CString Text(int id)
    {
        CString s;
        dlg.GetDlgItemText(id, s);
        return s;
    }
    // Writes straight to the control, leaving the members alone until UpdateData(TRUE). The edit
    // reports the change to the dialog much as it does for typing.
    void SetText(int id, LPCSTR text) { ::SetWindowTextA(::GetDlgItem(dlg.m_hWnd, id), text); }
    CExchangeDlg dlg;
};

TEST_F(DataExchange, ValuesGoBothWays)
{
    EXPECT_STREQ("42", Text(IDC_INT));
    EXPECT_STREQ("2.5", Text(IDC_DOUBLE));
    EXPECT_STREQ("abc", Text(IDC_TEXT));
    // The length check also sets the edit's typing limit when values are written to the dialog.
    EXPECT_EQ(5, (int)dlg.SendDlgItemMessage(IDC_TEXT, EM_GETLIMITTEXT));
    EXPECT_EQ(BST_CHECKED, dlg.IsDlgButtonChecked(IDC_CHECK));
    EXPECT_EQ(2, (int)dlg.SendDlgItemMessage(IDC_COMBO, CB_GETCURSEL));
    EXPECT_EQ(30, (int)dlg.SendDlgItemMessage(IDC_SLIDER, TBM_GETPOS));
    EXPECT_EQ(&dlg.m_countedEdit, CWnd::FromHandlePermanent(::GetDlgItem(dlg.m_hWnd, IDC_COUNTED)));

    // Blanks around a number are accepted, so this reads as 77.
    SetText(IDC_INT, " 77 ");
    SetText(IDC_DOUBLE, "9.25");
    SetText(IDC_TEXT, "hello");
    dlg.CheckDlgButton(IDC_CHECK, BST_UNCHECKED);
    dlg.SendDlgItemMessage(IDC_COMBO, CB_SETCURSEL, 1);
    dlg.SendDlgItemMessage(IDC_SLIDER, TBM_SETPOS, TRUE, 60);
    // Should a value be refused unexpectedly, the box is answered and recorded instead of stopping
    // the test.
    MessageBoxAnswerer answerer;
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_TRUE(answerer.boxes.empty());
    EXPECT_EQ(77, dlg.m_nInt);
    EXPECT_DOUBLE_EQ(9.25, dlg.m_dValue);
    EXPECT_STREQ("hello", dlg.m_text);
    EXPECT_EQ(0, dlg.m_bCheck);
    EXPECT_EQ(1, dlg.m_nIndex);
    EXPECT_EQ(60, dlg.m_nSlider);
}

TEST_F(DataExchange, RefusedInputShowsOneBoxAndKeepsTheFocusThere)
{
    // Each row names a control, a bad input and the message expected. "12x" fails for its trailing
    // letter, and "nan" is refused although the C library can parse it. "101" and "10.5" are
    // well-formed and get the range message instead.
    struct Case {
        int id;
        const char* text;
        const char* message;
    } cases[] = {
        {IDC_INT, "12x", "请输入一个整数。"},
        {IDC_INT, "", "请输入一个整数。"},
        {IDC_INT, "101", "请输入 1 到 100 之间的整数。"},
        {IDC_DOUBLE, "nan", "请输入一个数。"},
        {IDC_DOUBLE, "10.5", "请输入 0 到 10 之间的数。"},
        {IDC_TEXT, "toolong", "请输入不超过 5 个字符。"},
    };
    for (const Case& c : cases) {
        // Every text field is made valid again, so the one bad input set below is the sole cause
        // of the refusal.
        SetText(IDC_INT, "5");
        SetText(IDC_DOUBLE, "1");
        SetText(IDC_TEXT, "ok");
        ASSERT_TRUE(dlg.UpdateData(TRUE));
        dlg.m_bCheck = 7;  // a member after the refused one must keep its value
        // Setting text from code is not held to the edit's typing limit, so the 7 characters of
        // "toolong" get in past the limit of 5.
        SetText(c.id, c.text);
        // A fresh answerer for each row, so that the box count starts at zero.
        MessageBoxAnswerer answerer;
        EXPECT_FALSE(dlg.UpdateData(TRUE)) << c.text;
        ASSERT_EQ(1u, answerer.boxes.size()) << c.text;
        EXPECT_EQ(c.message, answerer.boxes[0].text);
        EXPECT_EQ(AfxGetAppName(), answerer.boxes[0].caption);
        EXPECT_EQ(::GetDlgItem(dlg.m_hWnd, c.id), ::GetFocus()) << c.text;
        EXPECT_EQ(7, dlg.m_bCheck);
    }
}

TEST_F(DataExchange, UnchangedTextIsNotWrittenAgain)
{
    // Drops the writes made while the dialog was created. The count then goes 0 for the same text,
    // 1 for "other", and stays 1 when "other" is exchanged again.
    dlg.m_countedEdit.m_nSetText = 0;
    dlg.UpdateData(FALSE);
    EXPECT_EQ(0, dlg.m_countedEdit.m_nSetText);
    dlg.m_counted = "other";
    dlg.UpdateData(FALSE);
    EXPECT_EQ(1, dlg.m_countedEdit.m_nSetText);
    dlg.UpdateData(FALSE);
    EXPECT_EQ(1, dlg.m_countedEdit.m_nSetText);
}

TEST_F(DataExchange, AChangeHandlerThatWritesTheDialogDoesNotSetOffTheOther)
{
    dlg.m_bLinked = TRUE;
    // Sets off OnIntChange, whose UpdateData(FALSE) rewrites the other edit. The change reported
    // by that edit must not reach OnDoubleChange, or the two would keep feeding each other.
    SetText(IDC_INT, "50");
    EXPECT_EQ(1, dlg.m_nIntChanges);
    EXPECT_EQ(0, dlg.m_nDoubleChanges);
    EXPECT_STREQ("5", Text(IDC_DOUBLE));
}

// ---- message boxes ----

class CBoxDlg : public CDialog {
public:
    CBoxDlg() : CDialog(IDD_PLAIN) {}
    // A copy, since the answerer that recorded the box is local to OnStep.
    MessageBoxAnswerer::Box box = {};
    BOOL bMainStillDisabled = FALSE;

    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        PostMessage(WM_STEP);
        return TRUE;
    }

protected:
    LRESULT OnStep(WPARAM, LPARAM)
    {
        MessageBoxAnswerer answerer;
        AfxMessageBox("in dialog");
        // If no box was seen, the member stays empty and the test's text check fails, rather than
        // this line reading past an empty vector.
        if (!answerer.boxes.empty())
            box = answerer.boxes[0];
        // Read after the box has closed and before the dialog ends, the moment when the main
        // window could wrongly have been enabled.
        bMainStillDisabled = !MainWnd().IsWindowEnabled();
        EndDialog(IDOK);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBoxDlg, CDialog)
    ON_MESSAGE(WM_STEP, OnStep)
END_MESSAGE_MAP()

TEST(MessageBoxes, CaptionIsTheAppTitleOwnerTheWindowInUse)
{
    EXPECT_STREQ("Fennlight Test", AfxGetAppName());
    {
        // The scope ends this answerer before the dialog's handler creates its own.
        MessageBoxAnswerer answerer;
        EXPECT_EQ(IDOK, AfxMessageBox("hello", MB_OK));
        ASSERT_EQ(1u, answerer.boxes.size());
        EXPECT_EQ("Fennlight Test", answerer.boxes[0].caption);
        EXPECT_EQ("hello", answerer.boxes[0].text);
        EXPECT_EQ(MainWnd().m_hWnd, answerer.boxes[0].hOwner);
    }
    // over a modal dialog the box belongs to the dialog, and closing it must not free the main
    // window while the dialog is still up
    CBoxDlg dlg;
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ("in dialog", dlg.box.text);
    EXPECT_NE(MainWnd().m_hWnd, dlg.box.hOwner);
    EXPECT_TRUE(dlg.bMainStillDisabled);
    EXPECT_TRUE(MainWnd().IsWindowEnabled());
}

}  // namespace
