// What the main frame uses of the command interpreter besides its class: opening a picture or a
// project (also for a file dropped on the frame), and the lenient number reading of the layer
// property command.
#pragma once

#include "foundation/CmdInterpreter.h"
#include "imaging/WinTypes.h"

// Opens a project document (".flpd", with its own history) or a picture (a PSD file with its
// layers) as the edited document. 0, or E_FAIL after the "can't open" message, when the file
// cannot be read; then the document, its history and its path stay as they were.
class CLayerDoc;

int LoadImageOrProject(const char* path);

// Makes made's content the document, with a fresh layer history whose first step ("His_open")
// is that content; FALSE, nothing changed, when there is no history or it cannot be reset.
// The caller sets the document's path.
BOOL AdoptDocument(CLayerDoc* made);

// The message "can't open", owned by the main frame (or the application while there is none).
void ShowCannotOpen();

// The number in text: the first run of decimal digits, negative when a "-" stands right before
// it ("abc12" gives 12, "x-5" gives -5). FALSE, *value untouched, when the text holds no digit.
// A run too long for an int gives the nearest int.
BOOL ParseSignedInt(const char* text, int* value);
