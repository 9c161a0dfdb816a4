// The editor's one global context, g_AppContext: the program's folder and settings file, the
// built-in text table, the tip popup, the documents of both modes, the worker thread, both
// undo histories, the photo program's path, the pending-frame flag and the painting colour.
#pragma once

#include <vector>

#include "classlib/Afx.h"
#include "core/CompositeDoc.h"
#include "imaging/LPImage.h"
#include "core/MatteDoc.h"
#include "foundation/CmdInterpreter.h"
#include "foundation/HelpTipWnd.h"
#include "foundation/Skin.h"

class CProcessThread;
class CLayerHistory;
class CCutoutHistory;
class CMainFrame;

// One row of the built-in text table.
struct TextItem {
    char key[32];
    char text[512];
};

// The photo program's flag file "lpflag.rg" in the Windows system folder: only its first 612
// bytes are read.
struct PhotoProgramFlagFile {
    enum {
        FolderOffset = 96,
        FolderSize = 512,
        VersionOffset = 608,
        Size = 612,
        MinVersion = 46,  // version 4.6, times ten
    };
    static const char ProgramName[];  // "Lumenpad.exe", after the folder

    // The photo program's executable named by the first `size` bytes of a flag file, into
    // path (room for 512 bytes). FALSE, with path empty, unless all 612 bytes are there, the
    // version is new enough, the folder field is terminated within its 512 bytes, the folder
    // is absolute (a drive letter, a colon and a backslash, or a share's two backslashes) and
    // the folder with the program's name fits. Whether that file exists is the caller's check.
    static BOOL GetProgramPath(const BYTE* data, size_t size, char* path);
};

class CAppContext {
public:
    CAppContext();
    virtual ~CAppContext();
    CAppContext(const CAppContext&) = delete;
    CAppContext& operator=(const CAppContext&) = delete;

    // Once, from the application's start-up. 1, or 0 when a history or the button strip
    // cannot be made (the steps after a failed one are skipped).
    int Init();
    void InitWorkDir();
    // The same from a given executable path.
    void InitWorkDirFrom(LPCSTR lpszExePath);

    int GetInt(LPCSTR lpszKey, int nDefault);
    BOOL WriteInt(LPCSTR lpszKey, int nValue);
    BOOL WriteString(LPCSTR lpszKey, LPCSTR lpszValue);

    // Text lookup: "Workdir", "Profile", the built-in table, section "Str", else empty.
    CString GetText(LPCSTR lpszKey);
    // The same text in one shared 512-byte buffer (user-interface thread only).
    LPCSTR GetTextBuf(LPCSTR lpszKey);
    int FindText(LPCSTR lpszKey) const;
    void LoadDefaultTexts();

    CString GetSkinPath(LPCSTR lpszFile);
    void SetProgress(int nPercent);
    // The same as a processor's progress callback, for document work that runs on the
    // user-interface thread: kind 1 is shown, every other kind passed over.
    static int ShowProgress(int kind, int value);
    CMainFrame* GetMainFrame();
    // The worker thread every job of the program goes to: the one the context started, or the
    // global one before the context is set up. Never null.
    CProcessThread* Worker();
    void FindPhotoProgram();
    // The same with the flag file looked for in the given folder (no trailing separator).
    void FindPhotoProgramIn(LPCSTR lpszSystemDir);

    char m_szWorkDir[512];
    char m_szProfile[512];
    std::vector<TextItem> m_Texts;
    CHelpTipWnd m_HelpTip;
    CSkin m_Skin;
    CCompositeDoc m_CompositeDoc;
    char m_szDocPath[512];
    CMatteDoc m_MatteDoc;
    CCmdInterpreter m_CmdInterpreter;
    CProcessThread* m_pProcessThread;
    CLayerHistory* m_pLayerHistory;
    CCutoutHistory* m_pCutoutHistory;
    char m_szPhotoProgram[512];
    int m_bFramePending;
    int m_ForeColor;
};

extern CAppContext g_AppContext;
// The tip popup is the context's member.
extern CHelpTipWnd& g_HelpTip;

// The three-row skin strip of push buttons, and a pointer to it once it has loaded.
extern CLPImage g_ButtonSkin;
extern CLPImage* g_pButtonSkin;
