// The tool box's choice of method: the mode button, which enters cut-out mode through the
// method chooser and leaves it again (in a plug-in's run, ending the run with the cut-out); the
// tool box's side of entering and leaving (the method panes shown or hidden, the single-colour
// picker's colours reset, a batch's first photograph started); and the inside/outside method's
// build button with its job, which builds the matte from the two contours on the worker. A new
// method's pane, button or job of the tool box goes here.
#pragma once

#include <functional>

#include "classlib/Afx.h"
#include "engine/InoutMatting.h"
#include "foundation/ButtonST.h"
#include "imaging/LPChannel.h"
#include "imaging/LPImage.h"

class CBkPickerTool;
class CToolGrid;
class IBlueMattingPane;
class IInoutPane;
class IToolBoxHost;

class CCutoutModeSwitch {
public:
    enum { ID_MODE_BUTTON = 20481, ID_BUILD_SELECTION = 20482 };

    CCutoutModeSwitch();

    // The tool box this belongs to: its window (the parent of the buttons, and where the build
    // job's notice comes), its grid, its background picker, and how its buttons are brought up to
    // date.
    void Attach(CWnd* pBox, CToolGrid* pGrid, CBkPickerTool* pPicker, std::function<BOOL()> fnUpdateButtons);
    void SetHost(IToolBoxHost* pHost) { m_pHost = pHost; }
    void SetInoutPane(IInoutPane* pPane) { m_pInoutPane = pPane; }

    BOOL Create();
    // Enters cut-out mode with a method (-1: the chooser decides) or leaves it; bNotifyFrame
    // tells the main frame as well. Answers what UpdateButtons answers (0 for the end of a
    // plug-in run).
    int SetMode(BOOL bCutout, int nMethod, BOOL bNotifyFrame);
    void OnModeButton();
    // Whether the current layer may be cut out: it must be wholly opaque (else a message box).
    static BOOL CanEnterCutout();
    // The mode button's icon and tip and the build button, for the mode, the method and whether
    // there is a matte.
    void UpdateButtons(BOOL bMatte);

    // Starts building the matte from the two contours; the notice (WM_JOB_NOTIFY to the tool
    // box) comes to OnJobNotify.
    void BuildSelection();
    LRESULT OnJobNotify(WPARAM wParam, LPARAM lParam);

    BOOL IsCutout() const { return m_bCutout; }
    int GetMethod() const { return m_nMethod; }
    int GetModeIcon() const { return m_nModeIcon; }
    CButtonST& ModeButton() { return m_btnMode; }
    CButtonST& BuildButton() { return m_btnBuild; }

private:
    // Leaving cut-out mode in a plug-in run: answers FALSE when the editor stays in cut-out
    // mode (the user cancelled, or the result could not be written).
    BOOL EndPluginRun();
    // The host's single-colour pane; NULL while there is none.
    IBlueMattingPane* BlueMattingPane() const;
    void SetPressed(BOOL bPressed);
    void SetMethod(int nMethod);
    void SetCutout(BOOL bCutout);
    BOOL RefreshBox();

    CWnd* m_pBox = nullptr;
    CToolGrid* m_pGrid = nullptr;
    CBkPickerTool* m_pPicker = nullptr;
    std::function<BOOL()> m_fnUpdateButtons;
    IToolBoxHost* m_pHost = nullptr;
    IInoutPane* m_pInoutPane = nullptr;
    CButtonST m_btnMode;
    CButtonST m_btnBuild;
    BOOL m_bCutout = FALSE;
    int m_nMethod = 1;
    int m_nModeIcon = 0;
    CInoutMatting m_Job;
    CLPChannel m_JobChannel;
    InoutParams m_JobParams;
    CLPImage m_JobResult;
};
