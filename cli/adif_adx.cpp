/*
 * Answers an ADX log with an error text and a zero read status, copying nothing.
 */
#include "cli/adif_log.h"

int CopyAdx(std::FILE*, std::string, AdifRun&, std::string& error) {
  error = "ADX is not read yet";
  return 0;
}
