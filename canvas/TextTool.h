// The text tool: a click on empty canvas starts a new text layer there, a click on a text layer
// edits it again. The text and its style are edited in the tool's modeless dialog, which
// re-renders the layer at every change; while a text is open its box can be dragged. A click
// outside the box, the dialog's OK, or another command about to record a step, finishes the text
// as one history step; Cancel, or leaving the tool, drops a new text and keeps what was done to
// an existing one.
#pragma once

#include "canvas/PropText.h"
#include "canvas/TextToolDlg.h"
#include "canvas/ToolBase.h"
#include "imaging/LPImage.h"

class CTextLayer;

class CTextTool : public CToolBase {
public:
    CTextTool();
    ~CTextTool() override;

    int OnViewRedrawn(CDC* pDC, BOOL bErased) override;
    // The first time: the dialog is made, placed beside the panel. FALSE when it cannot be.
    BOOL Activate() override;
    // An open text is cancelled.
    BOOL Deactivate() override;
    // An open text is finished as OK would finish it.
    void FinishPendingWork() override;
    int OnMouseMove(UINT nFlags, int x, int y) override;
    int OnLButtonDown(UINT nFlags, int x, int y) override;
    int OnLButtonUp(UINT nFlags, int x, int y) override;
    BOOL OnSetCursor(RECT rcView, int x, int y) override;
    int OnTimer() override { return 1; }
    // The capture went to another window mid-drag: the drag ends where the box is.
    int OnCaptureChanged(HWND hWndNew) override;

    // From the dialog: its text or style changed; its OK was pressed.
    void OnTextChanged();
    void OnDialogOK();

    // The text layer under the client point (the lowest visible one), or -1.
    int TextLayerAt(int x, int y);
    // Whether the client point is inside the box of the text being edited.
    BOOL HitBox(int x, int y);
    // Opens pLayer for editing, or with none a new text layer at the client point (x, y).
    // FALSE when no new layer could be made.
    BOOL BeginEdit(CTextLayer* pLayer, int x, int y);
    // The layer's style and text from the dialog, rendered into its pixels.
    void RenderText();
    // Finishes the text: named by its first line, one history step.
    void EndEdit();
    void CancelEdit();

    enum { NAME_BYTES = 25 };
    // The layer name for a text: its first line, whole characters, cut once 25 bytes or more
    // were taken (so 26 when a double-byte character straddles the limit).
    static void MakeLayerName(const char* text, char name[32]);

    int m_bEditing;
    CPropText m_Panel;
    CTextLayer* m_pLayer;
    int m_bExisting;
    CTextToolDlg m_Dlg;
    int m_bDlgCreated;
    int m_bDragging;
    POINT m_ptDragLayer;
    POINT m_ptDragStart;

private:
    // The layer being edited, as long as the document still is as this tool left it; NULL
    // otherwise, and then the edit is over (see the definition).
    CTextLayer* EditedLayer();
    // The edit ends without touching the layer again: it may be gone.
    void Forget();
    // The document's change count is what this tool's own changes made it.
    void NoteDocument();
    void EndDrag();
    void HideDialog();
    // The layer's text from the dialog's, cut on a character boundary to what the layer holds.
    void TakeDialogText(CTextLayer* pLayer);

    int m_nSeenChange;
    // What an edit of an existing layer started from, so that a cancel that leaves it changed
    // records the change.
    TextStyle m_StartStyle;
    char m_szStartText[1024];
    POINT m_ptStart;
    // The renderer checks for a source picture it never reads.
    CLPImage m_RenderSource;
};
