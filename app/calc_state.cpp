/*
 * Holds the single record through which the flows and screens share their values.
 */
#include "app/calc_state.h"

CalcStateRecord CalcState;

void ResetCalcState() {
  CalcState = CalcStateRecord{};
}
