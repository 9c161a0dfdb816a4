// The steps of the program's start that stand on their own: the registry value through which
// the Photoshop plug-ins find the program, the splash window, and the main window's creation.
#pragma once

#include "classlib/Afx.h"
#include "classlib/FrameWnd.h"

class CSplashDlg;

// Stores the running program's full path as the default value of the key "ApplicationPath"
// under HKEY_LOCAL_MACHINE "SOFTWARE\MORVANE\Fennlight", unless it already holds that path
// (letter case aside). Without the rights to write there nothing is stored, and nothing is said.
void RegisterApplicationPath();

// Makes the splash window (modeless) and shows it only when the program was started with an
// empty command line: a picture or a plug-in hand-over goes straight to the main window.
void StartSplash(CSplashDlg& splash, LPCSTR lpszCmdLine);

// Makes pFrame (on the heap) the application's main window from resource 128, shown maximised.
// When it cannot be made (the frame has then deleted itself) the user is told, the splash is
// taken away, and the answer is FALSE: the program ends.
BOOL LoadMainFrame(CWinApp* pApp, CFrameWnd* pFrame);
