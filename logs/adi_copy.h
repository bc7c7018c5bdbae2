// An ADI log copied record by record through an AdifCopy.
#pragma once

#include <cstdio>
#include <string>

#include "logs/adif_copy.h"

// Copies the ADI log `in` (`first`: its bytes read already) to the copy's sink, each record's edit
// spliced in. Returns 0 or the error number of a failed read; it stops at the first failed write.
int CopyAdi(std::FILE* in, std::string first, AdifCopy& copy);
