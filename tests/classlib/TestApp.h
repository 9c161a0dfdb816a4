// Shared pieces of the class library tests: the application object, a visible main window,
// a pump for pending messages and an answerer for message boxes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "classlib/Afx.h"

class CTestApp : public CWinApp {
public:
    // Called from OnIdle with the idle count, when set.
    std::function<void(LONG)> onIdle;
    BOOL OnIdle(LONG lCount) override;

protected:
    void OnTestCommand();
    DECLARE_MESSAGE_MAP()

public:
    int m_nTestCommands = 0;
};

extern CTestApp theApp;

#define ID_TEST_APP_COMMAND 0x7F00

// The main window of every test: a plain visible top-level window.
class CTestMainWnd : public CWnd {
public:
    std::vector<std::string> preTranslated;
    BOOL PreTranslateMessage(MSG* pMsg) override;
};

CTestMainWnd& MainWnd();

// Handles whatever is waiting in the queue (through the pre-translate walk), without waiting.
void PumpPending();
// Pumps until done() holds (true) or ms milliseconds have passed (false).
bool PumpUntil(const std::function<bool()>& done, DWORD ms = 5000);

// Answers each message box of this thread with IDOK while it lives, and records it.
class MessageBoxAnswerer {
public:
    struct Box {
        std::string caption;
        std::string text;
        HWND hOwner;
        BOOL bOwnerEnabled;
    };
    MessageBoxAnswerer();
    ~MessageBoxAnswerer();
    std::vector<Box> boxes;

private:
    static LRESULT CALLBACK Hook(int nCode, WPARAM wParam, LPARAM lParam);
    HHOOK m_hHook;
};
