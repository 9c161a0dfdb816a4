#include "foundation/CmdInterpreter.h"

// Not yet: the command interpreter.
int CCmdInterpreter::Execute(const char*) { return 0; }
BOOL CCmdInterpreter::ParseCall(const char*, CmdCall*) { return FALSE; }
