// What the tool box needs of the windows around it, which live in higher layers: the tip pane
// that shows a tool's help, and the main frame with its side panes and its cut-out method
// chooser. The main frame hands both to the tool box before the tool box's window is made.
#pragma once

#include "classlib/Afx.h"

class IBlueMattingPane;

// The tip pane: three tip slots, each with its lifetime in seconds (-1: 2000 seconds).
class ITipPanel {
public:
    virtual ~ITipPanel() {}
    virtual void ShowTip(int nSlot, LPCSTR lpszText, int nSeconds, BOOL bSelect) = 0;
};

// The inside/outside pane, as far as the tool box reaches it: once the matte has been built from
// the two contours, the pane's controls are brought up to date at once rather than at its next
// tick.
class IInoutPane {
public:
    virtual ~IInoutPane() {}
    virtual void UpdateControls() = 0;
};

// What a tool that changes the matte tells the tool box: its buttons and tool states follow the
// matte, and after a keying it shows the check-result page (WM_SHOW_CHECK_RESULT posted to its
// window, wParam 0).
class IToolBoxButtons {
public:
    virtual ~IToolBoxButtons() {}
    virtual BOOL UpdateButtons() = 0;
};

#define WM_SHOW_CHECK_RESULT (WM_USER + 103)

// The two side panes of the cut-out methods.
enum { METHOD_PANE_BLUEMATTING = 0, METHOD_PANE_INOUT = 1 };

class IToolBoxHost {
public:
    virtual ~IToolBoxHost() {}
    // The main frame's side of the mode switch.
    virtual void EnterCutoutMode() = 0;
    virtual void LeaveCutoutMode() = 0;
    // Started by a Photoshop plug-in: the exchange file and its bytes per pixel (3 or 4).
    virtual BOOL IsPluginMode() = 0;
    virtual LPCSTR GetPluginFile() = 0;
    virtual int GetPluginBpp() = 0;
    // Shows or hides a method pane in the side-panel stack; expanding opens it as well.
    virtual void ShowMethodPane(int nPane, BOOL bShow) = 0;
    virtual void ExpandMethodPane(int nPane) = 0;
    // The cut-out method chooser. FALSE while the program has none: the mode button is greyed
    // in edit mode then.
    virtual BOOL HasMethodChooser() = 0;
    // Runs the chooser modally: IDOK with its result code (1 single colour, 2 inside/outside,
    // 3 batch, 4 difference) in *pnResult; anything else is a cancel.
    virtual int RunMethodChooser(int* pnResult) = 0;
    // The modal HTML tip (page in the help folder, [Int] key that switches it off); 0 when the
    // tip is switched off.
    virtual int ShowHtmlTip(LPCSTR lpszPage, LPCSTR lpszKey) = 0;
    // Ends the program at once with that exit code (a plug-in run that is over).
    virtual void EndProcess(int nExitCode) = 0;
    // The single-colour-backdrop pane; NULL while the program has none.
    virtual IBlueMattingPane* GetBlueMattingPane() { return nullptr; }
};
