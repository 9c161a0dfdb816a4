// The option panel of the brush tools: it holds the brush (size, softness, opacity), read once
// from the settings under the tool's own prefix, builds the tool's tip and opacity from it, and
// shows a 30 x 30 preview of the tip with its size on a button that opens the brush settings
// dialog. CNullProperty is that panel with nothing more; CNullNormalProperty is the empty panel
// of tools without options.
#pragma once

#include "canvas/PanelView.h"
#include "classlib/Gdi.h"
#include "foundation/ImgButtonST.h"
#include "imaging/LPChannel.h"
#include "imaging/LPImage.h"

// How the panel asks the user for a brush: the dialog is a command dialog of a higher folder,
// which puts itself in place at start-up. Given the screen rectangle of the panel's button as
// the anchor and the values to start from, it answers TRUE (OK) with the values taken over.
typedef BOOL (*BrushDialogProc)(CWnd* pParent, const RECT& rcAnchor, int* pnSize, int* pnHardness, int* pnOpacity);

class CBrushProperty : public CPanelView {
public:
    explicit CBrushProperty(UINT nIDTemplate);
    ~CBrushProperty() override;

    void SetBrushTarget(CLPChannel* pStamp, BYTE* pAlpha);

    BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID, void* pContext = nullptr) override;
    // Rebuilds the tool's tip and opacity and the preview from the three values.
    BOOL BuildBrushStamp();
    // The preview button: the brush dialog at the button; on OK the new brush.
    void OnBrushButton();
    // The tool's new brush after the dialog (or a test standing in for it): size, softness and
    // opacity brought into range, tip rebuilt, panel redrawn, the owner's radius measured again.
    void TakeBrush(int nSize, int nSoft, int nAlpha);

    // The dialog the button opens; NULL: the button does nothing.
    static void SetBrushDialog(BrushDialogProc proc);

    enum { ID_PREVIEW_BUTTON = 20992, PREVIEW_SIZE = 30 };

    CLPImage m_Preview;
    CLPChannel* m_pStamp;
    BYTE* m_pAlpha;
    CImgButtonST m_btnPreview;
    int m_nSize;
    int m_nSoft;
    int m_nAlpha;
    CFont m_Font;
    char m_szPrefix[32];

protected:
    // The preview from the tip (steps 5 and 6 of building the brush).
    void BuildPreview();
    void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()
};

class CNullProperty : public CBrushProperty {
    DECLARE_DYNCREATE(CNullProperty)
public:
    CNullProperty();
};

class CNullNormalProperty : public CPanelView {
    DECLARE_DYNCREATE(CNullNormalProperty)
public:
    CNullNormalProperty();
};
