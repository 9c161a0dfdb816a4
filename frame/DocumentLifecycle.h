// The life of the document the main frame shows: a new picture, opening one (the open command,
// a dropped file, the picture of the command line), closing it, saving and exporting, the
// question before work is discarded, and the frame's title that names the document's file.
#pragma once

#include "classlib/Afx.h"

class CMainFrame;

class CDocumentLifecycle {
public:
    explicit CDocumentLifecycle(CMainFrame& frame);

    // TRUE when the document may go: nothing would be lost (no layer step to undo and no
    // cut-out work), or the user answered anything but No to "savewar".
    BOOL ConfirmDiscard();
    // The title: the program's name, " - " and the file name of the document's path.
    void SetDocumentTitle();
    // The file name of a path: what follows its last '\\' or '/', double-byte characters kept
    // whole (their second byte may be a backslash).
    static LPCSTR FileNameOf(LPCSTR lpszPath);

    void New();
    void Open();
    void Close();
    void Save();
    void ExportLayer();
    // A dropped file, or NULL.
    void OpenDropped(LPCSTR lpszPath);
    // The picture named on the command line, as the history's first step.
    void OpenCommandLinePicture(LPCSTR lpszPath);

private:
    // The save and export dialog: saving the document, or exporting only (its current layer,
    // or the cut-out).
    void RunSaveDialog(int bExportOnly, int bExportCutout);
    // Before the document's layers go in cut-out mode (the user has agreed to lose the work):
    // cut-out mode ends without applying the cut-out, and its history is emptied.
    void GiveUpCutout();

    CMainFrame& m_Frame;
};
