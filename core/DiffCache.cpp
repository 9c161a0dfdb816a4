#include "DiffCache.h"
