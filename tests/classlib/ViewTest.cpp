// Views: scrolling and the scrolled drawing origin, form views that scroll their controls, and
// who deletes a view.
#include <gtest/gtest.h>

#include "TestApp.h"
#include "TestResource.h"

namespace {

class CPictureView : public CScrollView {
public:
    int m_nDraws = 0;
    CPoint m_drawOrigin;
    void OnDraw(CDC* pDC) override
    {
        ++m_nDraws;
        m_drawOrigin = pDC->GetViewportOrg();
    }
    // The base version deletes the view once its window is gone; these views live on the stack, so
    // it must do nothing.
    void PostNcDestroy() override {}
};

class ViewTest : public ::testing::Test {
protected:
    CWnd host;
    void SetUp() override
    {
        // Each test gets a fresh host, a popup owned by the main window, to hold its views as
        // children.
        ASSERT_TRUE(host.CreateEx(0, nullptr, "views", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 400, 300,
                                  MainWnd().m_hWnd, nullptr));
    }
};

TEST_F(ViewTest, ScrollPositionStaysInRangeAndMovesTheDrawingOrigin)
{
    CPictureView view;
    ASSERT_TRUE(view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 150}, &host, 1));
    view.SetScrollSizes(MM_TEXT, CSize(1000, 800));
    RECT rc;
    view.GetClientRect(&rc);  // less the scroll bars

    struct Case {
        POINT to;
        // The last reachable position is the total size less the client area. If the bars left 184
        // by 134 pixels, asking for (5000, 5000) would give (816, 666); a negative coordinate
        // becomes 0 without disturbing the other one.
        POINT expected;
    } cases[] = {
        {{300, 200}, {300, 200}},
        {{5000, 5000}, {1000 - rc.right, 800 - rc.bottom}},  // the far end shows the picture's corner
        {{-40, 10}, {0, 10}},
    };
    for (const Case& c : cases) {
        view.ScrollToPosition(c.to);
        CPoint pos = view.GetScrollPosition();
        EXPECT_EQ(c.expected.x, pos.x) << "to " << c.to.x << "," << c.to.y;
        EXPECT_EQ(c.expected.y, pos.y) << "to " << c.to.x << "," << c.to.y;
    }

    view.ScrollToPosition(CPoint(120, 90));
    // RDW_UPDATENOW paints before the call returns, so the draw count and origin can be read at
    // once, with no message pump.
    view.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_GT(view.m_nDraws, 0);
    // The origin is the scroll position negated: picture point (120, 90) lands on the client
    // area's corner.
    EXPECT_EQ(CPoint(-120, -90), view.m_drawOrigin);

    // the scroll bar moves the picture by a line
    view.SendMessage(WM_VSCROLL, SB_LINEDOWN);
    EXPECT_GT(view.GetScrollPosition().y, 90);

    // a picture that fits has nothing to scroll, and shows from its corner
    view.SetScrollSizes(MM_TEXT, CSize(50, 50));
    // Shrinking the picture has to pull the old position, at least (120, 90), back to the corner
    // by itself.
    EXPECT_EQ(CPoint(0, 0), view.GetScrollPosition());
    view.ScrollToPosition(CPoint(10, 10));
    EXPECT_EQ(CPoint(0, 0), view.GetScrollPosition());
    view.DestroyWindow();
}

class CBigForm : public CFormView {
public:
    CBigForm() : CFormView(IDD_BIGFORM) {}
    void PostNcDestroy() override {}
};

TEST_F(ViewTest, FormViewLargerThanItsWindowScrollsItsControls)
{
    CBigForm form;
    ASSERT_TRUE(form.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 150}, &host, 5));
    CSize total = form.GetTotalSize();
    EXPECT_GT(total.cx, 200);
    EXPECT_GT(total.cy, 150);

    CWnd* pFar = form.GetDlgItem(IDC_FORM_FAR);
    ASSERT_NE(nullptr, pFar);
    RECT before;
    pFar->GetWindowRect(&before);
    form.ScrollToPosition(CPoint(100, 80));
    EXPECT_EQ(CPoint(100, 80), form.GetScrollPosition());
    RECT after;
    pFar->GetWindowRect(&after);
    // Window rectangles are in screen coordinates and the form itself stays put, so the control's
    // shift is exactly the scroll distance, with the sign reversed.
    EXPECT_EQ(before.left - 100, after.left);
    EXPECT_EQ(before.top - 80, after.top);
    form.DestroyWindow();
}

TEST_F(ViewTest, AViewKeptByItsOwnerOutlivesItsWindowAndCanBeMadeAgain)
{
    CBigForm form;
    ASSERT_TRUE(form.Create(nullptr, nullptr, WS_CHILD, RECT{0, 0, 100, 80}, &host, 6));
    EXPECT_FALSE(form.IsWindowVisible()) << "no WS_VISIBLE asked";
    EXPECT_TRUE(form.DestroyWindow());
    EXPECT_EQ(nullptr, form.m_hWnd);
    // The same object can take a second window because destroying the first one cleared m_hWnd and
    // left the object alive.
    ASSERT_TRUE(form.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 100, 80}, &host, 6));
    EXPECT_TRUE(form.IsWindowVisible());
    form.DestroyWindow();
}

class CHeapView : public CView {
public:
    bool* pDeleted = nullptr;
    // pDeleted must be set before the view can be destroyed, as it is written without a check.
    ~CHeapView() override { *pDeleted = true; }
    void OnDraw(CDC*) override {}
};

TEST_F(ViewTest, AViewMadeWithNewGoesWithItsWindow)
{
    bool deleted = false;
    CHeapView* view = new CHeapView;
    view->pDeleted = &deleted;
    ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD, RECT{0, 0, 10, 10}, &host, 7));
    // Destroying the host destroys its child window too, and the view, which keeps the base
    // PostNcDestroy, then deletes itself. The pointer is dangling from here on, so the outcome is
    // read from the local flag.
    host.DestroyWindow();
    EXPECT_TRUE(deleted);
}

}  // namespace
