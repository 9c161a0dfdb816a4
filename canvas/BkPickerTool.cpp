#include "canvas/BkPickerTool.h"

#include "canvas/BlueMattingPane.h"

CBkPickerTool::CBkPickerTool() : CToolBase(nullptr, "pickbkhelp", 179), m_pPane(nullptr)
{
    m_szTipKey = "pickbkcolor";
}

CBkPickerTool::~CBkPickerTool() {}

BOOL CBkPickerTool::SkipsDocumentHistory()
{
    return TRUE;
}

BOOL CBkPickerTool::Activate()
{
    return TRUE;
}

BOOL CBkPickerTool::Deactivate()
{
    return TRUE;
}

int CBkPickerTool::OnLButtonDown(UINT, int, int)
{
    return 1;
}

BOOL CBkPickerTool::OnSetCursor(RECT, int, int)
{
    return TRUE;
}

void CBkPickerTool::OnJobNotify(int, int) {}

void CBkPickerTool::RunColorKey() {}

void CBkPickerTool::Restore() {}

void CBkPickerTool::ResetColors()
{
    m_Colors.clear();
}

BOOL CBkPickerTool::ClickRestores()
{
    return !m_Colors.empty();
}
