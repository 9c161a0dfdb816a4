// The magic wand's panel: the selection modes, and the tolerance, a number of at most two
// digits that the wand reads as it stands (a text that is not a number reads as 0).
#pragma once

#include "canvas/PropSel.h"
#include "foundation/NumEdit.h"

class CPropMagicSel : public CPropSel {
    DECLARE_DYNCREATE(CPropMagicSel)
public:
    enum { IDC_TOLERANCE = 43011 };

    CPropMagicSel();

    // The tolerance as typed, "10" until the user changes it.
    CString m_szTolerance;
    CNumEdit m_Tolerance;
    CStatic m_Label;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnChangeTolerance();
    DECLARE_MESSAGE_MAP()
};
