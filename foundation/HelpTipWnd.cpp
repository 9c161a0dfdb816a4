#include "foundation/HelpTipWnd.h"

BEGIN_MESSAGE_MAP(CHelpTipWnd, CDialog)
    ON_WM_TIMER()
END_MESSAGE_MAP()
void CHelpTipWnd::OnTimer(UINT_PTR) {}

CHelpTipWnd::CHelpTipWnd() {}
CHelpTipWnd::~CHelpTipWnd() {}
