#include "logic/logic.h"

#include "logic/objects/GlobalMain.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"

void LOGIC_RegisterModels() {
    AIModel_RegisterShared();
    Global_RegisterTracks();
    AIModel_LogOpenStubs();
}
