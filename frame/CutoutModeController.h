// The main frame's side of cut-out mode: the method chooser and what it hands over, entering
// the mode (the current layer begun as the matte document's work, the cut-out history's first
// step, menu 228) and leaving it back to edit mode (menu 128) through the selection wizard, and
// the plug-in hand-over's file as far as the program has it. The tool box decides when the mode
// changes; this is where the frame's windows follow it.
#pragma once

#include "classlib/Afx.h"
#include "core/PluginResult.h"
#include "imaging/LPImage.h"

class CMainFrame;

class CCutoutModeController {
public:
    explicit CCutoutModeController(CMainFrame& frame);

    // Runs the chooser modally (see IToolBoxHost::RunMethodChooser). Once a method is chosen the
    // current layer is begun as the matte's work here, before the tool box switches anything:
    // when its copy cannot be had the user is told and the answer is IDCANCEL, so the tool box
    // stays in edit mode and the document is as it was.
    int RunMethodChooser(int* pnResult);
    // Into cut-out mode: the matte shows the current layer (begun here unless the chooser
    // already did), the cut-out history starts from it, a difference result becomes the first
    // matte, and the cut-out menu replaces the edit one. FALSE, after telling the user, when the
    // layer's copy cannot be had: nothing has changed then.
    BOOL Enter();
    // Out of cut-out mode: the cut-out history emptied, the plug-in run ended, and the selection
    // wizard applying the cut-out to the document, recorded as one step of the layer history.
    void Leave();
    // The cut-out menu's cancel: the tool box back in edit mode without asking.
    void CancelReturn();
    // The cut-out menu's confirm: as the tool box's mode button.
    void ConfirmReturn();
    // Whether leaving the document now would lose cut-out work: in cut-out mode with steps
    // beyond the first in the cut-out history.
    BOOL HoldsWork();
    // The method panes in the side-panel stack (the inside/outside pane is not in the program).
    void ShowMethodPane(int nPane, BOOL bShow);
    void ExpandMethodPane(int nPane);

    // Started by a plug-in: the exchange file and its bytes per pixel.
    int m_bPluginMode = 0;
    int m_nPluginBpp = 3;
    char m_szPluginFile[PLUGIN_PATH_BUFFER];
    // The difference method's result (the subject shot aligned to the background shot, its alpha
    // the difference), held from the chooser until cut-out mode starts with it; empty otherwise.
    CLPImage m_DiffResult;

private:
    // The current layer as the matte document's work; FALSE, after the message, without memory.
    BOOL BeginLayer();
    // Panes, canvas, matte and menu back as edit mode has them.
    void ReturnToEditMode();

    CMainFrame& m_Frame;
    // The chooser began the layer for the Enter that follows it.
    BOOL m_bLayerBegun = FALSE;
};
