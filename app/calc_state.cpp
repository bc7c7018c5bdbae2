#include "app/calc_state.h"

CalcStateRecord CalcState;

void ResetCalcState() {
  if (CalcState.StoreFile != nullptr) std::fclose(CalcState.StoreFile);
  CalcState = CalcStateRecord{};
}
