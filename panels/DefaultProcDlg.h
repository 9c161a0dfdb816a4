// The base of the command dialogs that change the current layer or the selection mask by one
// job on the worker thread: it backs up what the job overwrites, starts the job (or restarts it
// once when one is still running), turns the worker's notifications into virtual calls and
// puts the backup back when the user cancels or the job fails.
#pragma once

#include "foundation/SkinDialog.h"
#include "imaging/LPChannel.h"
#include "imaging/LPImage.h"

class CDefaultProcDlg : public CSkinDialog {
public:
    CDefaultProcDlg(UINT nIDTemplate, CWnd* pParent);
    ~CDefaultProcDlg() override;
};
