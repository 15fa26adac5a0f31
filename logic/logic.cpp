#include "logic/logic.h"

#include "logic/demo/demo_scripts.h"

void LGC_RegisterCompiledModels() { DEMO_RegisterCompiledScripts(); }
