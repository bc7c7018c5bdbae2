/*
 * Defines the shared record; a reset assigns a freshly built one.
 */
#include "screens/calc_state.h"

CalcStateRecord CalcState;

void ResetCalcState() {
  CalcState = CalcStateRecord{};
}
