// The composite document with the class library's thread and real windows.
#include "core/CompositeDoc.h"
#include "core/LayerMerge.h"

#include "DocTestUtil.h"
#include "NotifySink.h"
#include "tests/common/FakeImageView.h"

#include <gtest/gtest.h>

using doctest::Bgra;
using doctest::MakeLayer;
using testutil::FakeImageView;
using testutil::NotifySink;
using testutil::WaitFor;

// The editor's document is a global: its thread starts before main and before any
// application object exists.
static CCompositeDoc g_StaticDoc(TRUE);

TEST(CompositeDocWin, ADocumentMadeDuringStaticInitialisationMerges)
{
    // A handle here means the thread was already created in the global's constructor.
    ASSERT_NE(nullptr, g_StaticDoc.m_MergeThread.m_hThread);
    NotifySink sink;
    FakeImageView view;
    view.hwnd = sink.Hwnd();
    ASSERT_TRUE(g_StaticDoc.CreateFilled(3, 2, Bgra(1, 2, 3, 255)));
    g_StaticDoc.SetView(&view);
    // The test makes no OnLayersChanged call of its own: attaching the view is enough to get the
    // first merge told.
    ASSERT_TRUE(WaitFor([&] { return sink.Count() == 1; }));
    EXPECT_EQ(3u, g_StaticDoc.GetComposite()->m_nWidth);
    // The global outlives view and sink, so it must let go of the view before they are destroyed.
    g_StaticDoc.SetView(nullptr);
}

TEST(CompositeDocWin, MergeThreadIsTheLibrarysThreadWithItsOwnClassRecord)
{
    CCompositeDoc doc(TRUE);
    // A class without its own record would report its base's name here, while IsKindOf below would
    // still pass.
    EXPECT_STREQ("CMergeThread", doc.m_MergeThread.GetRuntimeClass()->m_lpszClassName);
    EXPECT_TRUE(doc.m_MergeThread.IsKindOf(RUNTIME_CLASS(CWinThread)));
    EXPECT_NE(nullptr, doc.m_MergeThread.m_hThread);
}

TEST(CompositeDocWin, DestroyingTheDocumentEndsItsThread)
{
    HANDLE thread = nullptr;
    {
        CCompositeDoc doc(TRUE);
        // A second handle, owned by the test, stays usable after the document and its own handle
        // are gone. SYNCHRONIZE is the one right that waiting needs.
        ASSERT_TRUE(::DuplicateHandle(::GetCurrentProcess(), doc.m_MergeThread.m_hThread, ::GetCurrentProcess(), &thread,
                                      SYNCHRONIZE, FALSE, 0));
        EXPECT_EQ((DWORD)WAIT_TIMEOUT, ::WaitForSingleObject(thread, 0));
    }
    // The zero timeout only polls, so the destructor itself must have waited for the thread; one
    // that ends a moment later fails.
    EXPECT_EQ((DWORD)WAIT_OBJECT_0, ::WaitForSingleObject(thread, 0)) << "the thread outlived its document";
    ::CloseHandle(thread);
}

// The view buffer the document draws is what GDI shows: top-down rows of blue, green, red.
TEST(CompositeDocWin, ViewBufferDrawnIntoAMemoryDcGivesTheCompositesColours)
{
    NotifySink sink;
    FakeImageView view;
    view.hwnd = sink.Hwnd();
    CCompositeDoc doc(TRUE);
    {
        // The scope ends before the wait below, because a merge needs this lock and could not
        // finish while the test held it.
        CDocLockScope lock(&doc);
        ASSERT_TRUE(doc.CreateFilled(6, 4, Bgra(255, 0, 0, 255)));
        doc.InsertLayer(MakeLayer(3, 0, 3, 2, Bgra(0, 0, 255, 255)), 0);
    }
    doc.SetView(&view);
    ASSERT_TRUE(WaitFor([&] { return sink.Count() == 1; }));

    CLPImage buffer;
    ASSERT_EQ(0, buffer.Create(6, 4));
    doc.Draw(&buffer);

    HDC screen = ::GetDC(nullptr);
    HDC mem = ::CreateCompatibleDC(screen);
    // Made from the screen's context, since a new memory context holds a monochrome bitmap and
    // would give a monochrome one.
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, 6, 4);
    HGDIOBJ old = ::SelectObject(mem, bmp);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = 6;
    // A negative height means the first row is the top one; with 4 the picture would appear upside
    // down.
    bi.bmiHeader.biHeight = -4;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    // The return value is the number of rows set, here all 4. At 32 bits a row is 6 * 4 = 24 bytes
    // and needs no padding.
    ASSERT_EQ(4, ::SetDIBitsToDevice(mem, 0, 0, 6, 4, 0, 0, 0, 4, buffer.m_pData, &bi, DIB_RGB_COLORS));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            const CPixel p = buffer.GetPixel2(x, y);
            // RGB puts red in the lowest byte, whereas the buffer's pixels start with blue, so the
            // channels are passed by name.
            EXPECT_EQ(RGB(p.red, p.green, p.blue), ::GetPixel(mem, x, y)) << x << "," << y;
        }
    // the red layer's corner and the blue background are where they belong
    const COLORREF layer = ::GetPixel(mem, 5, 0), back = ::GetPixel(mem, 0, 3);
    // The loop compares GDI only with the buffer; these points tie it to the picture. The layer
    // covers columns 3 to 5 of rows 0 and 1, so (5, 0) is red and (0, 3) background.
    EXPECT_GT(GetRValue(layer), 200);
    EXPECT_LT(GetBValue(layer), 50);
    EXPECT_GT(GetBValue(back), 200);
    EXPECT_LT(GetRValue(back), 50);
    ::SelectObject(mem, old);
    ::DeleteObject(bmp);
    ::DeleteDC(mem);
    ::ReleaseDC(nullptr, screen);
}
