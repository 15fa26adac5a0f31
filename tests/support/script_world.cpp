#include "support/script_world.h"

#include <cstring>

#include "ai/AIinterp.h"
#include "ai/ai_frame.h"
#include "ai/ai_messages.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/world_change.h"
#include "logic/shared/ModelStubs.h"
#include "logic/shared/WellKnown.h"

void ScriptWorld::SetUp() {
    ScriptFixture::SetUp();
    ENG_gst_AppLinks.pf_GameTime = &GameTime;
    ++ENG_gul_ReferenceGeneration;
    AIModel_ResetStubs();
}

void ScriptWorld::TearDown() {
    AIModel_UnbindWellKnown();
    AIModel_ResetStubs();
    ScriptFixture::TearDown();
}

void ScriptWorld::BindKey(uint32_t key, OBJ_tdst_GameObject *object) {
    if (!AIModel_BindWellKnown(key, object)) ADD_FAILURE() << "no well-known row for key " << key;
}

AI_tdst_Function *ScriptWorld::NativeFunction(AI_tdpfn_Native native) {
    auto *function = static_cast<AI_tdst_Function *>(
        Allocator::Allocate(Mem_GetDefaultAllocator(), uint32_t(sizeof(AI_tdst_Function))));
    std::memset(function, 0, sizeof *function);
    function->pfn_Native = native;
    function->w_UseCount = 1;
    function->ul_Identifier = 0xE0000000u + uint32_t(Model->l_NbFunctions);
    Model->ppst_Functions[Model->l_NbFunctions++] = function;
    return function;
}

OBJ_tdst_GameObject *ScriptWorld::NativeObject(std::vector<AI_tdpfn_Native> tracks) {
    std::vector<AI_tdst_Function *> functions;
    for (AI_tdpfn_Native native : tracks) functions.push_back(native ? NativeFunction(native) : nullptr);
    AI_tdst_Instance *instance = Instance({});
    for (size_t t = 0; t < functions.size(); ++t) {
        instance->apst_TrackFunction[t] = functions[t];
        instance->apst_TrackNode[t] = AI_NativePosition();
    }
    return ScriptObject(instance, OBJ_C_IdentityFlag_Msg);
}

void ScriptWorld::Pass() {
    AI_MainCall(World);
}

void ScriptWorld::Frame() {
    GameTime += FrameStep;
    Pass();
}

AI_tdst_Function *ScriptWorld::BindFunction(uint32_t key, AI_tdpfn_Native native) {
    AI_tdst_Function *function = NativeFunction(native);
    if (!AIModel_BindKey(key, Ref32::Of(function).ul_Word)) ADD_FAILURE() << "the key table is full";
    return function;
}

void ScriptWorld::Inject(OBJ_tdst_GameObject *object, int32_t id, int32_t int1, int32_t int2) {
    AI_EvalFunc_MSGSendInts_C(object, id, int1, int2);
}
