// The compiled script models of the game: each model's rows enter the
// compiled-function table, so a function file whose key has a row runs its
// native twin (in the speed layout, the only form that runs).
#pragma once

// Registers every compiled model; registering twice adds nothing.
void LGC_RegisterCompiledModels();
