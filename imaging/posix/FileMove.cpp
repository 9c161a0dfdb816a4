#include "imaging/FileMove.h"

#include <cstdio>

BOOL MoveFileOver(const char* from, const char* to)
{
    return rename(from, to) == 0 ? TRUE : FALSE;
}
