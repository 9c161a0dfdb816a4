// The number field: characters outside its set never arrive, whether the keys come through the
// application's own loop or a modal dialog's; the length limit of fields the program makes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "TestApp.h"
#include "foundation/NumEdit.h"
#include "res/resource.h"

namespace {

// Posts the keys instead of sending them, so nothing reaches the field until a message loop runs:
// PumpPending in the plain tests, the dialog's own loop in the modal one. The cast through BYTE
// keeps a character such as 0xB0 from being sign-extended in the WPARAM.
void Type(CWnd& edit, const std::string& keys)
{
    for (char ch : keys)
        edit.PostMessage(WM_CHAR, (WPARAM)(BYTE)ch, 1);
}

std::string TextOf(const CWnd& edit)
{
    char buf[64] = "";
    edit.GetWindowText(buf, sizeof buf);
    return buf;
}

TEST(NumEdit, TypingThroughTheMessageLoopPassesOnlyTheAllowedCharactersAndBackspace)
{
    // Keys run in order, backspace included: "34\b5" gives 3, then 34, then 3 again, then 35.
    const struct Case {
        const char* allowed;  // null: the default set
        const char* start;
        const char* keys;
        const char* want;
    } cases[] = {
        {"-0123456789", "", "-12", "-12"},
        {"-0123456789", "", "1a.2", "12"},
        {"-0123456789", "", "34\b5", "35"},
        {"-0123456789", "", " +x9", "9"},
        {nullptr, "", "-1.5", "15"},
        {nullptr, "", "\xB0\xA1" "7", "7"},  // a double-byte character is two refused bytes
        {".0123456789", "", "2.5e", "2.5"},
        {"", "42", "\b7-", "42"},  // an empty set lets nothing through
    };
    for (const Case& c : cases) {
        CNumEdit edit;
        ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(10, 200, 110, 220), &MainWnd(), 3001));
        // Null skips the call and leaves the set from construction; an empty string does replace
        // it, with a set that refuses even backspace.
        if (c.allowed)
            edit.SetAllowedChars(c.allowed);
        edit.SetWindowText(c.start);
        // The caret goes behind the start text; at position 0 a backspace would have nothing to
        // delete, and the "42" case could not show that it was refused.
        edit.SetSel((int)strlen(c.start), (int)strlen(c.start));
        Type(edit, c.keys);
        PumpPending();
        EXPECT_EQ(c.want, TextOf(edit)) << (c.allowed ? c.allowed : "(default)") << " typing " << c.keys;
        edit.DestroyWindow();
    }
}

TEST(NumEdit, SetAllowedCharsKeepsAtMostThirtyOneCharacters)
{
    CNumEdit edit;
    EXPECT_STREQ("0123456789", edit.m_szAllowed);
    // The result counts the terminating null: 11 characters give 12, an empty set 1, and 40
    // characters cut to 31 give 32.
    EXPECT_EQ(12, edit.SetAllowedChars("-0123456789"));
    EXPECT_STREQ("-0123456789", edit.m_szAllowed);
    EXPECT_EQ(1, edit.SetAllowedChars(""));
    EXPECT_STREQ("", edit.m_szAllowed);
    const std::string longSet(40, '7');
    EXPECT_EQ(32, edit.SetAllowedChars(longSet.c_str()));
    EXPECT_EQ(longSet.substr(0, 31), edit.m_szAllowed);
}

TEST(NumEdit, AFieldTheProgramMakesTakesTenCharactersABoundOneKeepsItsLimit)
{
    CNumEdit made;
    ASSERT_TRUE(made.Create(WS_CHILD | ES_AUTOHSCROLL, CRect(10, 200, 110, 220), &MainWnd(), 3002));
    EXPECT_EQ(10u, made.GetLimitText());
    Type(made, "123456789012");
    PumpPending();
    EXPECT_EQ("1234567890", TextOf(made));

    HWND hPlain = ::CreateWindowExA(0, "EDIT", "", WS_CHILD | ES_AUTOHSCROLL, 10, 230, 100, 20, MainWnd().m_hWnd,
                                    (HMENU)3003, AfxGetInstanceHandle(), nullptr);
    ASSERT_TRUE(hPlain != nullptr);
    // Read before subclassing, so the comparison is with the limit the plain control had by
    // itself.
    const UINT plainLimit = (UINT)::SendMessageA(hPlain, EM_GETLIMITTEXT, 0, 0);
    CNumEdit bound;
    ASSERT_TRUE(bound.SubclassWindow(hPlain));
    EXPECT_EQ(plainLimit, bound.GetLimitText());
    EXPECT_NE(10u, bound.GetLimitText());
    bound.DestroyWindow();
}

// A modal dialog with a number field made in its initialisation; the keys posted to the field
// go through the dialog's own loop.
class CNumEditDlg : public CDialog {
public:
    CNumEditDlg() : CDialog(IDD_HELP_TIP) {}
    CNumEdit edit;
    // Copies taken while the dialog is open, as the field's window is gone once DoModal returns.
    std::string typed;
    UINT limit = 0;

    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        edit.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(0, 0, 100, 20), this, 3004);
        edit.SetAllowedChars("-0123456789");
        Type(edit, "-7a.8\b9");
        // Queued behind the keys, so OnTyped reads the text only after each of them has been
        // dispatched.
        PostMessage(WM_APP + 5);
        return TRUE;
    }

protected:
    LRESULT OnTyped(WPARAM, LPARAM)
    {
        typed = TextOf(edit);
        limit = edit.GetLimitText();
        EndDialog(IDOK);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CNumEditDlg, CDialog)
    ON_MESSAGE(WM_APP + 5, OnTyped)
END_MESSAGE_MAP()

TEST(NumEdit, InsideAModalDialogTheFieldStillFiltersItsKeys)
{
    CNumEditDlg dlg;
    EXPECT_EQ(IDOK, dlg.DoModal());
    // a and the point are refused, and the backspace removes the 8 before 9 arrives.
    EXPECT_EQ("-79", dlg.typed);
    EXPECT_EQ(10u, dlg.limit);
}

}  // namespace
