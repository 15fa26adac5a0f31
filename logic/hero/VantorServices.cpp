// The hero's service procedures for other models and level scripts. The
// controls switch resets the pad state when it gives control back, so a
// button held through a cinematic does not act at once. Placement and the
// checkpoint reset end in standing movement (class 0, no item), whatever
// the hero was doing; placement lets go of a rope he holds (its modifier put
// back to rest), forgets the line and the linked object in class 9, and has
// the visual's reference recomputed at the new place. A
// missing hero (a map without him) is a call that does nothing.
#include "GlobalStateLayout.h"

#include <array>

#include "ai/AItime.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AImaterials.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIparticles.h"
#include "ai/builtins/AIropes.h"
#include "logic/hero/Vantor.h"
#include "logic/hero/VantorEffects.h"
#include "logic/hero/VantorHealth.h"
#include "logic/hero/VantorPad.h"
#include "logic/hero/VantorShared.h"
#include "logic/hero/VantorSwitching.h"
#include "logic/hero/VantorZones.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"

using namespace Vantor;

namespace {

constexpr int32_t kLineClass = 9, kRopeState = 1092, kNoEffect = -1, kEffectPhase = 26100, kPhaseEnding = 2;
constexpr int32_t kEmitterOff = 0x40000, kProgressKinds = 3;
constexpr uint32_t kCheckpointMarker = 0xbb0000dd, kDrinkEmitter = 0x2e005825;

enum Ref { R_Marker, R_Emitter, R_Count };
RefCache<R_Count> g_serviceRefs(std::array<AIModel_tdst_Key, R_Count>{
    {{'(', kCheckpointMarker}, {'(', kDrinkEmitter}}});

bool IsZero(const MATH_tdst_Vector *v) { return !v || (v->x == 0.0f && v->y == 0.0f && v->z == 0.0f); }

void BackToMovement(OBJ_tdst_GameObject *hero) { Vantor_fn_TransitionToMovement(hero, 0, C_NoAction, 0, 0); }

} // namespace

void Vantor_fn_EnableControls(OBJ_tdst_GameObject *hero, int32_t enable) {
    if (!hero) return;
    S::Procedure scope(hero);
    S::b_ControlsEnabled(Self()) = enable;
    if (enable) Vantor_fn_ResetPadState(hero);
}

void Vantor_fn_ApplyPlacement(OBJ_tdst_GameObject *hero, const MATH_tdst_Vector *position,
                              const MATH_tdst_Vector *sight) {
    if (!hero) return;
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    if (!IsZero(position)) {
        AI_EvalFunc_OBJHierarchyDetach_C(hero);
        AI_EvalFunc_OBJPosSet_C(hero, position);
        AI_EvalFunc_COLPreviousPosSet_C(hero, position);
    }
    if (!IsZero(sight)) {
        MATH_tdst_Vector flat{sight->x, sight->y, 0.0f};
        if (flat.x != 0.0f || flat.y != 0.0f) {
            AI_EvalFunc_MATHVecHorizNormalize_C(&flat);
            AI_EvalFunc_OBJSightBankingSet_C(hero, &flat, &C_Up);
            S::v_TargetSight(self) = S::v_BlendStartSight(self) = flat;
        }
    }
    if (S::i_BehaviourMode(self) == kLineClass) {
        if (S::i_BehaviourState(self) == kRopeState)
            if (OBJ_tdst_GameObject *rope = AIModel_ResolveRef(S::o_LineOwner(self))) {
                AI_EvalFunc_MDFRopeReset_C(rope);
                AI_EvalFunc_MDFRopeGet_C(rope);
            }
        S::o_LineOwner(self) = 0;
        S::o_LinkedObject(self) = 0;
    }
    AI_EvalFunc_OBJVisualRefReset_C(hero);
    Vantor_fn_ResetZoneCentres(hero);
    BackToMovement(hero);
}

namespace {

// The link dropped and the rewind screen effect told to end.
void EndRewindEffect(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self) {
    S::o_LinkedObject(self) = 0;
    if (S::h_TimePowerEffect(self) != kNoEffect) {
        AI_EvalFunc_GFXEffectIntSet_C(hero, S::h_TimePowerEffect(self), kEffectPhase, kPhaseEnding);
        S::h_TimePowerEffect(self) = kNoEffect;
    }
}

} // namespace

int Vantor_trk_RewindEffectEnd() {
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    EndRewindEffect(AI_gpst_CurrentGameObject, Self());
    return AIModel_C_TrackDone;
}

void Vantor_fn_ResetForCheckpoint(OBJ_tdst_GameObject *hero) {
    if (!hero) return;
    S::Procedure scope(hero);
    g_serviceRefs.Refresh();
    AI_tdst_Instance *self = Self();
    if (OBJ_tdst_GameObject *marker = g_serviceRefs.Object(R_Marker)) AI_EvalFunc_OBJLinkedRecordCopy_C(hero, marker);
    AI_EvalFunc_OBJHierarchyDetach_C(hero);
    BackToMovement(hero);
    S::b_PushForced(self) = 0;
    S::i_Var1788(self) = 1;
    EndRewindEffect(hero, self);
    Vantor_fn_HighlightOff(hero);
    Vantor_fn_SetGlowLevel(hero, 0.0f);
    if (OBJ_tdst_GameObject *emitter = g_serviceRefs.Object(R_Emitter))
        AI_EvalFunc_GFXParticleFlagsSetMask_C(emitter, kEmitterOff, 0);
}

void Vantor_fn_SetGlobalProgressBit(OBJ_tdst_GameObject *hero, int32_t kind) {
    static RefCache<1, 1> refs({{{'(', AIModel_C_Key_GlobalState}}}, {{{0, GlobalStateLayout::mi_ProgressBits}}});
    if (!hero) return;
    S::Procedure scope(hero);
    refs.Refresh();
    if (kind >= 0 && kind < kProgressKinds)
        if (int32_t *bits = refs.Var(0)) *bits |= 1 << kind;
    Vantor_fn_TraceGlobalFlags(hero);
}

void Vantor_fn_GetWord463(OBJ_tdst_GameObject *hero, int32_t *out) {
    *out = 0;
    if (!hero) return;
    S::Procedure scope(hero);
    *out = S::mi_SwordKind(Self());
}
