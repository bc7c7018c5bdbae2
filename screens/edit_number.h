// The numeric field editor: one number typed at the cursor under the key filter of its field kind.
#pragma once

// Reads keys until Enter (or Esc outside the first run); leaves the text in CalcState.Field and the
// last key in CalcState.Key. Reads CalcState.Choice, UseDms, IsLat, InMinSec and Deg.
void EditNumber();
