// Control bars: windows that a frame lays out along its edges (CFrameWnd::RecalcLayout).
// A bar hands the commands and notifications of its controls to its owner (normally the
// frame) and, at idle time, lets the owner's command-UI handlers enable its controls.
// CDialogBar is a bar made from a dialog template; CReBar holds other bars as bands; CStatusBar
// is the status line with its panes; CToolBar reads tool-bar resources (type 241).
#pragma once

#include <vector>

#include "classlib/Gdi.h"
#include "classlib/Wnd.h"

class CFrameWnd;

// Bar styles (kept by the bar, not by its window).
#define CBRS_ALIGN_LEFT 0x1000L
#define CBRS_ALIGN_TOP 0x2000L
#define CBRS_ALIGN_RIGHT 0x4000L
#define CBRS_ALIGN_BOTTOM 0x8000L
#define CBRS_ALIGN_ANY 0xF000L
#define CBRS_BORDER_LEFT 0x0100L
#define CBRS_BORDER_TOP 0x0200L
#define CBRS_BORDER_RIGHT 0x0400L
#define CBRS_BORDER_BOTTOM 0x0800L
#define CBRS_TOOLTIPS 0x0010L
#define CBRS_FLYBY 0x0020L
#define CBRS_TOP (CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM)
#define CBRS_BOTTOM (CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP)
#define CBRS_ALL 0xFFFFL

// Bar ids: the frame lays out bars whose id lies in this range.
#define AFX_IDW_CONTROLBAR_FIRST 0xE800
#define AFX_IDW_CONTROLBAR_LAST 0xE8FF
#define AFX_IDW_TOOLBAR 0xE800
#define AFX_IDW_STATUS_BAR 0xE801
#define AFX_IDW_REBAR 0xE804
#define AFX_IDW_DIALOGBAR 0xE805
// Menu commands that show and hide the bar of the same id.
#define ID_VIEW_TOOLBAR 0xE800
#define ID_VIEW_STATUS_BAR 0xE801
#define ID_SEPARATOR 0

#ifndef RT_TOOLBAR
#define RT_TOOLBAR MAKEINTRESOURCEA(241)
#endif

class CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)
public:
    CControlBar() = default;

    // The size the bar wants: with bStretch the full length of the frame edge.
    virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz);
    // Lets pTarget's command-UI handlers update the bar's controls.
    virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler);

    DWORD GetBarStyle() const { return m_dwStyle; }
    void SetBarStyle(DWORD dwStyle) { m_dwStyle = dwStyle; }
    BOOL IsVisible() const { return m_hWnd && (GetStyle() & WS_VISIBLE) != 0; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    DWORD m_dwStyle = 0;

    // The CBRS_ bits of dwStyle are the bar's; the rest are the window's.
    static DWORD WindowStyle(DWORD dwStyle) { return dwStyle & ~(DWORD)CBRS_ALL; }
    // Updates every control of the bar whose id is a command, with pTarget's handlers.
    void UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);
};

class CDialogBar : public CControlBar {
    DECLARE_DYNAMIC(CDialogBar)
public:
    CDialogBar() = default;

    // A child dialog on the template, whatever the template's own style says; its controls'
    // list data (type 240) is filled in.
    virtual BOOL Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID);
    virtual BOOL Create(CWnd* pParentWnd, LPCSTR lpszTemplateName, UINT nStyle, UINT nID);

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

    CSize m_sizeDefault;  // the template's size in pixels
};

class CReBar : public CControlBar {
    DECLARE_DYNAMIC(CReBar)
public:
    CReBar() = default;

    virtual BOOL Create(CWnd* pParentWnd, DWORD dwCtrlStyle = RBS_BANDBORDERS,
                        DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_TOP,
                        UINT nID = AFX_IDW_REBAR);
    // Puts pBar in a new band. The bar's commands keep going to the rebar's owner.
    BOOL AddBar(CWnd* pBar, LPCSTR pszText = nullptr, CBitmap* pbmp = nullptr,
                DWORD dwStyle = RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP);
    // Shows or hides the band that holds pBar; FALSE when no band holds it.
    BOOL ShowBar(CWnd* pBar, BOOL bShow);
    int GetBandCount() const { return (int)SendMessage(RB_GETBANDCOUNT); }

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;

protected:
    void OnHeightChange(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};

class CStatusBar : public CControlBar {
    DECLARE_DYNAMIC(CStatusBar)
public:
    CStatusBar() = default;

    virtual BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                        UINT nID = AFX_IDW_STATUS_BAR);
    // One pane per id. ID_SEPARATOR panes start empty; the first of them takes the width the
    // others leave. Other ids show their string resource, sized to fit it.
    BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);

    int GetCount() const { return (int)m_panes.size(); }
    UINT GetItemID(int nIndex) const;
    int CommandToIndex(UINT nIDFind) const;
    // The pane's rectangle in the bar's client coordinates (empty for a bad index).
    void GetItemRect(int nIndex, LPRECT lpRect) const;
    BOOL SetPaneText(int nIndex, LPCSTR lpszNewText, BOOL bUpdate = TRUE);
    CString GetPaneText(int nIndex) const;

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;

protected:
    struct Pane {
        UINT nID;
        UINT nStyle;
        int cxText;  // width for the text; the stretching pane's is ignored
        CString text;
    };
    std::vector<Pane> m_panes;
    int m_cyBar = 0;

    void UpdateParts();
    void ShowPaneText(int nIndex);
    void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()
};

#define SBPS_NORMAL 0x0000
#define SBPS_NOBORDERS 0x0100
#define SBPS_POPOUT 0x0200
#define SBPS_DISABLED 0x0400
#define SBPS_STRETCH 0x0800

class CToolBar : public CControlBar {
    DECLARE_DYNAMIC(CToolBar)
public:
    CToolBar() = default;

    virtual BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP,
                        UINT nID = AFX_IDW_TOOLBAR);
    // Reads tool-bar resource nIDResource: WORD version (1), WORD image width, WORD image
    // height, WORD count, then count WORD command ids (0 a separator). Only the ids and the image
    // size are kept (the bitmap of the same id is the caller's to load); the window, when there
    // is one, stays empty. FALSE for a missing or malformed resource.
    BOOL LoadToolBar(UINT nIDResource);
    BOOL LoadToolBar(LPCSTR lpszResourceName);

    int GetCount() const { return (int)m_ids.size(); }
    UINT GetItemID(int nIndex) const { return nIndex >= 0 && nIndex < GetCount() ? m_ids[(size_t)nIndex] : 0; }
    int CommandToIndex(UINT nIDFind) const;
    // The button's id, style (TBBS_SEPARATOR or TBBS_BUTTON) and image: the images are numbered
    // over the buttons only, so a separator has none (-1).
    void GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const;

    CSize m_sizeImage;

protected:
    std::vector<UINT> m_ids;
};

#define TBBS_BUTTON TBSTYLE_BUTTON
#define TBBS_SEPARATOR TBSTYLE_SEP
