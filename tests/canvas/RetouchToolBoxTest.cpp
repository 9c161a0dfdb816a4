// The desaturate, clone stamp, inner-contour sampling and smart-adjust tools in the tool box:
// the lists and the property bar's panels they are registered in, and the two of the contours
// whose state follows the matte.
#include <gtest/gtest.h>

#include <algorithm>

#include "RetouchTestDocs.h"
#include "canvas/PropertyBar.h"
#include "canvas/ToolBox.h"

using namespace retouchtest;

namespace {

// The tool box without its window: the registration and the tool states on their own.
class OpenToolBox : public CToolBox {
public:
    using CToolBox::RegisterTools;
    using CToolBox::UpdateToolStates;
};

int IndexIn(const std::vector<CToolBase*>& list, const CToolBase* tool)
{
    auto it = std::find(list.begin(), list.end(), tool);
    return it == list.end() ? -1 : (int)(it - list.begin());
}

TEST(RetouchToolBox, EachToolIsInItsModesListWithItsPanel)
{
    EnsureEditor();
    CPropertyBar bar;
    OpenToolBox box;
    box.SetPropertyBar(&bar);
    ASSERT_TRUE(box.RegisterTools());

    const std::vector<CToolBase*>& edit = box.GetList(CToolBox::LIST_EDIT);
    const std::vector<CToolBase*>& contours = box.GetList(CToolBox::LIST_CONTOURS);
    const int camera = IndexIn(edit, &box.m_CameraTool), desat = IndexIn(edit, &box.m_DesatTool);
    const int inject = IndexIn(contours, &box.m_InjectTool), smart = IndexIn(contours, &box.m_SmartAdjustTool);
    ASSERT_GE(camera, 0);
    EXPECT_EQ(camera + 1, desat) << "the desaturate brush follows the clone stamp";
    ASSERT_GE(inject, 0);
    EXPECT_EQ(inject + 1, smart) << "the smart adjust follows the inner-contour sampling";
    for (const CToolBase* t : {(CToolBase*)&box.m_CameraTool, (CToolBase*)&box.m_DesatTool}) {
        EXPECT_LT(IndexIn(contours, t), 0);
        EXPECT_LT(IndexIn(box.GetList(CToolBox::LIST_COLOR_SCREEN), t), 0);
    }
    for (const CToolBase* t : {(CToolBase*)&box.m_InjectTool, (CToolBase*)&box.m_SmartAdjustTool}) {
        EXPECT_LT(IndexIn(edit, t), 0);
        EXPECT_LT(IndexIn(box.GetList(CToolBox::LIST_COMMON), t), 0) << "the contours' own";
    }
    EXPECT_EQ(&box.m_InjectTool, box.m_pInjectTool);
    EXPECT_EQ(&box.m_SmartAdjustTool, box.m_pSmartAdjustTool);

    // every tool brings its own panel to the bar
    for (CToolBase* t : {(CToolBase*)&box.m_CameraTool, (CToolBase*)&box.m_DesatTool, (CToolBase*)&box.m_InjectTool,
                         (CToolBase*)&box.m_SmartAdjustTool}) {
        ASSERT_NE(nullptr, t->m_pPanel);
        EXPECT_EQ(1, std::count(bar.m_Panels.begin(), bar.m_Panels.end(), t->m_pPanel));
    }
    EXPECT_EQ((CPanelView*)&box.m_SmartAdjustTool.m_Panel, box.m_SmartAdjustTool.m_pPanel);

    // the inner-contour sampling is open until there is a matte, the smart adjust from then on
    const struct {
        BOOL matte;
        BOOL inject, smart;
    } states[] = {{FALSE, TRUE, FALSE}, {TRUE, FALSE, TRUE}};
    for (const auto& s : states) {
        box.UpdateToolStates(TRUE, s.matte);
        EXPECT_EQ(s.inject, box.m_InjectTool.m_bEnabled) << s.matte;
        EXPECT_EQ(s.smart, box.m_SmartAdjustTool.m_bEnabled) << s.matte;
    }
}

}  // namespace
