// The text tool's modeless dialog: the text itself, its face, size, colour, alignment, bold,
// italic, underline, smoothing and vertical setting. Every change re-renders the text layer
// being edited at once (through the tool); OK finishes the text, Cancel drops it. The window is
// made once and hidden between texts, and its style carries over from one text to the next.
#pragma once

#include "classlib/Afx.h"
#include "core/Layer.h"
#include "foundation/ButtonST.h"
#include "foundation/NumEdit.h"
#include "foundation/SkinDialog.h"

class CTextTool;

class CTextToolDlg : public CSkinDialog {
public:
    CTextToolDlg();

    TextStyle m_Style;
    RECT m_rcAnchor;
    CTextTool* m_pTool;
    CButtonST m_btnColor;
    CNumEdit m_editSize;
    CComboBox m_comboFont;
    CButtonST m_btnAntialias;
    CButtonST m_btnUnderline;
    CButtonST m_btnRight;
    CButtonST m_btnLeft;
    CButtonST m_btnItalic;
    CButtonST m_btnCentre;
    CButtonST m_btnBold;
    int m_bVertical;
    CString m_strText;
    CString m_strSize;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;

    // The dialog's top-left at the anchor's bottom-right corner, moved left as far as it would
    // stick out past the desktop's right edge.
    void PlaceWindow();
    // The style a first text starts from: the chosen face, left aligned, smoothed, horizontal,
    // the current colour, plain, at the size in the size field (at least 2).
    void ResetStyle();
    // The buttons show the style: the alignment's button pressed, the flags' buttons by their
    // values, the colour button in the colour; redrawn at once.
    void UpdateControls();
    // The fields show the style and the text (size, vertical check, face, text), without the
    // changes counting as the user's; then UpdateControls.
    void ShowStyle();
    // Shown for editing: the pointer over the text field, which takes the keys.
    void ShowForEdit();

    // Takes the size field's number, at least 2 (three digits at most are typed).
    static int SizeFromText(const char* text);

protected:
    void OnLeft();
    void OnCentre();
    void OnRight();
    void OnBold();
    void OnItalic();
    void OnUnderline();
    void OnAntialias();
    void OnVertical();
    void OnTextEdited();
    void OnFontChosen();
    void OnSizeEdited();
    void OnColor();
    DECLARE_MESSAGE_MAP()

private:
    // The face and character set of the font chosen in the list ("Arial" and 0 with none).
    void TakeChosenFace();
    // After a change made by the user: the tool renders the text again.
    void Changed();
    void FillFonts();

    // TRUE while the dialog sets its own fields, whose change notices are not the user's.
    BOOL m_bSetting;
};
