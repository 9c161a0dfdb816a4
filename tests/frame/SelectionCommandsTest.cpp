// The selection commands as the interpreter runs them: each change becomes one step of the
// layer history, named by its text, and a refusal or a delete with nothing to delete adds
// none. What they do to the selection and the pixels is tested natively, with core's
// SelectionEdit and the engine's SegmentShrink.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "FrameTestUtil.h"
#include "frame/SelectionCommands.h"

using namespace frametest;

namespace {

CCompositeDoc& Doc()
{
    return g_AppContext.m_CompositeDoc;
}

std::string Text(const char* key)
{
    return (LPCSTR)g_AppContext.GetText(key);
}

void SelectLeftColumns(int columns)
{
    CLPChannel& sel = Doc().m_SelMask;
    ASSERT_EQ(0, sel.Create(Doc().m_nWidth, Doc().m_nHeight));
    for (int y = 0; y < (int)sel.m_nHeight; y++)
        for (int x = 0; x < (int)sel.m_nWidth; x++)
            *sel.GetPixelPtr(x, y) = x < columns ? 255 : 0;
}

// Two flat halves, dark left of x = 30 and light from there on, as the shrink needs them.
void TwoHalves()
{
    ResetDocument(60, 40, 0xFF282828);
    CLPImage& img = Doc().GetLayer(0)->m_Image;
    for (int y = 0; y < 40; y++)
        for (int x = 30; x < 60; x++)
            img.PutPixel(x, y, CPixel::FromValue(0xFFDCD2C8));
}

TEST(SelectionCommands, EachChangeIsOneNamedStepAndARefusalNone)
{
    enum Prepare { NO_SELECTION, SELECTION, UPPER_LAYER_SELECTED, NO_LAYER };
    struct Row {
        const char* what;
        Prepare prepare;
        std::function<int()> run;
        int result;
        int type, param;  // of the step added; type 0: none
        const char* key;
    } rows[] = {
        {"select all", NO_SELECTION, [] { return SelectAll(&Doc()); }, 1, 5, -1, "His_select"},
        {"select none", SELECTION, [] { return SelectNone(&Doc()); }, 1, 5, -1, "His_selectnone"},
        {"select none without a selection", NO_SELECTION, [] { return SelectNone(&Doc()); }, 0, 0, 0, nullptr},
        {"inverse", SELECTION, [] { return InvertSelection(&Doc()); }, 1, 5, -1, "His_select"},
        {"inverse without a selection", NO_SELECTION, [] { return InvertSelection(&Doc()); }, 1, 5, -1, "His_select"},
        {"delete", SELECTION, [] { return DeleteSelection(&Doc(), 0x00FFFFFF); }, 1, 3, 0, "His_delete"},
        {"delete outside", SELECTION, [] { return DeleteOutsideSelection(&Doc(), 0x00FFFFFF); }, 1, 3, 0,
         "His_deleteinv"},
        {"delete in an upper layer", UPPER_LAYER_SELECTED, [] { return DeleteSelection(&Doc(), 0x00FFFFFF); }, 1, 3, 1,
         "His_delete"},
        {"delete without a selection", NO_SELECTION, [] { return DeleteSelection(&Doc(), 0x00FFFFFF); }, 1, 0, 0,
         nullptr},
        {"delete outside without a selection", NO_SELECTION,
         [] { return DeleteOutsideSelection(&Doc(), 0x00FFFFFF); }, 1, 0, 0, nullptr},
        {"smart shrink", SELECTION, [] { return SmartShrinkSelection(&Doc()); }, 1, 5, -1, "smartin"},
        {"smart shrink without a selection", NO_SELECTION, [] { return SmartShrinkSelection(&Doc()); }, 0, 0, 0,
         nullptr},
        {"select all without a layer", NO_LAYER, [] { return SelectAll(&Doc()); }, 0, 0, 0, nullptr},
        {"inverse without a layer", NO_LAYER, [] { return InvertSelection(&Doc()); }, 0, 0, 0, nullptr},
        {"select none without a layer", NO_LAYER, [] { return SelectNone(&Doc()); }, 0, 0, 0, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TwoHalves();
        if (row.prepare == UPPER_LAYER_SELECTED) {
            CDocLockScope lock(&Doc());
            CLayer* layer = Doc().InsertNewLayer(0, LAYER_KIND_IMAGE);
            ASSERT_TRUE(layer);
            ASSERT_EQ(0, layer->m_Image.Create(4, 2));
            memset(layer->m_Image.m_pData, 0xC8, layer->m_Image.m_nSize);
            Doc().SetCurLayerIndex(1);
        }
        if (row.prepare != NO_SELECTION)
            SelectLeftColumns(33);
        if (row.prepare == NO_LAYER) {
            CDocLockScope lock(&Doc());
            Doc().RemoveAll();
            Doc().m_SelMask.Free();
        }
        RecordFirstStep();
        const DocState before = Capture(Doc());
        EXPECT_EQ(row.result, row.run());
        const std::vector<std::string> steps = Steps();
        if (!row.type) {
            EXPECT_EQ(1u, steps.size());
            EXPECT_TRUE(before == Capture(Doc())) << Capture(Doc()).Describe();
            continue;
        }
        ASSERT_EQ(2u, steps.size());
        // every step has a name to show in the history pane
        EXPECT_FALSE(Text(row.key).empty()) << row.key;
        EXPECT_EQ(StepText(row.type, row.param, Text(row.key).c_str()), steps[1]);
        EXPECT_TRUE(before != Capture(Doc()));
    }
}

}  // namespace
