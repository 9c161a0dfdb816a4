// The document saved through the save dialog in each of the formats it offers for keeping
// (PNG, JPEG, PSD and the project document) and opened again: the pixels come back.
#include "Pictures.h"
#include "Steps.h"
#include "res/resource.h"

#include <gtest/gtest.h>

using namespace e2e;

TEST(E2e, SavesInEachFormatAndOpensItAgainWithThePixelsKept)
{
    Editor ed("save-formats");
    const int w = 96, h = 64;
    const std::string pic = ed.Folder() + "quarters.bmp";
    ASSERT_TRUE(WriteFileBytes(pic, QuartersBmp(w, h)));
    ed.WriteSetting("Int", "AfterOpenWizard", "0");
    ASSERT_TRUE(ed.Start("\"" + pic + "\""));
    ASSERT_TRUE(ed.MainWindow());
    std::string why;
    ASSERT_TRUE(WaitUntil([&] { return ShowsQuarters(ed.ShootCanvas(), &why); }, 10000)) << why;

    // PNG and PSD keep a layer: for a document of one layer they are the layer's export. JPEG
    // blends the quarters along their edges (in 8- and 16-pixel blocks) and shifts colours a
    // little everywhere.
    const struct Format {
        int button;
        SaveBy by;
        const char* name;
        int margin;
        int tolerance;
    } formats[] = {
        {IDC_SAVE_PNG, kLayerExport, "saved.png", 0, 0},
        {IDC_SAVE_JPG, kCtrlS, "saved.jpg", 9, 24},
        {IDC_SAVE_PSD, kLayerExport, "saved.psd", 0, 0},
        {IDC_SAVE_PROJECT, kCtrlS, "saved.flpd", 0, 0},
    };
    for (const Format& f : formats) {
        SCOPED_TRACE(f.name);
        EXPECT_TRUE(SaveThrough(ed, f.button, ed.Folder() + f.name, f.by));
    }
    for (const Format& f : formats) {
        SCOPED_TRACE(f.name);
        const std::string path = ed.Folder() + f.name;
        if (!FileExists(path))
            continue;
        // opened once the title changes (a project has no path of its own, a picture its name)
        const std::string before = ed.Title();
        ed.Activate(ed.MainWindow());
        ed.Chord(VK_CONTROL, 'O');
        ASSERT_TRUE(ed.AnswerFileDialog(path));
        EXPECT_TRUE(WaitUntil([&] { return ed.Title() != before; }, 10000)) << ed.Title();
        EXPECT_TRUE(WaitUntil([&] { return ShowsQuarters(ed.ShootCanvas(), &why); }, 10000)) << why;
        ed.Save(ShootWindow(ed.MainWindow(), false), f.name);
        // what the reopened document holds, written out as the flattened picture
        const std::string back = path + ".bmp";
        ASSERT_TRUE(SaveThrough(ed, IDC_SAVE_BMP, back));
        CLPImage img;
        ASSERT_TRUE(LoadPicture(back, &img));
        ASSERT_EQ((UINT)w, img.m_nWidth);
        ASSERT_EQ((UINT)h, img.m_nHeight);
        EXPECT_TRUE(PixelsAre(img, [&](int x, int y, DWORD* c) { return QuarterAt(w, h, x, y, f.margin, c); },
                              f.tolerance));
    }
    EXPECT_TRUE(CloseAnsweringYes(ed));
}
