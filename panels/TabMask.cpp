/*
 * Supplies a dialog template and fixed size hints, of which CTabStack uses only the preferred one.
 */
#include "panels/TabMask.h"

#include "res/resource.h"

CTabMask::CTabMask() : CPanelView(IDD_TAB_MASK) {}

void CTabMask::GetSizeHints(SIZE* pMaximum, SIZE* pPreferred)
{
    pMaximum->cx = 250;
    pMaximum->cy = 400;
    pPreferred->cx = 160;
    pPreferred->cy = 201;
}
