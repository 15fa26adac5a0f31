// Objects whose variable block cannot serve their model, as a damaged archive
// leaves them (the variable file refused: no block; a short one: a small
// block): binding leaves them without an instance, so the managers' lookups
// answer none and the procedures other models call on them return at their
// "no manager" guards instead of reading the block.
#include "Actor_ManagerLayout.h"
#include "CAM_ManagerLayout.h"
#include "CombatMgrLayout.h"
#include "NetworkRootLayout.h"
#include "NetworkUserLayout.h"
#include "VCR_ManagerLayout.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/ai_objects.h"
#include "engine/WORld/WORnetwork.h"
#include "logic/camera/CAM_Manager.h"
#include "logic/combat/ActorManager.h"
#include "logic/combat/CombatManager.h"
#include "logic/combat/CombatMgr.h"
#include "logic/combat/Spawner.h"
#include "logic/combat/VellManQueries.h"
#include "logic/objects/VCRManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"
#include "support/log_capture.h"
#include "support/script_world.h"

namespace {

class RefusedBlock : public ScriptWorld {};

// A model's manager as the compiled models look it up: a key of their cache.
OBJ_tdst_GameObject *Lookup(uint32_t key) {
    RefCache<1> refs(std::array<AIModel_tdst_Key, 1>{{{'(', key}}});
    refs.Refresh();
    return refs.Object(0);
}

struct Manager {
    const char *name;
    void (*registerRows)();
    uint32_t functionKey; // a compiled function of the model
    uint32_t words;       // its layout
    uint32_t lookupKey;   // 0: reached otherwise (a network's root)
    // The procedure another model calls on what the lookup gave.
    void (*call)(OBJ_tdst_GameObject *found, OBJ_tdst_GameObject *other);
};

const Manager kManagers[] = {
    {"rewind manager", VCR_Manager_RegisterTracks, VCR_Manager_C_StartTrackKey,
     SlotsVCR_Manager::Info().ul_Words, AIModel_C_Key_RewindManager,
     [](OBJ_tdst_GameObject *found, OBJ_tdst_GameObject *) { VCR_Manager_fn_DrainRewindBudget(found, 2.0f); }},
    {"actor manager", Actor_Manager_RegisterTracks, Actor_Manager_C_MessageKey,
     SlotsActor_Manager::Info().ul_Words, AIModel_C_Key_ActorManager,
     [](OBJ_tdst_GameObject *found, OBJ_tdst_GameObject *other) { Actor_Manager_AddActor(found, 0, other); }},
    {"combat manager", CombatMgr_RegisterHousekeeping, CombatMgr_C_StartTrackKey,
     SlotsCombatMgr::Info().ul_Words, AIModel_C_Key_CombatManager,
     [](OBJ_tdst_GameObject *found, OBJ_tdst_GameObject *other) {
         int32_t added = -1;
         CombatMgr_fn_bAddActor(found, &added, 0, other);
         EXPECT_EQ(added, 0) << "no manager took the actor";
     }},
    {"camera manager", CAM_Manager_RegisterTracks, CAM_Manager_C_StartKey,
     SlotsCAM_Manager::Info().ul_Words, AIModel_C_Key_CameraManager,
     [](OBJ_tdst_GameObject *found, OBJ_tdst_GameObject *other) {
         CAM_Manager_fn_RegisterZone(found, AIModel_Ref(other));
         CAM_Manager_fn_UnregisterZone(found, AIModel_Ref(other));
     }},
    {"network root", Spawner_RegisterTracks, NetworkUser_C_StartTrackKey,
     SlotsNetworkUser::Info().ul_Words, 0,
     [](OBJ_tdst_GameObject *found, OBJ_tdst_GameObject *other) {
         if (found) Network_fn_GetNextNode(found, &other, other);
     }},
};

// What the model's compiled functions read: the largest block that still
// fails is one word short of the layout.
TEST_F(RefusedBlock, objectsWhoseBlockIsMissingOrShortAreNoInstanceAndTheirManagersLookupsAnswerNone) {
    for (const Manager &m : kManagers) {
        m.registerRows();
        for (const uint32_t bytes : {0u, m.words * 4 - 4, m.words * 4}) {
            SCOPED_TRACE(std::string(m.name) + ", a block of " + std::to_string(bytes) + " bytes");
            const bool fits = bytes == m.words * 4;
            LogCapture log;
            OBJ_tdst_GameObject *manager = BoundObject(m.functionKey, bytes);
            AI_tdst_Instance *instance = AI_InstanceOf(manager);
            EXPECT_EQ(instance != nullptr, fits);
            if (m.lookupKey) BindKey(m.lookupKey, manager);
            NET_tdst_Network network{manager, 0};
            OBJ_tdst_GameObject *found = m.lookupKey ? Lookup(m.lookupKey) : Network_fn_Root(&network);
            EXPECT_EQ(found, fits ? manager : nullptr);
            if (fits) {
                EXPECT_EQ(AI_EvalFunc_AIModelIs_C(manager, instance->pst_Model), 1);
                continue;
            }
            char line[160];
            std::snprintf(line, sizeof line, "runs no script: its variables hold %u bytes, its model's compiled "
                                             "functions read %u", bytes, m.words * 4);
            const std::string text = log.Text();
            EXPECT_NE(text.find(line), std::string::npos) << text;
            OBJ_tdst_GameObject *actor = NativeObject({});
            m.call(found, actor); // returns at the guard: a read of the block would fault
            Pass();               // and the object runs no track of its model
            EXPECT_EQ(AI_InstanceOf(manager), nullptr);
        }
    }
}

// Any model may head a network; the walkers' procedure reads a root's words
// of it, so a root whose block is too short for them heads nothing.
TEST_F(RefusedBlock, aNetworkWhoseRootsBlockCannotHoldARootsWordsHasNoRoot) {
    for (const uint32_t bytes : {8u, 16u}) {
        OBJ_tdst_GameObject *root = BoundObject(0, bytes); // a model without compiled functions keeps its instance
        ASSERT_NE(AI_InstanceOf(root), nullptr);
        NET_tdst_Network network{root, 0};
        EXPECT_EQ(Network_fn_Root(&network), bytes >= SlotsNetworkRoot::Info().ul_Words * 4 ? root : nullptr) << bytes;
    }
}

} // namespace
