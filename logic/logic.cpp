#include "logic/logic.h"

#include "logic/demo/demo_scripts.h"
#include "logic/hero/VantorRows.h"
#include "logic/objects/GlobalMain.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"

void LOGIC_RegisterModels() {
    AIModel_RegisterShared();
    Global_RegisterTracks();
    Vantor_RegisterRows();
    DEMO_RegisterCompiledScripts();
    AIModel_LogOpenStubs();
}
