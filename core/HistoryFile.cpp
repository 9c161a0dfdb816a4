#include "HistoryFile.h"
