// What the matte's preview is shown over, chosen at the foot of the tool box in cut-out mode
// once there is a matte: four background buttons (a colour, a checkerboard, a picture, the
// matte itself as grey) with the colour's and the checkerboard's swatches, three small buttons
// beside them (choose the colour, switch the checkerboard between grey and black-and-white,
// choose the picture), and the source-view button above them, which shows the untouched layer
// while it is held down. The settings go into the matte document, which draws the preview.
#pragma once

#include <functional>

#include "classlib/Afx.h"
#include "foundation/ButtonST.h"
#include "foundation/ImgButtonST.h"
#include "imaging/LPImage.h"

class CMatteBkControls {
public:
    // Child ids: the background buttons, then the small buttons.
    enum {
        ID_BK_COLOR = 20499,
        ID_BK_CHECKER = 20500,
        ID_BK_PICTURE = 20501,
        ID_BK_MATTE = 20502,
        ID_PICK_BK_COLOR = 20503,
        ID_TOGGLE_CHECKER = 20504,
        ID_CHOOSE_BK_PICTURE = 20505,
    };
    enum { SWATCH_WIDTH = 40, SWATCH_HEIGHT = 16 };

    CMatteBkControls();

    // Called when the preview's mode changed, so that the tool box's buttons follow it.
    void SetOnChange(std::function<void()> fnChanged) { m_fnChanged = std::move(fnChanged); }

    // The background colour and checkerboard style from the settings, into the matte document
    // and the swatches; the preview starts on the checkerboard.
    BOOL LoadSettings();
    // The buttons, hidden, as children of the tool box.
    BOOL Create(CWnd* pParent);
    // Places the controls at the foot of a tool box cy pixels high.
    void Layout(int cy);
    // Shown in cut-out mode while there is a matte; the pressed button is the preview's mode.
    void Update(BOOL bCutout, BOOL bMatte);
    // A click on one of the buttons (ID_BK_COLOR .. ID_CHOOSE_BK_PICTURE).
    void OnCommand(UINT nId);

    // The source-view button: drawn in cut-out mode while there is a matte.
    void DrawSourceView(CDC* pDC, BOOL bCutout);
    // A press at pt (client coordinates): TRUE when it hit the button, which then holds the
    // capture and shows the source until EndSourceView.
    BOOL PressSourceView(CWnd* pWnd, POINT pt);
    // The release, or the capture lost: the preview's mode before the press comes back.
    void EndSourceView(CWnd* pWnd);

    void SetBkMode(int nMode);
    void ChooseBkImage();

    // 0 .. 3: colour, checkerboard, picture, matte.
    CImgButtonST& BkModeButton(int i) { return m_btnBkMode[i]; }
    // 0 .. 2: choose colour, toggle checkerboard style, choose picture.
    CButtonST& SmallButton(int i) { return m_btnSmall[i]; }
    const CLPImage& ColorSwatch() const { return m_ColorSwatch; }
    const CLPImage& CheckerSwatch() const { return m_CheckerSwatch; }
    const RECT& GetSourceViewRect() const { return m_rcSourceView; }
    BOOL IsSourceViewAvailable() const { return m_bSourceViewAvailable; }
    BOOL IsSourceViewPressed() const { return m_bSourceViewPressed; }

private:
    void OnBkPicture();
    void OnPickBkColor();
    void OnToggleCheckerType();
    void UpdateColorSwatch();
    void UpdateCheckerSwatch();
    void Changed();

    std::function<void()> m_fnChanged;
    RECT m_rcSourceView;
    BOOL m_bSourceViewAvailable = FALSE;
    BOOL m_bSourceViewPressed = FALSE;
    int m_nSavedBkMode = 2;
    CLPImage m_ColorSwatch;
    CLPImage m_CheckerSwatch;
    CImgButtonST m_btnBkMode[4];
    CButtonST m_btnSmall[3];
};
