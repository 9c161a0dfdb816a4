// What the commands need of the main frame: its tool and mode, its tool buttons, what follows
// an open, its canvas and its window as the owner of messages. The main frame puts itself here
// when it is created and takes itself away when it goes; until then (and in the tests, which set
// their own) the commands see a frame that has no tool, no canvas and no window and is in edit
// mode.
#pragma once

#include "classlib/Afx.h"

class CImageView;

class IFrameCommands {
public:
    virtual ~IFrameCommands() {}
    // Deselects the current tool.
    virtual void ClearTool() = 0;
    // The current tool records what it holds (an open text, a pending move) as its own step.
    // Called before every command that records a step of the document, which would otherwise
    // come before the tool's or take its layer away under it.
    virtual void FinishToolWork() = 0;
    virtual BOOL IsCutoutMode() = 0;
    virtual void RefreshToolButtons() = 0;
    // What the frame does after a picture or project was opened or pasted as a new document.
    virtual void AfterOpen() = 0;
    // The canvas, or NULL.
    virtual CImageView* GetCanvas() = 0;
    // The owner of the commands' messages and dialogs, or NULL.
    virtual CWnd* GetWindow() = 0;
};

// Never NULL: the frame that was set, else one that does nothing.
IFrameCommands* FrameCommands();
// NULL goes back to the frame that does nothing.
void SetFrameCommands(IFrameCommands* frame);
