// The compiled models' rows of the compiled-function table: every model's
// registration list, added once at start, so a function file whose key has a
// row runs its native twin (in the speed layout, the only form that runs).
#pragma once

void LOGIC_RegisterModels();
