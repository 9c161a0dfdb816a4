// The program's entry: the application object and the registry value through which the
// Photoshop plug-ins find the program.
#pragma once

#include "classlib/Afx.h"
#include "classlib/WinApp.h"
#include "frame/StartUp.h"

class CMainApp : public CWinApp {
public:
    CMainApp();
    BOOL InitInstance() override;
    void OnAppAbout();

protected:
    DECLARE_MESSAGE_MAP()
};

extern CMainApp theApp;
