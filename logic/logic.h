// The compiled models' rows of the compiled-function table: every model's
// registration list, added once at start.
#pragma once

void LOGIC_RegisterModels();
