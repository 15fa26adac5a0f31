// The companion's saved state under her owner key: whether she follows the
// hero, may join fights and may sidestep (one packed integer), and where she
// is or is going (the record's position and sight).
#include "GlobalStateLayout.h"
#include "ai/AIfactory.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIworld_builtins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/companion/Talise.h"
#include "logic/companion/TaliseEntry.h"
#include "logic/companion/TaliseShared.h"
#include "logic/objects/IOListManager.h"
#include "logic/objects/SavedState.h"

using namespace Talise;

namespace {

using GS = SlotsGlobalState;

// These values are stored in saved records, so renumbering them would change the meaning of
// records already written. For example, 0x5 means she follows and may sidestep but does not fight.
constexpr int32_t kFollowing = 0x1, kFights = 0x2, kDodges = 0x4, kFreshBits = kDodges;
constexpr uint32_t kFreshMap = 0x0d002504, kFreshSpot = 0x22014463, kFreshWalk = 0x22014464;
constexpr const char *kKeyNotSet = "Talise : the owner key is not set, her state is not saved";

// Without a registry object the count stays 0 and the answer is false.
bool RegistryBusy() {
    int32_t busy = 0;
    if (OBJ_tdst_GameObject *registry = Object(K_Registry)) IOListManager::IOList_fni_AskListeners(registry, &busy);
    return busy != 0;
}

// The object a loaded key names when it is a live object of the world, else
// none: the loader answers the address of whatever file the key names.
uint32_t LoadedObject(uint32_t key) {
    const int32_t word = AI_EvalFunc_LOAKeyToAddress_C(int32_t(key));
    if (word == -1 || word == 0) return 0;
    return AI_EvalFunc_OBJInWorldTable_C(Mem_WordTo<OBJ_tdst_GameObject>(uint32_t(word))) ? uint32_t(word) : 0;
}

} // namespace

// Packs her three switches into one integer and stores it with one place. Without an owner key it
// leaves before anything is written.
void Talise_fn_SaveState(OBJ_tdst_GameObject *companion) {
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    AI_tdst_Instance *self = Self();
    const int32_t key = S::mi_OwnerKey(self);
    if (key == IO_C_OwnerKeyNotSet) return;
    int32_t bits = 0;
    if (S::mi_MoveFlags(self) & C_Run) bits |= kFollowing;
    if (S::mi_CombatEnabled(self)) bits |= kFights;
    if (S::mi_DodgeEnabled(self)) bits |= kDodges;
    OBJ_tdst_GameObject *goal = AIModel_ResolveRef(S::mo_Goal(self));
    // On her way to a goal other than the hero, the destination is saved in place of her own
    // position, so a restore puts her where she was heading. When the goal is the hero, or she has
    // arrived, her own position is saved.
    const bool going = goal && goal != Hero() && !(S::mi_MoveFlags(self) & C_Arrived);
    const Vec place = Position(going ? goal : companion);
    IO_SaveState(key, kKeyNotSet, bits, &place);
    // The same point also goes into the sight. This call names no key, so it has to follow the
    // save of her record.
    AI_EvalFunc_FACTSightSet_C(&place);
}

void Talise_fn_HasSavedState(OBJ_tdst_GameObject *companion, int32_t *out) {
    if (Talise_IsAbsent(companion)) {
        *out = 0;
        return;
    }
    S::Procedure scope(companion);
    const int32_t key = S::mi_OwnerKey(Self());
    // The flag test takes no key and relies on the find just before it, so the order of the
    // conditions matters.
    if (key != IO_C_OwnerKeyNotSet && AI_EvalFunc_FACTFind_C(key) && AI_EvalFunc_FACTFlagTest_C(AI_C_Factory_Integer)) {
        *out = 1;
        return;
    }
    *out = RegistryBusy();
}

// Leaves her unchanged while the registry is busy and does not retry, so the caller has to call
// again. On the fresh map fixed spots replace any saved record.
void Talise_fn_RestoreState(OBJ_tdst_GameObject *companion) {
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    if (RegistryBusy()) return;
    AI_tdst_Instance *state = GlobalStateVars();
    if (state && uint32_t(GS::mi_CheckpointEntry(state)) == kFreshMap) {
        if (const uint32_t spot = LoadedObject(kFreshSpot)) Talise_fn_OrderTeleportTo(companion, spot);
        // Cleared before the walk order is given, so that the walk is not dropped with the older
        // orders.
        Talise_fn_ClearOrders(companion);
        if (const uint32_t walk = LoadedObject(kFreshWalk)) Talise_fn_OrderWalkTo(companion, walk);
        // These bits lack kFollowing, so ApplySavedBits does not clear the walk order just given.
        Talise_fn_ApplySavedBits(companion, kFreshBits);
        return;
    }
    const int32_t key = S::mi_OwnerKey(Self());
    if (key == IO_C_OwnerKeyNotSet) return;
    const IO_tdst_SavedState saved = IO_RestoreState(key, kKeyNotSet);
    // Without a saved integer even a saved position is ignored.
    if (!saved.b_Integer) return;
    if (saved.b_Position) {
        AI_EvalFunc_OBJPosSet_C(companion, &saved.st_Position);
        AI_EvalFunc_COLZoneOffsetSet_C(companion, &saved.st_Position);
    }
    Talise_fn_ApplySavedBits(companion, saved.i_Integer);
}

// The fight and sidestep switches are written both ways, but a missing kFollowing bit leaves her
// orders as they are. For example, 0x3 makes her run to the hero, turns fights on and turns
// sidesteps off.
void Talise_fn_ApplySavedBits(OBJ_tdst_GameObject *companion, int32_t bits) {
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    if (bits & kFollowing) {
        Talise_fn_ClearOrders(companion);
        Talise_fn_OrderRunToMainActor(companion);
    }
    S::mi_CombatEnabled(Self()) = (bits & kFights) != 0;
    S::mi_DodgeEnabled(Self()) = (bits & kDodges) != 0;
}
