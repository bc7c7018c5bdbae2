// An ADX log copied record by record through an AdifCopy, read by expat.
#pragma once

#include <cstdio>
#include <string>

#include "logs/adif_copy.h"

// Copies the ADX log `in` (`first`: its bytes read already) to the copy's sink, each record's edit
// spliced in. Where the log stops being well-formed XML its rest is copied as it stands and `error`
// says where. Returns 0 or the error number of a failed read; it stops at the first failed write.
int CopyAdx(std::FILE* in, std::string first, AdifCopy& copy, std::string& error);
