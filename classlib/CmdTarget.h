// Message maps and command targets. A message map is a table of entries, one per handled
// message, command or notification; each entry holds a small thunk (a capture-less lambda made
// by the ON_ macros in MessageMap.h) that unpacks the message and calls the handler on the
// object's own class. Lookup walks from the most derived class's table to its bases.
#pragma once

#include "classlib/Object.h"

class CCmdTarget;
class CMenu;
class CWnd;

// What a handler thunk gets: the raw message and a place for its result.
struct MsgCall {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result;
    UINT nID;      // command or control id, for command and notification entries
    void* pExtra;  // CCmdUI* for command-UI updates
};

typedef BOOL (*MsgThunk)(CCmdTarget* pTarget, MsgCall& call);

struct MsgMapEntry {
    UINT nMessage;  // window message, WM_COMMAND / WM_NOTIFY for commands, or a pseudo message
    UINT nCode;     // notification code (0 for plain messages)
    UINT nID;       // first control or command id
    UINT nLastID;   // last id of a range
    MsgThunk pfn;
};

struct MsgMap {
    const MsgMap* (*pfnGetBaseMap)();
    const MsgMapEntry* lpEntries;
};

// Pseudo messages used as map keys.
#define FL_WM_CTLCOLOR 0x0019u              // every WM_CTLCOLORxxx, with the kind as CTLCOLOR_xxx
#define WM_REFLECT_BASE 0xBC00u             // a child's copy of a notification its parent got
#define WM_IDLEUPDATECMDUI 0x0363u          // sent at idle time so that bars can update their controls

// Command codes for OnCmdMsg besides the control notification codes.
#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI ((UINT)-1)

struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget;
};

#define DECLARE_MESSAGE_MAP()                         \
protected:                                            \
    static const MsgMap* GetThisMessageMap();         \
    const MsgMap* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                         \
    const MsgMap* theClass::GetMessageMap() const { return GetThisMessageMap(); }     \
    const MsgMap* theClass::GetThisMessageMap()                                        \
    {                                                                                  \
        typedef theClass ThisClass;                                                    \
        typedef baseClass TheBaseClass;                                                \
        static const MsgMapEntry _entries[] = {

#define END_MESSAGE_MAP()                                                     \
            {0, 0, 0, 0, nullptr}};                                           \
        static const MsgMap _map = {&TheBaseClass::GetThisMessageMap, _entries}; \
        return &_map;                                                         \
    }

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;

    // Routes a command (nCode CN_COMMAND or a control notification code) or a command-UI
    // update (CN_UPDATE_COMMAND_UI, pExtra the CCmdUI) to this object's handlers. With
    // pHandlerInfo set it only answers whether a handler exists.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

    static const MsgMapEntry* FindEntry(const MsgMap* pMap, UINT nMessage, UINT nCode, UINT nID);

protected:
    static const MsgMap* GetThisMessageMap();
    virtual const MsgMap* GetMessageMap() const;
};

// Enables, checks or renames one user-interface item (a menu item or a control) on behalf of
// the command it stands for.
class CCmdUI {
public:
    CCmdUI();
    virtual ~CCmdUI() = default;

    UINT m_nID;
    UINT m_nIndex;       // menu item position
    CMenu* m_pMenu;      // the menu holding the item, or null
    CMenu* m_pSubMenu;   // the item's drop-down menu, or null
    CWnd* m_pOther;      // the control, or null
    BOOL m_bEnableChanged;
    BOOL m_bContinueRouting;
    UINT m_nIndexMax;

    virtual void Enable(BOOL bOn = TRUE);
    virtual void SetCheck(int nCheck = 1);
    virtual void SetRadio(BOOL bOn = TRUE);
    virtual void SetText(LPCSTR lpszText);
    void ContinueRouting() { m_bContinueRouting = TRUE; }

    // Asks pTarget to update the item; an item whose command nobody handles is disabled when
    // bDisableIfNoHandler is set. Answers whether an update handler ran.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHandler);
};
