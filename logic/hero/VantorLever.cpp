// The hero turning a rotating lever. The hold places him at the lever's grab
// point every frame (the lever moves him, he has no speed of his own) and
// turns the lever by its own push step; a quarter-turn lever (mi_LeverKind 1)
// is turned on to its stop by the turning track, which hands back to the hold.
#include "logic/hero/VantorLever.h"

#include <array>

#include "IO_RotatingLeverLayout.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIdynamics.h"
#include "logic/hero/VantorGrabs.h"
#include "logic/hero/VantorPad.h"
#include "logic/hero/VantorShared.h"
#include "logic/hero/VantorSwitching.h"
#include "logic/objects/RotatingLever.h"
#include "logic/shared/AIModel.h"

using namespace Vantor;

namespace {

constexpr int Done = AIModel_C_TrackDone;
constexpr int32_t kHold = 277, kPush = 278, kPull = 279;
constexpr int32_t kPushing = 4, kPulling = 5, kStill = 6, kTurnDone = -1, kHoldButton = 5, kQuarterTurnKind = 1;
constexpr float kLeverReach = 0.6f;

// The names index the key table below, so both must keep the same order.
enum LeverRef { R_HoldLever, R_PushLever, R_LeverCount };
RefCache<R_LeverCount> g_leverRefs(std::array<AIModel_tdst_Key, R_LeverCount>{{{'\'', 0xbb00001a},
                                                                               {'\'', 0x330009f6}}});

// The direction is 1 for a push and -1 for a pull. The step stays 0 if the lever writes none, and
// Turn then does nothing.
float PushStep(OBJ_tdst_GameObject *lever, OBJ_tdst_GameObject *hero, int32_t direction) {
    float step = 0.0f;
    IO_RotatingLever_fn_fGetPushStep(lever, &step, hero, direction);
    return step;
}

void Turn(OBJ_tdst_GameObject *lever, float step) {
    float applied = 0.0f;
    if (step != 0.0f) IO_RotatingLever_fn_ApplyRotation(lever, &applied, step, 1);
}

// The lever puts the hero at its grab point; he stands still there.
void HoldAtGrabPoint(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self, OBJ_tdst_GameObject *lever) {
    // Called after the lever has turned, so that he follows the grab point's new place within the
    // same frame.
    IO_RotatingLever_fn_GetGrabPoint(lever, hero, S::i_LeverGrabValue(self), kLeverReach);
    const MATH_tdst_Vector still{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_DYNSpeedSet_C(hero, &still);
}

bool Latched(OBJ_tdst_GameObject *hero, int32_t kind) {
    int32_t out = 0;
    Vantor_fn_bLatchedButton2Is(hero, &out, kind);
    return out != 0;
}

// The direction is the way the lever would be moved: the hero's sight for a push, its reverse for
// a pull.
bool CanTurn(OBJ_tdst_GameObject *lever, const MATH_tdst_Vector &towards) {
    int32_t out = 0;
    IO_RotatingLever_fn_bCanTurn(lever, &out, &towards);
    return out != 0;
}

bool QuarterTurnLever(OBJ_tdst_GameObject *lever) {
    AI_tdst_Instance *l = AI_InstanceOf(lever);
    // The fit test has to come before the slot is read, as the linked object may be of another
    // model.
    return l && SlotsIO_RotatingLever::Fits(l) && SlotsIO_RotatingLever::mi_LeverKind(l) == kQuarterTurnKind;
}

} // namespace

int Vantor_trk_HoldLever() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return Done;
    g_leverRefs.Refresh();
    // Until the action player is idle he only keeps the hold action. The button and the stick
    // aren't looked at before that, so a release made meanwhile takes effect later.
    if (!AI_EvalFunc_ACTPlayerIsIdle_C(hero)) {
        AI_EvalFunc_ACTActionSet_C(hero, kHold);
        return Done;
    }
    if (!ButtonHeld(hero, kHoldButton)) {
        Vantor_fn_ReleaseLever(hero);
        return Done;
    }
    OBJ_tdst_GameObject *lever = AIModel_ResolveRef(S::o_LinkedObject(self));
    if (!lever) {
        Vantor_fn_ReleaseLever(hero);
        return Done;
    }
    const MATH_tdst_Vector sight = Sight(hero);
    int32_t kind = kStill, action = kHold;
    // A push is tested first. If the lever can't turn that way the pull isn't tried, and he simply
    // holds.
    if (Latched(hero, 1)) {
        if (CanTurn(lever, sight)) {
            action = kPush;
            kind = kPushing;
            Turn(lever, PushStep(lever, hero, 1));
        }
    } else if (Latched(hero, 2)) {
        if (CanTurn(lever, VectorOps::Scale(sight, -1.0f))) {
            action = kPull;
            kind = kPulling;
            Turn(lever, PushStep(lever, hero, -1));
        }
    }
    AI_EvalFunc_ACTActionSet_C(hero, action);
    HoldAtGrabPoint(hero, self, lever);
    // Only a quarter-turn lever that was allowed to turn in this frame is handed over. The stored
    // value, 4 or 5, tells the turning track which way to go on.
    if (kind != kStill && QuarterTurnLever(lever)) {
        S::i_LeverPushDir(self) = kind;
        AI_EvalFunc_AITrackCurChange_C(g_leverRefs.Function(R_PushLever));
    }
    return Done;
}

// The button isn't read here, so a quarter turn once begun goes on to its stop even if button 5 is
// let go.
int Vantor_trk_PushLever() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return Done;
    g_leverRefs.Refresh();
    OBJ_tdst_GameObject *lever = AIModel_ResolveRef(S::o_LinkedObject(self));
    if (!lever) {
        Vantor_fn_ReleaseLever(hero);
        return Done;
    }
    // Only the value 5 turns the lever backwards; anything else counts as a push.
    Turn(lever, PushStep(lever, hero, S::i_LeverPushDir(self) == kPulling ? -1 : 1));
    HoldAtGrabPoint(hero, self, lever);
    // Asked after this frame's turn, so reaching the stop returns him to the hold without an extra
    // frame.
    int32_t done = 0;
    IO_RotatingLever_fn_bIsDone(lever, &done);
    if (done) {
        S::i_LeverPushDir(self) = kTurnDone;
        AI_EvalFunc_AITrackCurChange_C(g_leverRefs.Function(R_HoldLever));
    }
    return Done;
}

// Also works when the lever no longer resolves, which is why both tracks can call it then: the
// lever's own call is skipped, the link is cleared and he returns to movement.
void Vantor_fn_ReleaseLever(OBJ_tdst_GameObject *hero) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    int32_t out = 0;
    if (OBJ_tdst_GameObject *lever = AIModel_ResolveRef(S::o_LinkedObject(self)))
        IO_RotatingLever_fn_LetGo(lever, &out);
    S::o_LinkedObject(self) = 0;
    Vantor_fn_TransitionToMovement(hero, 0, C_NoAction, 0, 0);
}
