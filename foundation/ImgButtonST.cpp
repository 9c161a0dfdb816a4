#include "foundation/ImgButtonST.h"

IMPLEMENT_DYNAMIC(CImgButtonST, CButtonST)

BEGIN_MESSAGE_MAP(CImgButtonST, CButtonST)
ON_WM_CAPTURECHANGED()
ON_WM_SETCURSOR()
ON_WM_KILLFOCUS()
ON_WM_MOUSEMOVE()
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
ON_WM_ERASEBKGND()
ON_WM_CREATE()
END_MESSAGE_MAP()

CImgButtonST::CImgButtonST() {}
CImgButtonST::~CImgButtonST() {}
int CImgButtonST::LoadSkinIcon(LPCSTR) { return 0; }
int CImgButtonST::SetIconImage(const CLPImage*) { return 0; }
void CImgButtonST::DrawTheIcon(CDC*, LPCSTR, const RECT*, CRect*, BOOL, BOOL) {}
