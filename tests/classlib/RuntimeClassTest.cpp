/*
 * Checks the class library's run-time class records and its string type. Two button classes
 * chained below CButton, one declared dynamic and one also creatable, let the tests ask an object
 * for its kinds and build one from its record. The string test takes one CString through
 * formatting, trimming, searching and direct buffer access.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "classlib/Afx.h"

namespace {

class CTestButton : public CButton {
    DECLARE_DYNAMIC(CTestButton)
};
IMPLEMENT_DYNAMIC(CTestButton, CButton)

class CTestImageButton : public CTestButton {
    DECLARE_DYNCREATE(CTestImageButton)
};
IMPLEMENT_DYNCREATE(CTestImageButton, CTestButton)

TEST(RuntimeClass, KindFollowsTheDeclaredChainOnly)
{
    CTestImageButton image;
    CTestButton plain;
    CWnd* p = &image;
    EXPECT_TRUE(p->IsKindOf(RUNTIME_CLASS(CTestImageButton)));
    EXPECT_TRUE(p->IsKindOf(RUNTIME_CLASS(CTestButton)));
    EXPECT_TRUE(p->IsKindOf(RUNTIME_CLASS(CButton)));
    EXPECT_TRUE(p->IsKindOf(RUNTIME_CLASS(CWnd)));
    EXPECT_TRUE(p->IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(plain.IsKindOf(RUNTIME_CLASS(CTestImageButton)));
    EXPECT_FALSE(p->IsKindOf(RUNTIME_CLASS(CEdit)));
    EXPECT_STREQ("CTestImageButton", p->GetRuntimeClass()->m_lpszClassName);
}

TEST(RuntimeClass, OnlyDynamicallyCreatableClassesAreMadeByRecord)
{
    // The record makes the object on the heap and the caller owns it, hence the delete below.
    CObject* made = RUNTIME_CLASS(CTestImageButton)->CreateObject();
    ASSERT_NE(nullptr, made);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CTestImageButton)));
    delete made;
    EXPECT_EQ(nullptr, RUNTIME_CLASS(CTestButton)->CreateObject());
}

TEST(String, FormatAndEditing)
{
    CString s;
    s.Format("%d %s %.1f%%", -5, "ab", 12.34);
    EXPECT_STREQ("-5 ab 12.3%", s);
    s = "  Hello World  ";
    s.Trim();
    EXPECT_STREQ("Hello World", s);
    EXPECT_EQ(6, s.Find("World"));
    EXPECT_STREQ("World", s.Mid(6));
    EXPECT_STREQ("He", s.Left(2));
    EXPECT_STREQ("ld", s.Right(2));
    EXPECT_EQ(0, s.CompareNoCase("HELLO world"));
    // GBK text keeps its bytes through case changes (only ASCII letters change)
    CString gbk("宋体Ab");
    CString upper = gbk;
    upper.MakeUpper();
    // The first four bytes are the two double-byte characters, so Mid(4) below starts at the
    // letters.
    EXPECT_EQ(0, memcmp((LPCSTR)gbk, (LPCSTR)upper, 4));
    EXPECT_STREQ("AB", upper.Mid(4));
    LPSTR p = s.GetBuffer(32);
    strcpy(p, "abc");
    // Without a length, ReleaseBuffer measures up to the terminating null: 3 here, not the 32
    // asked for.
    s.ReleaseBuffer();
    EXPECT_EQ(3, s.GetLength());
}

}  // namespace
