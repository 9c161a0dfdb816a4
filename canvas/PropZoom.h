// The zoom tool's option panel: three buttons that choose what a click on the canvas does,
// zoom in, zoom out or pan; the button of the chosen mode is shown pressed.
#pragma once

#include "canvas/PanelView.h"
#include "foundation/ButtonST.h"

class CPropZoom : public CPanelView {
public:
    enum { MODE_ZOOM_IN = 0, MODE_ZOOM_OUT = 1, MODE_PAN = 2 };

    CPropZoom();

    // The view on its template, with the three buttons bound to their controls.
    BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID, void* pContext = nullptr) override;
    void DoDataExchange(CDataExchange* pDX) override;

    // Stores the mode and shows its button pressed and the other two released, redrawn at once.
    void SetMode(int nMode);
    int GetMode() const { return m_nMode; }

    int m_nMode;
    int m_bFirstPaint;
    CButtonST m_btnZoomOut;
    CButtonST m_btnZoomIn;
    CButtonST m_btnPan;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnPaint();
    void OnZoomOut() { SetMode(MODE_ZOOM_OUT); }
    void OnZoomIn() { SetMode(MODE_ZOOM_IN); }
    void OnPan() { SetMode(MODE_PAN); }
    DECLARE_MESSAGE_MAP()
};
