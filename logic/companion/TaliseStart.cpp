// The companion's initialisation track and the held object's attachment to
// her head.
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjflags.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/companion/Talise.h"
#include "logic/companion/TaliseShared.h"

using namespace Talise;

namespace {

// Puts the companion into her starting condition, and hangs an object from her head or takes it
// off again. The initialisation track sets up her dynamics and collision, registers her as a
// global AI object and stores refs to her head and foot entries. The attach function finds her
// through that registration and her head through the stored ref, so both must be in place before
// it can work. The two held-object tracks run on the held object and pass it on.
constexpr int32_t kHiddenEntry = 2, kHeadEntry = 3, kLeftFootEntry = 4, kRightFootEntry = 5;
constexpr int32_t kAiByte = 200, kCompanionEntry = 1, kStartAction = 1, kUserBit0 = 1;
constexpr int32_t kDynamicsFlags = 0x40021004, kZoneFlags = 0x1C40;
constexpr int32_t kInitialised = int32_t(0x80000000u);
constexpr Vec kGravity{0.0f, 0.0f, -25.0f}, kNoForce{}, kDown{0.0f, 0.0f, -1.0f};
// The held object's place on her head: at the entry, its axes (0, 0, 1), (0, -1, 0), (1, 0, 0).
constexpr Vec kHeldAt{}, kHeldFirst{0.0f, 0.0f, 1.0f}, kHeldSight{0.0f, 1.0f, 0.0f}, kHeldThird{1.0f, 0.0f, 0.0f};

// Yields a ref word, not a pointer; users such as the head look turn it back into an object with
// AIModel_ResolveRef.
uint32_t Entry(OBJ_tdst_GameObject *me, int32_t entry) { return AIModel_Ref(AI_EvalFunc_FindEntry_C(me, entry)); }

OBJ_tdst_GameObject *Companion() { return AI_EvalFunc_AIGlobalGet_C(kCompanionEntry); }

} // namespace

int Talise_InitTrack() {
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    OBJ_tdst_GameObject *me = Me();
    if (OBJ_tdst_GameObject *entry = AI_EvalFunc_FindEntry_C(me, kHiddenEntry)) {
        // This entry is disabled as well as hidden, while the arrow template below is only hidden.
        // Talise_fn_ShowGearEntries can bring entry 2 back.
        AI_EvalFunc_OBJHiddenSet_C(entry, 1);
        AI_EvalFunc_OBJDisable_C(entry, 1);
    }
    if (OBJ_tdst_GameObject *arrow = Object(K_ArrowTemplate)) AI_EvalFunc_OBJHiddenSet_C(arrow, 1);
    AI_EvalFunc_AIByteSet_C(me, kAiByte);
    AI_EvalFunc_MSGEnable_C(me);
    AI_EvalFunc_MSGClearAll_C(me);
    AI_EvalFunc_DYNHighFlagSet_C(me);
    AI_EvalFunc_DYNFlagsSetMask_C(me, kDynamicsFlags, 0);
    AI_EvalFunc_DYNGravitySet_C(me, &kGravity);
    AI_EvalFunc_DYNForcesVec2Set_C(me, &kNoForce);
    AI_EvalFunc_DYNSubParamSet_C(me, 1.0f);
    AI_EvalFunc_DYNParamSet_C(me, 0.3f);
    AI_EvalFunc_DYNVectorSet_C(me, &kDown);
    AI_EvalFunc_COLZoneTagSet_C(me, 2, 1);
    AI_EvalFunc_OBJUserBitsSetMask_C(me, kUserBit0, 0);
    AI_EvalFunc_ACTActionSet_C(me, kStartAction);
    AI_EvalFunc_AIGlobalSet_C(me, kCompanionEntry);
    S::mi_MoveFlags(self) |= kInitialised;
    AI_EvalFunc_COLZoneFlagsSetMask_C(me, kZoneFlags, 0);
    S::mo_HeadEntry(self) = Entry(me, kHeadEntry);
    S::mo_LeftFootEntry(self) = Entry(me, kLeftFootEntry);
    S::mo_RightFootEntry(self) = Entry(me, kRightFootEntry);
    // Talise_fn_IsJustActivated measures from this time.
    S::mf_ActivationTime(self) = AI_EvalFunc_TIMEGet_C();
    Talise_fn_ResetInteractionSlots(me);
    return AIModel_C_TrackDone;
}

void Talise_fn_AttachHeldObject(OBJ_tdst_GameObject *held) {
    OBJ_tdst_GameObject *companion = Companion();
    if (!companion || !held) return;
    uint32_t head = 0;
    Talise_fn_GetHeadEntry(companion, &head);
    OBJ_tdst_GameObject *holder = AIModel_ResolveRef(head);
    // Her ref slot and the held object are still untouched here, so a missing head entry leaves no
    // half-made attachment.
    if (!holder) return;
    AI_EvalFunc_OBJHierarchyAttach_C(held, holder);
    // Set after the attach, because the placement is local to the new holder.
    AI_EvalFunc_OBJLocalMatrixSet_C(held, &kHeldAt, &kHeldFirst, &kHeldSight, &kHeldThird);
    Talise_fn_SetAttachedObject(companion, AIModel_Ref(held));
}

void Talise_fn_DetachHeldObject(OBJ_tdst_GameObject *held) {
    // The two halves are independent: a null object still clears her slot, and an object is still
    // detached when she is not registered.
    if (held) AI_EvalFunc_OBJHierarchyDetach_C(held);
    if (OBJ_tdst_GameObject *companion = Companion()) Talise_fn_SetAttachedObject(companion, 0);
}

int Talise_AttachHeldTrack() {
    Talise_fn_AttachHeldObject(Me());
    return AIModel_C_TrackDone;
}

int Talise_DetachHeldTrack() {
    Talise_fn_DetachHeldObject(Me());
    return AIModel_C_TrackDone;
}
