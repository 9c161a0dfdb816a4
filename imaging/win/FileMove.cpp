#include "imaging/FileMove.h"

BOOL MoveFileOver(const char* from, const char* to)
{
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) ? TRUE : FALSE;
}
