// Placeholder: the splash window is being written.
#pragma GCC diagnostic ignored "-Wunused-local-typedefs"
#include "frame/SplashDlg.h"

BEGIN_MESSAGE_MAP(CSplashDlg, CDialog)
END_MESSAGE_MAP()

CSplashDlg g_SplashDlg __attribute__((init_priority(199)));

CSplashDlg::CSplashDlg() : CDialog(IDD) {}
CSplashDlg::~CSplashDlg() {}
