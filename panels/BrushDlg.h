// The brush settings dialog of the brush panels: size, hardness and opacity of a brush, typed,
// set with sliders, or taken from one of 42 preset tips shown as thumbnails. It opens at the
// corner of the panel's brush button.
#pragma once

#include "classlib/Afx.h"
#include "foundation/BrushList.h"
#include "foundation/NumEdit.h"
#include "foundation/SkinDialog.h"
#include "imaging/LPImage.h"

struct BrushPreset {
    CLPImage Thumb;  // 31 x 31 once rendered
    int nOpacity;
    int nSize;
    int nHardness;
};

class CBrushDlg : public CSkinDialog {
public:
    explicit CBrushDlg(CWnd* pParent = nullptr);
    ~CBrushDlg() override;

    enum { PRESET_COUNT = 42, THUMB_SIZE = 31, LIST_ID = 20512 };

    // Size 1..255 on the slider's 0..100: two steps a pixel up to 10, one a pixel up to 50,
    // then the rest of the way to 255 in larger steps.
    static int SizeToSliderPos(int nSize);
    static int SliderPosToSize(int nPos);
    // The 42 presets, thumbnails rendered.
    void BuildPresets();
    // A preset's tip as a dark-on-white 31 x 31 thumbnail; sizes above 20 are drawn as 20.
    static BOOL RenderPresetThumb(BrushPreset* pPreset);
    // Moves the dialog so that its top-left corner is at the anchor's bottom-right, kept left of
    // the desktop's right edge.
    void PlaceWindow();

    BOOL DestroyWindow() override;

    // The opener's: the screen rectangle of its brush button.
    RECT m_rcAnchor;
    CBrushList m_List;
    CSliderCtrl m_OpacitySlider;
    CSliderCtrl m_SizeSlider;
    CSliderCtrl m_HardnessSlider;
    CNumEdit m_OpacityEdit;
    CNumEdit m_SizeEdit;
    CNumEdit m_HardnessEdit;
    int m_nHardness;
    int m_nSize;
    int m_nOpacity;
    BrushPreset m_Presets[PRESET_COUNT];

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnSizeSlider(NMHDR* pNMHDR, LRESULT* pResult);
    void OnHardnessSlider(NMHDR* pNMHDR, LRESULT* pResult);
    void OnOpacitySlider(NMHDR* pNMHDR, LRESULT* pResult);
    void OnSizeEdit();
    void OnHardnessEdit();
    void OnOpacityEdit();
    void OnPresetSelect();
    DECLARE_MESSAGE_MAP()

private:
    // Set while the dialog writes its own edits, whose changes then are not the user's.
    BOOL m_bWriting;
    // What an edit holds now, when it is a number; writes back a value brought into range.
    BOOL ReadEdit(CNumEdit& edit, int nMax, int* pValue);
};

// Runs the dialog for a brush panel: the values given are the starting ones and, on OK, the
// ones chosen.
BOOL RunBrushDialog(CWnd* pParent, const RECT& rcAnchor, int* pnSize, int* pnHardness, int* pnOpacity);
