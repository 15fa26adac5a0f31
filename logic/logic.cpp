#include "logic/logic.h"

#include "logic/camera/CAM_Manager.h"
#include "logic/camera/CamZone.h"
#include "logic/camera/Camera.h"
#include "logic/combat/ActorManager.h"
#include "logic/demo/demo_scripts.h"
#include "logic/hero/VantorRows.h"
#include "logic/objects/GlobalMain.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"

void LOGIC_RegisterModels() {
    AIModel_RegisterShared();
    Global_RegisterTracks();
    Vantor_RegisterRows();
    CAM_Manager_RegisterTracks();
    Camera_RegisterTracks();
    CamZone_RegisterTracks();
    Actor_Manager_RegisterTracks();
    DEMO_RegisterCompiledScripts();
    AIModel_LogOpenStubs();
}
